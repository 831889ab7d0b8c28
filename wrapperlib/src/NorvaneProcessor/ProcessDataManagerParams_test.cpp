#include "wrapperlib/src/NorvaneProcessor/ProcessDataManager.h"

#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/EngineManagerFakes.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/TableHandler.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/testsupport/HostProcessData.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"
#include "wrapperlib/src/testsupport/TestParamManager.h"

#include "pluginterfaces/vst/ivstevents.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

namespace Norvane::WrapperLib {
namespace {

using testing::FakeEngineHost;
using testing::TestInstrument;
using testing::TestParamManager;

// The plug-in object's values and slot table as the manager reads them.
class SlotValuesModifier final : public IParametersModifier
{
public:
    std::map<uint32_t, float> mValues;
    std::map<uint32_t, uint32_t> mInstrumentIds;

    std::optional<float> FindParamFloatValue(uint32_t paramId) const override
    {
        const auto it = mValues.find(paramId);
        return it == mValues.end() ? std::nullopt : std::optional<float>(it->second);
    }
    float GetParamValueAndChanged(uint32_t paramId, bool& changed) const override
    {
        changed = false;
        return GetParamFloatValue(paramId);
    }
    float GetParamFloatValue(uint32_t paramId) const override { return FindParamFloatValue(paramId).value_or(0.0f); }
    bool GetParamDataPointer(uint32_t paramId, uint64_t& size, const uint8_t*& data) const override
    {
        const auto it = mValues.find(paramId);
        if (it == mValues.end())
            return false;
        size = sizeof(float);
        data = reinterpret_cast<const uint8_t*>(&it->second);
        return true;
    }
    bool InitDefaultPreset(const std::string&) override { return false; }
    VersionnedPresetConverter& GetPresetConverter() override { throw std::logic_error("not used"); }
    bool IsSlotGuiVisible(uint32_t) const override { return false; }
    bool SlotHasInstrument(uint32_t slot) const override { return GetSlotInstrumentId(slot) != 0; }
    uint32_t GetSlotInstrumentId(uint32_t slot) const override
    {
        const auto it = mInstrumentIds.find(slot);
        return it == mInstrumentIds.end() ? 0 : it->second;
    }
    void CommitShadowSlot(uint32_t, bool) override {}
};

class ProcessDataManagerParamsTest : public ::testing::Test
{
protected:
    ProcessDataManagerParamsTest()
    {
        mCutoff = mInstrument.AddVstFloat("Cutoff", 0.5f);
        for (int note = 1; note <= 128; ++note)
        {
            ParamDescriptor descriptor = TestInstrument::MakeFloatDescriptor("KeyboardNote" + std::to_string(note), 0.0f);
            descriptor.mTransmission = ParamTransmission::NotTransmitted;
            const uint32_t id = mInstrument.AddVst(std::move(descriptor));
            if (note == 1)
                mKeyboardNote1 = id;
        }
        ParamDescriptor drive = TestInstrument::MakeFloatDescriptor("Drive", 0.0f);
        drive.mProcessorParamId = 0;
        drive.mHasPreProcessorParamId = true;
        drive.mPreProcessorParamId = 5;
        mDrive = mInstrument.AddVst(std::move(drive));
        ParamDescriptor inverted = TestInstrument::MakeFloatDescriptor("Inverted", 0.0f);
        inverted.mTransmission = ParamTransmission::NotTransmitted;
        inverted.mInverseParamId = static_cast<int32_t>(mDrive);
        mInverted = mInstrument.AddVst(std::move(inverted));
        mState = mInstrument.AddInternalFloat("State", 0.0f);
        mBlob = mInstrument.AddInternalData("Blob", std::string(8, 'x'));
        mParams.SetSlotInstrument(0, mInstrument.GetId());
        mModifier.mInstrumentIds[0] = static_cast<uint32_t>(mInstrument.GetId());
        mModifier.mValues[mCutoff] = 0.25f;
        mModifier.mValues[mState] = 0.75f;
        mManager.SetUp(&mHost, &mParams, &mModifier, nullptr);
        mManager.RefreshSlotSnapshot(0);
    }

