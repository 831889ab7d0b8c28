// PlugInHandler: parameter values between the plug-in's normalised scale and the processor's, and
// the parameter packets that carry them.
//
// A listed parameter (one with an item list) has one step per item on the plug-in's side; on the
// processor's side each item has its processor value, and the processor's normalised value puts
// value v of n processor values at v / (n - 1). Continuous parameters pass unchanged.
#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"

#include "basictools/log/CLog.h"

namespace Norvane::WrapperLib {

using namespace Norvane::Processor;

namespace {

constexpr const char* kCategory = "parameters";

/// The item list a listed descriptor reads; one without a list reads as an empty list of
/// automatic values.
const ItemList& ItemListOf(const ParamDescriptor& desc)
{
    static const ItemList kEmptyAutomaticList;
    return desc.mItemList != nullptr ? *desc.mItemList : kEmptyAutomaticList;
}

} // namespace

bool PlugInHandler::ScaleParamValueToIProcessor(const ParamDescriptor& desc, float value, uint32_t inProcessorValueNb,
                                                float& result)
{
    result = value;
    if (!desc.mHasItemList)
        return true;

    const ItemList& list = ItemListOf(desc);
    const auto itemCount = static_cast<int32_t>(list.mNames.size());
    int32_t index = itemCount > 0 ? static_cast<int32_t>(GetItemIndexOfValue(value, static_cast<size_t>(itemCount))) : 0;

    // With automatic values the item index is the processor value.
    if (!list.mAutomaticValues)
    {
        if (static_cast<size_t>(index) >= list.mValues.size())
        {
            CLog::Log(kCategory, CLog::Error, "wrong value to map", "\n[LOG] ## desc_value_mapped = ", index,
                      "\n[LOG] ## processor_values_size = ", list.mValues.size());
            return false;
        }
        index = list.mValues[static_cast<size_t>(index)];
    }

    const uint32_t processorValueCount = inProcessorValueNb != 0 ? inProcessorValueNb : static_cast<uint32_t>(itemCount);
    if (static_cast<uint32_t>(index) < processorValueCount)
    {
        result = processorValueCount - 1 == 0
                     ? 0.0f
                     : static_cast<float>(index) / static_cast<float>(processorValueCount - 1);
        return true;
    }
    NORVANE_LOG_LOC(kCategory, CLog::Error, "wrong value to map", "\n[LOG] ## desc.mName = ", desc.mName,
                    "\n[LOG] ## desc_value_mapped = ", index, "\n[LOG] ## inProcessorValueNb = ", processorValueCount);
    return false;
}

float PlugInHandler::ScaleIProcessorValueToParam(const ParamDescriptor& desc, float value, uint32_t inProcessorValueNb)
{
    if (!desc.mHasItemList)
        return value;

    const ItemList& list = ItemListOf(desc);
    const size_t itemCount = list.mNames.size();
    const size_t processorValueCount = inProcessorValueNb != 0 ? inProcessorValueNb : itemCount;
    const auto processorValue = static_cast<int32_t>(GetItemIndexOfValue(value, processorValueCount));

    // The search runs whatever mAutomaticValues says: an automatic list holds its numbering.
    for (size_t item = 0; item < list.mValues.size(); ++item)
        if (list.mValues[item] == processorValue)
            return itemCount <= 1 ? 0.0f : static_cast<float>(item) / static_cast<float>(itemCount - 1);

    NORVANE_LOG_LOC(kCategory, CLog::Error, "wrong value to map", "\n[LOG] ## inDesc.mName = ", desc.mName,
                    "\n[LOG] ## processor_values_size = ", list.mValues.size(), "\n[LOG] ## processor_int = ",
                    processorValue, "\n[LOG] ## inProcessorValueNb = ", inProcessorValueNb);
    return 0.0f;
}

bool PlugInHandler::CreateParameterPacket(const ParamDescriptor& desc, float value, ParameterValuePacket& packet)
{
    const auto id = static_cast<uint32_t>(desc.mProcessorParamId);
    packet.mIndex = id;
    packet.mReserved = 0;  // the sample offset

    if (!mInitialized)
    {
        CLog::Log("internal", CLog::Error, " The Pluginhandler is not initialized ", CLogDetail::BaseName(__FILE__), ":",
                  __LINE__, " [", __func__, "] ");
        return false;
    }

    const ProcessorParamInfoMap& infoById = GetParamInfoMap(static_cast<uint32_t>(desc.mTransmission));
    const auto found = infoById.find(id);
    if (found == infoById.end())
    {
        NORVANE_LOG_LOC("internal", CLog::Error, "processor param id ", id, " (", desc.mName,
                        ") not found on audio engine (map size is ", infoById.size(), ") '", mProcessorName, "'");
        return false;
    }
    if (found->second.mName[0] == '\0')
    {
        NORVANE_LOG_LOC("process", CLog::Error, "error paramid unknown");
        return false;
    }

    float scaled = -1.0f;
    if (!ScaleParamValueToIProcessor(desc, value, found->second.mFlag, scaled))
        NORVANE_LOG_LOC(kCategory, CLog::Error, "couldnot map");
    // A failed scaling has stored its input: the unscaled value is sent.
    packet.mValue = scaled;
    return true;
}

} // namespace Norvane::WrapperLib
