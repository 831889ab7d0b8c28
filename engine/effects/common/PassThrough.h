// PassThrough: copies an effect's stereo input to its output unchanged.
//
// The effect types render through this until their signal processing is written: output 0 gets
// input 0, output 1 gets input 1 (input 0 when the right input is absent). Outputs that are absent
// are skipped; outputs may be the input buffers. Audio thread: no allocation, no locks.
#pragma once

#include "engine/dsp/ProcessContext.h"

#include <cstdint>
#include <cstring>

namespace Norvane::effects {

inline void PassThroughStereo(const Norvane::dsp::ProcessContext& context) noexcept
{
    if (context.mNumInputs == 0 || context.mInputs == nullptr || context.mOutputs == nullptr)
        return;
    const float* left = context.mInputs[0];
    const float* right = context.mNumInputs > 1 && context.mInputs[1] != nullptr ? context.mInputs[1] : left;
    const float* sources[2] = {left, right};
    for (uint32_t c = 0; c < 2 && c < context.mNumOutputs; ++c)
    {
        float* out = context.mOutputs[c];
        if (out != nullptr && sources[c] != nullptr && out != sources[c])
            std::memmove(out, sources[c], context.mNumSamples * sizeof(float));
    }
}

} // namespace Norvane::effects
