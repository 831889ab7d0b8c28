// The 4-byte values of macro targets ("Macro" + m + "_Mapped" + i) and mapping entries
// ("__Mapped__" + k, "__HW_Mapped__" + k) in a preset's string parameters: the little-endian bytes
// of a 32-bit parameter index, -1 (all bits set) for none. Indices written by the migration carry
// bit 31.
//
// The index rewrites below keep macro targets and mapping entries valid when an instrument's
// parameter list changed between versions; the parameter migration (PresetData::MigrateParameters)
// runs them with the prefix of the part being migrated. Values shorter than 4 bytes are left alone.
//
// Work on a preset that the caller owns, on the caller's thread; no locks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib {

class PresetData;

inline constexpr uint32_t kNoMapping = 0xFFFFFFFFu;
inline constexpr uint32_t kMappedIndexFlag = 0x80000000u;
// Mapping entries "__Mapped__" + k and "__HW_Mapped__" + k per preset or slot.
inline constexpr int kMappingEntryCount = 20;
// Hardware mappings of slot 2 are stored this far above those of slot 1.
inline constexpr uint32_t kSlot2HardwareMappingOffset = 20;

// The first 4 bytes of `value` as a 32-bit integer; none when it is shorter.
std::optional<uint32_t> ReadMappingValue(const std::string& value);
std::string MakeMappingValue(uint32_t index);

// The preset being migrated and the prefix of the part whose macro targets are rewritten.
struct MappingRewriteContext
{
    PresetData& preset;
    std::string prefix;
};

// Every "__Mapped__" entry (without prefix) whose value v, other than -1, lies in first..last
// becomes (v - first) with bit 31 set.
void RebaseMappedIndices(const MappingRewriteContext& context, uint32_t first, uint32_t last);
// The targets of `macro` (for example "Macro3") that name oldIndices[p] with bit 31 set become
// base + oldIndices[p] - oldIndices[0], with bit 31 set. The list is consumed.
void RemapMacroTargetsByList(const MappingRewriteContext& context, const std::string& macro,
                             std::vector<int32_t> oldIndices, int32_t base);
// Each target value g of `macro` other than -1 grows by counts[j] for every positions[j] it has
// reached, in order (unsigned comparison, so a value with bit 31 set passes every position).
// Nothing happens when the lists differ in length.
void ShiftMacroTargets(const MappingRewriteContext& context, const std::string& macro,
                       const std::vector<uint32_t>& positions, const std::vector<uint32_t>& counts);

} // namespace Norvane::JuceNorvaneLib
