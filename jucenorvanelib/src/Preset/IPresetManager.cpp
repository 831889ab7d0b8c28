#include "jucenorvanelib/src/Preset/IPresetManager.h"

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/CheckedNumbers.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/Preset/PresetFiles.h"
#include "jucenorvanelib/src/Preset/PresetVersions.h"
#include "jucenorvanelib/src/PresetBrowser/PresetLoadRequest.h"
#include "jucenorvanelib/src/PresetBrowser/PresetLoader.h"

#include <fstream>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace Norvane::JuceNorvaneLib {

namespace {
constexpr const char* kCategory = "preset";

bool ExistsAsAnything(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}
} // namespace

void IPresetManagerMessageListener::handleMessage(const juce::Message& message)
{
    if (const auto* notification = dynamic_cast<const Message*>(&message))
        mManager.HandleNotification(notification->mCode);
}

IPresetManager::IPresetManager() = default;

IPresetManager::IPresetManager(std::unique_ptr<PresetLoader> loader) : mAsyncLoader(std::move(loader)) {}

IPresetManager::~IPresetManager() = default;

// ----- Browser controller, listeners, notifications -----

PresetBrowserController& IPresetManager::GetPresetBrowserController()
{
    if (!mPresetBrowserController)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *mPresetBrowserController;
}

void IPresetManager::SetPresetBrowserController(std::unique_ptr<PresetBrowserController> controller)
{
    mPresetBrowserController = std::move(controller);
}

void IPresetManager::AddListener(IListener* listener)
{
    mListeners.insert(listener);
}

void IPresetManager::RemoveListener(IListener* listener)
{
    mListeners.erase(listener);
}

void IPresetManager::PostMessage(int code)
{
    juce::MessageManager* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
        HandleNotification(code);
    else
        mMessageListener.postMessage(new IPresetManagerMessageListener::Message(code));
}

void IPresetManager::HandleNotification(int code)
{
    // Over a copy: a listener may remove itself (or another) while it is told.
    const std::set<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
    {
        if (mListeners.count(listener) == 0)
            continue;
        if (code == 0)
            listener->OnPresetSelected(mSelectedId, mSelectedPart, mSelectedSubIndex);
        else if (code == 1)
            listener->OnPresetChanged();
    }
}

void IPresetManager::NotifyPresetChanged()
{
    HandleNotification(1);
}

void IPresetManager::SelectModifiedSlot(uint32_t slot)
{
    mModified = true;
    if (mListeners.empty())
        return;
    mSelectedId = mCurrentPreset.mId;
    mSelectedPart = slot;
    mSelectedSubIndex = -1;
    PostMessage(0);
}

void IPresetManager::RequireParamWrapper() const
{
    if (!mPresetParamWrapper)
        NORVANE_THROW("You need to define a mPresetParamWrapper to use this function ");
}

bool IPresetManager::CanSaveCurrentPreset()
{
    return CanOverwritePreset(mCurrentPreset.mId) && (mModified || IsSoundDesignMode());
}

// ----- Virtual operations with base bodies -----

bool IPresetManager::CanOverwritePreset(const PresetDataId& id)
{
    return IsSoundDesignMode() || !id.mFactory;
}

void IPresetManager::LoadPresetAsync(const PresetLoadRequest& request)
{
    if (mAsyncLoader)
        mAsyncLoader->Load(request);
}

void IPresetManager::SetCurrentPreset(const PresetData& preset, const fs::path& path, uint32_t part)
{
    mCurrentPart = part;
    mCurrentPresetPath = path;
    if (path.empty())
    {
        const fs::path folder =
            GetPresetsRoot() / InstrumentTable::GetDisplayName(static_cast<uint32_t>(preset.mId.mInstrument), true);
        preset.mId.GetFullPath(mCurrentPresetPath, folder, preset.mId.mFactory);
        CLog::Log(kCategory, CLog::Info, "SetCurrentPreset -> Got an empty path, set path to ",
                  mCurrentPresetPath.string());
    }

    if (part == 0)
    {
        mCurrentPreset = preset;
        mCurrentPreset.mGrandChildren.resize(mCurrentPreset.mChildren.size());
        mModified = false;
    }
    else if (preset.mId.mMode == PresetDataId::eMode_Single)
    {
        mCurrentPreset = preset;
        mModified = false;
    }
    else
    {
        PresetData& current = mCurrentPreset;
        if (current.mChildren.empty())
            current.ConvertPresetToOrrerySlot(part, preset.mId.mMode);
        current.mGrandChildren.resize(current.mChildren.size());
        current.RemoveSlot(part);
        const size_t index = part - 1;
        if (index < preset.mChildren.size())
            current.mChildren.at(index) = preset.mChildren[index];
        if (index < preset.mGrandChildren.size())
            current.mGrandChildren.at(index) = preset.mGrandChildren[index];
        if (part == 1 && !current.mChildren.empty())
        {
            current.mId.mInstrumentPart1 = current.mChildren[0].mInstrument;
            current.mId.mInstrumentPart1VariationIdx = current.mChildren[0].mVariationIndex;
            if (current.mId.mInstrumentPart1 == 0)
                current.mId.mMode = PresetDataId::eMode_Multi;
        }
        else if (part == 2 && current.mChildren.size() >= 2)
        {
            current.mId.mInstrumentPart2 = current.mChildren[1].mInstrument;
            current.mId.mInstrumentPart2VariationIdx = current.mChildren[1].mVariationIndex;
            if (current.mId.mInstrumentPart2 == 0)
                current.mId.mMode = PresetDataId::eMode_Multi;
        }
        for (const auto& [name, value] : preset.mFloatParams)
            current.mFloatParams[name] = value;
        for (const auto& [name, value] : preset.mStringParams)
            current.mStringParams[name] = value;
    }

    if (mPresetParamWrapper)
        mPresetParamWrapper->UpdateInstrumentVersions(mCurrentPreset);
    PostMessage(1);
}

