// BaseParameter: the state and change notification shared by the two kinds of live parameters
// (`VstParam`, host-visible, and `InternalParam`).
//
// A parameter holds its current `ParamValue`, its name and unit, the descriptor's value names and
// a pointer to the plug-in object's `ParameterNotifier`. Every write goes through `SetValue`:
//
//     param.SetValue(ParamValue(0.25f), origin, ParamNotification::kOnChange);
//
// which stores the value, lets the subclass react (`OnValueSet`) and, depending on the mode, tells
// the listeners registered for the id. A change that was not notified stays pending, so a later
// `kOnChange` write of the same value still notifies it.
//
// Copies share the value-name list and the notifier (neither is owned).
//
// Threading: message thread (or the thread that builds a slot's parameters); no locking. SetValue
// runs the listeners on the calling thread.
#pragma once

#include "wrapperlib/src/Params/ParamInterface.h"
#include "wrapperlib/src/Params/ParamValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::WrapperLib {

class ParameterNotifier;

// Notification modes of BaseParameter::SetValue.
enum class ParamNotification : uint32_t
{
    kNever = 0,    // store only; the change stays pending
    kAlways = 1,   // notify whatever changed
    kOnChange = 2, // notify when this or an earlier unnotified write changed the value
};

class BaseParameter : public ParamInterface
{
public:
    // `valueNames` may be null (no value names); `notifier` may be null (nobody is told).
    BaseParameter(uint32_t id, std::string name, std::string unit, const std::vector<std::string>* valueNames,
                  ParameterNotifier* notifier, ParamValue initialValue, float defaultNormalizedValue, bool discrete);

    BaseParameter(const BaseParameter&) = default;
    BaseParameter& operator=(const BaseParameter&) = default;
    ~BaseParameter() override = default;

    // 1. pending |= the new value is a block, or differs from the current value;
    // 2. the value is stored (moved in); 3. OnValueSet (value, origin);
    // 4. kAlways, or kOnChange with a pending change: the pending flag is cleared and the
    //    listeners are told (id, value, origin). kNever never notifies.
    void SetValue(ParamValue value, uint32_t origin, ParamNotification mode);

    // A change not yet notified.
    bool IsNotificationPending() const { return mNotificationPending; }
    // Tells the listeners the current value again (a slot refresh) and clears the pending change.
    void AnnounceValue(uint32_t origin)
    {
        mNotificationPending = false;
        NotifyListeners(mValue, origin);
    }

    const std::string& GetUnit() const { return mUnit; }
    void SetUnit(const std::string& unit) { mUnit = unit; }
    // The descriptor's value names (an empty list when it has none).
    const std::vector<std::string>& GetValueNames() const { return *mValueNames; }
    ParameterNotifier* GetNotifier() const { return mNotifier; }

    // ----- ParamInterface -----
    const ParamValue& GetValue() const override { return mValue; }
    const std::string& GetName() const override { return mName; }
    uint32_t GetId() const override { return mId; }
    float GetDefaultNormalizedValue() const override { return mDefaultNormalizedValue; }
    bool IsDiscrete() const override { return mDiscrete; }
    size_t GetNbDiscreteValues() const override { return mValueNames->size(); }
    void SetName(const std::string& name) override { mName = name; }
    void SetDefaultNormalizedValue(float value) override { mDefaultNormalizedValue = value; }
    void NotifyListeners(const ParamValue& value, uint32_t origin) override;

protected:
    ParamValue mValue;
    std::string mName;
    std::string mUnit;
    const std::vector<std::string>* mValueNames;
    ParameterNotifier* mNotifier;
    uint32_t mId;
    float mDefaultNormalizedValue;
    bool mDiscrete;
    bool mNotificationPending = false;
};

} // namespace Norvane::WrapperLib
