// Cost of the engine's block path (`MapBlock`) and of the holder's scalar conversion.
#include "basictools/math/mapping/PotardMappingHolder.h"
#include "basictools/math/mapping/PotardMappings.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Norvane::MappingTools;

constexpr unsigned kBlockSize = 64;

void BM_MapBlock(benchmark::State& state, std::shared_ptr<const IPotardMapping> curve)
{
    const IPotardMapping& mapping = *curve;
    std::vector<float> input(kBlockSize);
    for (unsigned i = 0; i < kBlockSize; ++i)
        input[i] = static_cast<float>(i) / (kBlockSize - 1);
    std::vector<float> block(kBlockSize);
    for (auto _ : state)
    {
        block = input;
        mapping.MapBlock(block.data(), kBlockSize);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlockSize);
}

BENCHMARK_CAPTURE(BM_MapBlock, Exponential, std::make_shared<ExponentialPotardMapping>(4.0f));
BENCHMARK_CAPTURE(BM_MapBlock, BipolarExp, std::make_shared<BipolarExpPotardMapping>(3.0f));
BENCHMARK_CAPTURE(BM_MapBlock, Reverse, std::make_shared<ReversePotardMapping>());
BENCHMARK_CAPTURE(BM_MapBlock, InvPolynomial, std::make_shared<InvPolynomialPotardMapping>(2.5f));
BENCHMARK_CAPTURE(BM_MapBlock, Polynomial, std::make_shared<PolynomialPotardMapping>(3.0f));
BENCHMARK_CAPTURE(BM_MapBlock, BipolarVariableCenterInvPow, std::make_shared<BipolarVariableCenterInvPowPotardMapping>(2.0f, 0.3f));
BENCHMARK_CAPTURE(BM_MapBlock, Harmonic, std::make_shared<HarmonicMapping>(8.0f));
BENCHMARK_CAPTURE(BM_MapBlock, EnveloppeTimeGeneric, std::make_shared<EnveloppeTimeMapping>());
BENCHMARK_CAPTURE(BM_MapBlock, Table, std::make_shared<TablePotardMapping>(std::vector<float>{1, 2, 4, 8, 16, 32, 64, 128}));

void BM_HolderMapForward(benchmark::State& state)
{
    const PotardMappingHolder holder(20.0f, 20000.0f, 4 /* Exp */, 4.0f);
    float x = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(holder.MapForward(x));
        x = x < 1.0f ? x + 0.001f : 0.0f;
    }
}
BENCHMARK(BM_HolderMapForward);

} // namespace
