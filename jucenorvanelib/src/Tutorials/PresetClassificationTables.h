// The preset classification tables: the vocabulary of preset types, subtypes and characteristics
// (one variant for instruments, one for effects), the tables that bring the metadata of older
// presets onto it, the factory pack names, the instrument variations, the superseded instruments
// and the instruments' display-name maps.
//
// Every table is a read-only constant built during static initialisation of this module and never
// changed; any thread may read them without locking. They must not be read from another static
// initialiser (their order across build units is not fixed). Maps are ordered by byte-wise key
// comparison, so iteration order is part of their meaning (see FindTypeOfSubtype).
//
// Index 0 of the two-variant tables is the instrument vocabulary, index 1 the effect vocabulary. A
// reader picks the effect variant when the instrument is an effect (category 9 in the instrument
// table).
//
// The free functions below are the readings that the preset model, database, browser and
// validator perform on the tables.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib {

using StringList = std::vector<std::string>;
using TypeSubtypesMap = std::map<std::string, StringList>;
using CharacteristicCategoryMap = std::map<std::string, StringList>;

enum ClassificationVariant : std::size_t { kInstrumentVariant = 0, kEffectVariant = 1 };

struct VariationInfo
{
    std::string parameter; // name of the float parameter that selects the variation
    StringList names;      // variation names in the order of the parameter's values
    bool enabled = false;  // each variation counts as an entry of its own in instrument lists
};

struct FactoryPackLists
{
    StringList instruments;
    StringList effects;
    std::array<StringList, 5> products;
    // Instrument number -> index into `products` for the instruments that have their own list.
    std::map<int32_t, std::size_t> productListOfInstrument;
};

extern const StringList PresetTypeOrder;
extern const std::array<TypeSubtypesMap, 2> PresetTypesAndSubtypes;
extern const std::array<CharacteristicCategoryMap, 2> CharacteristicCategories;
// Legacy type -> (legacy characteristic -> subtype).
extern const std::map<std::string, std::map<std::string, std::string>> LegacyCharacteristicToSubtype;
// Old type -> current type.
extern const std::map<std::string, std::string> LegacyTypeRenames;
// Current type -> (old subtype -> current subtype).
extern const std::map<std::string, std::map<std::string, std::string>> LegacySubtypeRenames;
// Old characteristic -> replacement; an empty replacement drops the characteristic.
extern const std::map<std::string, std::string> LegacyCharacteristicRenames;
extern const FactoryPackLists FactoryPackNames;
extern const std::map<int32_t, VariationInfo> InstrumentVariations;
// Legacy instrument -> the instrument that replaces it.
extern const std::map<int32_t, int32_t> SupersededInstruments;
// Instrument number -> name shown instead of the instrument's key.
extern const std::map<int32_t, std::string> InstrumentDisplayNameOverrides;
// Old instrument name -> current name.
extern const std::map<std::string, std::string> InstrumentNameRenames;

inline ClassificationVariant VariantFor(bool isEffect)
{
    return isEffect ? kEffectVariant : kInstrumentVariant;
}

// The first type, in key order, whose subtype list holds `subtype`; none when no list holds it.
std::optional<std::string> FindTypeOfSubtype(const std::string& subtype, bool isEffect);
// The subtypes of `type` (empty for an unknown type).
const StringList& GetSubtypesOfType(const std::string& type, bool isEffect);
// The names of `types` that appear in PresetTypeOrder, in that order; other names are dropped.
StringList CanonicalTypeOrder(const StringList& types);
// The first category, in key order, whose list holds `value`; "Characteristics" when none does.
std::string CategoryOfCharacteristic(const std::string& value, bool isEffect);
// Keeps, in every category that the variant knows, only the values it lists (order kept);
// categories the variant does not know are left as they are.
void FilterCharacteristics(std::map<std::string, StringList>& characteristics, bool isEffect);
// True when `pack` equals (byte for byte) an entry of the list that applies to the instrument.
bool IsFactoryPack(const std::string& pack, int32_t instrument, bool isEffect);
// The variation row of an instrument, or null when it has none.
const VariationInfo* FindVariationInfo(int32_t instrument);
// The instrument that replaces a legacy one, or none.
std::optional<int32_t> FindSupersedingInstrument(int32_t instrument);

} // namespace Norvane::JuceNorvaneLib
