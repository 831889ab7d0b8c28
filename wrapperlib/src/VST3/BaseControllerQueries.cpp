// BaseController: read-only queries of parameters by id (the host's getParamNormalized) and of
// descriptor flags by name.
#include "wrapperlib/src/VST3/BaseController.h"

#include "wrapperlib/src/Params/ParamDescriptor.h"
#include "wrapperlib/src/Params/VstParam.h"
#include "wrapperlib/src/VST3/MessageThreadBridge.h"

namespace Norvane::WrapperLib {

using namespace Steinberg;

namespace {

// Behaviour-flag bits that the name queries test.
constexpr uint32_t kFlag0x01 = 0x01;
constexpr uint32_t kFlag0x02 = 0x02;
constexpr uint32_t kFlag0x100 = 0x100;
constexpr uint32_t kFlag0x400 = 0x400;
constexpr uint32_t kFlag0x8000 = 0x8000;

} // namespace

Vst::ParamValue PLUGIN_API BaseController::getParamNormalized(Vst::ParamID id)
{
    const MessageThreadBridge::ScopedHostCall hostCall(mMessageThreadBridge.get());
    // The host asks for ids it never got as well: answer without the lookup's error log.
    if (id == kNoParamId || IsInternalParamId(id))
        return 0.0;
    const uint32_t slot = GetSlotOfParamId(id);
    if (slot >= static_cast<uint32_t>(kSlotCount))
        return 0.0;
    const SlotData slotData = GetSlotData(static_cast<int32_t>(slot));
    const BaseParameter* param = nullptr;
    if (slot == 0)
    {
        if (slotData.mVstParameters != nullptr && id < static_cast<uint32_t>(slotData.mVstParameters->getParameterCount()))
            param = static_cast<VstParam*>(slotData.mVstParameters->getParameterByIndex(static_cast<int32>(id)));
    }
    else if (slotData.mSlot != nullptr)
    {
        const uint32_t index = id - slot * kParamIdSlotStride;
        if (index < slotData.mSlot->mVstParameters.size())
            param = &slotData.mSlot->mVstParameters[index];
    }
    if (param == nullptr || !param->GetValue().IsFloat())
        return 0.0;
    return param->GetValue().GetFloat();
}

tresult PLUGIN_API BaseController::setParamNormalized(Vst::ParamID id, Vst::ParamValue value)
{
    const MessageThreadBridge::ScopedHostCall hostCall(mMessageThreadBridge.get());
    return SingleComponentEffect::setParamNormalized(id, value);
}

namespace {

// The behaviour flags of slot 0's parameter `name`, or empty when the name does not resolve.
template <typename Controller>
std::optional<uint32_t> FlagsOfName(Controller& controller, const InstrumentParamDescProxy& proxy,
                                    int32_t instrumentId, const std::string& name)
{
    const std::optional<uint32_t> id = proxy.GetParamIdFromName(instrumentId, name);
    if (!id.has_value())
        return std::nullopt;
    return controller.GetDescriptor(*id).mFlags.GetBits();
}

} // namespace

bool BaseController::HasParam(const std::string& name)
{
    return mDescriptorProxy.GetParamIdFromName(mSlots[0].mInstrumentId, name).has_value();
}

bool BaseController::ParamHasFlag0x400(const std::string& name)
{
    const auto flags = FlagsOfName(*this, mDescriptorProxy, mSlots[0].mInstrumentId, name);
    return flags.has_value() && (*flags & kFlag0x400) != 0;
}

bool BaseController::ParamHasFlag0x01(const std::string& name)
{
    const auto flags = FlagsOfName(*this, mDescriptorProxy, mSlots[0].mInstrumentId, name);
    return flags.has_value() && (*flags & kFlag0x01) != 0;
}

bool BaseController::ParamHasFlag0x02Only(const std::string& name)
{
    const auto flags = FlagsOfName(*this, mDescriptorProxy, mSlots[0].mInstrumentId, name);
    return flags.has_value() && (*flags & kFlag0x8000) == 0 && (*flags & kFlag0x02) != 0;
}

bool BaseController::ParamHasFlag0x100(const std::string& name)
{
    const auto flags = FlagsOfName(*this, mDescriptorProxy, mSlots[0].mInstrumentId, name);
    return flags.has_value() && (*flags & kFlag0x100) != 0;
}

} // namespace Norvane::WrapperLib