void IPresetManager::SelectPreset(int32_t /*ignored*/, uint32_t part, int32_t subIndex)
{
    mModified = true;
    PresetDataId selected;
    uint32_t selectedPart = part;
    int selectedSubIndex = -1;
    const PresetData& current = mCurrentPreset;
    if (part == 0)
    {
        if (current.mId.mMode == PresetDataId::eMode_Multi && subIndex >= 0 &&
            static_cast<size_t>(subIndex) < current.mChildren.size())
        {
            selected = current.mChildren[static_cast<size_t>(subIndex)];
            selectedSubIndex = subIndex;
        }
        else
        {
            selected = current.mId;
        }
    }
    else
    {
        if (part > current.mChildren.size())
            return;
        const PresetDataId& child = current.mChildren[part - 1];
        const std::vector<PresetDataId>* grandChildren =
            part - 1 < current.mGrandChildren.size() ? &current.mGrandChildren[part - 1] : nullptr;
        if (child.mMode == PresetDataId::eMode_Multi && grandChildren && subIndex >= 0 &&
            static_cast<size_t>(subIndex) < grandChildren->size())
        {
            selected = (*grandChildren)[static_cast<size_t>(subIndex)];
            selectedSubIndex = subIndex;
        }
        else
        {
            selected = child;
        }
    }
    if (mListeners.empty())
        return;
    mSelectedId = selected;
    mSelectedPart = selectedPart;
    mSelectedSubIndex = selectedSubIndex;
    PostMessage(0);
}

bool IPresetManager::LoadPreset(PresetData& preset, const PresetLoadRequest& request)
{
    RequireParamWrapper();
    if (!PresetLoader::LoadPreset(preset, request.mSlot, mPresetParamWrapper.get(), IsRestoringState(),
                                  request.mAsynchronous))
        return false;
    SetCurrentPreset(preset, request.mPath, request.mSlot);
    if (mPresetBrowserController)
        mPresetBrowserController->OnPresetLoaded();
    return true;
}

void IPresetManager::GetPartInstrumentName(std::string& out, uint32_t /*part*/)
{
    out = GetProductDisplayName();
}

void IPresetManager::GetCurrentPresetDataEx(PresetData& out, uint32_t part, int /*flag*/)
{
    RequireParamWrapper();
    mPresetParamWrapper->SelectPresetParamsForSave();
    mPresetParamWrapper->BuildPresetFromCurrent(out, part);
}

void IPresetManager::GetParamDisplayName(std::string& out, uint32_t paramId)
{
    out.clear();
    if (mPresetParamWrapper)
        mPresetParamWrapper->GetParamDisplayName(out, paramId);
}

void IPresetManager::GetParamName(std::string& out, uint32_t paramId)
{
    out.clear();
    if (mPresetParamWrapper)
        mPresetParamWrapper->GetParamName(out, paramId);
}

void IPresetManager::GetPartParamIds(std::vector<uint32_t>& out, uint32_t part)
{
    RequireParamWrapper();
    mPresetParamWrapper->GetParamIds(out, part, 0);
}

void IPresetManager::GetInstrumentParamValueText(std::pair<std::string, std::string>& out, int /*instrument*/,
                                                 const std::string& name, float value)
{
    out = {name, stlutils::FixedText(static_cast<double>(value))};
}

void IPresetManager::GetMidiAssignableParamIds(std::vector<uint32_t>& out, uint32_t part)
{
    RequireParamWrapper();
    mPresetParamWrapper->SelectMidiAssignableParams();
    mPresetParamWrapper->GetParamIds(out, part, 0);
}

// ----- Temporary preset files -----

fs::path IPresetManager::TempFilePath(const std::string& pack, const std::string& name) const
{
    fs::path path = GetPresetsRoot() / "tmp";
    if (!pack.empty())
        path /= fs::u8path(pack);
    return path / fs::u8path(name);
}

