// The macro and mapping entries of a preset: removal, default and normalised macro names, and the
// clean-up of reserved state entries. The entry names are listed in PresetMappingValues.h.
#include "jucenorvanelib/src/Preset/PresetData.h"

#include "basictools/log/CLog.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/Preset/PresetMappingValues.h"

#include <array>
#include <locale>

namespace Norvane::JuceNorvaneLib {
namespace {

constexpr uint32_t kMacroCount = 4;
constexpr int kMacroTargetCount = 36;
constexpr int kCurvePointCount = 32;
const std::array<const char*, kMacroCount> kDefaultMacroNames = {"Brightness", "Timbre", "Time", "Movement"};

std::string MacroNameKey(const std::string& prefix, uint32_t macro)
{
    return prefix + "__Macro" + std::to_string(macro) + "_Name";
}

void CollectMacroNames(const std::string& prefix, uint32_t macro, std::vector<std::string>& floatNames,
                       std::vector<std::string>& stringNames)
{
    const std::string base = prefix + "Macro" + std::to_string(macro);
    floatNames.push_back(prefix + "__Macro" + std::to_string(macro));
    for (int target = 1; target <= kMacroTargetCount; ++target)
    {
        const std::string i = std::to_string(target);
        for (const char* field : {"_Amount", "_MinValue", "_MaxValue", "_BaseValue", "_TotalValue"})
            floatNames.push_back(base + field + i);
        const std::string curve = base + "_Env" + i;
        floatNames.push_back(curve + "_LastActivePointIndex");
        for (int point = 1; point <= kCurvePointCount; ++point)
        {
            floatNames.push_back(curve + "_PointX" + std::to_string(point));
            floatNames.push_back(curve + "_PointY" + std::to_string(point));
        }
    }
    stringNames.push_back(MacroNameKey(prefix, macro));
    for (int target = 1; target <= kMacroTargetCount; ++target)
        stringNames.push_back(base + "_Mapped" + std::to_string(target));
}

// The parameter prefix of the part whose macros the name operations edit.
std::string MacroNamePrefix(const PresetData& preset)
{
    return GetPartDisplayName(preset.GetFirstFilledPart().part, static_cast<uint32_t>(preset.mId.mInstrument))
        .paramPrefix;
}

std::string NormalisedMacroName(std::string name)
{
    const std::locale& classic = std::locale::classic();
    for (char& c : name)
        c = std::tolower(c, classic);
    if (name == "fx")
        return "FX";
    if (!name.empty())
        name[0] = std::toupper(name[0], classic);
    return name;
}

} // namespace

bool PresetData::RemoveMacrosParameters(PresetData& preset, uint32_t slot, std::optional<uint32_t> macroIndex)
{
    if (macroIndex && *macroIndex >= kMacroCount)
    {
        NORVANE_LOG_LOC("preset", CLog::Error, "Cannot remove macro at index ", *macroIndex);
        return false;
    }
    const std::string prefix =
        slot == 0
            ? std::string()
            : GetPartDisplayName(static_cast<int>(slot), static_cast<uint32_t>(preset.mId.mInstrument)).paramPrefix;

    std::vector<std::string> floatNames;
    std::vector<std::string> stringNames;
    if (macroIndex)
        CollectMacroNames(prefix, *macroIndex + 1, floatNames, stringNames);
    else
    {
        for (uint32_t macro = 1; macro <= kMacroCount; ++macro)
            CollectMacroNames(prefix, macro, floatNames, stringNames);
        for (int k = 0; k < kMappingEntryCount; ++k)
        {
            stringNames.push_back(prefix + "__HW_Mapped__" + std::to_string(k));
            stringNames.push_back(prefix + "__Mapped__" + std::to_string(k));
        }
    }
    return preset.ErasePresetParameters(floatNames, stringNames);
}

bool PresetData::ErasePresetParameters(const std::vector<std::string>& floatNames,
                                       const std::vector<std::string>& stringNames)
{
    bool erased = false;
    for (const std::string& name : floatNames)
        erased = mFloatParams.erase(name) > 0 || erased;
    for (const std::string& name : stringNames)
        erased = mStringParams.erase(name) > 0 || erased;
    return erased;
}

bool PresetData::SetDefaultMacroNames(std::optional<uint32_t> macroIndex)
{
    const std::string prefix = MacroNamePrefix(*this);
    for (uint32_t index = 0; index < kMacroCount; ++index)
        if (!macroIndex || *macroIndex == index)
            mStringParams[MacroNameKey(prefix, index + 1)] = kDefaultMacroNames[index];
    return true;
}

bool PresetData::NormaliseMacroNames()
{
    const std::string prefix = MacroNamePrefix(*this);
    for (uint32_t macro = 1; macro <= kMacroCount; ++macro)
    {
        const auto name = mStringParams.find(MacroNameKey(prefix, macro));
        if (name != mStringParams.end())
            name->second = NormalisedMacroName(name->second);
    }
    return true;
}

bool PresetData::RemoveReservedStateKeys()
{
    return std::erase_if(mStringParams, [](const auto& entry) {
               return entry.first.find("__STATE__RESERVED__") != std::string::npos;
           }) > 0;
}

bool PresetData::RemoveMacroMappedEntries()
{
    bool erased = false;
    for (uint32_t macro = 1; macro <= kMacroCount; ++macro)
        for (int target = 1; target <= kMacroTargetCount; ++target)
            erased =
                mStringParams.erase("Macro" + std::to_string(macro) + "_Mapped" + std::to_string(target)) > 0 || erased;
    return erased;
}

} // namespace Norvane::JuceNorvaneLib
