#include "wrapperlib/src/Midi/LoneportOutputPortFactory.h"

namespace Norvane::WrapperLib {

void LoneportPortStateCallback(void* context, bool state)
{
    if (context == nullptr)
        return;
    const auto* port = static_cast<const LoneportOutputPort*>(context);
    if (port->mFactory == nullptr)
        return;
    if (const LoneportOutputPortFactory::StateListener& listener = port->mFactory->GetStateListener())
        listener(state);
}

} // namespace Norvane::WrapperLib
