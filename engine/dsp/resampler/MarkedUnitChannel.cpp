#include "engine/dsp/resampler/MarkedUnitChannel.h"

#include "engine/dsp/ModuleParam.h"

namespace Norvane::dsp {

float* MakeMarkedUnitChannel(BlockBufferArray& storage)
{
    storage.assign({0.0f, 0.0f, 0.0f, ModuleParam::kModulationMarker, 0.0f});
    return storage.data() + 4;
}

} // namespace Norvane::dsp
