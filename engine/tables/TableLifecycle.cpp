#include "engine/tables/TableLifecycle.h"

namespace Norvane::engine {

namespace {

struct ExitEntry
{
    const char* name;
    ReleaseFunction release;
    void* object;
};

// Room for every table of the module with a wide margin; the count is checked at registration.
constexpr std::size_t MaxExitEntries = 1024;

ExitEntry gExitList[MaxExitEntries];
std::size_t gExitCount = 0;
ITableLifecycleLog* gLog = nullptr;

} // namespace

bool RegisterModuleRelease(const char* name, ReleaseFunction release, void* object) noexcept
{
    if (gExitCount == MaxExitEntries)
        return false;
    gExitList[gExitCount++] = {name, release, object};
    ReportModuleBuild(name);
    return true;
}

void ReportModuleBuild(const char* name) noexcept
{
    if (gLog != nullptr)
        gLog->OnBuilt(name);
}

void ReleaseAllModuleObjects() noexcept
{
    while (gExitCount > 0)
    {
        const ExitEntry entry = gExitList[--gExitCount];
        entry.release(entry.object);
        if (gLog != nullptr)
            gLog->OnReleased(entry.name);
    }
}

std::size_t ModuleReleaseCount() noexcept
{
    return gExitCount;
}

void SetTableLifecycleLog(ITableLifecycleLog* log) noexcept
{
    gLog = log;
}

} // namespace Norvane::engine
