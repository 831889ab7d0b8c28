#include "jucenorvanelib/src/Preset/PresetMappingValues.h"

#include "jucenorvanelib/src/Preset/PresetData.h"

namespace Norvane::JuceNorvaneLib {
namespace {

constexpr int kMacroTargetCount = 36;

std::string MacroTargetName(const MappingRewriteContext& context, const std::string& macro, int target)
{
    return context.prefix + macro + "_Mapped" + std::to_string(target);
}

} // namespace

std::optional<uint32_t> ReadMappingValue(const std::string& value)
{
    if (value.size() < 4)
        return std::nullopt;
    uint32_t index = 0;
    for (int byte = 3; byte >= 0; --byte)
        index = (index << 8) | static_cast<unsigned char>(value[static_cast<size_t>(byte)]);
    return index;
}

std::string MakeMappingValue(uint32_t index)
{
    std::string value(4, '\0');
    for (size_t byte = 0; byte < 4; ++byte)
        value[byte] = static_cast<char>((index >> (8 * byte)) & 0xFFu);
    return value;
}

void RebaseMappedIndices(const MappingRewriteContext& context, uint32_t first, uint32_t last)
{
    static const std::string kMapped = "__Mapped__";
    auto& strings = context.preset.mStringParams;
    for (auto entry = strings.lower_bound(kMapped); entry != strings.end() && entry->first.starts_with(kMapped);
         ++entry)
    {
        const std::optional<uint32_t> value = ReadMappingValue(entry->second);
        if (value && *value != kNoMapping && first <= *value && *value <= last)
            entry->second = MakeMappingValue((*value - first) | kMappedIndexFlag);
    }
}

namespace {

// Calls `edit(stored text, value)` for every stored target of `macro` that holds a mapping (-1 and
// entries shorter than four bytes are skipped).
template <typename Edit>
void ForEachMacroTarget(const MappingRewriteContext& context, const std::string& macro, Edit edit)
{
    auto& strings = context.preset.mStringParams;
    for (int target = 1; target <= kMacroTargetCount; ++target)
    {
        const auto entry = strings.find(MacroTargetName(context, macro, target));
        if (entry == strings.end())
            continue;
        const std::optional<uint32_t> value = ReadMappingValue(entry->second);
        if (value && *value != kNoMapping)
            edit(entry->second, *value);
    }
}

} // namespace

void RemapMacroTargetsByList(const MappingRewriteContext& context, const std::string& macro,
                             std::vector<int32_t> oldIndices, int32_t base)
{
    if (oldIndices.empty())
        return;
    ForEachMacroTarget(context, macro, [&](std::string& stored, uint32_t value) {
        for (const int32_t oldIndex : oldIndices)
        {
            if ((static_cast<uint32_t>(oldIndex) | kMappedIndexFlag) != value)
                continue;
            const uint32_t remapped = static_cast<uint32_t>(base) + static_cast<uint32_t>(oldIndex) -
                                      static_cast<uint32_t>(oldIndices.front());
            stored = MakeMappingValue(remapped | kMappedIndexFlag);
            break;
        }
    });
}

void ShiftMacroTargets(const MappingRewriteContext& context, const std::string& macro,
                       const std::vector<uint32_t>& positions, const std::vector<uint32_t>& counts)
{
    if (positions.size() != counts.size())
        return;
    ForEachMacroTarget(context, macro, [&](std::string& stored, uint32_t value) {
        uint32_t shifted = value;
        for (size_t j = 0; j < positions.size(); ++j)
            if (shifted >= positions[j])
                shifted += counts[j];
        if (shifted != value && shifted != kNoMapping)
            stored = MakeMappingValue(shifted);
    });
}

} // namespace Norvane::JuceNorvaneLib
