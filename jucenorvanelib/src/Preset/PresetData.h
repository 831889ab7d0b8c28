// PresetData: a whole preset: its parameter values (floats and strings by name), its identity and
// the identities of the presets that fill the parts of a multi preset (mChildren, entry n-1 for
// slot n) together with those children's own children (mGrandChildren, possibly shorter than
// mChildren). A plain value type; its archive text is in PresetSerialization.h.
//
// The part queries treat part 0 as the preset itself and part n as its n-th child; a part beyond
// the children logs an info line in category "preset" and gives a neutral answer, it never fails.
//
// Slots: a preset of the host instrument (instruments 1, 50 and 60) holds whole presets of other
// instruments in its slots 1 and 2; the parameters of slot n carry the prefix "_Slot" + n + "_",
// the host's own parameters none. The conversions between singles and slots, the macro and
// mapping clean-ups, the variation indices and the migration of older presets (Normalize) change
// the record in place (PresetDataSlots.cpp, PresetDataMacros.cpp, PresetDataVariations.cpp,
// PresetDataMigration.cpp). An operation that refuses logs why in category "preset", with the
// preset's descriptor text appended, and leaves the record unchanged.
//
// Files: every preset lives in a file of its own below the presets root (PresetFiles.h); the
// reading, writing and side-file operations are the static members below (PresetFiles.cpp,
// PresetFactorySideFiles.cpp). They report failure by their result and a log line and never throw,
// except that creating a missing folder the file system refuses raises its error.
//
// Not thread-safe; a record belongs to the thread that holds it. No operation takes a lock.
#pragma once

#include "basictools/stlutils/StlUtils.h"
#include "jucenorvanelib/src/Preset/PresetDataId.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib {

struct FilledPart
{
    int instrument = 0;
    int part = 0;
};

class PresetData
{
public:
    PresetData() = default;
    explicit PresetData(const PresetDataId& id);

    // True when the presets differ: identities (PresetDataId equality), float values (count, keys,
    // or a difference of 0.00001 or more; the first differing value is logged), string entries,
    // children, grandchildren.
    bool PresetDataDiffers(const PresetData& other) const;

    // Mode 1, instrument 1 or 60, and both part instruments set.
    bool IsFullMulti() const;
    // The first part of a host-instrument preset that holds an instrument; {mInstrument, 0} for
    // every other preset and for full multis.
    FilledPart GetFirstFilledPart() const;
    // mInstrument, except for a host-instrument single: the instrument of its first child when it
    // has two children, else 0.
    int GetEffectiveInstrument() const;
    int GetPartKind(uint32_t part) const;
    // mInstrument followed by every child's instrument.
    std::vector<int> GetInstruments() const;
    // Part 0: the stored index (may be -1); part n: the child's index, negative values as 0;
    // beyond the children: -1.
    int GetPartVariationIndex(uint32_t part) const;
    std::string GetPartInstrumentVersion(uint32_t part) const;
    // The part's version cut to its first three numbers ("3.0.1.6366" -> {3, 0, 1}); {0, 0, 0} when
    // it has none.
    stlutils::Version GetPartVersionNumbers(uint32_t part) const;

    // ----- Host-instrument slots -----

    // Turns this single into a host-instrument preset (instrument 60, mode `mode`) whose slot
    // `slot` (1 or 2) holds it. Hardware mappings entering slot 2 are offset by 20.
    bool ConvertPresetToOrrerySlot(uint32_t slot, int mode);
    // Turns this host-instrument preset into the single preset of slot `slot`; with
    // `keepIdentity`, a preset that is not a full multi keeps its name and pack.
    bool ConvertOrrerySlotToPluginSingle(uint32_t slot, bool keepIdentity);
    // Puts the single `source` into slot `slot` of this host-instrument multi, replacing what the
    // slot held.
    bool ReplaceOrrerySlotWithPluginSingle(const PresetData& source, uint32_t slot);
    // Empties slot `slot` of this host-instrument preset.
    bool RemoveSlot(uint32_t slot);
    // Keeps only the parameters of part x + 1, renamed to part y + 1 (multi-part instruments).
    bool ConvertPresetChildXToChildY(int x, int y);
    // Sets the host's "FX1_SELECTOR" and "FX2_SELECTOR" from the instrument of child 1.
    bool ConvertFxSelectorsForMulti();
    // Copies instrument, variation and version of children 1 and 2 into the identity.
    bool UpdatePartsMetadata();

    // ----- Macros and mappings -----

