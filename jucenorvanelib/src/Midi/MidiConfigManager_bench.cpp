// Cost of the controller path per incoming controller value: the assignment lookup plus the
// takeover conversion (target: under 100 ns). A configuration with one assignment per controller
// of channel 1 stands for a well-used table.
#include "jucenorvanelib/src/Midi/MidiConfigManager.h"

#include <benchmark/benchmark.h>

using namespace Norvane::JuceNorvaneLib;

namespace {

void BM_ControllerValueThroughTakeover(benchmark::State& state)
{
    MidiConfigManager manager;
    manager.SetConfigsLoaded(true);
    for (int32_t cc = 0; cc < 130; ++cc)
        manager.SetMIDICCAssigned(1000 + cc, cc, 0, false, false);
    const auto mode = static_cast<int32_t>(state.range(0));
    int32_t cc = 0;
    float incoming = 0.0f;
    float parameter = 0.5f;
    for (auto _ : state)
    {
        const MidiCCAssignmentInfo info = manager.GetCCAssignment(cc, 0, true);
        float value = parameter;
        if (info.mAssigned && manager.ApplyTakeoverMode(1, cc, 0, mode, incoming, value))
            parameter = value;
        benchmark::DoNotOptimize(parameter);
        cc = (cc + 37) % 130;
        incoming = incoming >= 1.0f ? 0.0f : incoming + 1.0f / 127.0f;
    }
}
BENCHMARK(BM_ControllerValueThroughTakeover)->Arg(kTakeoverNone)->Arg(kTakeoverHook)->Arg(kTakeoverScale);

} // namespace
