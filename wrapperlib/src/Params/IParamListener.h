// IParamListener: the base of everything that listens to parameter changes (editor controllers,
// parameter actions, the mapping manager, the plug-in object itself).
//
// A listener is registered per parameter id with a `ParameterNotifier` (usually through
// `IParamManager::AddParamListener` or `RegisterController`) and remembers, per id, the notifier it
// joined. Its destructor removes every registration it still holds, so an owner may destroy a
// listener at any time outside a notification without unregistering it first.
//
// Not copyable: the notifiers hold its address.
//
// Threading: registrations and notifications happen on the message thread; no locking.
#pragma once

#include "wrapperlib/src/Params/ParamValue.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace Norvane::WrapperLib {

class ParameterNotifier;

class IParamListener
{
public:
    IParamListener();
    virtual ~IParamListener();

    IParamListener(const IParamListener&) = delete;
    IParamListener& operator=(const IParamListener&) = delete;

    // A change of a parameter this listener is registered for.
    virtual void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) = 0;

    // Unless the listener is being destroyed, drops every registration made with `notifier`
    // (the notifier itself is not touched).
    void ForgetNotifier(const ParameterNotifier* notifier);

    // The notifier this listener is registered with for `paramId`, or null.
    ParameterNotifier* GetRegisteredNotifier(uint32_t paramId) const;
    size_t GetRegistrationCount() const { return mRegistrations.size(); }
    bool IsBeingDestroyed() const { return mDestroyed; }

private:
    friend class ParameterNotifier;

    // Records (id -> notifier); false, with nothing changed, when the id already has one.
    bool RecordRegistration(uint32_t paramId, ParameterNotifier* notifier);
    // Drops the registration of `paramId` when it was made with `notifier`.
    void DropRegistration(uint32_t paramId, const ParameterNotifier* notifier);

    std::unordered_map<uint32_t, ParameterNotifier*> mRegistrations;
    bool mDestroyed = false;
};

} // namespace Norvane::WrapperLib
