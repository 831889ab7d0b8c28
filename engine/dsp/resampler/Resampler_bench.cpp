// Cost of the voice path's resampling: one 2x IIR resampler (the engine's eight-section design)
// upsampling a 128-sample block and downsampling the 256 oversampled samples back, per call; and
// eight such channels (the voices) over one 48-sample engine block, each by its own resampler
// (arg 0) or side by side in lanes (arg 1 SSE2, arg 2 AVX2 where the processor has it).
#include "engine/dsp/resampler/Resampler.h"

#include "engine/dsp/CpuFeatures.h"
#include "engine/tables/EngineTables.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace Norvane::dsp {
namespace {

constexpr uint32_t kBlock = 128;

void BM_ResamplerIIRUpDown2x(benchmark::State& state)
{
    engine::BuildEngineTables();
    Resampler resampler(2, Resampler::kKindIIR, kBlock);
    std::vector<float> in(kBlock), up(2 * kBlock), down(kBlock);
    for (uint32_t i = 0; i < kBlock; ++i)
        in[i] = std::sin(0.05f * static_cast<float>(i));
    for (auto _ : state)
    {
        resampler.Upsample(in.data(), up.data(), kBlock);
        resampler.Downsample(up.data(), down.data(), kBlock);
        benchmark::DoNotOptimize(down[0]);
    }
    state.counters["sections"] = static_cast<double>(resampler.GetSectionCount());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
}
BENCHMARK(BM_ResamplerIIRUpDown2x);

void BM_ResamplerIIRUpDown2xEightChannels(benchmark::State& state)
{
    constexpr uint32_t kChannels = 8;
    constexpr uint32_t kEngineBlock = 48;
    engine::BuildEngineTables();
    const int64_t mode = state.range(0);
    const bool avx2Before = AllowAvx2(mode == 2);
    std::vector<Resampler> resamplers(kChannels, Resampler(2, Resampler::kKindIIR, kEngineBlock));
    std::vector<std::vector<float>> in(kChannels, std::vector<float>(kEngineBlock));
    std::vector<std::vector<float>> up(kChannels, std::vector<float>(2 * kEngineBlock));
    std::vector<std::vector<float>> down(kChannels, std::vector<float>(kEngineBlock));
    std::vector<Resampler*> lanes;
    std::vector<const float*> inPtr, upIn;
    std::vector<float*> upPtr, downPtr;
    for (uint32_t c = 0; c < kChannels; ++c)
    {
        for (uint32_t i = 0; i < kEngineBlock; ++i)
            in[c][i] = std::sin(0.05f * static_cast<float>(i * (c + 1)));
        lanes.push_back(&resamplers[c]);
        inPtr.push_back(in[c].data());
        upIn.push_back(up[c].data());
        upPtr.push_back(up[c].data());
        downPtr.push_back(down[c].data());
    }
    for (auto _ : state)
    {
        if (mode == 0)
        {
            for (uint32_t c = 0; c < kChannels; ++c)
                resamplers[c].Upsample(in[c].data(), up[c].data(), kEngineBlock);
            for (uint32_t c = 0; c < kChannels; ++c)
                resamplers[c].Downsample(up[c].data(), down[c].data(), kEngineBlock);
        }
        else
        {
            Resampler::UpsampleLanes(lanes.data(), inPtr.data(), upPtr.data(), kChannels, kEngineBlock);
            Resampler::DownsampleLanes(lanes.data(), upIn.data(), downPtr.data(), kChannels, kEngineBlock);
        }
        benchmark::DoNotOptimize(down[7][0]);
    }
    AllowAvx2(avx2Before);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEngineBlock * kChannels);
}
BENCHMARK(BM_ResamplerIIRUpDown2xEightChannels)->Arg(0)->Arg(1)->Arg(2);

} // namespace
} // namespace Norvane::dsp
