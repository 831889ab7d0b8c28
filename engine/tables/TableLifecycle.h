// The engine module's exit list and the build/release log of its start-up tables.
//
// Every step of the start-up routine builds one object and then registers the object's release
// here as its last action; ReleaseAll runs the releases from the last registration to the first,
// so every object is released in exactly the reverse of its build order. The module entry may
// register its own steps (for example a tuning client that loads a library) after the tables and
// have them released first.
//
// The list is a fixed array with constant initialisation: it needs no start-up code itself.
// Threading: the loading/unloading thread only.
#pragma once

#include <cstddef>
#include <string_view>

namespace Norvane::engine {

// Receives one call per build step and per release, in order. Tests inject one to check the order.
class ITableLifecycleLog
{
public:
    virtual void OnBuilt(std::string_view name) = 0;
    virtual void OnReleased(std::string_view name) = 0;
    virtual ~ITableLifecycleLog() = default;
};

using ReleaseFunction = void (*)(void* object);

// Adds a release to the exit list and reports the step as built to the current log. name must
// outlive the registration (a string literal). Returns false when the list is full (the caller
// must then release the object itself).
bool RegisterModuleRelease(const char* name, ReleaseFunction release, void* object) noexcept;

// Reports a step that registered no release (a plain constant) to the current log.
void ReportModuleBuild(const char* name) noexcept;

// Runs the exit list from the last registration to the first and empties it.
void ReleaseAllModuleObjects() noexcept;

std::size_t ModuleReleaseCount() noexcept;

// The log that build and release steps report to; nullptr (the default) reports nothing.
void SetTableLifecycleLog(ITableLifecycleLog* log) noexcept;

} // namespace Norvane::engine
