#include "jucenorvanelib/src/Preset/PresetBundle.h"

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "basictools/stlutils/StringUtils.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/Preset/PresetFiles.h"
#include "jucenorvanelib/src/Preset/PresetSerialization.h"
#include "basictools/platform/ReplacingFileWriter.h"
#include "ziptool/src/ZipFile.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Norvane::JuceNorvaneLib {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCategory = "preset";
constexpr size_t kMaxPackBytes = 24;
constexpr size_t kReadChunkBytes = 8192;
constexpr const char* kWhiteSpace = " \t\n\v\f\r";

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

std::string PackImagesFolder(const std::string& given)
{
    return given.empty() ? Resources::GetInstance()->GetSharedPacksImagesFolder() : given;
}

// instrument name / "User" / pack / name, with slashes only.
std::string EntryName(const PresetDataId& id)
{
    fs::path relative;
    id.GetFullPath(relative, fs::path(InstrumentTable::GetKey(static_cast<uint32_t>(id.mInstrument))), false);
    std::string name = relative.string();
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string ReadWholeFileInChunks(const fs::path& path, std::ifstream& file)
{
    uintmax_t remaining = fs::file_size(path);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(remaining));
    char chunk[kReadChunkBytes];
    while (remaining > 0)
    {
        const std::streamsize wanted = static_cast<std::streamsize>(std::min<uintmax_t>(remaining, kReadChunkBytes));
        file.read(chunk, wanted);
        if (file.gcount() != wanted)
            throw std::runtime_error("Failed to read file.");
        bytes.append(chunk, static_cast<size_t>(wanted));
        remaining -= static_cast<uintmax_t>(wanted);
    }
    return bytes;
}

bool ReadFileList(std::istream& stream, std::vector<FileToImport>& files)
{
    try
    {
        LoadFilesToImportFromStream(files, stream);
        return true;
    }
    catch (const std::exception& exception)
    {
        NORVANE_LOG_LOC(kCategory, CLog::Error, "Failed to read bank image in imported archive. With error : ",
                        exception.what());
        return false;
    }
}

void ImportPackImage(const std::string& content, const std::string& packImagesFolder)
{
    std::istringstream stream(content);
    std::vector<FileToImport> files;
    if (!ReadFileList(stream, files) || files.empty())
        return;
    std::string target = PackImagesFolder(packImagesFolder) + "/" + kImportedPackImageName;
    std::replace(target.begin(), target.end(), '\\', '/');
    const fs::path targetPath(target);
    fs::create_directories(targetPath.parent_path());
    if (!platform::ReplacingFileWriter::WriteWhole(targetPath, files.back().mContent))
        NORVANE_LOG_LOC(kCategory, CLog::Error, "Couldn't import additional file: ", target);
}

// Recorded paths are relative to whatever the exporting machine had; one that is absolute or climbs
// with ".." could only be meant to write outside the place the import hook gives it.
bool HasOnlyContainedPaths(const std::vector<FileToImport>& files, const std::string& entryName)
{
    for (const FileToImport& file : files)
    {
        const std::string path = StringUtils::PathToGenericUtf8(file.mPath);
        if (!path.empty() && !zip::ZipFile::IsSafeEntryName(path))
        {
            NORVANE_LOG_LOC(kCategory, CLog::Error, "Couldn't import file: ", entryName,
                            " With error : additional file path leaves its folder: ", path);
            return false;
        }
    }
    return true;
}

