// QuietGate: whether an action must stay silent because the system itself, not the user or the
// host, is changing parameters. Each action tests its own subset of the conditions:
//
//   kSystemChanges: (1) a preset is loading, (2) a saved state is being restored, (3) the change
//     carries origin 1 (the plug-in object's quiet writes) or 4 (values written back by the preset
//     parameter locks), (4) one of the three processor slots is marked busy;
//   kUndoBusy: (5) the undo system is replaying or clearing its history.
//
//     if (IsQuietGateClosed(host, origin, kSystemChanges))
//         return;
//
// Threading: message thread.
#pragma once

#include <cstdint>

namespace Norvane::WrapperLib {

class IParamActionHost;

enum QuietGateConditions : uint32_t
{
    kSystemChanges = 1u << 0,
    kUndoBusy = 1u << 1,
};

bool IsQuietGateClosed(IParamActionHost& host, uint32_t origin, uint32_t conditions);

} // namespace Norvane::WrapperLib
