#include "jucenorvanelib/src/Preset/PresetDataId.h"

#include "basictools/stlutils/CheckedNumbers.h"
#include "basictools/stlutils/StlUtils.h"
#include "basictools/stlutils/StringUtils.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Norvane::JuceNorvaneLib {
namespace {

using Metadata = std::map<std::string, std::string>;

void SetOrErase(Metadata& metadata, const std::string& key, bool keep, const std::string& value)
{
    if (keep)
        metadata[key] = value;
    else
        metadata.erase(key);
}

void StoreString(Metadata& metadata, const std::string& key, const std::string& value)
{
    SetOrErase(metadata, key, !value.empty(), value);
}

void StoreInt(Metadata& metadata, const std::string& key, int32_t value, int32_t none)
{
    SetOrErase(metadata, key, value != none, std::to_string(value));
}

const std::string* Find(const Metadata& metadata, const std::string& key)
{
    const auto found = metadata.find(key);
    return found == metadata.end() ? nullptr : &found->second;
}

int32_t LoadInt(const Metadata& metadata, const std::string& key, int32_t absent)
{
    const std::string* text = Find(metadata, key);
    return text ? stlutils::StoI(*text) : absent;
}

std::string LoadString(const Metadata& metadata, const std::string& key)
{
    const std::string* text = Find(metadata, key);
    return text ? *text : std::string();
}

// A pack or preset name is one folder or file name: separators inside it would lead the path out
// of the presets folder, so they (and the names "." and "..") are neutralised. The text goes
// through the wide form (malformed UTF-8 becomes U+FFFD) and back to UTF-8, the native encoding of
// paths here (std::filesystem would convert wide text through the C locale instead).
std::filesystem::path NameComponent(const std::string& utf8)
{
    std::wstring wide = StringUtils::Utf8ToWide(utf8);
    std::replace(wide.begin(), wide.end(), L'/', L'_');
    std::replace(wide.begin(), wide.end(), L'\\', L'_');
    if (wide == L"." || wide == L"..")
        wide.assign(wide.size(), L'_');
    return std::filesystem::path(StringUtils::WideToUtf8(wide));
}

} // namespace

PresetDataId::PresetDataId(std::string pack, std::string name, std::string type, std::string soundDesigner)
    : mName(std::move(name))
    , mPack(std::move(pack))
    , mSoundDesigner(std::move(soundDesigner))
    , mType(std::move(type))
{
}

bool PresetDataId::operator==(const PresetDataId& other) const
{
    return mName == other.mName && mSoundDesigner == other.mSoundDesigner && mPack == other.mPack &&
           mArtist == other.mArtist && mType == other.mType && mSubtype == other.mSubtype &&
           mInstrument == other.mInstrument && mFavorite == other.mFavorite &&
           mCharacteristics == other.mCharacteristics && mComment == other.mComment && mFactory == other.mFactory &&
           mTimestamp == other.mTimestamp && mInstrumentVersion == other.mInstrumentVersion &&
           mFlag1 == other.mFlag1 && mFlag2 == other.mFlag2 && mFlag3 == other.mFlag3 && mMode == other.mMode;
}

void PresetDataId::StoreTypedMembersInMetadata()
{
    Metadata& metadata = mMetadata;
    metadata.erase("Tags");
    SetOrErase(metadata, "PlaylistPreset", mPlaylistPreset > 0, std::to_string(mPlaylistPreset));
    // A part's version text travels only together with its instrument number.
    SetOrErase(metadata, "InstrumentPart1", mInstrumentPart1 != 0, std::to_string(mInstrumentPart1));
    SetOrErase(metadata, "InstVersionPart1", mInstrumentPart1 != 0, mInstVersionPart1);
    SetOrErase(metadata, "InstrumentPart2", mInstrumentPart2 != 0, std::to_string(mInstrumentPart2));
    SetOrErase(metadata, "InstVersionPart2", mInstrumentPart2 != 0, mInstVersionPart2);
    StoreInt(metadata, "InstrumentPart1VariationIdx", mInstrumentPart1VariationIdx, -1);
    StoreInt(metadata, "InstrumentPart2VariationIdx", mInstrumentPart2VariationIdx, -1);
    StoreString(metadata, "OrrVersionFirst", mOrrVersionFirst);
    StoreString(metadata, "OrrVersionLast", mOrrVersionLast);
    StoreString(metadata, "OriginalPackName", mOriginalPackName);
    StoreString(metadata, "OriginalPresetName", mOriginalPresetName);
    SetOrErase(metadata, "OriginalFactory", mOriginalFactory, "1");
    StoreString(metadata, "Artist", mArtist);
    StoreString(metadata, "Subtype", mSubtype);
    StoreString(metadata, "Type", mType);
    SetOrErase(metadata, "Characteristics", !mCharacteristics.empty(), EncodeCharacteristics(mCharacteristics));
    StoreInt(metadata, "HardwareVersion", mHardwareVersion, -1);
    StoreInt(metadata, "IsInitPreset", mIsInitPreset, -1);
}

