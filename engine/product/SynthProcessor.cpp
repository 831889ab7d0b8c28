#include "engine/product/SynthProcessor.h"

#include <algorithm>

namespace Norvane::Processor {

void ApplyMasterGain(dsp::SmootherLPF& gain, float* gainBuffer, uint32_t bufferSize, float* const* channels,
                     uint32_t numChannels, uint32_t n) noexcept
{
    if (channels == nullptr || n == 0)
        return;
    float* const left = numChannels > 0 ? channels[0] : nullptr;
    float* const right = numChannels > 1 ? channels[1] : nullptr;

    if (gain.IsSettled())
    {
        const float g = gain.GetTarget();
        if (g == 1.0f)
            return;
        for (float* channel : {left, right})
        {
            if (channel == nullptr)
                continue;
            if (g == 0.0f)
                std::fill_n(channel, n, 0.0f);
            else
                for (uint32_t i = 0; i < n; ++i)
                    channel[i] *= g;
        }
        return;
    }

    // A moving gain: one smoother step per sample, in chunks the gain buffer holds. The last chunk
    // of a block whose length is not a multiple of 4 is stepped sample by sample.
    uint32_t done = 0;
    while (done < n)
    {
        uint32_t chunk = std::min(n - done, bufferSize);
        chunk -= chunk % 4;
        if (chunk == 0 || gainBuffer == nullptr)
        {
            chunk = std::min<uint32_t>(n - done, 4);
            for (uint32_t i = 0; i < chunk; ++i)
            {
                const float g = gain.Next();
                if (left != nullptr)
                    left[done + i] *= g;
                if (right != nullptr)
                    right[done + i] *= g;
            }
        }
        else
        {
            gain.RenderBlock(gainBuffer, chunk);
            for (float* channel : {left, right})
                if (channel != nullptr)
                    for (uint32_t i = 0; i < chunk; ++i)
                        channel[done + i] *= gainBuffer[i];
        }
        done += chunk;
    }
}

} // namespace Norvane::Processor
