// The handler's per-block paths: Process of a kind-9 processor that does nothing (host blocks of
// 256 samples, engine blocks of 48, 100 parameter packets and 16 MIDI events per host block; to
// compare with BM_ProcessRebufferized, the difference is the handler's dispatch), and
// CreateParameterPacket of a listed parameter (map lookup and scaling).

#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/HostRecord.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/TableHandler.h"

#include <benchmark/benchmark.h>

namespace Norvane::WrapperLib {
namespace {

using namespace Norvane::Processor;

void BM_PlugInHandlerProcess(benchmark::State& state)
{
    constexpr uint32_t kHostFrames = 256;
    testing::TableProcessor* processor = nullptr;
    auto handler = testing::MakeTableHandler(processor, 9, testing::TableProcessor::Numbered(100));
    handler->Initialize(false);
    processor->mBlockSizeAnswer = 48;
    handler->SetSampleRate(48000.0f);
    processor->mRecording = false;
    testing::HostRecord host(0, 2);

    uint32_t block = 0;
    for (auto _ : state)
    {
        host.StartBlock(kHostFrames);
        for (uint32_t id = 0; id < 100; ++id)
            host.AddValue(id, static_cast<int32_t>((id * 7 + block) % kHostFrames), 0.01f * static_cast<float>(id));
        for (int32_t event = 0; event < 16; ++event)
            host.AddMidi(event * 16, 0x90);
        benchmark::DoNotOptimize(handler->Process(host.Record()));
        ++block;
    }
}
BENCHMARK(BM_PlugInHandlerProcess);

void BM_CreateParameterPacketListed(benchmark::State& state)
{
    testing::TableProcessor* processor = nullptr;
    std::vector<testing::TableParameter> parameters = testing::TableProcessor::Numbered(1000);
    parameters[500].mValueCount = 16;
    auto handler = testing::MakeTableHandler(processor, 9, parameters);
    handler->Initialize(false);

    ItemList list;
    for (int32_t item = 0; item < 8; ++item)
    {
        list.mNames.push_back("Item" + std::to_string(item));
        list.mValues.push_back(item * 2);
    }
    list.mAutomaticValues = false;
    ParamDescriptor desc;
    desc.mHasItemList = true;
    desc.mItemList = &list;
    desc.mProcessorParamId = 500;

    ParameterValuePacket packet;
    float value = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(handler->CreateParameterPacket(desc, value, packet));
        value = value >= 1.0f ? 0.0f : value + 0.01f;
    }
}
BENCHMARK(BM_CreateParameterPacketListed);

} // namespace
} // namespace Norvane::WrapperLib