    // Removes the entries of macro `macroIndex` (0 to 3) of part `slot`, or of all four macros
    // together with the 40 mapping entries when no index is given. True when something was removed.
    static bool RemoveMacrosParameters(PresetData& preset, uint32_t slot, std::optional<uint32_t> macroIndex);
    bool ErasePresetParameters(const std::vector<std::string>& floatNames, const std::vector<std::string>& stringNames);
    // Writes "Brightness", "Timbre", "Time", "Movement" (or the one of `macroIndex`) as the macro
    // names of the first filled part.
    bool SetDefaultMacroNames(std::optional<uint32_t> macroIndex = std::nullopt);
    // "fx" -> "FX", any other name lower case with a capital first letter.
    bool NormaliseMacroNames();
    bool RemoveReservedStateKeys();
    // Removes the unprefixed macro targets "Macro" + m + "_Mapped" + i.
    bool RemoveMacroMappedEntries();

    // ----- Variations -----

    // Sets the stored variation index of slot `slot` (0 the preset, 1 and 2 the host's slots) from
    // the instrument's variation parameter. False when that parameter is missing.
    bool UpdateSlotVariationIndex(uint32_t slot);
    // Whether the stored variation indices of slot `slot` agree with the parameters.
    bool CheckVariationIndex(uint32_t slot) const;
    // mVariationIndex from the variation parameter (0 without one); instrument 7 also sets its mode.
    // False when the instrument has variations but the preset lacks the parameter.
    bool UpdateVariationIndex();

    // ----- Migration of older presets -----

    // Brings a freshly read preset to the current model: the identities' taxonomy, the parameters
    // of the preset and of each child, and the child lists an instrument does not use. Throws
    // std::out_of_range "invalid map<K, T> key" for a preset of instrument 25 without "Algorithm".
    bool Normalize();
    // Migrates the parameters of target n: 0 the preset itself, n > 0 its child n (prefix
    // "_Slot" + n + "_").
    bool MigrateParameters(int target);

    // ----- Preset files (PresetFiles.cpp) -----

    // Read flags: reconcile the identity with the file's name and folder, then bring the preset to
    // the current model (Normalize; for an identity alone, its taxonomy).
    static constexpr uint32_t kReadCheckFileSystem = 1;
    static constexpr uint32_t kReadNormalize = 2;

    // Reads a whole preset. False, with the reason logged, when the file cannot be opened or read;
    // the record may then hold partly read data.
    static bool ReadPresetFile(const std::filesystem::path& path, PresetData& preset, uint32_t flags);
    // Reads the identity alone; the parameters are never parsed.
    static bool ReadPresetId(const std::filesystem::path& path, PresetDataId& id, uint32_t flags);
    // Makes the identity's name (and, except for a playlist preset, its pack) those of the file and
    // its folder, rewriting the file when they differ. A file that cannot be rewritten is logged and
    // left as it is; the identity takes the file's names all the same. Read errors of the rewrite
    // throw.
    static void CheckPresetDataAgainstFileSystem(const std::filesystem::path& path, PresetDataId& id);
    // Writes the preset through a temporary file, reads that back and compares it with what was
    // written, and only then replaces the target. Creates missing folders.
    static bool WritePresetFile(const std::filesystem::path& path, const PresetData& preset);
    // Writes this preset to the given file. Refuses a preset without name or pack, or whose name or
    // pack is not a plain file name.
    bool SaveToFileFromFullPath(const std::string& fullPath) const;
    // Writes this preset at its place below the instrument folder ("Factory" or "User", pack, name).
    bool SaveToFile(const std::string& instrumentFolder) const;

    // ----- Factory preset side files (PresetFactorySideFiles.cpp) -----

    // The favourite flag of a factory preset lives beside the installed file, in
    // root/"FactoryEdit"/instrument/"Factory"/pack/(name + ".info"), the pack "Zizuvaz Eridere"
    // sharing the side files of the pack "Factory". Neither operation logs.
    static std::filesystem::path GetInfoFilePath(const std::filesystem::path& presetPath);
    // True when the side file was read; it then sets id.mFavorite.
    static bool ReadInfoFile(const std::filesystem::path& presetPath, PresetDataId& id);
    // True when the side file holding id.mFavorite was written (replacing any earlier one).
    static bool WriteInfoFile(const std::filesystem::path& presetPath, const PresetDataId& id);

    std::map<std::string, float> mFloatParams;
    std::map<std::string, std::string> mStringParams;
    PresetDataId mId;
    std::vector<PresetDataId> mChildren;
    std::vector<std::vector<PresetDataId>> mGrandChildren;

private:
    // The child of part n (n >= 1), or null after logging that the part does not exist.
    const PresetDataId* ChildOfPart(uint32_t part) const;
};

// A preset for the preset browser built from `identity`: source's identity and child lists with
// empty parameter maps, then `identity` placed in slot `slot` of it (a host single when source is
// a single), or as the preset itself with instrument `instrument` for slot 0. A slot beyond
// source's children throws std::out_of_range.
PresetData BuildForIdentity(const PresetDataId& identity, const PresetData& source, uint32_t slot, int instrument);

} // namespace Norvane::JuceNorvaneLib
