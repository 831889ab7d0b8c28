// InternalParam: a parameter hidden from the host (id with bit 31 set). Its value starts as a copy
// of the descriptor's default value, which may be a data block; its default normalised value is
// the default float (0 for a data default). A change needs no host side: `OnValueSet` does nothing.
//
// Stored by value in the slot's list of internal parameters. Threading: as BaseParameter.
#pragma once

#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"

#include <cstdint>

namespace Norvane::WrapperLib {

class InternalParam : public BaseParameter
{
public:
    InternalParam(uint32_t id, const ParamDescriptor& descriptor, ParameterNotifier* notifier);

    void OnValueSet(const ParamValue&, uint32_t) override {}
};

} // namespace Norvane::WrapperLib
