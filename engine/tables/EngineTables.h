// Start-up and teardown of the engine module's constant tables.
//
// BuildEngineTables is the module's start-up list: one ordered routine that builds every
// module-wide table (oversampling designs, parameter-name lists, tempo tables, constants, ...)
// and registers each release with the exit list. ReleaseEngineTables runs the exit list, releasing
// every object in exactly the reverse of its build order. The module entry calls the first when the
// library is loaded, before any entry point can be reached, and the second when it is unloaded,
// when no processor of the module exists any more. Loading again builds everything afresh.
//
// Threading: both run on the loading/unloading thread only. Between them the tables are read-only
// and any thread may read them without locks.
#pragma once

#include "engine/tables/TableLifecycle.h"

namespace Norvane::engine {

// Builds every table; a second call while built does nothing. log (may be null) receives one
// OnBuilt per step and, at release, one OnReleased per registered object. Returns false when a
// step failed (out of memory); whatever was built is then released again and no table is available.
bool BuildEngineTables(ITableLifecycleLog* log = nullptr) noexcept;

// Releases everything the exit list holds (tables and any steps the module entry registered),
// last built first. Safe to call when nothing is built.
void ReleaseEngineTables() noexcept;

// True between a successful BuildEngineTables and the next ReleaseEngineTables.
bool EngineTablesReady() noexcept;

} // namespace Norvane::engine
