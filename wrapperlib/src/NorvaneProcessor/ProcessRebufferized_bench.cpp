// The host path of a rebufferized processor: ProcessRebufferized with a trivial processor (it
// copies input to output), host blocks of 256 samples, engine blocks of 48, 100 parameter packets
// and 16 MIDI events per host block. The processor's own cost is negligible, so the figure is the
// engine host's overhead per host block.

#include "wrapperlib/src/NorvaneProcessor/ProcessRebufferized.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/HostRecord.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/RecordingProcessor.h"

#include <benchmark/benchmark.h>

namespace Norvane::WrapperLib {
namespace {

using namespace Norvane::Processor;

void BM_ProcessRebufferized(benchmark::State& state)
{
    constexpr uint32_t kHostFrames = 256;
    Info_V6 info;
    info.mVersion = 9;
    info.mBlockSize = 48;
    info.mInputChannels = 2;
    info.mOutputChannels = 2;
    info.mFlag = true;
    Rebufferizer rebufferizer;
    rebufferizer.SetUp(info, 0);

    testing::RecordingProcessor<IProcessor_V9> processor(9);
    processor.mRecording = false;
    for (uint32_t id = 0; id < 100; ++id)
        processor.mCurrentValues[id] = 0.5f;
    testing::HostRecord host(2, 2);

    uint32_t block = 0;
    for (auto _ : state)
    {
        host.StartBlock(kHostFrames);
        for (uint32_t id = 0; id < 100; ++id)
            host.AddValue(id, static_cast<int32_t>((id * 7 + block) % kHostFrames), 0.01f * static_cast<float>(id));
        for (int32_t event = 0; event < 16; ++event)
            host.AddMidi(event * 16, 0x90);
        benchmark::DoNotOptimize(ProcessRebufferized(rebufferizer, host.Record(), &processor, 0));
        ++block;
    }
    state.SetItemsProcessed(state.iterations() * kHostFrames);
}
BENCHMARK(BM_ProcessRebufferized);

} // namespace
} // namespace Norvane::WrapperLib
