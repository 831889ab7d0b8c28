#include "wrapperlib/src/Params/BaseParameter.h"

#include "wrapperlib/src/Params/ParameterNotifier.h"

#include <utility>

namespace Norvane::WrapperLib {

namespace {

const std::vector<std::string> kNoValueNames;

} // namespace

BaseParameter::BaseParameter(uint32_t id, std::string name, std::string unit,
                             const std::vector<std::string>* valueNames, ParameterNotifier* notifier,
                             ParamValue initialValue, float defaultNormalizedValue, bool discrete)
    : mValue(std::move(initialValue))
    , mName(std::move(name))
    , mUnit(std::move(unit))
    , mValueNames(valueNames != nullptr ? valueNames : &kNoValueNames)
    , mNotifier(notifier)
    , mId(id)
    , mDefaultNormalizedValue(defaultNormalizedValue)
    , mDiscrete(discrete)
{
}

void BaseParameter::SetValue(ParamValue value, uint32_t origin, ParamNotification mode)
{
    // ParamValue equality compares floats as floats, and a block is always a change.
    mNotificationPending = mNotificationPending || value.IsData() || !(value == mValue);
    mValue = std::move(value);
    OnValueSet(mValue, origin);
    if (mode == ParamNotification::kAlways || (mode == ParamNotification::kOnChange && mNotificationPending))
    {
        mNotificationPending = false;
        NotifyListeners(mValue, origin);
    }
}

void BaseParameter::NotifyListeners(const ParamValue& value, uint32_t origin)
{
    if (mNotifier != nullptr)
        mNotifier->Notify(mId, value, origin);
}

} // namespace Norvane::WrapperLib
