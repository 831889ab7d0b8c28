// The product's instantiation of the modulator slots, compiled once here.
#include "engine/voices/modslots/ModulatorSlotsManager.h"

#include "engine/voices/modulation/ModulationsManager.h"

namespace Norvane::engine {

template class ModulatorSlot<3, 8, Processor::ModulationsMatrix>;
template class ModulatorSlotsManager<3, 8, Processor::ModulationsMatrix>;

} // namespace Norvane::engine