// Writes the preset's additional files; true when any of them could not be written.
bool WriteAdditionalFiles(const std::vector<FileToImport>& files)
{
    bool anyFailed = false;
    for (const FileToImport& file : files)
    {
        const fs::path path(StringUtils::WideToUtf8(file.mPath));
        const std::string generic = StringUtils::PathToGenericUtf8(file.mPath);
        if (path.parent_path().empty())
        {
            NORVANE_LOG_LOC(kCategory, CLog::Error, "Additional file: ", generic, " has an empty parent directory");
            continue;
        }
        // Nothing placed it on this machine: writing it would land in the host's working folder.
        if (path.is_relative())
        {
            NORVANE_LOG_LOC(kCategory, CLog::Error, "Additional file: ", generic,
                            " was not placed by the importer and is not written");
            continue;
        }
        const fs::path folder = path.parent_path();
        if (!fs::is_directory(folder) && !fs::create_directories(folder))
        {
            NORVANE_LOG_LOC(kCategory, CLog::Error, "Additional file: could not creat folder for : ", path.string());
            continue;
        }
        if (!platform::ReplacingFileWriter::WriteWhole(path, file.mContent))
        {
            NORVANE_LOG_LOC(kCategory, CLog::Error, "Couldn't import additional file: ", path.string());
            anyFailed = true;
        }
    }
    return anyFailed;
}

} // namespace

std::string SanitiseImportedName(const std::string& name, size_t maxBytes)
{
    static constexpr std::string_view kRefused = "\\/:*?\"<>|";
    std::string kept;
    kept.reserve(name.size());
    for (const char c : name)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || kRefused.find(c) != std::string_view::npos)
            continue;
        kept.push_back(c);
    }
    kept = Trim(kept);
    if (maxBytes > 0 && kept.size() > maxBytes)
    {
        size_t cut = maxBytes;
        // Back up to the start of the UTF-8 sequence the cut would split.
        while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80)
            --cut;
        kept.resize(cut);
    }
    return kept;
}

void AddFilesToStream(std::ostream& stream, const std::vector<FileToExport>& files)
{
    if (files.empty())
        return;
    std::vector<FileToImport> read;
    for (const FileToExport& file : files)
    {
        std::error_code error;
        if (!fs::exists(file.mSourcePath, error))
            NORVANE_LOG_LOC(kCategory, CLog::Error, "Couldn't find file to export: ",
                            StringUtils::PathToGenericUtf8(file.mSourcePath.wstring()));
        std::ifstream input(file.mSourcePath, std::ios::in | std::ios::binary);
        if (!input.is_open())
            continue;
        try
        {
            FileToImport item;
            item.mPath = StringUtils::Utf8ToWide(file.mArchivePath.string());
            item.mContent = ReadWholeFileInChunks(file.mSourcePath, input);
            read.push_back(std::move(item));
        }
        catch (const std::exception&)
        {
            NORVANE_LOG_LOC(kCategory, CLog::Error, "Failed to read file for export: ", file.mSourcePath.string());
        }
    }
    if (!read.empty())
        SaveFilesToImportToStream(stream, read);
}

ExportResult Export(const fs::path& bundlePath, std::vector<PresetData>& presets, const ExportCollector& collector,
                    const std::string& packImagesFolder)
{
    // The existing bundle is replaced only once the new one is complete.
    std::error_code error;
    if (fs::exists(fs::symlink_status(bundlePath, error)))
        NORVANE_LOG_LOC(kCategory, CLog::Error, "This file is already existing, delete it before exporting: ",
                        bundlePath.string());
    if (presets.empty())
    {
        NORVANE_LOG_LOC(kCategory, CLog::Error, "Cannot export an empty preset list", bundlePath.string());
        return {false, "Cannot export an empty preset list"};
    }

    zip::ZipFile zip;
    for (PresetData& preset : presets)
    {
        if (preset.mId.mInstrument == 60 && preset.mId.mMode == PresetDataId::eMode_Single)
            preset.ConvertOrrerySlotToPluginSingle(1, false);
        if (preset.mId.mFactory)
        {
            preset.mId.mOriginalFactory = true;
            preset.mId.mOriginalPackName = preset.mId.mPack;
            preset.mId.mOriginalPresetName = preset.mId.mName;
            preset.mId.mFactory = false;
        }
        const std::string entryName = EntryName(preset.mId);
        std::vector<FileToExport> files;
        if (collector)
            collector(preset, files);
        std::stringstream content;
        SavePresetDataToStream(content, preset);
        AddFilesToStream(content, files);
        if (!zip.AddFile(entryName, content))
        {
            if (zip.GetDataMap().count(entryName) == 0)
            {
                NORVANE_LOG_LOC(kCategory, CLog::Error, "Preset ", entryName, " could not be exported in the zip");
                return {false, "Cannot export preset " + preset.mId.mName};
            }
            CLog::Log("common", CLog::Warning, "This file ", entryName, " is already in the ZipFile");
        }
    }

    const std::string imageName = presets.front().mId.mPack + ".png";
    try
    {
        const fs::path imagePath = fs::path(PackImagesFolder(packImagesFolder)) / imageName;
        if (fs::exists(imagePath))
        {
            std::stringstream content;
            AddFilesToStream(content, {FileToExport{imagePath, fs::path(imageName), {}}});
            if (!zip.AddFile(imageName, content))
                NORVANE_LOG_LOC(kCategory, CLog::Error, "Bank image ", imageName, " could not be exported in the zip");
        }
    }
    catch (const std::exception& exception)
    {
        CLog::Log(kCategory, CLog::Debug, "No bank image found in path : ", imageName, ". error : ", exception.what());
    }

    platform::ReplacingFileWriter writer(bundlePath);
    bool written = writer.Open();
    if (written)
    {
        zip.WriteArchive(writer.Stream());
        written = writer.Finish() && writer.Commit();
    }
    if (!written)
    {
        NORVANE_LOG_LOC(kCategory, CLog::Error, "Cannot write the preset bundle ", bundlePath.string());
        return {false, "Cannot write the preset bundle"};
    }
    return {true, ""};
}

