#include "wrapperlib/src/Params/InstrumentParamDescProxy.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include <charconv>

namespace Norvane::WrapperLib {

namespace {
constexpr std::string_view kSlotPrefix = "_Slot";
}

bool InstrumentParamDescProxy::GetSlotIdFromParamId(uint32_t paramId, uint32_t& outSlotId) const
{
    outSlotId = GetSlotOfParamId(paramId);
    if (outSlotId < mSlotNb)
        return true;
    NORVANE_LOG_LOC("internal", CLog::Error, "out of range slot id ", "\n[LOG] ## outSlotId = ", outSlotId,
                    "\n[LOG] ## mSlotNb = ", mSlotNb);
    return false;
}

const ParamDescriptor& InstrumentParamDescProxy::GetDescriptor(uint32_t paramId, int32_t instrumentId) const
{
    const uint32_t slot = GetSlotOfParamId(paramId);
    if (slot >= mSlotNb)
    {
        CLog::Log("internal", CLog::Error, "out of range param id ", paramId, ". Deduced slot id :", slot);
        return mDefaultDescriptor;
    }
    return GetDescriptorOfInstrument(instrumentId, GetLocalIndexOfParamId(paramId));
}

const ParamDescriptor& InstrumentParamDescProxy::GetDescriptorOfInstrument(int32_t instrumentId,
                                                                           uint32_t localIndex) const
{
    const InstrumentParamDesc* desc = InstrumentParamDescArray::GetInstance()->FindOrNull(instrumentId);
    if (desc == nullptr)
        return mDefaultDescriptor;
    return desc->GetDescriptor(localIndex);
}

std::string InstrumentParamDescProxy::MakeSlotParamName(uint32_t slot, const std::string& name)
{
    if (slot == 0)
        return name;
    return std::string(kSlotPrefix) + std::to_string(slot) + "_" + name;
}

std::optional<uint32_t> InstrumentParamDescProxy::GetParamIdFromName(int32_t instrumentId,
                                                                     std::string_view name) const
{
    uint32_t slot = 0;
    std::string_view localName = name;
    if (name.starts_with(kSlotPrefix))
    {
        const char* numberBegin = name.data() + kSlotPrefix.size();
        const char* end = name.data() + name.size();
        uint32_t number = 0;
        const auto [numberEnd, error] = std::from_chars(numberBegin, end, number);
        // "_Slot<n>_<name>" only; anything else is a plain parameter name of slot 0.
        if (error == std::errc() && numberEnd != end && *numberEnd == '_')
        {
            slot = number;
            localName = std::string_view(numberEnd + 1, static_cast<size_t>(end - numberEnd - 1));
        }
    }

    const std::optional<uint32_t> index = InstrumentParamDescArray::GetInstance()->FindParamIndexByName(instrumentId, localName);
    if (!index)
        return std::nullopt;
    // A slot number large enough to overflow the id would alias a parameter of another slot.
    const uint64_t id = uint64_t{InternalParamIds::GetParamIndex(*index)} + uint64_t{slot} * kParamIdSlotStride;
    if (id > InternalParamIds::GetParamIndex(kNoParamId))
        return std::nullopt;
    return static_cast<uint32_t>(id) | (*index & kInternalParamIdBit);
}

} // namespace Norvane::WrapperLib
