// ProcessRebufferized: one host block for a processor of interface version 2 to 9.
//
// The plug-in handler's process dispatch calls it with the handler's rebufferizer (set up for
// the processor's Info), the host record of the block, the processor and the handler's parameter
// id base. It refuses a host block that breaks the fixed block size of a standalone host, sends
// the block's data parameters, lets the rebufferizer cut the host block into engine blocks (each
// run by Rebufferizer::ProcessEngineBlock), and then collects the engine's output data list and,
// for processors that do not return MIDI inside the process data, its MIDI output.
//
// Versions 0 and 1 are not handled here: they get whole host blocks through ProcessV1.
//
// Audio thread (or the slot's thread): no locks, no allocation; logs only on error paths.
#pragma once

#include "processorsdk/include/NorvaneProcessorInterface.h"
#include "wrapperlib/src/NorvaneProcessor/ProcessDataWithBuffers.h"
#include "wrapperlib/src/NorvaneProcessor/Rebufferizer.h"

#include <cstdint>

namespace Norvane::WrapperLib {

/// Answers the rebufferizer's answer; false without processor, for a version outside 2 to 9, or
/// when the host block size differs from the fixed size of a standalone host (logged, nothing sent).
bool ProcessRebufferized(Rebufferizer& rebufferizer, ProcessDataWithBuffers& host, Processor::IProcessor* processor,
                         uint32_t parameterIdBase);

} // namespace Norvane::WrapperLib
