// The engine module's single export. Everything else in kestrelProcessor.so is hidden.
//
// The module's constant tables are built when the library is loaded and released, in the reverse
// order, when it is unloaded; loading it again builds them afresh.

#include "engine/module/KestrelProcessorFactory.h"
#include "engine/tables/EngineTables.h"

namespace {

__attribute__((constructor)) void OnModuleLoad()
{
    Norvane::engine::BuildEngineTables();
}

__attribute__((destructor)) void OnModuleUnload()
{
    Norvane::engine::ReleaseEngineTables();
}

} // namespace

/// A new factory per call; the caller owns it and frees it through its deleting destructor.
/// Null when the module's tables could not be built (out of memory at load).
/// Allocation failure raises std::bad_alloc, which the host's loader catches.
extern "C" __attribute__((visibility("default"))) Norvane::Processor::IProcessorFactory* GetProcessorFactory()
{
    if (!Norvane::engine::EngineTablesReady())
        return nullptr;
    return new Norvane::Processor::KestrelProcessorFactory();
}
