// The instrument table: every preset names its instrument by a number (PresetDataId::mInstrument),
// and all instruments that share the preset database and file format are numbered here, 0 to 104.
// Row 0 is the empty row; 103 is this product; 1, 50 and 60 are the editions of the host
// instrument, whose presets may be multis of two parts. The table's companions are the
// display-name overrides and the variation table (InstrumentDisplayNameOverrides and
// InstrumentVariations of the preset classification tables).
//
// Also here: the descriptor text of a preset identity that logs use, the names and parameter
// prefixes of the singles of a multi and the number of singles a multi of an instrument has.
//
// The table is constant after static initialisation; every function is thread-safe and cheap
// enough for preset lists (linear scans over 105 rows), not for the audio thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib {

class PresetDataId;

namespace InstrumentTable {

constexpr uint32_t kRowCount = 105;
constexpr int32_t kEffectCategory = 9;
constexpr uint32_t kThisProduct = 103;

struct Row
{
    std::string mKey;       // name as stored in the database
    int32_t mGeneration = 0; // appended to the display name when above 1
    std::string mFileKey;   // lower-case identifier used by the sound-design tools
    int32_t mCategory = 0;  // 9: an effect
    std::string mKeySuffix; // placed between the name and the generation in the display name
    std::string mSlug;      // lower-case identifier written as "slug" by the sound-design tools
};

struct Entry
{
    int32_t offset = 0;
    std::string name;
};

const std::array<Row, kRowCount>& GetRows();

// mKey of row n; "" for n >= 105.
std::string GetKey(uint32_t n);
// The display-name override of n when there is one, else GetKey(n).
std::string GetName(uint32_t n);
// The key of the first instrument whose override equals `name`; `name` itself when none does.
std::string ResolveName(const std::string& name);
// Smallest n whose key equals `key`; 0 when none (the empty key also gives 0).
int IndexOfKey(const std::string& key);
// Smallest n whose GetDisplayName(n, true) equals `name`; 0 when none.
int IndexOfDisplayName(const std::string& name);
// Key and suffix, then the generation (when asked for and above 1); "" for 0 and n >= 105. A few
// rows never show their generation.
std::string GetDisplayName(uint32_t n, bool withGeneration);
// Category of row n; 0 for n >= 105.
int32_t GetCategory(uint32_t n);
// Category 9; numbers of 105 or more are never effects.
bool IsEffect(uint32_t n);
// Decimal texts of the effect numbers, in increasing order.
std::vector<std::string> ListEffectInstruments();
// Rows of an instrument list in which an instrument with enabled variations takes one row per
// variation. `numbers` are decimal texts; a text that is not a number throws std::invalid_argument
// "invalid stoi argument", one outside the int range std::out_of_range "stoi argument out of range".
int CountInstrumentEntries(const std::vector<std::string>& numbers);
Entry GetInstrumentEntry(const std::vector<std::string>& numbers, uint32_t n);

} // namespace InstrumentTable

struct PartDisplayName
{
    std::string paramPrefix;
    std::string label;
};

// Number of singles a multi of the instrument has (0 for most instruments, this product included).
uint32_t GetSingleCount(uint32_t instrument);
// The prefix that the parameter names of single `index` carry in a multi, and its label.
PartDisplayName GetPartDisplayName(int index, uint32_t instrument);
std::string GetProductDisplayName();
// One line that identifies a preset in logs: "p : <name> sd : <sound designer> pk : <pack> i : <key>
// <variation> t : <type> st : <subtype> m : <Single|Multi> c : [ [<category>, <values>] ...] (<Factory|User>)".
std::string PresetDescriptorToString(const PresetDataId& id);

} // namespace Norvane::JuceNorvaneLib
