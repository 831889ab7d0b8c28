#include "jucenorvanelib/src/Preset/PresetFiles.h"

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/Preset/PresetData.h"
#include "jucenorvanelib/src/Preset/PresetSerialization.h"
#include "basictools/platform/ReplacingFileWriter.h"

#include <fstream>
#include <iomanip>
#include <sstream>

namespace Norvane::JuceNorvaneLib {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCategory = "preset";

// The folder that holds the resources folder; empty when the resources folder is not known.
fs::path FolderAboveResources(const std::string& resourcesFolder)
{
    std::string folder = resourcesFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        return {};
    return fs::path(folder).parent_path();
}

bool ExistsAsAnything(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// " with error : " + the text, or nothing for an exception without text.
std::string ErrorSuffix(const std::exception& exception)
{
    const std::string text = exception.what();
    return text.empty() ? std::string() : " with error : " + text;
}

void LogInvalidPreset(const fs::path& path, const std::exception& exception)
{
    NORVANE_LOG_LOC(kCategory, CLog::Error, "Invalid preset : could not read data \"", QuotedPath(path), "\"",
                    ErrorSuffix(exception));
}

bool IsHostInstrument(int32_t instrument)
{
    return instrument == 1 || instrument == 50 || instrument == 60;
}

// Writes `preset` through a temporary file beside `path`, checks the temporary file by reading it
// back and only then renames it over `path`. `noticeLine` is logged once the temporary file is open.
bool WriteCheckedAndReplace(const fs::path& path, const PresetData& preset, const std::string& noticeLine)
{
    platform::ReplacingFileWriter writer(path);
    if (!writer.Open())
    {
        NORVANE_LOG_LOC(kCategory, CLog::Error, "could not reopen preset for save for error checking permissions: ",
                        path.string());
        NORVANE_LOG_LOC(kCategory, CLog::Error, "Failed to write data to ", QuotedPath(path),
                        " with error : output stream error");
        return false;
    }
    CLog::Log(kCategory, CLog::Notice, noticeLine);

    // Writing normalises the record (non-finite floats, metadata keys): the check compares with that.
    PresetData written = preset;
    try
    {
        SavePresetDataToStream(writer.Stream(), written);
        if (!writer.Finish())
            throw PresetArchiveError("output stream error");
    }
    catch (const std::exception& exception)
    {
        NORVANE_LOG_LOC(kCategory, CLog::Error, "Failed to write data to ", QuotedPath(path), ErrorSuffix(exception));
        return false;
    }

    try
    {
        std::ifstream input(writer.TemporaryPath(), std::ios::in | std::ios::binary);
        if (!input.is_open())
            NORVANE_LOG_LOC(kCategory, CLog::Error, "could not reopen preset after save for error checking: ",
                            path.string());
        PresetData readBack;
        LoadPresetDataFromStream(readBack, input);
        if (written.PresetDataDiffers(readBack))
        {
            NORVANE_LOG_LOC(kCategory, CLog::Error, "error while writing preset ",
                            PresetDescriptorToString(preset.mId));
            return false;
        }
    }
    catch (const std::exception& exception)
    {
        NORVANE_LOG_LOC(kCategory, CLog::Error, "Failed to check for errors in file ", QuotedPath(path),
                        ErrorSuffix(exception));
        return false;
    }

    if (!writer.Commit())
    {
        NORVANE_LOG_LOC(kCategory, CLog::Error, "Failed to write data to ", QuotedPath(path),
                        " with error : the file could not be replaced");
        return false;
    }
    return true;
}

// The name checks shared by both save entry points.
bool CheckNamesForSave(const PresetDataId& id)
{
    if (id.mName.empty() || id.mPack.empty())
    {
        NORVANE_LOG_LOC(kCategory, CLog::Error, "can not save a preset that has no pack nor preset name : ",
                        PresetDescriptorToString(id));
        return false;
    }
    // Names reach us from host states, bundles and the remote console: one that is not a plain
    // file name would place the file elsewhere than its pack folder.
    if (!IsPlainPathElement(id.mName) || !IsPlainPathElement(id.mPack))
    {
        NORVANE_LOG_LOC(kCategory, CLog::Error, "can not save a preset whose pack or preset name is not a file name : ",
                        PresetDescriptorToString(id));
        return false;
    }
    return true;
}

} // namespace

std::string QuotedPath(const fs::path& path)
{
    std::ostringstream text;
    text << std::quoted(path.string(), '"', '&');
    return text.str();
}

bool IsPlainPathElement(std::string_view name)
{
    static constexpr std::string_view kSeparatorsAndNul("/\\\0", 3);
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(kSeparatorsAndNul) == std::string_view::npos;
}

std::string GetPresetsRootFolder()
{
    Resources* resources = Resources::GetInstance();
    return GetPresetsRootFolder(resources->GetResourcesFolder(), resources->GetProgramDataPath());
}

std::string GetPresetsRootFolder(const std::string& resourcesFolder, const std::string& programDataFolder)
{
    const fs::path aboveResources = FolderAboveResources(resourcesFolder);
    // Without a resources folder the "preset" folder would be relative to the working folder of the
    // host: the program-data folder is used instead.
    const fs::path besideResources = aboveResources.empty() ? fs::path() : aboveResources / "preset";
    const fs::path inProgramData = fs::path(programDataFolder) / "Norvane" / "Presets";

    fs::path root = besideResources;
    if (besideResources.empty() || !ExistsAsAnything(besideResources))
    {
        if (ExistsAsAnything(inProgramData) || besideResources.empty())
            root = inProgramData;
    }
    if (!ExistsAsAnything(root))
        fs::create_directories(root);
    CLog::Log("description", CLog::Info, "[CONF] Presets located on ", root.string());
    return root.string();
}

std::string GetDefaultPresetPath(const std::string& suffix)
{
    return GetDefaultPresetPath(Resources::GetInstance()->GetResourcesFolder(), suffix);
}

std::string GetDefaultPresetPath(const std::string& resourcesFolder, const std::string& suffix)
{
    const bool effectProduct = InstrumentTable::IsEffect(InstrumentTable::kThisProduct);
    return FolderAboveResources(resourcesFolder).string() + "/tmp/defaultpreset" + (effectProduct ? suffix : "") +
           ".pref";
}

int CheckPresetFileHead(ValidatorErrorTable& errors, const fs::path& path)
{
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open())
        errors[34].push_back(path.string());