    bool PushFloat(uint32_t id, float value) { return mManager.PushParamDataToProcessorFromUIThread(id, &value, sizeof value); }

    juce::ScopedJuceInitialiser_GUI mJuce;
    Norvane::testing::LogCapture mLog{"internal", "parameters", "message"};
    TestInstrument mInstrument;
    TestParamManager mParams;
    SlotValuesModifier mModifier;
    FakeEngineHost mHost;
    ProcessDataManager mManager;
    uint32_t mCutoff = 0;
    uint32_t mKeyboardNote1 = 0;
    uint32_t mDrive = 0;
    uint32_t mInverted = 0;
    uint32_t mState = 0;
    uint32_t mBlob = 0;
};

TEST_F(ProcessDataManagerParamsTest, EditorValuesOfTheSlotsInstrumentReachTheRecordWithTheirPreProcessorTwin)
{
    testing::TableProcessor* processor = nullptr;
    auto handler = testing::MakeTableHandler(processor, 9, {{"Drive", 0, 0}});
    ASSERT_TRUE(handler->Initialize(false));
    auto data = std::make_unique<ProcessDataWithBuffers>();

    ASSERT_TRUE(mManager.GetSlotQueues(0).mParamInputQueue.push(ParamInputEntry{999, mDrive, 0.1f}));
    ASSERT_TRUE(PushFloat(mDrive, 0.3f));
    ASSERT_TRUE(mManager.SetUpParams(nullptr, *data, 0, *handler));

    EXPECT_TRUE(mLog.Contains(" GUI pushed an internal parameter for the wrong instrument"));
    ASSERT_EQ(data->mNumValuePackets, 2u);
    EXPECT_EQ(data->mValuePackets[0].mIndex, 0u);
    EXPECT_EQ(data->mValuePackets[0].mReserved, 0u);
    EXPECT_EQ(data->mValuePackets[0].mValue, 0.3f);
    EXPECT_EQ(data->mValuePackets[1].mIndex, 5u);
    EXPECT_EQ(data->mValuePackets[1].mValue, 0.3f);
    EXPECT_EQ(mManager.GetSlotQueues(0).mParamInputQueue.read_available(), 0u);
}

TEST_F(ProcessDataManagerParamsTest, EngineValuesGoToTheRecordOrToTheOwningSlot)
{
    testing::TableProcessor* processor = nullptr;
    auto handler = testing::MakeTableHandler(processor, 9, {{"Drive", 0, 0}});
    ASSERT_TRUE(handler->Initialize(false));
    // The handler's processor plays this test's instrument on slot 0.
    auto data = std::make_unique<ProcessDataWithBuffers>();
    mModifier.mInstrumentIds[1] = static_cast<uint32_t>(mInstrument.GetId());

    // Same slot, but the handler's instrument (3) has no such parameter: nothing is sent.
    EXPECT_FALSE(mManager.AddParameterPacketOnAudioEngineQueue(*data, mDrive, 0.6f, 17, 0, *handler));

    // Another slot: forwarded with its offset.
    const uint32_t slot1Drive = MakeVstParamId(1, mDrive);
    EXPECT_TRUE(mManager.AddParameterPacketOnAudioEngineQueue(*data, slot1Drive, 0.6f, 17, 0, *handler));
    ForwardedParamEntry forwarded;
    ASSERT_TRUE(mManager.GetSlotQueues(1).mForwardQueue.pop(forwarded));
    EXPECT_EQ(forwarded.mParamId, slot1Drive);
    EXPECT_EQ(forwarded.mValue, 0.6f);
    EXPECT_EQ(forwarded.mSampleOffset, 17);

    // A not-transmitted parameter drives its inverse (slot 0's Drive, sent from slot 1's record);
    // a plain one is refused.
    EXPECT_TRUE(mManager.AddParameterPacketOnAudioEngineQueue(*data, mInverted, 0.25f, 3, 1, *handler));
    ASSERT_TRUE(mManager.GetSlotQueues(0).mForwardQueue.pop(forwarded));
    EXPECT_EQ(forwarded.mParamId, mDrive);
    EXPECT_EQ(forwarded.mValue, 0.75f);
    EXPECT_FALSE(mManager.AddParameterPacketOnAudioEngineQueue(*data, mKeyboardNote1, 1.0f, 0, 0, *handler));
    EXPECT_EQ(data->mNumValuePackets, 0u);
}

TEST_F(ProcessDataManagerParamsTest, SnapshotTakesThePlugInObjectsValues)
{
    const auto& [vstValues, internalValues] = mManager.GetSlotValues(0);
    ASSERT_EQ(vstValues.size(), 131u);
    EXPECT_EQ(vstValues[0], 0.25f);
    ASSERT_EQ(internalValues.size(), 2u);
    EXPECT_EQ(internalValues[InternalParamIds::GetParamIndex(mState)], 0.75f);
    EXPECT_EQ(internalValues[InternalParamIds::GetParamIndex(mBlob)], 0.0f);  // not a float block: kept
}

TEST_F(ProcessDataManagerParamsTest, KeyboardNotesOfSlotZeroPlayOnAllFourSlotIndexes)
{
    struct Case
    {
        float value;
        uint8_t status;
        uint8_t velocity;
    };
    for (const Case& c : {Case{1.0f, 0x90, 127}, Case{0.5f, 0x90, 63}, Case{0.0f, 0x80, 0}, Case{0.007f, 0x80, 0}})
    {
        ASSERT_TRUE(PushFloat(mKeyboardNote1 + 60, c.value));
        for (uint32_t slot = 0; slot < ProcessDataManager::kSlotCount; ++slot)
        {
            Processor::NorvaneMIDIPacket packet;
            ASSERT_TRUE(mManager.GetSlotQueues(slot).mGuiMidiQueue.pop(packet)) << slot;
            EXPECT_EQ(packet.mStatus, c.status) << c.value;
            EXPECT_EQ(packet.mData1, 60);
            EXPECT_EQ(packet.mData2, c.velocity) << c.value;
            EXPECT_EQ(packet.mByteCount, 3u);
        }
    }
}

TEST_F(ProcessDataManagerParamsTest, WhileAPresetLoadsForPreviewItsInstrumentTakesTheValues)
{
    mHost.mPreviewInstruments[0] = 77;
    ASSERT_TRUE(PushFloat(mCutoff, 0.4f));
    mHost.mPreviewInstruments.clear();
    ASSERT_TRUE(PushFloat(mCutoff, 0.5f));
    ParamInputEntry entry;
    ASSERT_TRUE(mManager.GetSlotQueues(0).mParamInputQueue.pop(entry));
    EXPECT_EQ(entry.mInstrumentId, 77u);
    ASSERT_TRUE(mManager.GetSlotQueues(0).mParamInputQueue.pop(entry));
    EXPECT_EQ(entry.mInstrumentId, static_cast<uint32_t>(mInstrument.GetId()));
}

TEST_F(ProcessDataManagerParamsTest, FloatValuesAreQueuedWithTheSlotsInstrument)
{
    ASSERT_TRUE(PushFloat(mCutoff, 0.4f));
    ParamInputEntry entry;
    ASSERT_TRUE(mManager.GetSlotQueues(0).mParamInputQueue.pop(entry));
    EXPECT_EQ(entry.mInstrumentId, static_cast<uint32_t>(mInstrument.GetId()));
    EXPECT_EQ(entry.mParamId, mCutoff);
    EXPECT_EQ(entry.mValue, 0.4f);

    const double wide = 0.4;
    EXPECT_FALSE(mManager.PushParamDataToProcessorFromUIThread(mCutoff, &wide, sizeof wide));
    EXPECT_TRUE(mLog.Contains("message and data size are not coherent for param Cutoff"));
    EXPECT_EQ(mManager.GetSlotQueues(0).mParamInputQueue.read_available(), 0u);
}

TEST_F(ProcessDataManagerParamsTest, DataBlocksAreCopiedAndQueuedWhenTheSizeFits)
{
    const uint8_t tooLong[12] = {};
    EXPECT_FALSE(mManager.PushParamDataToProcessorFromUIThread(mBlob, tooLong, sizeof tooLong));
    EXPECT_TRUE(mLog.Contains("message and data size are not coherent for param Blob"));

    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(mManager.PushParamDataToProcessorFromUIThread(mBlob, bytes, sizeof bytes));
    bytes[0] = 99;
    EXPECT_TRUE(mLog.Contains("Controller::pushToProcessQueue Data (Blob)"));
    Processor::ParameterDataPacket message;
    ASSERT_TRUE(mManager.GetSlotQueues(0).mMessageInputQueue.pop(message));
    ASSERT_EQ(message.mSize, 8u);
    EXPECT_EQ(static_cast<const uint8_t*>(message.mData)[0], 1);
    ProcessDataQueues::FreeMessageBytes(message);
}

TEST_F(ProcessDataManagerParamsTest, UnknownSlotOrParameterIsRefused)
{
    EXPECT_FALSE(PushFloat(MakeVstParamId(5, 0), 1.0f));
    EXPECT_TRUE(mLog.Contains("out of range param id 5000000\n[LOG] ## slot_id = 5"));
    EXPECT_FALSE(PushFloat(MakeVstParamId(0, 4000), 1.0f));
    EXPECT_TRUE(mLog.Contains("message could not be delivered because descriptor does not exist for param "));
}

// Tear-down of a block on slot 1 whose engine produced note 60 at velocity 100 and received a
// release of note 62: the keyboard-note parameters of slots 1 and 0 follow, and the host gets the
// engine's notes.
TEST_F(ProcessDataManagerParamsTest, NotesOfABlockDriveTheKeyboardsAndReachTheHost)
{
    mParams.SetSlotInstrument(1, mInstrument.GetId());
    mModifier.mInstrumentIds[1] = static_cast<uint32_t>(mInstrument.GetId());
    mManager.RefreshSlotSnapshot(1);
    PlugInHandler handler("Fake", mInstrument.GetId(), nullptr, nullptr);
    Norvane::testing::HostProcessData host({}, {2}, 64);
    auto data = std::make_unique<ProcessDataWithBuffers>();
    Processor::NorvaneMIDIPacket produced[2];
    produced[0].mStatus = 0x90;
    produced[0].mData1 = 60;
    produced[0].mData2 = 100;
    produced[0].mSampleOffset = 12;
    produced[1].mStatus = 0xC0;  // no VST3 form
    data->mMidiOutputPackets = produced;
    data->mNumMidiOutputPackets = 2;
    data->MidiInput()[0].mStatus = 0x80;
    data->MidiInput()[0].mData1 = 62;
    data->mNumMidiPackets = 1;

    ASSERT_TRUE(mManager.TearDownNorvaneProcessData(*data, host.Data(), 1, handler, true));

    const std::vector<Steinberg::Vst::Event>& events = host.OutputEvents().Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, Steinberg::Vst::Event::kNoteOnEvent);
    EXPECT_EQ(events[0].sampleOffset, 12);
    EXPECT_EQ(events[0].noteOn.pitch, 60);

    std::map<uint32_t, float> values;
    Processor::ParameterValuePacket packet;
    while (mManager.GetSlotQueues(1).mParamOutputQueue.pop(packet))
        values[packet.mIndex] = packet.mValue;
    const std::map<uint32_t, float> expected = {
        {MakeVstParamId(1, mKeyboardNote1 + 60), 0.78740156f},
        {MakeVstParamId(0, mKeyboardNote1 + 60), 0.78740156f},
        {MakeVstParamId(1, mKeyboardNote1 + 62), 0.0f},
        {MakeVstParamId(0, mKeyboardNote1 + 62), 0.0f},
    };
    EXPECT_EQ(values, expected);
}

} // namespace
} // namespace Norvane::WrapperLib