bool IPresetManager::WriteTempFile(std::string& path, const PresetData& preset, const std::string& pack)
{
    // The names come from preset files: one that would leave the temporary folder is refused.
    if (!IsPlainPathElement(preset.mId.mName) || (!pack.empty() && !IsPlainPathElement(pack)))
    {
        NORVANE_LOG_LOC(kCategory, CLog::Error,
                        "temporary preset file refused, the name or pack is not a plain name : ",
                        PresetDescriptorToString(preset.mId));
        return false;
    }
    const fs::path file = TempFilePath(pack, preset.mId.mName);
    path = file.string();
    return PresetData::WritePresetFile(file, preset);
}

bool IPresetManager::WriteCurrentToTempFile(std::string& path)
{
    RequireParamWrapper();
    PresetData preset;
    mPresetParamWrapper->BuildPresetFromCurrent(preset, 0);
    return WriteTempFile(path, preset, std::string());
}

bool IPresetManager::WritePartToTempFile(std::string& path, int part)
{
    RequireParamWrapper();
    PresetData preset;
    mPresetParamWrapper->BuildPresetFromCurrent(preset, static_cast<uint32_t>(part));
    preset.ConvertOrrerySlotToPluginSingle(static_cast<uint32_t>(part), false);
    return WriteTempFile(path, preset, std::string());
}

bool IPresetManager::WritePresetToTempFile(std::string& path, const PresetData& preset)
{
    return WriteTempFile(path, preset, preset.mId.mPack);
}

bool IPresetManager::WriteSlotOfFileToTempFile(std::string& path, int slot, const std::string& file, int child)
{
    PresetData preset;
    if (!PresetData::ReadPresetFile(fs::u8path(file), preset,
                                    PresetData::kReadCheckFileSystem | PresetData::kReadNormalize))
        return false;
    preset.ConvertOrrerySlotToPluginSingle(static_cast<uint32_t>(slot), child != 0);
    return WriteTempFile(path, preset, preset.mId.mPack);
}

// ----- Files -----

fs::path IPresetManager::GetPresetsRoot() const
{
    if (mPresetBrowserController)
        return mPresetBrowserController->mPresetsFolder;
    return fs::u8path(GetPresetsRootFolder());
}

IPresetManager::ReadResult IPresetManager::ReadPresetOfId(const PresetDataId& id)
{
    ReadResult result;
    if (!mPresetBrowserController)
        return result;
    const std::string path = mPresetBrowserController->FindPresetPath(id, true);
    if (path.empty())
        return result;
    result.loaded = PresetData::ReadPresetFile(fs::u8path(path), result.preset,
                                               PresetData::kReadCheckFileSystem | PresetData::kReadNormalize);
    return result;
}

bool IPresetManager::IsPresetCompatible(const PresetData& preset, int instrument)
{
    if (instrument == 0)
        return true;
    RequireParamWrapper();
    std::string installed;
    if (instrument == 60)
    {
        for (const PresetDataId& child : preset.mChildren)
        {
            if (child.mInstrument == 0)
                continue;
            mPresetParamWrapper->GetInstrumentVersion(installed, static_cast<uint32_t>(child.mInstrument));
            if (installed.empty())
                return true;
            if (VersionAStrictlyGreaterThanVersionB(child.mInstrumentVersion, installed))
                return false;
        }
        return true;
    }
    mPresetParamWrapper->GetInstrumentVersion(installed, static_cast<uint32_t>(preset.mId.mInstrument));
    return installed.empty() || !VersionAStrictlyGreaterThanVersionB(preset.mId.mInstrumentVersion, installed);
}

bool IPresetManager::PresetFileExists(const PresetDataId& id) const
{
    fs::path path;
    id.GetFullPath(path, GetPresetsRoot(), id.mFactory);
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool IPresetManager::TempFolderExists() const
{
    return ExistsAsAnything(GetPresetsRoot() / "tmp");
}

IPresetManager::DeveloperModes IPresetManager::ReadDeveloperModes()
{
    return ReadDeveloperModes(fs::u8path(Resources::GetInstance()->GetProgramDataPath()) / "Norvane");
}

IPresetManager::DeveloperModes IPresetManager::ReadDeveloperModes(const fs::path& makerFolder)
{
    DeveloperModes modes;
    const fs::path soundDesign = makerFolder / "sounddesignmode.txt";
    modes.soundDesignModeAvailable = ExistsAsAnything(soundDesign);
    if (modes.soundDesignModeAvailable)
    {
        std::ifstream file(soundDesign, std::ios::binary);
        char first = 0;
        // An empty or unreadable file counts as on: only a leading '0' switches the mode off.
        modes.soundDesignMode = !(file.get(first) && first == '0');
    }
    modes.validatorMode = !modes.soundDesignModeAvailable && ExistsAsAnything(makerFolder / "validatormode.txt");
    return modes;
}

} // namespace Norvane::JuceNorvaneLib
