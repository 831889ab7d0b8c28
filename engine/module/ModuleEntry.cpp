// The engine module's single export. Everything else in kestrelProcessor.so is hidden.

#include "engine/module/KestrelProcessorFactory.h"

/// A new factory per call; the caller owns it and frees it through its deleting destructor.
/// Allocation failure raises std::bad_alloc, which the host's loader catches.
extern "C" __attribute__((visibility("default"))) Norvane::Processor::IProcessorFactory* GetProcessorFactory()
{
    return new Norvane::Processor::KestrelProcessorFactory();
}
