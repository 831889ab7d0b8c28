// Cost of the voice path's resampling: one 2x IIR resampler (the engine's eight-section design)
// upsampling a 128-sample block and downsampling the 256 oversampled samples back, per call.
#include "engine/dsp/resampler/Resampler.h"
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

} // namespace
} // namespace Norvane::dsp
