// IPresetManager: the check of what the user typed in the save dialog, and saving presets.
#include "jucenorvanelib/src/Preset/IPresetManager.h"

#include "basictools/log/CLog.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/PresetBrowser/BrowserNameHelpers.h"

#include <cctype>
#include <locale>

namespace fs = std::filesystem;

namespace Norvane::JuceNorvaneLib {

namespace {
constexpr const char* kCategory = "preset";

std::string ToLowerDefaultLocale(const std::string& text)
{
    const std::locale locale;
    std::string lower = text;
    for (char& c : lower)
        c = std::tolower(c, locale);
    return lower;
}
} // namespace

IPresetManager::SaveCheckResult IPresetManager::CheckSaveInfo(const PresetDataId& id)
{
    const auto refuse = [](std::string title, std::string message) {
        return SaveCheckResult{false, std::move(title), std::move(message)};
    };
    if (id.mName.empty())
        return refuse("Missing information", "Preset's name is mandatory");
    if (id.mSoundDesigner.empty())
        return refuse("Missing information", "Author's name is mandatory");
    if (id.mPack.empty())
        return refuse("Missing information", "Bank's name is mandatory");
    if (id.mType.empty())
        return refuse("Missing information", "Type's name is mandatory");
    if (!IsSoundDesignMode() && ToLowerDefaultLocale(id.mPack) == "factory")
        return refuse("Reserved bank name", id.mPack + " is a reserved bank name");
    if (const int32_t code = ValidateName(id.mPack); code != kNameValid)
        return refuse("Action canceled", GetNameValidationMessage(code, "bank"));
    if (const int32_t code = ValidateName(id.mName); code != kNameValid)
        return refuse("Action canceled", GetNameValidationMessage(code, "preset"));
    return {};
}

bool IPresetManager::SavePreset(PresetData& preset, uint32_t part, bool makeCurrent)
{
    RequireParamWrapper();
    mPresetParamWrapper->SelectPresetParamsForSave();
    PresetData saved;
    mPresetParamWrapper->BuildPresetFromCurrent(saved, part);
    saved.mId = preset.mId;
    if (mPresetBrowserController)
        mPresetBrowserController->OnBeforePresetSave(saved);
    if (!IsSoundDesignMode())
        saved.mId.mArtist.clear();
    saved.mChildren = preset.mChildren;
    saved.mGrandChildren = preset.mGrandChildren;

    const SaveResult result = SavePresetFileAndUpdatePresetList(saved, part, false, makeCurrent);
    if (!result.ok)
        return false;
    if (!makeCurrent)
        return true;

    const PresetDataId& current = mCurrentPreset.mId;
    const bool identityChanged = saved.mId.mName != current.mName || saved.mId.mPack != current.mPack ||
                                 saved.mId.mInstrument != current.mInstrument;
    if (identityChanged)
        BeginPresetUndoStep(0);
    SetCurrentPreset(saved, fs::u8path(result.path), part);
    if (identityChanged)
        EndPresetUndoStep();
    return true;
}

IPresetManager::SaveResult IPresetManager::SavePresetFileAndUpdatePresetList(const PresetData& preset, uint32_t part,
                                                                             bool keepInstrumentVersions,
                                                                             bool selectInList)
{
    PresetData saved = preset;
    saved.mId.mFactory = IsSoundDesignMode();
    saved.ConvertOrrerySlotToPluginSingle(part, false);
    saved.UpdateVariationIndex();
    saved.UpdatePartsMetadata();
    if (!keepInstrumentVersions)
    {
        RequireParamWrapper();
        mPresetParamWrapper->UpdateInstrumentVersions(saved);
    }

    std::string path;
    bool written = false;
    if (saved.mId.mPlaylistPreset == 0)
    {
        const uint32_t instrument = static_cast<uint32_t>(saved.mId.mInstrument);
        const fs::path folder = mPresetsFolder / fs::u8path(InstrumentTable::GetDisplayName(instrument, true));
        written = saved.SaveToFile(folder.string());
        if (written)
        {
            fs::path file;
            saved.mId.GetFullPath(file, folder, saved.mId.mFactory);
            path = file.string();
        }
    }
    else
    {
        if (mPresetBrowserController)
            path = mPresetBrowserController->GetCurrentPlaylistPresetPath();
        written = !path.empty() && saved.SaveToFileFromFullPath(path);
    }

    if (!written)
    {
        NORVANE_LOG_LOC(kCategory, CLog::Error, "could not save to file ", PresetDescriptorToString(saved.mId));
        return {};
    }

    if (mPresetBrowserController)
    {
        mPresetBrowserController->AddPresetToDatabase(saved.mId, path, 0, true);
        if (!mSuppressListRefresh)
        {
            mPresetBrowserController->UpdateSmartFilledControllers(false);
            mPresetBrowserController->RefreshPresetList(true, selectInList);
        }
    }
    mSuppressListRefresh = false;
    return {path, true};
}

} // namespace Norvane::JuceNorvaneLib
