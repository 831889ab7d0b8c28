#include "jucenorvanelib/src/Preset/PresetData.h"
#include "jucenorvanelib/src/Preset/PresetSerialization.h"
#include "basictools/platform/ReplacingFileWriter.h"

#include <fstream>
#include <sstream>

namespace Norvane::JuceNorvaneLib {

namespace fs = std::filesystem;

fs::path PresetData::GetInfoFilePath(const fs::path& presetPath)
{
    // root / instrument / "Factory" / pack / name: the names come from the path, not the identity.
    const fs::path packFolder = presetPath.parent_path();
    const fs::path treeFolder = packFolder.parent_path();
    const fs::path instrumentFolder = treeFolder.parent_path();
    const fs::path root = instrumentFolder.parent_path();
    // The presets of this pack share the side files of the pack "Factory".
    fs::path pack = packFolder.filename();
    if (pack == "Zizuvaz Eridere")
        pack = "Factory";
    fs::path sideFile = root / "FactoryEdit" / instrumentFolder.filename() / treeFolder.filename() / pack /
                        presetPath.filename();
    sideFile += ".info";
    return sideFile;
}

bool PresetData::ReadInfoFile(const fs::path& presetPath, PresetDataId& id)
{
    try
    {
        std::ifstream file(GetInfoFilePath(presetPath), std::ios::in | std::ios::binary);
        if (!file.is_open())
            return false;
        PresetDataFactoryModified record;
        LoadPresetDataFactoryModifiedFromStream(record, file);
        id.mFavorite = record.mFavorite;
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool PresetData::WriteInfoFile(const fs::path& presetPath, const PresetDataId& id)
{
    try
    {
        const fs::path sideFile = GetInfoFilePath(presetPath);
        if (!fs::exists(sideFile.parent_path()))
            fs::create_directories(sideFile.parent_path());
        PresetDataFactoryModified record;
        record.mFavorite = id.mFavorite;
        std::ostringstream content;
        SavePresetDataFactoryModifiedToStream(content, record);
        return platform::ReplacingFileWriter::WriteWhole(sideFile, content.str());
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace Norvane::JuceNorvaneLib
