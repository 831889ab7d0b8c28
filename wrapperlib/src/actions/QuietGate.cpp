#include "wrapperlib/src/actions/QuietGate.h"

#include "jucenorvanelib/src/Undo/IUndoSystem.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/actions/IParamActionHost.h"

namespace Norvane::WrapperLib {

namespace {

bool IsSystemChanging(const IParamActionHost& host, uint32_t origin)
{
    if (host.IsPresetLoading() || host.IsRestoringState())
        return true;
    if (origin == kOriginPluginQuiet || origin == kOriginPresetLock)
        return true;
    for (uint32_t slot = 0; slot < IParamActionHost::kSlotCount; ++slot)
        if (host.IsSlotBusy(slot))
            return true;
    return false;
}

} // namespace

bool IsQuietGateClosed(IParamActionHost& host, uint32_t origin, uint32_t conditions)
{
    if ((conditions & kSystemChanges) && IsSystemChanging(host, origin))
        return true;
    if (conditions & kUndoBusy)
        if (const JuceNorvaneLib::IUndoSystem* undo = host.GetUndoSystem())
            return undo->IsBusy();
    return false;
}

} // namespace Norvane::WrapperLib
