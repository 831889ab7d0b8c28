// Cost of the parameter-value operations that run for every parameter change on its way to the
// engine: float copies, inline blocks, and a heap block rewritten at a similar length (reused).
#include "wrapperlib/src/Params/ParamValue.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace Norvane::WrapperLib {
namespace {

void BM_ParamValueCopyFloat(benchmark::State& state)
{
    const ParamValue source(0.5f);
    ParamValue target;
    for (auto _ : state)
    {
        target = source;
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_ParamValueCopyFloat);

void BM_ParamValueSetDataInline(benchmark::State& state)
{
    const std::vector<uint8_t> bytes(16, 7);
    ParamValue value;
    for (auto _ : state)
    {
        value.SetData(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ParamValueSetDataInline);

// 260 and 250 bytes alternate in a block of capacity 260: the block is kept.
void BM_ParamValueSetDataHeapReused(benchmark::State& state)
{
    const std::vector<uint8_t> bytes(260, 7);
    ParamValue value(bytes.data(), bytes.size());
    uint64_t length = 250;
    for (auto _ : state)
    {
        value.SetData(bytes.data(), length);
        length = length == 250 ? 260 : 250;
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ParamValueSetDataHeapReused);

} // namespace
} // namespace Norvane::WrapperLib
