// Conversions between plain single presets and the slots of host-instrument presets.
#include "jucenorvanelib/src/Preset/PresetData.h"

#include "basictools/log/CLog.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/Preset/PresetMappingValues.h"

#include <iterator>

namespace Norvane::JuceNorvaneLib {
namespace {

constexpr int32_t kHostInstrument = 60;
constexpr uint32_t kHostSlotCount = 2;
const std::string kHardwareMappingName = "__HW_Mapped__";

bool IsHostFamily(int32_t instrument)
{
    return instrument == 1 || instrument == 50 || instrument == 60;
}

std::string SlotPrefix(uint32_t slot)
{
    return "_Slot" + std::to_string(slot) + "_";
}

// The version text that every conversion into a slot writes: the host instrument's generation.
std::string HostInstrumentVersion()
{
    NORVANE_LOG_LOC("preset", CLog::Error, "VERSION_STRING not defined !");
    return std::to_string(InstrumentTable::GetRows()[kHostInstrument].mGeneration);
}

void SetSlotMetadata(PresetDataId& host, uint32_t slot, const PresetDataId& source)
{
    if (slot == 1)
    {
        host.mInstrumentPart1 = source.mInstrument;
        host.mInstrumentPart1VariationIdx = source.mVariationIndex;
        host.mInstVersionPart1 = source.mInstrumentVersion;
    }
    else
    {
        host.mInstrumentPart2 = source.mInstrument;
        host.mInstrumentPart2VariationIdx = source.mVariationIndex;
        host.mInstVersionPart2 = source.mInstrumentVersion;
    }
}

template <typename Value> void EraseWithPrefix(std::map<std::string, Value>& params, const std::string& prefix)
{
    std::erase_if(params, [&](const auto& entry) { return entry.first.starts_with(prefix); });
}

// Copies `source` into `target` under `prefix`. In slot 2 the hardware mappings are offset by 20
// (whatever the value, -1 included) and a mapping value shorter than 4 bytes is dropped.
void InsertStringsIntoSlot(std::map<std::string, std::string>& target, const std::map<std::string, std::string>& source,
                           uint32_t slot)
{
    const std::string prefix = SlotPrefix(slot);
    for (const auto& [name, value] : source)
    {
        if (slot == 2 && name.starts_with(kHardwareMappingName))
        {
            const std::optional<uint32_t> index = ReadMappingValue(value);
            if (index)
                target[prefix + name] = MakeMappingValue(*index + kSlot2HardwareMappingOffset);
            continue;
        }
        target[prefix + name] = value;
    }
}

// Keeps only the entries under `fromPrefix`, renamed to `toPrefix` + the rest of the name.
template <typename Value>
void MoveToPrefix(std::map<std::string, Value>& params, const std::string& fromPrefix, const std::string& toPrefix)
{
    std::map<std::string, Value> moved;
    for (auto& [name, value] : params)
        if (name.starts_with(fromPrefix))
            moved[toPrefix + name.substr(fromPrefix.size())] = std::move(value);
    params = std::move(moved);
}

} // namespace

bool PresetData::ConvertPresetToOrrerySlot(uint32_t slot, int mode)
{
    if (slot == 0)
    {
        CLog::Log("preset", CLog::Info, "Cannot load a preset on slot 0 ", PresetDescriptorToString(mId));
        return false;
    }
    if (slot > kHostSlotCount)
    {
        NORVANE_LOG_LOC("preset", CLog::Error, "Cannot convert on slot bigger than 2 (orrery slots nb)",
                        PresetDescriptorToString(mId));
        return false;
    }

    const PresetDataId single = mId;
    std::vector<PresetDataId> singleChildren = std::move(mChildren);
    mChildren.assign(kHostSlotCount, PresetDataId());
    mGrandChildren.assign(kHostSlotCount, {});
    mChildren[slot - 1] = single;
    mGrandChildren[slot - 1] = std::move(singleChildren);
    SetSlotMetadata(mId, slot, single);
    mId.mInstrument = kHostInstrument;
    mId.mMode = mode;
    mId.mInstrumentVersion = HostInstrumentVersion();

    const std::string prefix = SlotPrefix(slot);
    std::map<std::string, float> floats;
    for (const auto& [name, value] : mFloatParams)
        floats[prefix + name] = value;
    mFloatParams = std::move(floats);
    std::map<std::string, std::string> strings;
    InsertStringsIntoSlot(strings, mStringParams, slot);
    mStringParams = std::move(strings);
    return true;
}

bool PresetData::ConvertOrrerySlotToPluginSingle(uint32_t slot, bool keepIdentity)
{
    if (slot == 0)
    {
        CLog::Log("preset", CLog::Info, "Cannot convert slot 0 (Not supported) - ", PresetDescriptorToString(mId));
        return false;
    }
    if (!IsHostFamily(mId.mInstrument))
    {
        NORVANE_LOG_LOC("preset", CLog::Error, "Can convert ONLY orrery - ", PresetDescriptorToString(mId));
        return false;
    }
    if (mId.mMode == PresetDataId::eMode_Single && slot != 1)
    {
        NORVANE_LOG_LOC("preset", CLog::Error, "Cannot convert slot ", slot, " as the current slot is a Single - ",
                        PresetDescriptorToString(mId));
        return false;
    }
    if (slot > mChildren.size())
    {
        NORVANE_LOG_LOC("preset", CLog::Error, "Trying to extract slot ", slot, " to single when preset only has ",
                        mChildren.size(), " children - ", PresetDescriptorToString(mId));
        return false;
    }

    std::string keptName;
    std::string keptPack;
    if (keepIdentity && !IsFullMulti())
    {
        keptName = mId.mName;
        keptPack = mId.mPack;
    }
    // The grandchildren list may be shorter than the children list: a missing entry is empty.
    std::vector<PresetDataId> slotChildren;
    if (slot <= mGrandChildren.size())
        slotChildren = std::move(mGrandChildren[slot - 1]);
    mId = mChildren[slot - 1];
    mChildren = std::move(slotChildren);
    mGrandChildren.resize(mChildren.size());
    if (!keptName.empty())
        mId.mName = keptName;
    if (!keptPack.empty())
        mId.mPack = keptPack;

    const std::string prefix = SlotPrefix(slot);
    MoveToPrefix(mFloatParams, prefix, "");
    MoveToPrefix(mStringParams, prefix, "");
    if (slot == 2)
    {
        for (auto entry = mStringParams.lower_bound(kHardwareMappingName);
             entry != mStringParams.end() && entry->first.starts_with(kHardwareMappingName); ++entry)
        {
            // A value shorter than 4 bytes holds no index; it is kept as it is.
            const std::optional<uint32_t> index = ReadMappingValue(entry->second);
            if (index && *index != kNoMapping)
                entry->second = MakeMappingValue(*index - kSlot2HardwareMappingOffset);
        }
    }
    return true;
}

bool PresetData::ReplaceOrrerySlotWithPluginSingle(const PresetData& source, uint32_t slot)
{
    if (slot == 0)
    {
        CLog::Log("preset", CLog::Info, "Cannot load a preset on slot 0 ", PresetDescriptorToString(mId));
        return false;
    }
    if (slot > kHostSlotCount)
    {
        NORVANE_LOG_LOC("preset", CLog::Error, "Cannot convert on slot bigger than 2 (orrery slots nb)",
                        PresetDescriptorToString(mId));
        return false;
    }
    if (mId.mInstrument != kHostInstrument)
    {
        NORVANE_LOG_LOC("preset", CLog::Error, "Cannot replace a slot in a preset that is not an orrery preset.",
                        PresetDescriptorToString(mId));
        return false;
    }
    if (source.mId.mInstrument == kHostInstrument)
    {
        NORVANE_LOG_LOC("preset", CLog::Error,
                        "Must replace an orrery slot with a single instrument preset data source.",
                        PresetDescriptorToString(mId));
        return false;
    }
    if (mId.mMode != PresetDataId::eMode_Multi)
    {
        NORVANE_LOG_LOC("preset", CLog::Error, "Orrery presets must have eMode_Multi.", PresetDescriptorToString(mId));
        return false;
    }

    if (mChildren.size() < kHostSlotCount)
        mChildren.resize(kHostSlotCount);
    if (mGrandChildren.size() < kHostSlotCount)
        mGrandChildren.resize(kHostSlotCount);
    mChildren[slot - 1] = source.mId;
    mGrandChildren[slot - 1] = source.mChildren;
    SetSlotMetadata(mId, slot, source.mId);
    mId.mInstrumentVersion = HostInstrumentVersion();

    const std::string prefix = SlotPrefix(slot);
    EraseWithPrefix(mFloatParams, prefix);
    EraseWithPrefix(mStringParams, prefix);
    for (const auto& [name, value] : source.mFloatParams)
        mFloatParams[prefix + name] = value;
    // The hardware mappings of slot 2 get the same offset as in ConvertPresetToOrrerySlot, so that a
    // slot taken out and put back keeps its mappings.
    InsertStringsIntoSlot(mStringParams, source.mStringParams, slot);
    return true;
}

bool PresetData::RemoveSlot(uint32_t slot)
{
    if (slot == 0)
    {
        NORVANE_LOG_LOC("preset", CLog::Error, "This preset is a Single - cannot remove slot - ",
                        PresetDescriptorToString(mId));
        return false;
    }
    if (!IsHostFamily(mId.mInstrument))
    {
        NORVANE_LOG_LOC("preset", CLog::Error, "Can remove slot ONLY on orrery - ", PresetDescriptorToString(mId));
        return false;
    }
    if (slot > mChildren.size())
    {
        NORVANE_LOG_LOC("preset", CLog::Error, "Trying to remove slot ", slot, " when preset only has ",
                        mChildren.size(), " children - ", PresetDescriptorToString(mId));
        return false;
    }

    if (slot == 1)
    {
        mId.mInstrumentPart1 = 0;
        mId.mInstrumentPart1VariationIdx = -1;
        mId.mInstVersionPart1.clear();
    }
    else if (slot == 2)
    {
        mId.mInstrumentPart2 = 0;
        mId.mInstrumentPart2VariationIdx = -1;
        mId.mInstVersionPart2.clear();
    }
    mChildren[slot - 1] = PresetDataId();
    if (slot <= mGrandChildren.size())
        mGrandChildren[slot - 1].clear();

    const std::string prefix = SlotPrefix(slot);
    EraseWithPrefix(mFloatParams, prefix);
    EraseWithPrefix(mStringParams, prefix);
    return true;
}

bool PresetData::ConvertPresetChildXToChildY(int x, int y)
{
    if (x == y)
    {
        CLog::Log("preset", CLog::Info, "Do not convert when src and dest are identical");
        return false;
    }
    const uint32_t instrument = static_cast<uint32_t>(mId.mInstrument);
    if (GetPartDisplayName(0, instrument).paramPrefix.empty())
    {
        NORVANE_LOG_LOC("preset", CLog::Error, "Cannot convert slot when no instrument specified - ",
                        PresetDescriptorToString(mId));
        return false;
    }
    const std::string fromPrefix = GetPartDisplayName(x + 1, instrument).paramPrefix;
    const std::string toPrefix = GetPartDisplayName(y + 1, instrument).paramPrefix;
    MoveToPrefix(mFloatParams, fromPrefix, toPrefix);
    MoveToPrefix(mStringParams, fromPrefix, toPrefix);
    return true;
}

bool PresetData::ConvertFxSelectorsForMulti()
{
    if (mChildren.empty() || mId.mInstrument != kHostInstrument)
        return false;

    // The host's effect slots suit the instrument in slot 1: FX1 picks the effect kind, FX2 one of
    // twelve effects (steps of 1/12 in single precision).
    constexpr float kFx2Step = 0.083333336f;
    float fx1 = 0.4166667f;
    int fx2 = 7;
    switch (mChildren[0].mInstrument)
    {
    case 0:
        fx1 = 0.0f;
        fx2 = 0;
        break;
    case 9:
    case 12:
    case 23:
    case 88:
        fx1 = 0.5f;
        fx2 = 4;
        break;
    case 11:
    case 14:
    case 18:
    case 38:
    case 57:
    case 87:
    case 98:
    case 103:
        fx1 = 0.33333334f;
        fx2 = 7;
        break;
    case 13:
    case 27:
    case 36:
        fx2 = 4;
        break;
    case 17:
    case 59:
        fx2 = 6;
        break;
    default:
        break;
    }
    mFloatParams["FX1_SELECTOR"] = fx1;
    mFloatParams["FX2_SELECTOR"] = static_cast<float>(fx2) * kFx2Step;
    return true;
}

bool PresetData::UpdatePartsMetadata()
{
    if (!IsHostFamily(mId.mInstrument))
        return false;
    mId.mInstrumentPart1 = GetPartKind(1);
    mId.mInstrumentPart2 = GetPartKind(2);
    mId.mInstrumentPart1VariationIdx = GetPartVariationIndex(1);
    mId.mInstrumentPart2VariationIdx = GetPartVariationIndex(2);
    mId.mInstVersionPart1 = GetPartInstrumentVersion(1);
    mId.mInstVersionPart2 = GetPartInstrumentVersion(2);
    return true;
}

PresetData BuildForIdentity(const PresetDataId& identity, const PresetData& source, uint32_t slot, int instrument)
{
    PresetData result(source.mId);
    result.mChildren = source.mChildren;
    result.mGrandChildren = source.mGrandChildren;
    PresetDataId& id = result.mId;

    if (slot != 0)
    {
        if (source.mId.mMode == PresetDataId::eMode_Single)
        {
            id = identity;
            id.mInstrumentPart1 = identity.mInstrument;
            id.mInstVersionPart1 = identity.mInstrumentVersion;
            id.mInstrument = kHostInstrument;
            id.mInstrumentVersion = identity.mOrrVersionLast;
            id.mMode = PresetDataId::eMode_Single;
        }
        result.mChildren.at(slot - 1) = identity;
    }
    else
    {
        id = identity;
        id.mInstrument = instrument;
        if (instrument == 26)
            id.mMode = PresetDataId::eMode_Multi;
        const uint32_t parts = GetSingleCount(static_cast<uint32_t>(instrument));
        if (parts > 0 && id.mMode == PresetDataId::eMode_Multi)
        {
            result.mChildren.resize(parts);
            if (instrument != kHostInstrument)
            {
                for (PresetDataId& child : result.mChildren)
                {
                    child.mMode = PresetDataId::eMode_Single;
                    child.mInstrument = identity.mInstrument;
                }
            }
        }
    }
    id.mConvertedToMulti = false;
    id.mConvertedWithBothParts = false;
    return result;
}

} // namespace Norvane::JuceNorvaneLib
