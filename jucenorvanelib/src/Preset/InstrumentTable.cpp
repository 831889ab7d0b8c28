#include "jucenorvanelib/src/Preset/InstrumentTable.h"

#include "basictools/stlutils/CheckedNumbers.h"
#include "jucenorvanelib/src/Preset/PresetDataId.h"
#include "jucenorvanelib/src/Tutorials/PresetClassificationTables.h"

#include <algorithm>
#include <set>

namespace Norvane::JuceNorvaneLib {
namespace InstrumentTable {
namespace {

// The rows are this system's own stand-in data. Fixed roles: 0 is empty, 1/50/60 the host
// instrument's editions, 103 this product; category 9 marks the effects; 4, 7, 13 and 26 have parts
// of their own (GetPartDisplayName); rows listed in kNoGenerationRows never show their generation.
// Columns: key, generation, file key, category, key suffix, slug. Built on first use, so that
// readers running during static initialisation find it ready.
const std::array<Row, kRowCount>& Rows()
{
    static const std::array<Row, kRowCount> rows = {{
        {"", 0, "", 0, "", ""}, // 0: no instrument
        {"Orrery", 2, "orrery2", 8, " V", "orrery-v2"}, // 1
        {"Pipit", 1, "pipit", 1, " V", "pipit-v"}, // 2
        {"Merlin", 1, "merlin", 1, " V", "merlin-v"}, // 3
        {"Shrike", 1, "shrike", 1, " V", "shrike-v"}, // 4
        {"Dunlin", 1, "dunlin", 1, " V", "dunlin-v"}, // 5
        {"Avocet", 1, "avocet", 2, " V", "avocet-v"}, // 6
        {"Ibis", 1, "ibis", 1, " V", "ibis-v"}, // 7
        {"Jacana", 1, "jacana", 2, " V", "jacana-v"}, // 8
        {"Tanager", 1, "tanager", 3, " V", "tanager-v"}, // 9
        {"Plover", 1, "plover", 1, " V", "plover-v"}, // 10
        {"Tinamou", 1, "tinamou", 4, " V", "tinamou-v"}, // 11
        {"Wryneck", 1, "wryneck", 2, " V", "wryneck-v"}, // 12
        {"Oriole", 1, "oriole", 1, " V", "oriole-v"}, // 13
        {"Motmot", 1, "motmot", 4, " V", "motmot-v"}, // 14
        {"Sunbittern", 1, "sunbittern", 7, "", "sunbittern"}, // 15
        {"Hoopoe", 1, "hoopoe", 3, " V", "hoopoe-v"}, // 16
        {"Tanager", 2, "tanager2", 3, " V", "tanager-v2"}, // 17
        {"Cassowary", 1, "cassowary", 4, " V", "cassowary-v"}, // 18
        {"Bulbul", 1, "bulbul", 2, " V", "bulbul-v"}, // 19
        {"Puffin", 1, "puffin", 1, " V", "puffin-v"}, // 20
        {"Gannet", 1, "gannet", 2, " V", "gannet-v"}, // 21
        {"Heron", 1, "heron", 6, "", "heron"}, // 22
        {"Kinglet", 1, "kinglet", 3, " V", "kinglet-v"}, // 23
        {"Spoonbill Filter", 1, "spoonbillfilter", 9, "", "spoonbill-filter"}, // 24
        {"Nightjar", 1, "nightjar", 1, " V", "nightjar-v"}, // 25
        {"Lyrebird", 1, "lyrebird", 5, "", "lyrebird"}, // 26
        {"Frigatebird", 1, "frigatebird", 2, " V", "frigatebird-v"}, // 27
        {"Hoopoe", 2, "hoopoe2", 3, " V", "hoopoe-v2"}, // 28
        {"Egret EQ", 1, "egreteq", 9, "", "egret-eq"}, // 29
        {"Stilt EQ", 1, "stilteq", 9, "", "stilt-eq"}, // 30
        {"Wagtail Filter", 1, "wagtailfilter", 9, "", "wagtail-filter"}, // 31
        {"Sandpiper Filter", 1, "sandpiperfilter", 9, "", "sandpiper-filter"}, // 32
        {"Curlew EQ", 1, "curleweq", 9, "", "curlew-eq"}, // 33
        {"Kookaburra", 1, "kookaburra", 2, " V", "kookaburra-v"}, // 34
        {"Bittern", 1, "bittern", 6, "", "bittern"}, // 35
        {"Quetzal", 1, "quetzal", 1, " V", "quetzal-v"}, // 36
        {"Trogon", 1, "trogon", 2, " V", "trogon-v"}, // 37
        {"Cassowary", 2, "cassowary2", 4, " V", "cassowary-v2"}, // 38
        {"Rosella", 1, "rosella", 1, " V", "rosella-v"}, // 39
        {"Condor Comp", 1, "condorcomp", 9, "", "condor-comp"}, // 40
        {"Kite Comp", 1, "kitecomp", 9, "", "kite-comp"}, // 41
        {"Harrier Comp", 1, "harriercomp", 9, "", "harrier-comp"}, // 42
        {"Grebe Room", 1, "greberoom", 9, "", "grebe-room"}, // 43
        {"Swift Tape", 1, "swifttape", 9, "", "swift-tape"}, // 44
        {"Starling Delay", 1, "starlingdelay", 9, "", "starling-delay"}, // 45
        {"Swallow Delay", 1, "swallowdelay", 9, "", "swallow-delay"}, // 46
        {"Dipper Spring", 1, "dipperspring", 9, "", "dipper-spring"}, // 47
        {"Loon", 1, "loon", 2, "", "loon"}, // 48
        {"Shearwater Plate", 1, "shearwaterplate", 9, "", "shearwater-plate"}, // 49
        {"Orrery", 4, "orrery4", 8, " V", "orrery-v4"}, // 50
        {"Petrel", 1, "petrel", 2, " V", "petrel-v"}, // 51
        {"Tern", 1, "tern", 1, " V", "tern-v"}, // 52
        {"Crane", 1, "crane", 6, "", "crane"}, // 53
        {"Waxwing Chorus", 1, "waxwingchorus", 9, "", "waxwing-chorus"}, // 54
        {"Finch Flanger", 1, "finchflanger", 9, "", "finch-flanger"}, // 55
        {"Linnet Phaser", 1, "linnetphaser", 9, "", "linnet-phaser"}, // 56
        {"Pipit", 2, "pipit2", 1, " V", "pipit-v2"}, // 57
        {"Merlin", 2, "merlin2", 1, " V", "merlin-v2"}, // 58
        {"Dunlin", 2, "dunlin2", 1, " V", "dunlin-v2"}, // 59
        {"Orrery", 5, "orrery5", 8, " V", "orrery-v5"}, // 60
        {"Siskin Chorus", 1, "siskinchorus", 9, "", "siskin-chorus"}, // 61
        {"Avocet", 2, "avocet2", 2, " V", "avocet-v2"}, // 62
        {"Jacana", 2, "jacana2", 2, " V", "jacana-v2"}, // 63
        {"Plover", 2, "plover2", 1, " V", "plover-v2"}, // 64
        {"Wryneck", 2, "wryneck2", 2, " V", "wryneck-v2"}, // 65
        {"Albatross", 1, "albatross", 7, "", "albatross"}, // 66
        {"Bunting", 1, "bunting", 2, " V", "bunting-v"}, // 67
        {"Warbler", 1, "warbler", 1, " V", "warbler-v"}, // 68
        {"Stork", 1, "stork", 6, "", "stork"}, // 69
        {"Godwit", 1, "godwit", 2, " V", "godwit-v"}, // 70
        {"Pelican", 1, "pelican", 6, "", "pelican"}, // 71
        {"Hornbill", 1, "hornbill", 1, " V", "hornbill-v"}, // 72
        {"Mynah", 1, "mynah", 2, " V", "mynah-v"}, // 73
        {"Cuckoo", 1, "cuckoo", 1, " V", "cuckoo-v"}, // 74
        {"Treecreeper", 1, "treecreeper", 2, " V", "treecreeper-v"}, // 75
        {"Nuthatch", 1, "nuthatch", 1, " V", "nuthatch-v"}, // 76
        {"Flamingo", 1, "flamingo", 6, "", "flamingo"}, // 77
        {"Cormorant", 1, "cormorant", 6, "", "cormorant"}, // 78
        {"Roller", 1, "roller", 2, " V", "roller-v"}, // 79
        {"Barbet", 1, "barbet", 1, " V", "barbet-v"}, // 80
        {"Pitta", 1, "pitta", 2, " V", "pitta-v"}, // 81
        {"Kakapo", 1, "kakapo", 5, "", "kakapo"}, // 82
        {"Rail", 1, "rail", 1, " V", "rail-v"}, // 83
        {"Gallinule", 1, "gallinule", 6, "", "gallinule"}, // 84
        {"Sunbird", 1, "sunbird", 2, " V", "sunbird-v"}, // 85
        {"Takahe", 1, "takahe", 7, "", "takahe"}, // 86
        {"Weka", 1, "weka", 1, " V", "weka-v"}, // 87
        {"Tui", 1, "tui", 2, " V", "tui-v"}, // 88
        {"Kea", 1, "kea", 1, " V", "kea-v"}, // 89
        {"Fantail", 1, "fantail", 2, " V", "fantail-v"}, // 90
        {"Saddleback", 1, "saddleback", 1, " V", "saddleback-v"}, // 91
        {"Bellbird", 1, "bellbird", 2, " V", "bellbird-v"}, // 92
        {"Silvereye", 1, "silvereye", 1, " V", "silvereye-v"}, // 93
        {"Whio", 1, "whio", 2, " V", "whio-v"}, // 94
        {"Kaka", 1, "kaka", 1, " V", "kaka-v"}, // 95
        {"Morepork", 1, "morepork", 7, "", "morepork"}, // 96
        {"Pukeko", 1, "pukeko", 2, " V", "pukeko-v"}, // 97
        {"Rifleman", 1, "rifleman", 1, " V", "rifleman-v"}, // 98
        {"Tomtit", 1, "tomtit", 2, " V", "tomtit-v"}, // 99
        {"Kokako", 1, "kokako", 1, " V", "kokako-v"}, // 100
        {"Weaver", 1, "weaver", 8, "", "weaver"}, // 101
        {"Tanager", 3, "tanager3", 3, " V", "tanager-v3"}, // 102
        {"Kestrel", 3, "kestrel3", 1, "", "kestrel-3"}, // 103
        {"Hobby", 1, "hobby", 2, " V", "hobby-v"}, // 104
    }};
    return rows;
}

constexpr std::array<uint32_t, 13> kNoGenerationRows = {15, 22, 48, 60, 66, 71, 77, 78, 82, 84, 86, 96, 101};

// Weight of an instrument in an instrument list: one row per variation when its variations are
// enabled, else one.
int Weight(int32_t instrument)
{
    const VariationInfo* variation = FindVariationInfo(instrument);
    if (variation && variation->enabled)
        return static_cast<int>(variation->names.size());
    return 1;
}

std::set<int32_t> InstrumentSet(const std::vector<std::string>& numbers)
{
    std::set<int32_t> instruments{0};
    for (const std::string& number : numbers)
        instruments.insert(stlutils::StoI(number));
    return instruments;
}

} // namespace

const std::array<Row, kRowCount>& GetRows()
{
    return Rows();
}

std::string GetKey(uint32_t n)
{
    return n < kRowCount ? Rows()[n].mKey : std::string();
}

std::string GetName(uint32_t n)
{
    if (n <= static_cast<uint32_t>(INT32_MAX))
    {
        const auto found = InstrumentDisplayNameOverrides.find(static_cast<int32_t>(n));
        if (found != InstrumentDisplayNameOverrides.end())
            return found->second;
    }
    return GetKey(n);
}

std::string ResolveName(const std::string& name)
{
    // The overrides map is ordered by instrument number, so the first match is the smallest one.
    for (const auto& [instrument, override] : InstrumentDisplayNameOverrides)
        if (override == name)
            return GetKey(static_cast<uint32_t>(instrument));
    return name;
}

int IndexOfKey(const std::string& key)
{
    for (uint32_t n = 0; n < kRowCount; ++n)
        if (Rows()[n].mKey == key)
            return static_cast<int>(n);
    return 0;
}

int IndexOfDisplayName(const std::string& name)
{
    for (uint32_t n = 0; n < kRowCount; ++n)
        if (GetDisplayName(n, true) == name)
            return static_cast<int>(n);
    return 0;
}

std::string GetDisplayName(uint32_t n, bool withGeneration)
{
    if (n == 0 || n >= kRowCount)
        return std::string();
    const Row& row = Rows()[n];
    std::string name = row.mKey + row.mKeySuffix;
    const bool neverGeneration =
        std::find(kNoGenerationRows.begin(), kNoGenerationRows.end(), n) != kNoGenerationRows.end();
    if (!neverGeneration && withGeneration && row.mGeneration > 1)
        name += std::to_string(row.mGeneration);
    return name;
}

int32_t GetCategory(uint32_t n)
{
    return n < kRowCount ? Rows()[n].mCategory : 0;
}

bool IsEffect(uint32_t n)
{
    return GetCategory(n) == kEffectCategory;
}

std::vector<std::string> ListEffectInstruments()
{
    std::vector<std::string> effects;
    for (uint32_t n = 0; n < kRowCount; ++n)
        if (Rows()[n].mCategory == kEffectCategory)
            effects.push_back(std::to_string(n));
    return effects;
}

int CountInstrumentEntries(const std::vector<std::string>& numbers)
{
    int count = 0;
    for (const int32_t instrument : InstrumentSet(numbers))
        count += Weight(instrument);
    return count;
}

Entry GetInstrumentEntry(const std::vector<std::string>& numbers, uint32_t n)
{
    int offset = 0;
    for (const int32_t instrument : InstrumentSet(numbers))
    {
        if (static_cast<int64_t>(instrument) == static_cast<int64_t>(n))
        {
            std::string name = GetKey(n);
            const VariationInfo* variation = FindVariationInfo(instrument);
            if (variation && variation->enabled && !variation->names.empty())
                name = variation->names.front();
            return {offset, name};
        }
        offset += Weight(instrument);
    }
    return {};
}

} // namespace InstrumentTable

uint32_t GetSingleCount(uint32_t instrument)
{
    switch (instrument)
    {
    case 1:
    case 7:
    case 50:
    case 60:
        return 2;
    case 13:
        return 12;
    case 26:
        return 10;
    default:
        return 0;
    }
}

PartDisplayName GetPartDisplayName(int index, uint32_t instrument)
{
    const std::string number = std::to_string(index);
    switch (instrument)
    {
    case 1:
    case 50:
    case 60:
        if (index == 0)
            return {};
        return {"_Slot" + number + "_", "Part " + number};
    case 4:
        return {"Patch" + number + "_", "Patch " + std::to_string(index + 1)};
    case 7:
        return {"PROG" + number + "_", index == 0 ? "Upper" : "Lower"};
    case 13:
    case 26:
        return {"Voice" + number + "_", "Voice " + std::to_string(index + 1)};
    default:
        return {};
    }
}

std::string GetProductDisplayName()
{
    return InstrumentTable::GetDisplayName(InstrumentTable::kThisProduct, true);
}

std::string PresetDescriptorToString(const PresetDataId& id)
{
    std::string text = "p : " + id.mName + " sd : " + id.mSoundDesigner + " pk : " + id.mPack +
                       " i : " + InstrumentTable::GetKey(static_cast<uint32_t>(id.mInstrument)) + " " +
                       std::to_string(id.mVariationIndex) + " t : " + id.mType + " st : " + id.mSubtype +
                       " m : " + (id.mMode != 0 ? "Multi" : "Single") + " c : [";
    for (const auto& [category, values] : id.mCharacteristics)
    {
        text += " [" + category + ", ";
        for (size_t i = 0; i < values.size(); ++i)
            text += (i == 0 ? "" : ", ") + values[i];
        text += "] ";
    }
    text += "] (";
    text += id.mFactory ? "Factory" : "User";
    text += ")";
    return text;
}

} // namespace Norvane::JuceNorvaneLib
