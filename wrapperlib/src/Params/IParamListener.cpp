#include "wrapperlib/src/Params/IParamListener.h"

#include "wrapperlib/src/Params/ParameterNotifier.h"

#include <utility>
#include <vector>

namespace Norvane::WrapperLib {

IParamListener::IParamListener()
{
    mRegistrations.max_load_factor(1.0f);
    mRegistrations.reserve(8);
}

IParamListener::~IParamListener()
{
    mDestroyed = true;
    // RemoveListener leaves the registrations alone while the listener is being destroyed, so the
    // map can be walked directly.
    for (const auto& [paramId, notifier] : mRegistrations)
        notifier->RemoveListener(paramId, this);
    mRegistrations.clear();
}

void IParamListener::ForgetNotifier(const ParameterNotifier* notifier)
{
    if (mDestroyed)
        return;
    std::erase_if(mRegistrations, [notifier](const auto& entry) { return entry.second == notifier; });
}

ParameterNotifier* IParamListener::GetRegisteredNotifier(uint32_t paramId) const
{
    const auto found = mRegistrations.find(paramId);
    return found != mRegistrations.end() ? found->second : nullptr;
}

bool IParamListener::RecordRegistration(uint32_t paramId, ParameterNotifier* notifier)
{
    return mRegistrations.try_emplace(paramId, notifier).second;
}

void IParamListener::DropRegistration(uint32_t paramId, const ParameterNotifier* notifier)
{
    const auto found = mRegistrations.find(paramId);
    if (found != mRegistrations.end() && found->second == notifier)
        mRegistrations.erase(found);
}

} // namespace Norvane::WrapperLib
