#include "jucenorvanelib/src/Preset/PresetSerialization.h"

#include "basictools/stlutils/CheckedNumbers.h"
#include "basictools/stlutils/StringUtils.h"

#include <cmath>
#include <stdexcept>

namespace Norvane::JuceNorvaneLib {
namespace {

constexpr uint32_t kCollectionVersion = 0;

void CheckReadableVersion(const char* type, uint32_t version)
{
    if (version > kMaxReadablePresetVersion)
        throw std::runtime_error(std::string(type) + " version " + std::to_string(version) +
                                 " is too high. Can't read preset.");
}

// ----- collections -----

void SaveStrings(PresetTextOArchive& archive, const std::vector<std::string>& strings)
{
    archive.WriteClassPreamble(ArchiveClass::VectorOfString, kCollectionVersion);
    archive.WriteCollectionHeader(strings.size(), kCollectionVersion);
    for (const std::string& text : strings)
        archive.WriteString(text);
}

void LoadStrings(PresetTextIArchive& archive, std::vector<std::string>& strings)
{
    archive.ReadClassPreamble(ArchiveClass::VectorOfString);
    strings.clear();
    const uint64_t count = archive.ReadCollectionHeader();
    for (uint64_t i = 0; i < count; ++i)
        strings.push_back(archive.ReadString());
}

// A vector of ints is a primitive collection: no preamble.
void SaveInts(PresetTextOArchive& archive, const std::vector<int32_t>& values)
{
    archive.WriteCollectionHeader(values.size(), kCollectionVersion);
    for (const int32_t value : values)
        archive.WriteInt(value);
}

void LoadInts(PresetTextIArchive& archive, std::vector<int32_t>& values)
{
    values.clear();
    const uint64_t count = archive.ReadCollectionHeader();
    for (uint64_t i = 0; i < count; ++i)
        values.push_back(archive.ReadInt32());
}

void SaveStringMap(PresetTextOArchive& archive, const std::map<std::string, std::string>& map)
{
    archive.WriteClassPreamble(ArchiveClass::MapStringString, kCollectionVersion);
    archive.WriteCollectionHeader(map.size(), kCollectionVersion);
    for (const auto& [key, value] : map)
    {
        archive.WriteClassPreamble(ArchiveClass::PairStringString, kCollectionVersion);
        archive.WriteString(key);
        archive.WriteString(value);
    }
}

void LoadStringMap(PresetTextIArchive& archive, std::map<std::string, std::string>& map)
{
    archive.ReadClassPreamble(ArchiveClass::MapStringString);
    map.clear();
    const uint64_t count = archive.ReadCollectionHeader();
    for (uint64_t i = 0; i < count; ++i)
    {
        archive.ReadClassPreamble(ArchiveClass::PairStringString);
        std::string key = archive.ReadString();
        std::string value = archive.ReadString();
        map.emplace_hint(map.end(), std::move(key), std::move(value)); // the first of two equal keys stays
    }
}

void SaveFloatMap(PresetTextOArchive& archive, const std::map<std::string, float>& map)
{
    archive.WriteClassPreamble(ArchiveClass::MapStringFloat, kCollectionVersion);
    archive.WriteCollectionHeader(map.size(), kCollectionVersion);
    for (const auto& [key, value] : map)
    {
        archive.WriteClassPreamble(ArchiveClass::PairStringFloat, kCollectionVersion);
        archive.WriteString(key);
        archive.WriteFloat(value);
    }
}

void LoadFloatMap(PresetTextIArchive& archive, std::map<std::string, float>& map)
{
    archive.ReadClassPreamble(ArchiveClass::MapStringFloat);
    map.clear();
    const uint64_t count = archive.ReadCollectionHeader();
    for (uint64_t i = 0; i < count; ++i)
    {
        archive.ReadClassPreamble(ArchiveClass::PairStringFloat);
        std::string key = archive.ReadString();
        const float value = archive.ReadFloat();
        // Archives hold their keys in order: the end hint makes each insertion constant time.
        map.emplace_hint(map.end(), std::move(key), value);
    }
}

// ----- PresetDataId -----

void SaveIdBody(PresetTextOArchive& archive, PresetDataId& id)
{
    id.StoreTypedMembersInMetadata();
    archive.WriteString(id.mName);
    archive.WriteString(id.mPack);
    archive.WriteInt(id.mInstrument);
    archive.WriteString(id.mSoundDesigner);
    archive.WriteString(id.mLegacyType);
    SaveStrings(archive, id.mLegacyCharacteristics);
    archive.WriteBool(id.mFactory);
    archive.WriteBool(id.mFavorite);
    archive.WriteString(id.mComment);
    archive.WriteUnsigned(id.mTimestamp);
    archive.WriteString(id.mInstrumentVersion);
    archive.WriteUInt8(id.mFlag1);
    archive.WriteUInt8(id.mFlag2);
    archive.WriteUInt8(id.mFlag3);
    archive.WriteInt(id.mMode);
    archive.WriteInt(id.mVariationIndex);
    SaveInts(archive, id.mStoreProductIds);
    archive.WriteString(id.mAuxStoredString);
    SaveStringMap(archive, id.mMetadata);
}

void LoadIdBody(PresetTextIArchive& archive, PresetDataId& id, uint32_t version)
{
    CheckReadableVersion("PresetDataId", version);
    id.mName = archive.ReadString();
    if (version == 0)
    {
        id.mSoundDesigner = archive.ReadString();
        id.mLegacyType = archive.ReadString();
        id.mFactory = archive.ReadBool();
        id.mPack = id.mFactory ? "Factory" : "User";
        return;
    }
    id.mPack = archive.ReadString();
    id.mInstrument = archive.ReadInt32();
    id.mSoundDesigner = archive.ReadString();
    id.mLegacyType = archive.ReadString();
    LoadStrings(archive, id.mLegacyCharacteristics);
    id.mFactory = archive.ReadBool();
    id.mFavorite = archive.ReadBool();
    id.mComment = archive.ReadString();
    id.mTimestamp = archive.ReadUnsigned();
    id.mInstrumentVersion = archive.ReadString();
    if (version >= 2)
    {
        id.mFlag1 = archive.ReadUInt8();
        id.mFlag2 = archive.ReadUInt8();
        id.mFlag3 = archive.ReadUInt8();
        id.mMode = archive.ReadInt32();
    }
    if (version >= 4)
        id.mVariationIndex = archive.ReadInt32();
    if (version >= 5)
    {
        LoadInts(archive, id.mStoreProductIds);
        id.mAuxStoredString = archive.ReadString();
    }
    if (version == 6)
    {
        const uint64_t sampleDuration = archive.ReadUnsigned();
        if (sampleDuration != 0)
            id.mMetadata.emplace("SampleDuration", std::to_string(sampleDuration));
        return;
    }
    if (version >= 7)
    {
        LoadStringMap(archive, id.mMetadata);
        id.LoadTypedMembersFromMetadata();
    }
    if (version == 8 || version == 9)
    {
        std::vector<std::string> dropped;
        LoadStrings(archive, dropped);
    }
    if (version == 9)
        id.mPlaylistPreset = archive.ReadInt32();
}

void SaveId(PresetTextOArchive& archive, PresetDataId& id)
{
    archive.WriteClassPreamble(ArchiveClass::PresetDataId, kPresetDataIdVersion);
    SaveIdBody(archive, id);
}

void LoadId(PresetTextIArchive& archive, PresetDataId& id)
{
    const uint32_t version = archive.ReadClassPreamble(ArchiveClass::PresetDataId);
    LoadIdBody(archive, id, version);
}

void SaveIds(PresetTextOArchive& archive, std::vector<PresetDataId>& ids)
{
    archive.WriteClassPreamble(ArchiveClass::VectorOfPresetDataId, kCollectionVersion);
    archive.WriteCollectionHeader(ids.size(), kPresetDataIdVersion);
    for (PresetDataId& id : ids)
        SaveId(archive, id);
}

void LoadIds(PresetTextIArchive& archive, std::vector<PresetDataId>& ids)
{
    archive.ReadClassPreamble(ArchiveClass::VectorOfPresetDataId);
    ids.clear();
    const uint64_t count = archive.ReadCollectionHeader();
    for (uint64_t i = 0; i < count; ++i)
        LoadId(archive, ids.emplace_back());
}

// ----- PresetData -----

struct PresetDataHead
{
    uint8_t flag2 = 0;
    uint8_t flag1 = 0;
    uint8_t flag3 = 0;
    int32_t mode = 0;
};

// The head of a preset archive: the version-0 fields and the identity. Returns the class version.
uint32_t LoadPresetHead(PresetTextIArchive& archive, PresetData& preset)
{
    const uint32_t version = archive.ReadClassPreamble(ArchiveClass::PresetData);
    CheckReadableVersion("PresetData", version);
    PresetDataHead head;
    if (version == 0)
    {
        head.flag2 = archive.ReadUInt8();
        head.flag1 = archive.ReadUInt8();
        head.flag3 = archive.ReadUInt8();
        head.mode = archive.ReadInt32();
        archive.ReadBool(); // unused
    }
    LoadId(archive, preset.mId);
    if (version == 0)
    {
        preset.mId.mFlag2 = head.flag2;
        preset.mId.mFlag1 = head.flag1;
        preset.mId.mFlag3 = head.flag3;
        preset.mId.mMode = head.mode < 2 ? head.mode : PresetDataId::eMode_Multi;
    }
    return version;
}

// Version-0 presets kept every value as a string: those that read as a number become floats.
void MoveNumericStringsToFloats(PresetData& preset)
{
    for (auto entry = preset.mStringParams.begin(); entry != preset.mStringParams.end();)
    {
        try
        {
            preset.mFloatParams[entry->first] = stlutils::StoF(entry->second);
            entry = preset.mStringParams.erase(entry);
        }
        catch (const std::invalid_argument&)
        {
            ++entry;
        }
        catch (const std::out_of_range&)
        {
            ++entry;
        }
    }
}

void ReplaceNonFiniteFloats(std::map<std::string, float>& floats)
{
    for (auto& entry : floats)
        if (!std::isfinite(entry.second))
            entry.second = 0.0f;
}

// Loading into a stream of our own on the caller's buffer leaves the caller's stream state alone.
template <typename Record, typename... Extra>
void LoadWholeArchive(Record& record, std::istream& stream, Extra... extra)
{
    std::istream input(stream.rdbuf());
    PresetTextIArchive archive(input);
    LoadTopObject(archive, record, extra...);
}

template <typename Record>
void SaveWholeArchive(std::ostream& stream, Record& record)
{
    {
        PresetTextOArchive archive(stream);
        SaveTopObject(archive, record);
    }
    if (!stream)
        throw PresetArchiveError("output stream error");
}

} // namespace

void SaveTopObject(PresetTextOArchive& archive, PresetData& preset)
{
    archive.WriteClassPreamble(ArchiveClass::PresetData, kPresetDataVersion);
    SaveId(archive, preset.mId);
    SaveIds(archive, preset.mChildren);
    archive.WriteClassPreamble(ArchiveClass::VectorOfVectorOfPresetDataId, kCollectionVersion);
    archive.WriteCollectionHeader(preset.mGrandChildren.size(), kCollectionVersion);
    for (std::vector<PresetDataId>& grandChildren : preset.mGrandChildren)
        SaveIds(archive, grandChildren);
    ReplaceNonFiniteFloats(preset.mFloatParams);
    SaveFloatMap(archive, preset.mFloatParams);
    SaveStringMap(archive, preset.mStringParams);
}

void LoadTopObject(PresetTextIArchive& archive, PresetData& preset)
{
    const uint32_t version = LoadPresetHead(archive, preset);
    LoadIds(archive, preset.mChildren);
    if (version >= 3)
    {
        archive.ReadClassPreamble(ArchiveClass::VectorOfVectorOfPresetDataId);
        preset.mGrandChildren.clear();
        const uint64_t count = archive.ReadCollectionHeader();
        for (uint64_t i = 0; i < count; ++i)
            LoadIds(archive, preset.mGrandChildren.emplace_back());
    }
    LoadFloatMap(archive, preset.mFloatParams);
    LoadStringMap(archive, preset.mStringParams);
    if (version == 0)
        MoveNumericStringsToFloats(preset);
}

void LoadTopObject(PresetTextIArchive& archive, PresetData& preset, PresetDataParseHelper)
{
    LoadPresetHead(archive, preset);
}

void SaveTopObject(PresetTextOArchive& archive, const PresetDataFactoryModified& record)
{
    archive.WriteClassPreamble(ArchiveClass::PresetDataFactoryModified, kPresetDataFactoryModifiedVersion);
    archive.WriteBool(record.mFavorite);
}

void LoadTopObject(PresetTextIArchive& archive, PresetDataFactoryModified& record)
{
    archive.ReadClassPreamble(ArchiveClass::PresetDataFactoryModified);
    record.mFavorite = archive.ReadBool();
}

void SaveTopObject(PresetTextOArchive& archive, const std::vector<FileToImport>& files)
{
    archive.WriteClassPreamble(ArchiveClass::VectorOfFileToImport, kCollectionVersion);
    archive.WriteCollectionHeader(files.size(), kFileToImportVersion);
    for (const FileToImport& file : files)
    {
        archive.WriteClassPreamble(ArchiveClass::FileToImport, kFileToImportVersion);
        archive.WriteString(StringUtils::PathToGenericUtf8(file.mPath));
        archive.WriteString(file.mContent);
    }
}

void LoadTopObject(PresetTextIArchive& archive, std::vector<FileToImport>& files)
{
    archive.ReadClassPreamble(ArchiveClass::VectorOfFileToImport);
    files.clear();
    const uint64_t count = archive.ReadCollectionHeader();
    for (uint64_t i = 0; i < count; ++i)
    {
        archive.ReadClassPreamble(ArchiveClass::FileToImport);
        FileToImport& file = files.emplace_back();
        file.mPath = StringUtils::Utf8ToWide(archive.ReadString());
        file.mContent = archive.ReadString();
    }
}

void SavePresetDataToStream(std::ostream& stream, PresetData& preset)
{
    SaveWholeArchive(stream, preset);
}

void LoadPresetDataFromStream(PresetData& preset, std::istream& stream)
{
    LoadWholeArchive(preset, stream);
}

void LoadPresetDataIdFromStream(PresetData& preset, std::istream& stream)
{
    LoadWholeArchive(preset, stream, PresetDataParseHelper{});
}

void SavePresetDataFactoryModifiedToStream(std::ostream& stream, const PresetDataFactoryModified& record)
{
    SaveWholeArchive(stream, record);
}

void LoadPresetDataFactoryModifiedFromStream(PresetDataFactoryModified& record, std::istream& stream)
{
    LoadWholeArchive(record, stream);
}

void SaveFilesToImportToStream(std::ostream& stream, const std::vector<FileToImport>& files)
{
    SaveWholeArchive(stream, files);
}

void LoadFilesToImportFromStream(std::vector<FileToImport>& files, std::istream& stream)
{
    LoadWholeArchive(files, stream);
}

} // namespace Norvane::JuceNorvaneLib
