// What a preset's stored values say about a part's macros and hardware mappings, read without
// applying the preset (the slot loading decides from it whether to keep or reset the part's macros).
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

#include "jucenorvanelib/src/Preset/PresetData.h"
#include "jucenorvanelib/src/Preset/PresetMappingValues.h"

namespace Norvane::WrapperLib {
namespace {

constexpr int kMacroCount = 4;
constexpr int kMappedEntriesPerMacro = 32;
constexpr int kHardwareEntryCount = 20;

std::string SlotPrefix(uint32_t slot)
{
    if (slot == 0)
        return {};
    std::string prefix = "_Slot";
    prefix += std::to_string(slot);
    prefix += '_';
    return prefix;
}

// A stored mapping entry that exists and whose first four bytes are not -1.
bool HoldsMapping(const JuceNorvaneLib::PresetData& preset, const std::string& key)
{
    const auto found = preset.mStringParams.find(key);
    if (found == preset.mStringParams.end())
        return false;
    const std::optional<uint32_t> value = JuceNorvaneLib::ReadMappingValue(found->second);
    return value && *value != JuceNorvaneLib::kNoMapping;
}

} // namespace

bool ParamMappingMgr::PartHasMacroContent(const JuceNorvaneLib::PresetData& preset, uint32_t slot)
{
    const std::string prefix = SlotPrefix(slot);
    for (int macro = 1; macro <= kMacroCount; ++macro)
    {
        std::string valueKey = prefix;
        valueKey += "__Macro";
        valueKey += std::to_string(macro);
        const auto value = preset.mFloatParams.find(valueKey);
        if (value != preset.mFloatParams.end() && value->second > 0.0f)
            return true;
        for (int entry = 1; entry <= kMappedEntriesPerMacro; ++entry)
        {
            std::string mappedKey = prefix;
            mappedKey += "Macro";
            mappedKey += std::to_string(macro);
            mappedKey += "_Mapped";
            mappedKey += std::to_string(entry);
            if (HoldsMapping(preset, mappedKey))
                return true;
        }
    }
    return false;
}

bool ParamMappingMgr::PartHasHardwareMappings(const JuceNorvaneLib::PresetData& preset, uint32_t slot)
{
    if (slot != 1 && slot != 2)
        return false;
    const std::string prefix = SlotPrefix(slot);
    for (int entry = 0; entry < kHardwareEntryCount; ++entry)
    {
        std::string key = prefix;
        key += "__HW_Mapped__";
        key += std::to_string(entry);
        if (HoldsMapping(preset, key))
            return true;
    }
    return false;
}

} // namespace Norvane::WrapperLib