void PresetDataId::LoadTypedMembersFromMetadata()
{
    const Metadata& metadata = mMetadata;
    mPlaylistPreset = LoadInt(metadata, "PlaylistPreset", 0);
    mInstrumentPart1 = LoadInt(metadata, "InstrumentPart1", 0);
    mInstVersionPart1 = LoadString(metadata, "InstVersionPart1");
    mInstrumentPart2 = LoadInt(metadata, "InstrumentPart2", 0);
    mInstVersionPart2 = LoadString(metadata, "InstVersionPart2");
    mInstrumentPart1VariationIdx = LoadInt(metadata, "InstrumentPart1VariationIdx", -1);
    mInstrumentPart2VariationIdx = LoadInt(metadata, "InstrumentPart2VariationIdx", -1);
    mOrrVersionFirst = LoadString(metadata, "OrrVersionFirst");
    mOrrVersionLast = LoadString(metadata, "OrrVersionLast");
    mOriginalPackName = LoadString(metadata, "OriginalPackName");
    mOriginalPresetName = LoadString(metadata, "OriginalPresetName");
    mOriginalFactory = LoadInt(metadata, "OriginalFactory", 0) > 0;
    mArtist = LoadString(metadata, "Artist");
    mSubtype = LoadString(metadata, "Subtype");
    mType = LoadString(metadata, "Type");
    const std::string* characteristics = Find(metadata, "Characteristics");
    mCharacteristics = characteristics ? DecodeCharacteristics(*characteristics) : CharacteristicsMap();
    mHardwareVersion = LoadInt(metadata, "HardwareVersion", -1);
    mIsInitPreset = LoadInt(metadata, "IsInitPreset", -1);
}

void PresetDataId::GetFullPath(std::filesystem::path& out, const std::filesystem::path& folder, bool factory) const
{
    out = folder / (factory ? "Factory" : "User") / NameComponent(mPack) / NameComponent(mName);
}

void PresetDataId::GetRelativePath(std::filesystem::path& out) const
{
    std::filesystem::path withinInstrument;
    GetFullPath(withinInstrument, std::filesystem::path(), mFactory);
    out = NameComponent(InstrumentTable::GetDisplayName(static_cast<uint32_t>(mInstrument), true)) / withinInstrument;
}

void PresetDataId::ToJson(nlohmann::json& out) const
{
    std::filesystem::path relative;
    GetRelativePath(relative);
    out = nlohmann::json::object();
    out["path"] = relative.string();
    if (mFactory)
        return;
    out["preset_name"] = mName;
    out["type_name"] = mType;
    out["instrument_name"] = InstrumentTable::GetKey(static_cast<uint32_t>(mInstrument));
}

std::string EncodeCharacteristics(const CharacteristicsMap& characteristics)
{
    std::string text;
    for (const auto& [category, values] : characteristics)
    {
        text += category + ",";
        for (size_t i = 0; i < values.size(); ++i)
            text += (i == 0 ? "" : "|") + values[i];
        text += ";";
    }
    return text;
}

CharacteristicsMap DecodeCharacteristics(const std::string& text)
{
    CharacteristicsMap characteristics;
    std::vector<std::string> pieces;
    stlutils::Split(text, pieces, ";", false);
    for (const std::string& piece : pieces)
    {
        std::vector<std::string> parts;
        stlutils::Split(piece, parts, ",", false);
        if (parts.empty())
            continue;
        std::vector<std::string> values;
        if (parts.size() > 1)
            stlutils::Split(parts[1], values, "|", false);
        characteristics[parts[0]] = std::move(values);
    }
    return characteristics;
}

} // namespace Norvane::JuceNorvaneLib
