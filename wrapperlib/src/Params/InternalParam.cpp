#include "wrapperlib/src/Params/InternalParam.h"

namespace Norvane::WrapperLib {

InternalParam::InternalParam(uint32_t id, const ParamDescriptor& descriptor, ParameterNotifier* notifier)
    : BaseParameter(
          id, descriptor.mDisplayName, descriptor.mUnit,
          descriptor.mItemList != nullptr ? &descriptor.mItemList->mNames : nullptr, notifier, descriptor.mDefaultValue,
          descriptor.mDefaultValue.IsFloat() ? descriptor.mDefaultValue.GetFloat() : 0.0f, descriptor.mHasItemList)
{
}

} // namespace Norvane::WrapperLib