    std::string head;
    char c = 0;
    while (head.size() < 32 && file.get(c) && c != '\n')
        head.push_back(c);

    static constexpr std::string_view kExpected = "22 serialization::archive 10 0 ";
    if (std::string_view(head).substr(0, kExpected.size()) != kExpected)
        errors[38].push_back(path.string() + " : " + head);

    if (head.size() < 32 || head[31] < '0' || head[31] > '9')
        return 0;
    return head[31] - '0';
}

bool PresetData::ReadPresetFile(const fs::path& path, PresetData& preset, uint32_t flags)
{
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open())
    {
        NORVANE_LOG_LOC(kCategory, CLog::Error, "Could not read preset. File not found: ", QuotedPath(path));
        return false;
    }
    try
    {
        LoadPresetDataFromStream(preset, file);
        file.close();
        if (flags & kReadCheckFileSystem)
            CheckPresetDataAgainstFileSystem(path, preset.mId);
        if (preset.mId.mFactory)
            ReadInfoFile(path, preset.mId);
        if (preset.mId.mVariationIndex == -1)
            preset.UpdateVariationIndex();
        const PresetDataId& id = preset.mId;
        if (IsHostInstrument(id.mInstrument) && (id.mInstrumentPart1 == 0 || id.mInstVersionPart1.empty()) &&
            (id.mInstrumentPart2 == 0 || id.mInstVersionPart2.empty()))
            preset.UpdatePartsMetadata();
        if (flags & kReadNormalize)
            preset.Normalize();
    }
    catch (const std::exception& exception)
    {
        LogInvalidPreset(path, exception);
        return false;
    }
    CLog::Log(kCategory, CLog::Info, "+ preset ", preset.mId.mName, " in bank ", preset.mId.mPack, " from file ",
              QuotedPath(path));
    return true;
}

bool PresetData::ReadPresetId(const fs::path& path, PresetDataId& id, uint32_t flags)
{
    try
    {
        std::ifstream file(path, std::ios::in | std::ios::binary);
        PresetData head;
        LoadPresetDataIdFromStream(head, file);
        file.close();
        id = std::move(head.mId);
        if (flags & kReadCheckFileSystem)
            CheckPresetDataAgainstFileSystem(path, id);
        if (id.mFactory)
            ReadInfoFile(path, id);
        if (flags & kReadNormalize)
            id.MigrateTypeAndCharacteristics();
    }
    catch (const std::exception& exception)
    {
        LogInvalidPreset(path, exception);
        return false;
    }
    return true;
}

void PresetData::CheckPresetDataAgainstFileSystem(const fs::path& path, PresetDataId& id)
{
    const std::string fileName = path.filename().string();
    const std::string folderName = path.parent_path().filename().string();
    if (id.mName == fileName && (id.mPlaylistPreset != 0 || id.mPack == folderName))
        return;

    PresetData preset;
    {
        std::ifstream file(path, std::ios::in | std::ios::binary);
        LoadPresetDataFromStream(preset, file);
    }
    preset.mId.mName = fileName;
    if (id.mPlaylistPreset == 0)
        preset.mId.mPack = folderName;
    // A file that cannot be rewritten (read-only, or its folder is) is still a readable preset: it
    // is shown under the file's names and rewritten by a later read that can.
    WriteCheckedAndReplace(path, preset, "save preset to file : " + QuotedPath(path));
    id.mName = preset.mId.mName;
    id.mPack = preset.mId.mPack;
}

bool PresetData::WritePresetFile(const fs::path& path, const PresetData& preset)
{
    if (path.empty())
    {
        NORVANE_LOG_LOC(kCategory, CLog::Error, "Couldn't write preset file, empty path");
        return false;
    }
    if (ExistsAsAnything(path))
        CLog::Log(kCategory, CLog::Info, "Writing preset to a file that already exists.", QuotedPath(path));
    if (path.has_parent_path() && !ExistsAsAnything(path.parent_path()))
        fs::create_directories(path.parent_path());
    return WriteCheckedAndReplace(path, preset, "save preset to file : " + path.string());
}

bool PresetData::SaveToFileFromFullPath(const std::string& fullPath) const
{
    if (!CheckNamesForSave(mId))
        return false;
    if (fullPath.empty())
    {
        NORVANE_LOG_LOC(kCategory, CLog::Error, "can not save a preset with an empty path");
        return false;
    }
    return WritePresetFile(fs::path(fullPath), *this);
}

bool PresetData::SaveToFile(const std::string& instrumentFolder) const
{
    if (!CheckNamesForSave(mId))
        return false;
    fs::path path;
    mId.GetFullPath(path, fs::path(instrumentFolder), mId.mFactory);
    return WritePresetFile(path, *this);
}

} // namespace Norvane::JuceNorvaneLib
