// The host-side fakes that tests of the plug-in object drive it with.
#include "wrapperlib/src/testsupport/HostProcessData.h"
#include "wrapperlib/src/testsupport/RecordingComponentHandler.h"

#include <gtest/gtest.h>

namespace Norvane::testing {
namespace {

using namespace Steinberg;

TEST(HostFakesTest, ProcessDataOwnsItsBuffersChangesAndEvents)
{
    HostProcessData process({2}, {2, 1}, 64);
    Vst::ProcessData& data = process.Data();
    ASSERT_EQ(data.numInputs, 1);
    ASSERT_EQ(data.numOutputs, 2);
    EXPECT_EQ(data.numSamples, 64);
    EXPECT_EQ(data.outputs[1].numChannels, 1);
    EXPECT_EQ(data.outputs[0].channelBuffers32[1], process.Output(0, 1));
    EXPECT_EQ(data.inputs[0].channelBuffers32[0], process.Input(0, 0));
    data.outputs[1].channelBuffers32[0][63] = 0.5f;

    process.InputParameterChanges().Add(7, 0, 0.25);
    process.InputParameterChanges().Add(9, 3, 1.0);
    process.InputParameterChanges().Add(7, 10, 0.75);
    ASSERT_EQ(data.inputParameterChanges->getParameterCount(), 2);
    Vst::IParamValueQueue* queue = data.inputParameterChanges->getParameterData(0);
    EXPECT_EQ(queue->getParameterId(), 7u);
    ASSERT_EQ(queue->getPointCount(), 2);
    int32 offset = 0;
    Vst::ParamValue value = 0;
    ASSERT_EQ(queue->getPoint(1, offset, value), kResultOk);
    EXPECT_EQ(offset, 10);
    EXPECT_EQ(value, 0.75);
    EXPECT_EQ(queue->getPoint(2, offset, value), kResultFalse);

    process.InputEvents().AddNoteOn(5, 0, 60, 0.8f);
    process.InputEvents().AddNoteOff(40, 0, 60, 0.0f);
    Vst::Event event{};
    ASSERT_EQ(data.inputEvents->getEventCount(), 2);
    ASSERT_EQ(data.inputEvents->getEvent(0, event), kResultOk);
    EXPECT_EQ(event.type, Vst::Event::kNoteOnEvent);
    EXPECT_EQ(event.noteOn.pitch, 60);
    EXPECT_EQ(event.sampleOffset, 5);

    process.NextBlock();
    EXPECT_EQ(process.Output(1, 0)[63], 0.0f);
    EXPECT_EQ(data.inputParameterChanges->getParameterCount(), 0);
    EXPECT_EQ(data.inputEvents->getEventCount(), 0);
    EXPECT_EQ(data.processContext, nullptr);
    process.UseProcessContext().tempo = 120.0;
    ASSERT_NE(data.processContext, nullptr);
    EXPECT_EQ(data.processContext->tempo, 120.0);
}

TEST(HostFakesTest, ComponentHandlerRecordsTheCallsInOrder)
{
    RecordingComponentHandler handler;
    Vst::IComponentHandler& host = handler;
    host.beginEdit(3);
    host.performEdit(3, 0.5);
    host.endEdit(3);
    host.restartComponent(Vst::kParamValuesChanged);
    using Kind = RecordingComponentHandler::Kind;
    const std::vector<RecordingComponentHandler::Call> expected = {
        {Kind::BeginEdit, 3, 0, 0},
        {Kind::PerformEdit, 3, 0.5, 0},
        {Kind::EndEdit, 3, 0, 0},
        {Kind::RestartComponent, 0, 0, Vst::kParamValuesChanged},
    };
    EXPECT_EQ(handler.Calls(), expected);
    handler.Clear();
    EXPECT_TRUE(handler.Calls().empty());
}

} // namespace
} // namespace Norvane::testing
