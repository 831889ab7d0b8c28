// CreatePlugInHandler: the handler of a processor slot, by what the engine module offers.
//
// A module without a pre-processor factory gets a plain PlugInHandler. Otherwise the slot gets a
// MultiPlugInHandler on the main factory, linked to the engine manager's single PrePlugInHandler:
// the first multi handler creates it (on the pre-processor factory, in `preHandler`) and becomes
// active at once; later ones share it and start inactive.
//
// Threading: on the thread that creates processors (the engine manager's), never the audio thread.
#pragma once

#include "wrapperlib/src/NorvaneProcessor/LoadProcessorLibrary.h"
#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"
#include "wrapperlib/src/NorvaneProcessor/PrePlugInHandler.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Norvane::WrapperLib {

std::unique_ptr<PlugInHandler> CreatePlugInHandler(const std::string& processorName, int32_t instrumentIndex,
                                                   const ProcessorFactoryPair& factories,
                                                   std::unique_ptr<PrePlugInHandler>& preHandler,
                                                   JuceNorvaneLib::Performance::IPerformanceManager* performanceManager);

} // namespace Norvane::WrapperLib
