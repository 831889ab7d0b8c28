// BuildStep: one step of the engine's start-up routine. Builds a module table in place, then
// registers its release with the module's exit list as its last action, so the exit list releases
// it in the reverse of the build order. Used only by the start-up code of engine/tables.
#pragma once

#include "engine/tables/ModuleTable.h"
#include "engine/tables/TableLifecycle.h"

#include <new>
#include <utility>

namespace Norvane::engine {

template <typename T, typename... Args>
void BuildStep(ModuleTable<T>& table, const char* name, Args&&... args)
{
    table.Build(std::forward<Args>(args)...);
    const ReleaseFunction release = [](void* object) { static_cast<ModuleTable<T>*>(object)->Release(); };
    if (!RegisterModuleRelease(name, release, &table))
    {
        table.Release();
        throw std::bad_alloc();
    }
}

} // namespace Norvane::engine
