// LoadProcessorLibrary: turns the path of an engine module into the module's processor factories.
//
// The engine manager owns one DynamicLibrary per processor descriptor and passes it to every load
// of that descriptor. The loader first frees whatever module the handle held, then checks that
// the file exists, loads it, binds the module's entry points "GetProcessorFactory" (required) and
// "GetPreProcessorFactory" (optional), calls them (the pre-processor's first) and hands back both
// factories. After a successful load the module stays loaded in the handle; the factories, and
// every processor made by them, must be destroyed before the handle unloads the module.
//
// Every step is logged in category "process" ("Loading PlugIn <path>...", the factory's version,
// vendor and name texts); a failure is logged at error level and gives an empty pair. The loader
// never throws.
//
// Threading: runs on the thread that initialises the engine; touches nothing but the handle,
// which its owner must not use at the same time. Never on the audio thread.
#pragma once

#include "basictools/resources/Resources.h"
#include "processorsdk/include/NorvaneProcessorInterface.h"

#include <memory>
#include <string>

namespace Norvane::WrapperLib {

/// The name of the optional entry point that makes the pre-processor's factory.
inline constexpr const char* kGetPreProcessorFactoryName = "GetPreProcessorFactory";

/// The factories of one engine module. A null mProcessorFactory means the load failed, and then
/// mPreProcessorFactory is null as well. Both are destroyed through their virtual destructors.
struct ProcessorFactoryPair
{
    std::unique_ptr<Processor::IProcessorFactory> mPreProcessorFactory;
    std::unique_ptr<Processor::IProcessorFactory> mProcessorFactory;
};

/// Loads the engine module at `path` into `library` (freeing the module it held first) and makes
/// its factories; an empty pair on any failure.
ProcessorFactoryPair LoadProcessorLibrary(DynamicLibrary& library, const std::string& path);

} // namespace Norvane::WrapperLib
