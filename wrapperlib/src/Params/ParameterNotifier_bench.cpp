// Cost of one parameter change on the message thread: SetValue of a float on a parameter with
// listeners (the editor controller, an action, the mapping manager), notification included.
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/IParamListener.h"
#include "wrapperlib/src/Params/InternalParam.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterNotifier.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace Norvane::WrapperLib {
namespace {

class CountingListener : public IParamListener
{
public:
    void ParamChangedNotification(uint32_t, const ParamValue& value, uint32_t) override { mSum += value.GetFloat(); }
    float mSum = 0.0f;
};

void BM_SetValueWithListeners(benchmark::State& state)
{
    ParameterNotifier notifier;
    ParamDescriptor descriptor;
    descriptor.mDefaultValue.SetFloat(0.0f);
    const uint32_t id = MakeInternalParamId(0, 3);
    InternalParam param(id, descriptor, &notifier);
    std::vector<std::unique_ptr<CountingListener>> listeners;
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        listeners.push_back(std::make_unique<CountingListener>());
        notifier.AddListener(id, listeners.back().get(), false);
    }
    float value = 0.0f;
    for (auto _ : state)
    {
        value = value < 1.0f ? value + 0.001f : 0.0f;
        param.SetValue(ParamValue(value), 13, ParamNotification::kOnChange);
    }
    benchmark::DoNotOptimize(listeners.empty() ? 0.0f : listeners.front()->mSum);
}
BENCHMARK(BM_SetValueWithListeners)->Arg(0)->Arg(1)->Arg(3)->Arg(10);

} // namespace
} // namespace Norvane::WrapperLib
