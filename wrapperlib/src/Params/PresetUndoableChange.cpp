#include "wrapperlib/src/Params/PresetUndoableChange.h"

#include "jucenorvanelib/src/Preset/IPresetManager.h"

#include <stdexcept>
#include <utility>

namespace Norvane::WrapperLib {

namespace {

std::string DefaultName(const JuceNorvaneLib::PresetData& after, int32_t slot)
{
    if (slot == 0)
        return "Preset Load : " + after.mId.mName;
    const auto child = static_cast<size_t>(slot) - 1;
    const std::string slotPresetName =
        slot > 0 && child < after.mChildren.size() ? after.mChildren[child].mName : std::string();
    return "Preset Load (Part " + std::to_string(slot) + ") : " + slotPresetName;
}

// Clears the undo-load flag and removes the temporary folder however the load ends.
class UndoLoadScope
{
public:
    explicit UndoLoadScope(JuceNorvaneLib::IPresetManager& manager)
        : mManager(manager)
    {
        mManager.SetLoadingFromUndo(true);
    }
    ~UndoLoadScope()
    {
        mManager.SetLoadingFromUndo(false);
        try
        {
            mManager.RemoveTemporaryFolder();
        }
        catch (...)
        {
            // Never leave a destructor by an exception; the folder is removed by the next load.
        }
    }
    UndoLoadScope(const UndoLoadScope&) = delete;
    UndoLoadScope& operator=(const UndoLoadScope&) = delete;

private:
    JuceNorvaneLib::IPresetManager& mManager;
};

} // namespace

PresetUndoableChange::PresetUndoableChange(JuceNorvaneLib::IPresetManager& presetManager, bool modifiedBefore,
                                           JuceNorvaneLib::PresetData before, JuceNorvaneLib::PresetData after,
                                           int32_t slot, std::string browserTextBefore, std::string browserTextAfter,
                                           std::string name, bool modifiedAfter)
    : UndoableChange(name.empty() ? DefaultName(after, slot) : std::move(name))
    , mPresetManager(presetManager)
    , mBefore(std::move(before))
    , mAfter(std::move(after))
    , mModifiedBefore(modifiedBefore)
    , mModifiedAfter(modifiedAfter)
    , mSlot(slot)
    , mBrowserTextBefore(std::move(browserTextBefore))
    , mBrowserTextAfter(std::move(browserTextAfter))
{
}

bool PresetUndoableChange::Redo()
{
    return Load(mAfter, mModifiedAfter);
}

bool PresetUndoableChange::Undo()
{
    // An undone load restores the modified state of the preset that was active before it.
    return Load(mBefore, mModifiedBefore);
}

bool PresetUndoableChange::Load(const JuceNorvaneLib::PresetData& preset, bool markModified)
{
    std::string path;
    // Without the file the browser would load nothing while the history moved on.
    if (!mPresetManager.WritePresetToTempFile(path, preset))
        throw std::runtime_error("The temporary preset file of \"" + preset.mId.mName + "\" could not be written");
    {
        const UndoLoadScope scope(mPresetManager);
        mPresetManager.GetPresetBrowserController().LoadPresetFromPath(0, 0, path, 3, true);
    }
    if (markModified)
        mPresetManager.SelectPreset(-1, 0, -1);
    return true;
}

} // namespace Norvane::WrapperLib
