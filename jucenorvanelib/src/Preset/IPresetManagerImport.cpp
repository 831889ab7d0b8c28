// IPresetManager: adding imported presets to the database, and exporting presets with the current
// preset's unsaved values.
#include "jucenorvanelib/src/Preset/IPresetManager.h"

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/Preset/PresetFiles.h"

#include <algorithm>
#include <exception>

namespace fs = std::filesystem;

namespace Norvane::JuceNorvaneLib {

namespace {
constexpr const char* kCategory = "preset";
// Pack names made unique never exceed this many characters.
constexpr size_t kMaxUniquePackLength = 24;

// The name without a trailing "_" + decimal counter ("Drums_7" -> "Drums", "Lead_x" stays).
std::string WithoutCounter(const std::string& name)
{
    const size_t underscore = name.rfind('_');
    if (underscore == std::string::npos || underscore + 1 == name.size())
        return name;
    const bool digitsOnly = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(underscore) + 1, name.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
    return digitsOnly ? name.substr(0, underscore) : name;
}

// Moves the staged pack image to its final name; a move across volumes copies.
void RenamePackImage(const fs::path& folder, const std::string& imageName, const std::string& pack)
{
    const fs::path source = folder / fs::u8path(imageName);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(source, error)))
        return;
    const fs::path target = folder / fs::u8path(pack + ".png");
    fs::rename(source, target, error);
    if (!error)
        return;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    fs::remove(source);
}
} // namespace

void IPresetManager::AddPresetsToDataBase(std::vector<PresetData>& presets, bool keepInstrumentVersions)
{
    if (presets.empty())
        return;
    std::string pack = presets.front().mId.mPack;
    if (mPresetBrowserController)
    {
        for (const PresetData& preset : presets)
        {
            if (mPresetBrowserController->CountPresetsInBank(preset.mId, false))
            {
                MakeUniqueBankName(pack);
                break;
            }
        }
    }

    try
    {
        // The pack name comes from the bundle: one that would leave the images folder is refused.
        if (!IsPlainPathElement(pack + ".png"))
            throw std::runtime_error("the bank name is not a plain file name");
        const fs::path folder = fs::u8path(Resources::GetInstance()->GetSharedPacksImagesFolder());
        RenamePackImage(folder, mBankImageName, pack);
    }
    catch (const std::exception& e)
    {
        NORVANE_LOG_LOC(kCategory, CLog::Error, "could not rename bank png file to ", pack, ".png ", e.what());
    }

    for (PresetData& preset : presets)
    {
        preset.mId.mPack = pack;
        if (mPresetBrowserController && mPresetBrowserController->CountPresetsInBank(preset.mId, true))
            MakeUniquePresetName(preset.mId);
        preset.mId.mFactory = false;
        mSuppressListRefresh = true;
        if (!SavePresetFileAndUpdatePresetList(preset, 0, keepInstrumentVersions, false).ok)
            NORVANE_LOG_LOC(kCategory, CLog::Error, "Import : could not save to file ",
                            PresetDescriptorToString(preset.mId));
    }
    mSuppressListRefresh = false;
    if (mPresetBrowserController)
        mPresetBrowserController->UpdateSmartFilledControllers(true);
}

void IPresetManager::MakeUniqueBankName(std::string& pack)
{
    const std::string base = WithoutCounter(pack);
    for (int n = 1; mPresetBrowserController && mPresetBrowserController->PackExists(pack); ++n)
    {
        std::string suffix(1, '_');
        suffix += std::to_string(n);
        pack.assign(base, 0, std::min(base.size(), kMaxUniquePackLength - suffix.size()));
        pack.append(suffix);
    }
}

void IPresetManager::MakeUniquePresetName(PresetDataId& id)
{
    const std::string base = WithoutCounter(id.mName);
    for (int n = 1; mPresetBrowserController && mPresetBrowserController->GetPresetPathByName(id.mName); ++n)
    {
        id.mName = base;
        id.mName += '_';
        id.mName += std::to_string(n);
    }
}

void IPresetManager::CollectPresetsWithCurrentState(ExportResult& result, const fs::path& bundle,
                                                    std::vector<PresetData>& presets)
{
    if (mPresetParamWrapper)
    {
        mPresetParamWrapper->SelectPresetParamsForSave();
        const PresetDataId& current = mCurrentPreset.mId;
        const auto found = std::find_if(presets.begin(), presets.end(), [&current](const PresetData& preset) {
            return preset.mId.mPack == current.mPack && preset.mId.mName == current.mName;
        });
        if (found != presets.end())
            mPresetParamWrapper->BuildPresetFromCurrent(*found, 0);
    }
    result = Export(bundle, presets, [this](PresetData& preset, std::vector<FileToExport>& files) {
        OnPresetExport(preset, files, 0);
    });
}

} // namespace Norvane::JuceNorvaneLib