bool Import(const fs::path& bundlePath, std::vector<PresetData>& presets, std::vector<PresetDataId>& failed,
            const ImportHook& hook, const std::string& packImagesFolder)
{
    std::error_code error;
    if (!fs::is_regular_file(bundlePath, error))
    {
        NORVANE_LOG_LOC(kCategory, CLog::Error, "can only import regular files : ", bundlePath.string());
        return false;
    }
    zip::ZipFile zip;
    {
        std::ifstream input(bundlePath, std::ios::in | std::ios::binary);
        zip.ReadDirectory(input);
    }

    std::vector<PresetData> imported = presets;
    bool result = true;
    for (const auto& [entryName, content] : zip.GetDataMap())
    {
        try
        {
            if (entryName.size() >= 4 && entryName.compare(entryName.size() - 4, 4, ".png") == 0)
            {
                ImportPackImage(content, packImagesFolder);
                continue;
            }

            std::istringstream stream(content);
            PresetData preset;
            LoadPresetDataFromStream(preset, stream);
            PresetDataId& id = preset.mId;
            if (Trim(id.mName).empty() || Trim(id.mPack).empty())
                continue;
            id.mName = SanitiseImportedName(id.mName, 0);
            id.mPack = SanitiseImportedName(id.mPack, kMaxPackBytes);
            if (!IsPlainPathElement(id.mName) || !IsPlainPathElement(id.mPack))
            {
                NORVANE_LOG_LOC(kCategory, CLog::Error, "Couldn't import file: ", entryName,
                                " With error : its preset or pack name is not a file name");
                failed.push_back(id);
                continue;
            }

            std::vector<FileToImport> files;
            const std::streampos position = stream.tellg();
            if (position != std::streampos(-1) && content.size() > static_cast<size_t>(position) + 1)
                result = ReadFileList(stream, files) && result;
            if (!HasOnlyContainedPaths(files, entryName))
            {
                failed.push_back(id);
                continue;
            }
            if (hook)
                hook(preset, files);
            if (WriteAdditionalFiles(files))
            {
                failed.push_back(preset.mId);
                continue;
            }
            preset.mId.MigrateTypeAndCharacteristics();
            imported.push_back(std::move(preset));
        }
        catch (const std::exception& exception)
        {
            const std::string text = exception.what();
            if (text.empty())
                NORVANE_LOG_LOC(kCategory, CLog::Error, "Couldn't import file: ", entryName);
            else
                NORVANE_LOG_LOC(kCategory, CLog::Error, "Couldn't import file: ", entryName, " With error : ", text);
            result = false;
        }
    }
    presets = std::move(imported);
    return result;
}

} // namespace Norvane::JuceNorvaneLib
