// IPresetManager: single and multi conversions of the edited preset, sub-preset names, copying and
// loading singles.
#include "jucenorvanelib/src/Preset/IPresetManager.h"

#include "basictools/log/CLog.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/Undo/IUndoSystem.h"

namespace Norvane::JuceNorvaneLib {

namespace {
constexpr const char* kCategory = "preset";

bool IsHostInstrument(int32_t instrument)
{
    return instrument == 1 || instrument == 50 || instrument == 60;
}

// An undo system that is neither grouping changes nor walking its history may open a group.
bool IsFreeToGroup(const IUndoSystem* undo)
{
    return undo != nullptr && !undo->IsInTransaction() && !undo->IsBusy();
}

// Ends the undo group opened by LoadSingleFromPreset on every path out of it.
class UndoGroupGuard
{
public:
    explicit UndoGroupGuard(IUndoSystem* undo) : mUndo(undo) {}
    ~UndoGroupGuard()
    {
        if (mUndo)
            mUndo->EndTransaction(false);
    }
    UndoGroupGuard(const UndoGroupGuard&) = delete;
    UndoGroupGuard& operator=(const UndoGroupGuard&) = delete;

private:
    IUndoSystem* mUndo;
};

// Brackets value changes with SetPresetLoading so that they are treated as a preset load.
class PresetLoadingScope
{
public:
    PresetLoadingScope(IPresetManager& manager, uint32_t part) : mManager(manager), mPart(part)
    {
        mManager.SetPresetLoading(true, mPart);
    }
    ~PresetLoadingScope() { mManager.SetPresetLoading(false, mPart); }
    PresetLoadingScope(const PresetLoadingScope&) = delete;
    PresetLoadingScope& operator=(const PresetLoadingScope&) = delete;

private:
    IPresetManager& mManager;
    uint32_t mPart;
};
} // namespace

PresetDataId& IPresetManager::GetEditedPresetId()
{
    PresetData& current = mCurrentPreset;
    if (IsHostInstrument(current.mId.mInstrument) && mEditedPart >= 1 &&
        static_cast<size_t>(mEditedPart) <= current.mChildren.size())
        return current.mChildren[static_cast<size_t>(mEditedPart) - 1];
    return current.mId;
}

std::vector<PresetDataId>& IPresetManager::GetEditedPartSubPresets()
{
    PresetData& current = mCurrentPreset;
    if (IsHostInstrument(current.mId.mInstrument) && mEditedPart >= 1 &&
        static_cast<size_t>(mEditedPart) <= current.mChildren.size())
        return current.mGrandChildren.at(static_cast<size_t>(mEditedPart) - 1);
    return current.mChildren;
}

bool IPresetManager::ConvertSingleToMulti()
{
    CLog::Log(kCategory, CLog::Notice, "Convert Single On Slot 1 To Multi ",
              PresetDescriptorToString(mCurrentPreset.mId));
    AddStatsEvent("Multi", "Convert To Multi", 1);
    PresetDataId& id = mCurrentPreset.mId;
    id.mMode = PresetDataId::eMode_Multi;
    id.mConvertedToMulti = true;
    if ((id.mInstrument == 1 || id.mInstrument == 60) && id.mInstrumentPart1 != 0 && id.mInstrumentPart2 != 0 &&
        !id.mConvertedWithBothParts)
        id.mConvertedWithBothParts = true;
    mModified = true;
    PostMessage(1);
    return true;
}

bool IPresetManager::ConvertMultiToSingle(int removedSlot)
{
    CLog::Log(kCategory, CLog::Notice, "Turn Multi to Single By removing slot ", removedSlot);
    mCurrentPreset.mId.mMode = PresetDataId::eMode_Single;
    if (mCurrentPreset.mChildren.size() == 2)
        mCurrentPreset.mId.mName = mCurrentPreset.mChildren[removedSlot == 2 ? 0 : 1].mName;
    PostMessage(1);
    return true;
}

void IPresetManager::ConvertCurrentEditedPresetFromSingleToMulti(bool copyFirstSingle)
{
    PresetDataId& id = GetEditedPresetId();
    std::vector<PresetDataId>& subPresets = GetEditedPartSubPresets();
    NORVANE_LOG_LOC(kCategory, CLog::Error, "Convert Single To Multi ", PresetDescriptorToString(id));
    if (id.mMode == PresetDataId::eMode_Multi)
        return;

    IUndoSystem* undo = GetUndoSystem();
    const bool groupOpened = IsFreeToGroup(undo);
    if (groupOpened)
    {
        BeginPresetUndoStep(0);
        undo->BeginTransaction("Convert to Multi", false);
    }

    subPresets.assign(GetSingleCount(static_cast<uint32_t>(id.mInstrument)), id);
    PresetData& current = mCurrentPreset;
    if (current.mChildren.size() != current.mGrandChildren.size())
    {
        current.mGrandChildren.clear();
        current.mGrandChildren.resize(current.mChildren.size());
    }
    // The lists may have moved: take the id again.
    PresetDataId& edited = GetEditedPresetId();
    edited.mMode = PresetDataId::eMode_Multi;

    if (copyFirstSingle)
    {
        RequireParamWrapper();
        mPresetParamWrapper->SelectPresetParamsThroughManager();
        const size_t count = GetEditedPartSubPresets().size();
        for (size_t i = 1; i < count; ++i)
            CopySingleValues(0, static_cast<int>(i));
    }
    UpdatePresetModeParam(static_cast<uint32_t>(mEditedPart));
    PostMessage(1);

    if (groupOpened)
    {
        CancelPresetUndoStep();
        undo->EndTransaction(true);
    }
}

void IPresetManager::ConvertCurrentEditedPresetFromMultiToSingle()
{
    PresetDataId& id = GetEditedPresetId();
    NORVANE_LOG_LOC(kCategory, CLog::Error, "Convert Multi To Single ", PresetDescriptorToString(id));
    id.mMode = PresetDataId::eMode_Single;
    UpdatePresetModeParam(static_cast<uint32_t>(mEditedPart));
    PostMessage(1);
}

void IPresetManager::SetSubPresetName(const std::string& name, uint32_t part, uint32_t subIndex)
{
    PresetData& current = mCurrentPreset;
    if (part == 0)
    {
        if (subIndex >= current.mChildren.size())
            return;
        current.mChildren[subIndex].mName = name;
        mModified = true;
        if (mListeners.empty())
            return;
        mSelectedId = current.mChildren[subIndex];
    }
    else
    {
        if (part - 1 >= current.mGrandChildren.size() || subIndex >= current.mGrandChildren[part - 1].size())
            return;
        current.mGrandChildren[part - 1][subIndex].mName = name;
        mModified = true;
        if (mListeners.empty())
            return;
        // The listeners get the part's own child together with the renamed entry's index.
        mSelectedId = part - 1 < current.mChildren.size() ? current.mChildren[part - 1] : PresetDataId();
    }
    mSelectedPart = part;
    mSelectedSubIndex = static_cast<int>(subIndex);
    PostMessage(0);
}

void IPresetManager::SetCurrentPresetId(const PresetDataId& id, uint32_t hostInstrument)
{
    PresetDataId& current = mCurrentPreset.mId;
    current = id;
    if (!IsHostInstrument(static_cast<int32_t>(hostInstrument)))
        return;
    const int32_t instrument = id.mInstrument;
    if (!IsHostInstrument(instrument))
        current.mMode = PresetDataId::eMode_Single;
    current.mInstrumentPart1 = instrument;
    current.mInstVersionPart1 = id.mInstrumentVersion;
    current.mInstrument = static_cast<int32_t>(hostInstrument);
    current.mInstrumentVersion = id.mOrrVersionLast;
    if (current.mMode == PresetDataId::eMode_Single)
    {
        if (mCurrentPreset.mChildren.size() != 2)
            mCurrentPreset.mChildren.resize(2);
        mCurrentPreset.mChildren[0] = id;
        mCurrentPreset.mChildren[1] = PresetDataId();
    }
}

bool IPresetManager::CopySingleValues(int fromSingle, int toSingle)
{
    PresetLoadingScope loading(*this, static_cast<uint32_t>(mEditedPart));
    RequireParamWrapper();
    mPresetParamWrapper->SelectPresetParamsThroughManager();
    return mPresetParamWrapper->CopySingle(fromSingle, toSingle, static_cast<uint32_t>(mEditedPart));
}

bool IPresetManager::LoadSingleFromPreset(const PresetDataId& id, int sourceSingle, uint32_t targetSingle)
{
    const uint32_t part = static_cast<uint32_t>(mEditedPart);
    IUndoSystem* undo = GetUndoSystem();
    IUndoSystem* groupedUndo = nullptr;
    if (IsFreeToGroup(undo))
    {
        undo->BeginTransaction("Single " + std::to_string(targetSingle + 1) + " Load : " + id.mName, false);
        groupedUndo = undo;
    }
    // Declared after the group so that loading ends before the group does.
    UndoGroupGuard group(groupedUndo);
    PresetLoadingScope loading(*this, part);
    RequireParamWrapper();
    mPresetParamWrapper->SelectPresetParamsThroughManager();

    ReadResult read = ReadPresetOfId(id);
    if (!read.loaded)
        return false;
    read.preset.ConvertPresetChildXToChildY(sourceSingle == -1 ? 0 : sourceSingle, static_cast<int>(targetSingle));
    read.preset.ConvertPresetToOrrerySlot(part, 2);
    std::vector<uint32_t> ids;
    mPresetParamWrapper->GetParamIdsOfSingle(ids, static_cast<int>(targetSingle), part);
    const bool result = mPresetParamWrapper->ApplyParamsToPart(ids, read.preset, part, 0);
    if (result)
    {
        std::vector<PresetDataId>& subPresets = GetEditedPartSubPresets();
        if (targetSingle < subPresets.size())
            subPresets[targetSingle] = id;
    }
    return result;
}

} // namespace Norvane::JuceNorvaneLib
