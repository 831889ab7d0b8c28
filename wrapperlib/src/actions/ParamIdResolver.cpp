#include "wrapperlib/src/actions/ParamIdResolver.h"

#include "wrapperlib/src/Params/InstrumentParamDescArray.h"

namespace Norvane::WrapperLib {

ParamIdResolver::ParamIdResolver(uint32_t slot, int32_t instrumentId)
    : mSlot(slot)
    , mInstrumentId(instrumentId)
{
}

int32_t ParamIdResolver::operator()(const std::string& name) const
{
    const auto id = InstrumentParamDescArray::GetInstance()->FindParamIdByName(mInstrumentId, mSlot, name);
    return id ? static_cast<int32_t>(*id) : -1;
}

} // namespace Norvane::WrapperLib
