// PresetDataId: the identity and descriptive metadata of one preset (name, pack, instrument number,
// taxonomy, flags, versions and free metadata). A plain value type: copies and moves take every
// member, also those that are never stored.
//
// Storage: the archive (PresetSerialization.h) stores most members directly; members from
// mPlaylistPreset on travel inside mMetadata under fixed keys. In memory the typed members are
// authoritative: StoreTypedMembersInMetadata brings mMetadata in line with them just before a
// record is written, LoadTypedMembersFromMetadata refreshes them just after one is read.
//
// Not thread-safe; a record belongs to the thread that holds it.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib {

using CharacteristicsMap = std::map<std::string, std::vector<std::string>>;

class PresetDataId
{
public:
    enum Mode : int32_t { eMode_Single = 0, eMode_Multi = 1 };

    PresetDataId() = default;
    // Used when presets are imported from a hardware preset bank.
    PresetDataId(std::string pack, std::string name, std::string type, std::string soundDesigner);

    // Compares name, sound designer, pack, artist, type, subtype, instrument, favourite,
    // characteristics, comment, factory, time stamp, instrument version, the three flags and the mode;
    // every other member is ignored.
    bool operator==(const PresetDataId& other) const;
    bool operator!=(const PresetDataId& other) const { return !(*this == other); }

    // Rewrites the fixed keys of mMetadata from the typed members ("Tags" is always removed, a member
    // with its "none" value removes its key, "SampleDuration" and unknown keys are left alone).
    void StoreTypedMembersInMetadata();
    // Reads the typed members back from mMetadata; absent keys give the "none" values. An integer key
    // whose text is not a number throws std::invalid_argument "invalid stoi argument", one outside
    // the int range std::out_of_range "stoi argument out of range".
    void LoadTypedMembersFromMetadata();

    // folder / ("Factory" or "User") / pack / name, without extension.
    void GetFullPath(std::filesystem::path& out, const std::filesystem::path& folder, bool factory) const;
    // The instrument's display name (with generation) / ("Factory" or "User") / pack / name.
    void GetRelativePath(std::filesystem::path& out) const;
    // {"path": relative path}; user presets also carry "preset_name", "type_name" and
    // "instrument_name" (the instrument table key).
    void ToJson(nlohmann::json& out) const;

    // ----- Taxonomy (PresetDataIdTaxonomy.cpp) -----
    // The tables are those of PresetClassificationTables.h, the effect variant for effects.

    // Brings a legacy type and legacy characteristic words onto the current types, subtypes and
    // characteristic categories. Throws std::out_of_range when a piano identity's variation index
    // lies beyond its instrument's variation list.
    bool MigrateTypeAndCharacteristics();
    // Keeps, in every known category, only the values the instrument kind's table lists.
    bool FilterCharacteristicsByInstrumentKind();
    // Moves the identity to the first other type (in key order) that lists its subtype; true when
    // the type changed.
    bool DeriveTypeFromSubtype();

    std::string mName;
    std::string mPack;
    int32_t mInstrument = 0;
    std::string mSoundDesigner;
    std::string mLegacyType = "Unknown";
    std::string mFallbackType = "Custom";
    std::vector<std::string> mLegacyCharacteristics;
    bool mFactory = false;
    bool mFavorite = false;
    std::string mComment;
    uint64_t mTimestamp = 0;
    std::string mInstrumentVersion;
    int32_t mVariationIndex = -1;
    uint8_t mFlag1 = 0;
    uint8_t mFlag2 = 0;
    uint8_t mFlag3 = 0;
    int32_t mMode = eMode_Single;
    int32_t mAuxInt = 0;
    std::string mAuxString;
    bool mConvertedToMulti = false;
    bool mConvertedWithBothParts = false;
    std::vector<int32_t> mStoreProductIds;
    std::string mAuxStoredString;
    std::map<std::string, std::string> mMetadata;
    int32_t mPlaylistPreset = 0;
    int32_t mHardwareVersion = -1;
    int32_t mIsInitPreset = -1;
    std::string mOriginalPackName;
    std::string mOriginalPresetName;
    bool mOriginalFactory = false;
    int32_t mInstrumentPart1 = 0;
    int32_t mInstrumentPart2 = 0;
    int32_t mInstrumentPart1VariationIdx = -1;
    int32_t mInstrumentPart2VariationIdx = -1;
    std::string mOrrVersionFirst;
    std::string mOrrVersionLast;
    std::string mInstVersionPart1;
    std::string mInstVersionPart2;
    std::string mArtist;
    std::string mSubtype;
    std::string mType;
    CharacteristicsMap mCharacteristics;
};

// "Mood,Dark|Warm;Style,;" for {"Mood": ["Dark", "Warm"], "Style": []}.
std::string EncodeCharacteristics(const CharacteristicsMap& characteristics);
// Splits at ";" and "," (empty pieces dropped), values at "|" (empty values dropped); parts after
// the second of a piece are ignored and a category met twice keeps its later list.
CharacteristicsMap DecodeCharacteristics(const std::string& text);

} // namespace Norvane::JuceNorvaneLib
