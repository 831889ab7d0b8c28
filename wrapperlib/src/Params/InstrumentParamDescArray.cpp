#include "wrapperlib/src/Params/InstrumentParamDescArray.h"

#include "basictools/log/CLog.h"
#include "basictools/xml/XMLPrinter.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include <stdexcept>

namespace Norvane::WrapperLib {

namespace {

// Attribute values of the names file: the four characters that would break the element are
// escaped, every other byte is written as it is.
void AppendAttributeValue(std::string& out, const std::string& value)
{
    for (const char c : value)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
}

void AppendParamLine(std::string& out, const ParamDescriptor& descriptor)
{
    out += "<param name=\"";
    AppendAttributeValue(out, descriptor.mName);
    out += "\" display_name=\"";
    AppendAttributeValue(out, descriptor.mDisplayName);
    out += "\"/>\n";
}

} // namespace

bool InstrumentParamDescArray::Contains(int32_t instrumentId) const
{
    return mInstruments.find(instrumentId) != mInstruments.end();
}

InstrumentParamDesc& InstrumentParamDescArray::Find(int32_t instrumentId) const
{
    const auto found = mInstruments.find(instrumentId);
    if (found == mInstruments.end())
        throw std::out_of_range("invalid unordered_map<K, T> key");
    return *found->second;
}

InstrumentParamDesc* InstrumentParamDescArray::FindOrNull(int32_t instrumentId) const
{
    if (instrumentId == 0)
        return nullptr;
    const auto found = mInstruments.find(instrumentId);
    return found == mInstruments.end() ? nullptr : found->second.get();
}

InstrumentParamDesc& InstrumentParamDescArray::CreateInstrument(int32_t instrumentId)
{
    std::unique_ptr<InstrumentParamDesc>& slot = mInstruments[instrumentId];
    if (!slot)
        slot = std::make_unique<InstrumentParamDesc>();
    return *slot;
}

uint32_t InstrumentParamDescArray::GetVstParamCount(int32_t instrumentId) const
{
    const InstrumentParamDesc* desc = FindOrNull(instrumentId);
    return desc != nullptr ? static_cast<uint32_t>(desc->mVstParamDescriptors.size()) : 0;
}

uint32_t InstrumentParamDescArray::GetInternalParamCount(int32_t instrumentId) const
{
    const InstrumentParamDesc* desc = FindOrNull(instrumentId);
    return desc != nullptr ? static_cast<uint32_t>(desc->mInternalParamDescriptors.size()) : 0;
}

uint32_t InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(int32_t instrumentId) const
{
    const InstrumentParamDesc* desc = FindOrNull(instrumentId);
    return desc != nullptr ? desc->GetFirstMIDICCHelperVstIndex() : InstrumentParamDesc::kUnsetIndex;
}

std::optional<uint32_t> InstrumentParamDescArray::FindParamIndexByName(int32_t instrumentId,
                                                                       std::string_view name) const
{
    const InstrumentParamDesc* desc = FindOrNull(instrumentId);
    if (desc == nullptr)
        return std::nullopt;
    return desc->FindIndexByName(name);
}

std::optional<uint32_t> InstrumentParamDescArray::FindParamIdByName(int32_t instrumentId, uint32_t slot,
                                                                    std::string_view name) const
{
    const std::optional<uint32_t> index = FindParamIndexByName(instrumentId, name);
    if (!index)
        return std::nullopt;
    return *index + slot * kParamIdSlotStride;
}

std::optional<uint32_t> InstrumentParamDescArray::GetParamIdFromEngineIndex(int32_t instrumentId, uint32_t slot,
                                                                            uint32_t engineIndex) const
{
    const InstrumentParamDesc* desc = FindOrNull(instrumentId);
    if (desc == nullptr)
        return std::nullopt;
    const std::optional<uint32_t> bound = desc->FindIndexOfEngineIndex(engineIndex);
    if (!bound)
        return std::nullopt;
    const bool internal = IsInternalParamId(*bound);
    if (IsParamIndexOutOfRange(instrumentId, *bound, !internal))
        return std::nullopt;
    if (internal)
        return MakeInternalParamId(slot, InternalParamIds::GetParamIndex(*bound));
    return MakeVstParamId(slot, *bound);
}

std::optional<uint32_t> InstrumentParamDescArray::GetMidiChannelParam(int32_t instrumentId, uint32_t controller,
                                                                      int32_t channel) const
{
    const InstrumentParamDesc* desc = FindOrNull(instrumentId);
    if (desc == nullptr)
        return std::nullopt;
    return desc->GetMidiChannelParam(controller, channel);
}

Steinberg::tresult InstrumentParamDescArray::GetMidiControllerAssignment(int32_t instrumentId, int32_t channel,
                                                                         int32_t controller, uint32_t& outIndex) const
{
    const InstrumentParamDesc* desc = FindOrNull(instrumentId);
    if (desc == nullptr)
        return Steinberg::kResultFalse;
    const std::optional<uint32_t> index = desc->GetMidiControllerAssignment(channel, controller);
    if (!index)
        return Steinberg::kResultFalse;
    outIndex = *index;
    return Steinberg::kResultOk;
}

bool InstrumentParamDescArray::IsParamIndexOutOfRange(int32_t instrumentId, uint32_t localIndex,
                                                      bool hostVisible) const
{
    const InstrumentParamDesc* desc = FindOrNull(instrumentId);
    if (desc == nullptr)
        return true;
    const uint32_t inSlotParamIdx = hostVisible ? localIndex : InternalParamIds::GetParamIndex(localIndex);
    const size_t tableSize =
        hostVisible ? desc->mVstParamDescriptors.size() : desc->mInternalParamDescriptors.size();
    if (inSlotParamIdx < tableSize)
        return false;
    NORVANE_LOG_LOC("parameters", CLog::Error,
                    hostVisible ? "InstrumentParamDescProxy: out of range vst param index "
                                : "InstrumentParamDescProxy: out of range internal param index ",
                    "\n[LOG] ## inSlotParamIdx = ", inSlotParamIdx, "\n[LOG] ## inInstrumentId = ", instrumentId);
    return true;
}

bool InstrumentParamDescArray::IsMIDICCHelperIndex(uint32_t first, uint32_t index)
{
    if (first == InstrumentParamDesc::kUnsetIndex)
        return false;
    return index >= first && uint64_t{index} < uint64_t{first} + InstrumentParamDesc::kMidiCCHelperCount;
}

std::string InstrumentParamDescArray::FormatParamNames(int32_t instrumentId) const
{
    const InstrumentParamDesc* desc = FindOrNull(instrumentId);
    if (desc == nullptr)
        return {};
    std::string text = "<rootnode>\n<vst>\n";
    for (const ParamDescriptor& descriptor : desc->mVstParamDescriptors)
    {
        if ((descriptor.mHostFlags & kHostFlagMidiCCHelper) == 0)
            AppendParamLine(text, descriptor);
    }
    text += "</vst>\n<internal>\n";
    for (const ParamDescriptor& descriptor : desc->mInternalParamDescriptors)
        AppendParamLine(text, descriptor);
    text += "</internal>\n</rootnode>\n\n";
    return text;
}

bool InstrumentParamDescArray::DumpParamNames(const std::string& path, int32_t instrumentId) const
{
    if (FindOrNull(instrumentId) == nullptr)
        return false;
    return xml_tools::WriteFileReplacing(path, FormatParamNames(instrumentId));
}

} // namespace Norvane::WrapperLib
