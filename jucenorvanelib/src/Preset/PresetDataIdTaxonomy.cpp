// Bringing the type, subtype and characteristics of a preset identity onto the current taxonomy.
#include "jucenorvanelib/src/Preset/PresetDataId.h"

#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/Tutorials/PresetClassificationTables.h"

#include <algorithm>
#include <locale>
#include <optional>

namespace Norvane::JuceNorvaneLib {
namespace {

struct TypeAndSubtype
{
    const char* type;
    const char* subtype;
};

bool Contains(const std::vector<std::string>& words, const std::string& word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

std::string LowerCase(std::string text)
{
    const std::locale& classic = std::locale::classic();
    for (char& c : text)
        c = std::tolower(c, classic);
    return text;
}

// Instruments whose type and subtype follow from the instrument alone (keyboards and effects).
std::optional<TypeAndSubtype> FixedTypeOfInstrument(int32_t instrument, bool isEffect)
{
    switch (instrument)
    {
    case 9:
    case 17:
        return TypeAndSubtype{"Electric Piano", "Classic EP"};
    case 11:
    case 14:
        return TypeAndSubtype{"Organ", "Combo Organ"};
    case 18:
    case 38:
        return TypeAndSubtype{"Organ", "Tonewheel Organ"};
    case 23:
        return TypeAndSubtype{"Electric Piano", "Clavinet"};
    default:
        break;
    }
    if (!isEffect)
        return std::nullopt;
    switch (instrument)
    {
    case 29:
    case 30:
    case 33:
        return TypeAndSubtype{"EQ", "Classic EQ"};
    case 24:
    case 31:
    case 32:
        return TypeAndSubtype{"Filter", "Sequenced Filter"};
    case 40:
    case 41:
    case 42:
        return TypeAndSubtype{"Dynamics", "Compressor"};
    case 43:
        return TypeAndSubtype{"Reverb", "Room"};
    case 44:
        return TypeAndSubtype{"Delay", "Tape Delay"};
    case 45:
        return TypeAndSubtype{"Delay", "Digital Delay"};
    case 46:
        return TypeAndSubtype{"Delay", "Analog Delay"};
    case 47:
        return TypeAndSubtype{"Reverb", "Spring"};
    case 49:
        return TypeAndSubtype{"Reverb", "Plate"};
    case 54:
    case 61:
        return TypeAndSubtype{"Modulation", "Chorus"};
    case 55:
        return TypeAndSubtype{"Modulation", "Flanger"};
    case 56:
        return TypeAndSubtype{"Modulation", "Phaser"};
    default:
        return std::nullopt;
    }
}

// The subtype that the first legacy word listed for the legacy type gives.
void SubtypeFromLegacyWords(PresetDataId& id, const std::string& legacyType)
{
    const auto table = LegacyCharacteristicToSubtype.find(legacyType);
    if (table == LegacyCharacteristicToSubtype.end())
        return;
    for (const std::string& word : id.mLegacyCharacteristics)
    {
        const auto subtype = table->second.find(word);
        if (subtype != table->second.end())
        {
            id.mSubtype = subtype->second;
            return;
        }
    }
}

void DeriveSubtypeOfLegacyInstrument(PresetDataId& id)
{
    const std::string& legacyType = id.mLegacyType;
    const std::vector<std::string>& words = id.mLegacyCharacteristics;
    if (legacyType == "Bass" || legacyType == "Lead" || legacyType == "Pad" || legacyType == "Strings")
        SubtypeFromLegacyWords(id, legacyType);
    else if (legacyType == "SFX")
    {
        id.mType = "Sound Effects";
        SubtypeFromLegacyWords(id, legacyType);
    }
    else if (legacyType == "Brass")
    {
        id.mType = "Brass & Winds";
        id.mSubtype = "Synth Brass";
    }
    else if (legacyType == "Keys")
        id.mSubtype = Contains(words, "Funky") ? "Plucked Keys" : "Classic Synth Keys";
    else if (legacyType == "Organ")
        id.mSubtype = "Synth Organ";
    else if (legacyType == "Sequence")
    {
        if (LowerCase(id.mName).find("arp") != std::string::npos)
            id.mSubtype = "Arpeggio";
        else if (Contains(words, "Noise"))
            id.mSubtype = "Noise Sequence";
    }
}

void DeriveSubtype(PresetDataId& id, bool isEffect)
{
    if (id.mInstrument == 16 || id.mInstrument == 28)
    {
        id.mType = "Piano";
        const VariationInfo* variations = FindVariationInfo(id.mInstrument);
        if (id.mVariationIndex != -1 && variations != nullptr)
        {
            // An index outside the list throws std::out_of_range: the preset is damaged.
            const std::string& variation = variations->names.at(static_cast<size_t>(id.mVariationIndex));
            if (variation == "Piano Upright")
                id.mSubtype = "Acoustic Upright";
            else if (variation == "Piano Grand")
                id.mSubtype = "Acoustic Grand";
        }
    }
    else if (const std::optional<TypeAndSubtype> fixed = FixedTypeOfInstrument(id.mInstrument, isEffect))
    {
        id.mType = fixed->type;
        id.mSubtype = fixed->subtype;
    }
    else if (!isEffect && !id.mLegacyCharacteristics.empty())
        DeriveSubtypeOfLegacyInstrument(id);

    // A type outside the taxonomy that is no old type either was a subtype written as a type.
    const TypeSubtypesMap& types = PresetTypesAndSubtypes[VariantFor(isEffect)];
    if (id.mType != id.mLegacyType && !types.contains(id.mType) && !LegacyTypeRenames.contains(id.mType))
    {
        id.mSubtype = id.mType;
        id.mType = id.mFallbackType;
    }
}

void RenameFactorySubtype(PresetDataId& id)
{
    const auto table = LegacySubtypeRenames.find(id.mType);
    if (table == LegacySubtypeRenames.end())
        return;
    const auto renamed = table->second.find(id.mSubtype);
    if (renamed == table->second.end())
        return;
    const int32_t instrument = id.mInstrument;
    // Only the acoustic brass and wind instruments keep acoustic and hybrid subtypes; every other
    // instrument plays synthesised brass or winds.
    static const std::vector<int32_t> kAcousticWindInstruments = {22, 26, 35, 53, 69, 71, 77, 78, 82, 84};
    const bool acoustic =
        instrument >= 86 || std::find(kAcousticWindInstruments.begin(), kAcousticWindInstruments.end(), instrument) !=
                                kAcousticWindInstruments.end();
    if (id.mType == "Brass & Winds" && !acoustic)
        id.mSubtype = renamed->second.find("Brass") != std::string::npos ? "Brass Synth" : "Winds Synth";
    else
        id.mSubtype = renamed->second;
}

void RenameFactoryLegacyWords(PresetDataId& id)
{
    std::vector<std::string> words;
    for (const std::string& word : id.mLegacyCharacteristics)
    {
        const auto renamed = LegacyCharacteristicRenames.find(word);
        if (renamed == LegacyCharacteristicRenames.end())
            words.push_back(word);
        else if (!renamed->second.empty())
            words.push_back(renamed->second);
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    id.mLegacyCharacteristics = std::move(words);
}

} // namespace

bool PresetDataId::MigrateTypeAndCharacteristics()
{
    const bool isEffect = InstrumentTable::IsEffect(static_cast<uint32_t>(mInstrument));
    if (mType.empty())
        mType = mLegacyType;
    if (mSubtype.empty() && mName != "Default")
        DeriveSubtype(*this, isEffect);

    if (const auto renamed = LegacyTypeRenames.find(mType); renamed != LegacyTypeRenames.end())
        mType = renamed->second;

    if (mFactory)
    {
        RenameFactorySubtype(*this);
        RenameFactoryLegacyWords(*this);
        if (mSubtype == "Ambient Pad")
            mSubtype = Contains(mLegacyCharacteristics, "Soundtrack") ? "Atmosphere" : "Classic Synth Pad";
    }

    if (mCharacteristics.empty())
        for (const std::string& word : mLegacyCharacteristics)
            mCharacteristics[CategoryOfCharacteristic(word, isEffect)].push_back(word);

    if (mFactory && !isEffect)
    {
        const auto found = mCharacteristics.find("Characteristics");
        if (found != mCharacteristics.end())
        {
            std::vector<std::string>& values = found->second;
            if (const auto pack = std::find(values.begin(), values.end(), "Zizuvaz Eridere"); pack != values.end())
                values.erase(pack);
            if (const auto release = std::find(values.begin(), values.end(), "Long Release"); release != values.end())
                *release = "Long";
        }
    }
    return true;
}

bool PresetDataId::FilterCharacteristicsByInstrumentKind()
{
    FilterCharacteristics(mCharacteristics, InstrumentTable::IsEffect(static_cast<uint32_t>(mInstrument)));
    return true;
}

bool PresetDataId::DeriveTypeFromSubtype()
{
    const bool isEffect = InstrumentTable::IsEffect(static_cast<uint32_t>(mInstrument));
    for (const auto& [type, subtypes] : PresetTypesAndSubtypes[VariantFor(isEffect)])
    {
        if (type != mType && Contains(subtypes, mSubtype))
        {
            mType = type;
            return true;
        }
    }
    return false;
}

} // namespace Norvane::JuceNorvaneLib
