// Cost of the descriptor lookups made for parameter changes and for names: a global id through
// the proxy (two hash lookups and a table index) and a name through the FNV-1a name index, on an
// instrument of 3000 parameters.
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include <benchmark/benchmark.h>

#include <string>

namespace Norvane::WrapperLib {
namespace {

constexpr int32_t kInstrument = 103;
constexpr uint32_t kCount = 3000;

void FillInstrument()
{
    InstrumentParamDesc& desc = InstrumentParamDescArray::GetInstance()->CreateInstrument(kInstrument);
    if (!desc.mVstParamDescriptors.empty())
        return;
    for (uint32_t i = 0; i < kCount; ++i)
    {
        ParamDescriptor descriptor;
        descriptor.mName = "Parameter_" + std::to_string(i);
        desc.AddDescriptor(desc.mVstParamDescriptors, std::move(descriptor), i);
    }
}

void BM_ProxyGetDescriptor(benchmark::State& state)
{
    FillInstrument();
    const InstrumentParamDescProxy proxy;
    uint32_t index = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&proxy.GetDescriptor(MakeVstParamId(1, index), kInstrument));
        index = (index + 7) % kCount;
    }
}
BENCHMARK(BM_ProxyGetDescriptor);

void BM_FindParamIndexByName(benchmark::State& state)
{
    FillInstrument();
    const InstrumentParamDescArray& array = *InstrumentParamDescArray::GetInstance();
    const std::string name = "Parameter_1234";
    for (auto _ : state)
        benchmark::DoNotOptimize(array.FindParamIndexByName(kInstrument, name));
}
BENCHMARK(BM_FindParamIndexByName);

} // namespace
} // namespace Norvane::WrapperLib
