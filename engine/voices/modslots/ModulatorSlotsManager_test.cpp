#include "engine/voices/modslots/ModulatorSlotsManager.h"

#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Norvane::engine {
namespace {

using Manager = ProductModulatorSlots;
using Slot = Manager::Slot;
using Matrix = Processor::ModulationsManager;

constexpr uint32_t kBlock = 44;
constexpr uint32_t kSlotParams = 536;
constexpr uint32_t kOwn = 524; // first own parameter of a slot
constexpr uint32_t kFunctionBase = 73;
constexpr uint32_t kRandomBase = 465;
constexpr uint32_t kDadsrBase = 485;
constexpr uint32_t kVoiceModulatorBase = 510;

class RecordingListener : public ModulatorSlotListener, public VoiceModulatorListener
{
public:
    void ResendStepValues(uint32_t) override {}
    void ResendRandomValues(uint32_t) override {}
    void ResendVoiceModulatorValues(uint32_t) override {}
};

class ModulatorSlotsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BuildEngineTables());
        mMatrix = std::make_unique<Matrix>();
        mManager = std::make_unique<Manager>(&mListener, &mListener, 10, 100, &mSounding);
        mManager->SetModulationMatrix(mMatrix.get());
        mManager->Prepare(44100.0f, static_cast<int>(kBlock));
        mContext.mNumSamples = kBlock;
        for (uint32_t k = 0; k < 3; ++k)
            mManager->GetSlot(k).SetAvailableTypes(std::vector<uint32_t>{0, 1, 2, 3, 4});
    }

    static uint32_t Index(uint32_t slot, uint32_t local) { return slot * kSlotParams + local; }
    void Set(uint32_t slot, uint32_t local, float plain) { mManager->SetPlainValue(Index(slot, local), plain); }
    void SetOwn(uint32_t slot, uint32_t own, float plain) { Set(slot, kOwn + own, plain); }
    /// Switches a slot on with a type and the reset-source parameter value of that type.
    void Configure(uint32_t slot, int32_t type, float resetSource)
    {
        SetOwn(slot, Slot::kOffOn, 1.0f);
        SetOwn(slot, Slot::kType, static_cast<float>(type));
        const uint32_t resetParam[] = {Slot::kSequencerResetSource, Slot::kFunctionResetSource,
                                       Slot::kRandomResetSource, Slot::kDadsrResetSource};
        if (type < 4)
            SetOwn(slot, resetParam[type], resetSource);
    }
    bool Run(int blocks = 1)
    {
        bool result = true;
        for (int b = 0; b < blocks; ++b)
            result = dsp::RunModule(*mManager, mContext) && result;
        return result;
    }
    float SharedOutput(uint32_t slot) { return mMatrix->GetSourceBuffer(10 + slot).mValues[0]; }
    float VoiceOutput(uint32_t slot, uint32_t voice) { return mMatrix->GetVoiceSourceBuffer(voice, 10 + slot).mValues[0]; }
    bool SourceGlobal(uint32_t slot) const { return ((mMatrix->GetGlobalSources() >> (10 + slot)) & 1u) != 0; }
    bool DestinationGlobal(uint32_t d) const { return mMatrix->GetGlobalDestinations().Contains(d); }
    std::vector<uint32_t> Subscribers(uint32_t slot)
    {
        auto view = mManager->GetSubscribers(slot).View();
        return {view.begin(), view.end()};
    }
    /// A slot's DADSR with a short attack, sustain 0.5 and a one-second release.
    void ShapeEnvelope(uint32_t slot)
    {
        Set(slot, kDadsrBase + dsp::DADSR::kAttack, 0.0f);
        Set(slot, kDadsrBase + dsp::DADSR::kDecay, 0.01f);
        Set(slot, kDadsrBase + dsp::DADSR::kSustain, 0.5f);
        Set(slot, kDadsrBase + dsp::DADSR::kRelease, 1.0f);
        Set(slot, kDadsrBase + dsp::DADSR::kScale, 1.0f);
        Set(slot, kDadsrBase + dsp::DADSR::kKeyboardOn, 0.0f);
        Set(slot, kDadsrBase + dsp::DADSR::kVelocityOn, 0.0f);
    }

    RecordingListener mListener;
    std::vector<uint32_t> mSounding;
    std::unique_ptr<Matrix> mMatrix;
    std::unique_ptr<Manager> mManager;
    dsp::ProcessContext mContext;
};

TEST_F(ModulatorSlotsTest, ParameterLayoutAndNames)
{
    EXPECT_EQ(Slot::kNumParams, kSlotParams);
    EXPECT_EQ(Manager::kNumParams, 3 * kSlotParams);
    const std::vector<std::pair<uint32_t, std::string>> names = {
        {Index(0, 0), "Modulator1_Sequencer_Mode"},
        {Index(0, 72), "Modulator1_Sequencer_Step16_RandomVal"},
        {Index(0, kFunctionBase), "Modulator1_ModFunction_Mode"},
        {Index(1, kRandomBase), "Modulator2_RandomAndHold_Mode"},
        {Index(1, kDadsrBase), "Modulator2_DADSR_Attack"},
        {Index(2, kVoiceModulatorBase), "Modulator3_VoiceModulator_ValuesNb"},
        {Index(2, kVoiceModulatorBase + 13), "Modulator3_VoiceModulator_Value8"},
        {Index(0, kOwn), "Modulator1_Off/On"},
        {Index(2, kOwn + 1), "Modulator3_Type"},
        {Index(1, kOwn + 11), "Modulator2_DADSR_ResetSource"},
    };
    for (const auto& [index, name] : names)
    {
        char text[256];
        dsp::ParamNameBuffer buffer(text, sizeof text);
        mManager->GetParameterName(index, buffer);
        EXPECT_EQ(buffer.View(), name) << index;
    }
}

TEST_F(ModulatorSlotsTest, SlotsOwnTheirSourceAndDestinations)
{
    for (uint32_t k = 0; k < 3; ++k)
    {
        Slot& slot = mManager->GetSlot(k);
        const uint32_t first = 100 + 19 * k;
        EXPECT_EQ(slot.GetSource(), 10 + k);
        EXPECT_EQ(slot.GetFirstDestination(), first);
        float* const* inputs = mManager->GetSlotInputs(k);
        float* const* outputs = mManager->GetSlotOutputs(k);
        EXPECT_EQ(outputs[8], mMatrix->GetSourceBuffer(10 + k).mValues);
        EXPECT_EQ(outputs[5], mMatrix->GetVoiceSourceBuffer(5, 10 + k).mValues);
        EXPECT_EQ(inputs[0], mMatrix->GetDestinationBuffer(first).mValues);
        EXPECT_EQ(inputs[173], mMatrix->GetDestinationBuffer(first + 18).mValues);
        // Function group 3: rate and scale of voice 3; the shared group reads the global buffers.
        EXPECT_EQ(inputs[2 + 3 * 2], mMatrix->GetVoiceDestinationBuffer(3, first + 2).mValues);
        EXPECT_EQ(inputs[2 + 8 * 2 + 1], mMatrix->GetDestinationBuffer(first + 3).mValues);
        // Random and hold group 1: its "Smooth" input.
        EXPECT_EQ(inputs[20 + 5 + 2], mMatrix->GetVoiceDestinationBuffer(1, first + 5).mValues);
        // DADSR group 7: "DelayTime" and "VelocityScaleAmount"; input 1 is not connected.
        EXPECT_EQ(inputs[65 + 7 * 12 + 7], mMatrix->GetVoiceDestinationBuffer(7, first + 9).mValues);
        EXPECT_EQ(inputs[65 + 7 * 12 + 11], mMatrix->GetVoiceDestinationBuffer(7, first + 17).mValues);
        EXPECT_EQ(inputs[65 + 1][-1], 0.0f);
        EXPECT_TRUE(DestinationGlobal(first + 18));
    }
}

TEST_F(ModulatorSlotsTest, TypeAndResetSourceSteps)
{
    Slot fresh("Modulator1");
    EXPECT_EQ(fresh.GetOwnParam(Slot::kType).mNumSteps, 4.0f);
    EXPECT_EQ(fresh.GetTypeCount(), 4u);
    Slot& slot = mManager->GetSlot(0);
    EXPECT_EQ(slot.GetOwnParam(Slot::kType).mNumSteps, 5.0f);
    EXPECT_EQ(slot.GetOwnParam(Slot::kRandomResetSource).mNumSteps, 7.0f);
    EXPECT_EQ(slot.GetOwnParam(Slot::kFunctionResetSource).mNumSteps, 6.0f);
    EXPECT_EQ(slot.GetOwnParam(Slot::kSequencerResetSource).mNumSteps, 6.0f);
    EXPECT_EQ(slot.GetOwnParam(Slot::kDadsrResetSource).mNumSteps, 4.0f);

    Configure(0, Slot::kTypeSequencer, 1.0f);
    SetOwn(0, Slot::kFunctionResetSource, 0.0f);
    Run();
    EXPECT_EQ(slot.GetResetCode(Slot::kTypeSequencer), 2);
    EXPECT_EQ(slot.GetResetCode(Slot::kTypeFunction), 1);
    SetOwn(0, Slot::kType, 4.0f);
    Run();
    EXPECT_EQ(slot.GetType(), Slot::kTypeVoiceModulator);
    EXPECT_EQ(slot.GetPlainValue(kOwn + Slot::kType), 4.0f);
}

TEST_F(ModulatorSlotsTest, PolyphonyFollowsTheResetCodeAndTheMatrixFollowsIt)
{
    Configure(0, Slot::kTypeDADSR, 0.0f); // code 1: each voice its own envelope
    Run();
    EXPECT_TRUE(mManager->GetSlot(0).IsPolyphonic());
    EXPECT_TRUE(mManager->GetSlot(0).Envelopes().IsPerVoice());
    EXPECT_FALSE(SourceGlobal(0));
    for (uint32_t d = 100; d <= 117; ++d)
        EXPECT_FALSE(DestinationGlobal(d)) << d;
    EXPECT_TRUE(DestinationGlobal(118));

    SetOwn(0, Slot::kDadsrResetSource, 1.0f); // code 2: one shared envelope
    Run();
    EXPECT_FALSE(mManager->GetSlot(0).IsPolyphonic());
    EXPECT_FALSE(mManager->GetSlot(0).Envelopes().IsPerVoice());
    EXPECT_TRUE(SourceGlobal(0));
    for (uint32_t d = 100; d <= 118; ++d)
        EXPECT_TRUE(DestinationGlobal(d)) << d;
}

TEST_F(ModulatorSlotsTest, ASlotFollowsTheVoiceModeOfTheSlotItListensTo)
{
    Configure(1, Slot::kTypeRandomAndHold, 5.0f); // code 5: the first other slot, slot 0
    Run();
    EXPECT_EQ(Subscribers(0), (std::vector<uint32_t>{1}));
    EXPECT_FALSE(mManager->GetSlot(1).IsPolyphonic());

    Configure(0, Slot::kTypeDADSR, 0.0f);
    Run();
    EXPECT_TRUE(mManager->GetSlot(1).IsPolyphonic());
    EXPECT_TRUE(mManager->GetSlot(1).Randoms().IsPerVoice());
    for (uint32_t d = 119; d <= 136; ++d)
        EXPECT_FALSE(DestinationGlobal(d)) << d;
    EXPECT_TRUE(DestinationGlobal(137));

    // However often the decision runs, slot 1 is listed once.
    for (float code : {5.0f, 5.0f, 1.0f, 5.0f})
    {
        SetOwn(1, Slot::kRandomResetSource, code);
        Run();
    }
    EXPECT_EQ(Subscribers(0), (std::vector<uint32_t>{1}));

    SetOwn(0, Slot::kDadsrResetSource, 2.0f);
    Run();
    EXPECT_FALSE(mManager->GetSlot(1).IsPolyphonic());
    EXPECT_TRUE(SourceGlobal(1));

    // Listening to itself is impossible: slot 1's second other slot is slot 2.
    EXPECT_EQ(mManager->GetSlot(1).GetOtherSlots(), (std::array<uint32_t, 2>{0, 2}));
    SetOwn(1, Slot::kRandomResetSource, 6.0f);
    Run();
    EXPECT_TRUE(Subscribers(0).empty());
    EXPECT_EQ(Subscribers(2), (std::vector<uint32_t>{1}));
}

TEST_F(ModulatorSlotsTest, SlotsListeningToEachOtherSettle)
{
    Configure(0, Slot::kTypeFunction, 4.0f); // code 5: slot 1
    Configure(1, Slot::kTypeRandomAndHold, 5.0f); // code 5: slot 0
    Run();
    EXPECT_EQ(Subscribers(0), (std::vector<uint32_t>{1}));
    EXPECT_EQ(Subscribers(1), (std::vector<uint32_t>{0}));
    EXPECT_FALSE(mManager->GetSlot(0).IsPolyphonic());
    EXPECT_FALSE(mManager->GetSlot(1).IsPolyphonic());

    // Slot 1 turns polyphonic by itself: the notice travels around the cycle and stops.
    SetOwn(1, Slot::kRandomResetSource, 1.0f);
    Run();
    EXPECT_TRUE(mManager->GetSlot(0).IsPolyphonic());
    EXPECT_TRUE(mManager->GetSlot(1).IsPolyphonic());
    EXPECT_EQ(Subscribers(0), (std::vector<uint32_t>{}));
    // Back to listening: each slot now hears the other one polyphonic, and the cycle holds.
    SetOwn(1, Slot::kRandomResetSource, 5.0f);
    Run();
    EXPECT_TRUE(mManager->GetSlot(0).IsPolyphonic());
    EXPECT_TRUE(mManager->GetSlot(1).IsPolyphonic());
    // One slot leaving the cycle turns both monophonic.
    SetOwn(0, Slot::kFunctionResetSource, 1.0f);
    Run();
    EXPECT_FALSE(mManager->GetSlot(0).IsPolyphonic());
    EXPECT_FALSE(mManager->GetSlot(1).IsPolyphonic());
    EXPECT_TRUE(SourceGlobal(0));
    EXPECT_TRUE(SourceGlobal(1));
    for (int k = 0; k < 4; ++k)
    {
        SetOwn(0, Slot::kFunctionResetSource, k % 2 == 0 ? 4.0f : 5.0f);
        SetOwn(1, Slot::kRandomResetSource, k % 2 == 0 ? 5.0f : 6.0f);
        Run();
    }
    EXPECT_LE(Subscribers(0).size(), 1u);
    EXPECT_LE(Subscribers(1).size(), 1u);
    EXPECT_LE(Subscribers(2).size(), 2u);
}

TEST_F(ModulatorSlotsTest, FreeRunningFunctionAndSequencerStayMonophonic)
{
    Configure(2, Slot::kTypeDADSR, 0.0f); // polyphonic source for the others
    Configure(0, Slot::kTypeFunction, 0.0f); // code 1
    SetOwn(0, Slot::kFunctionPlayMode, 2.0f);
    Run();
    EXPECT_FALSE(mManager->GetSlot(0).IsPolyphonic());
    EXPECT_FALSE(mManager->GetSlot(0).Functions().IsPerVoice());

    SetOwn(0, Slot::kFunctionResetSource, 5.0f); // code 6: slot 2, which is polyphonic
    Run();
    EXPECT_FALSE(mManager->GetSlot(0).IsPolyphonic());
    EXPECT_TRUE(Subscribers(2).empty());

    SetOwn(0, Slot::kFunctionPlayMode, 1.0f);
    Run();
    EXPECT_TRUE(mManager->GetSlot(0).IsPolyphonic());
    EXPECT_EQ(Subscribers(2), (std::vector<uint32_t>{0}));

    Configure(1, Slot::kTypeSequencer, 5.0f); // code 6: slot 2
    Run();
    EXPECT_FALSE(mManager->GetSlot(1).IsPolyphonic());
    EXPECT_TRUE(SourceGlobal(1));
    // The sequencer's step clock runs free (song-locked) only with code 0.
    Sequencer& sequencer = mManager->GetSlot(1).GetSequencer();
    EXPECT_EQ(sequencer.GetStepClock().GetPlainValue(dsp::IGenerator::kMode), 1.0f);
    SetOwn(1, Slot::kSequencerResetSource, 0.0f);
    Run();
    EXPECT_EQ(sequencer.GetStepClock().GetPlainValue(dsp::IGenerator::kMode), 2.0f);
    EXPECT_EQ(sequencer.GetStepClock().GetPlainValue(dsp::IGenerator::kSppHardFollow), 1.0f);
}

TEST_F(ModulatorSlotsTest, SwitchedOffSlotZeroesTheListedVoicesOnly)
{
    Configure(0, Slot::kTypeDADSR, 0.0f);
    Run();
    SetOwn(0, Slot::kOffOn, 0.0f);
    for (uint32_t v = 0; v < 8; ++v)
        mMatrix->GetVoiceSourceBuffer(v, 10).mValues[0] = 0.7f;
    mMatrix->GetSourceBuffer(10).mValues[0] = 0.7f;
    mSounding = {3};
    Run();
    EXPECT_EQ(VoiceOutput(0, 0), 0.0f);
    EXPECT_EQ(VoiceOutput(0, 3), 0.0f);
    EXPECT_EQ(SharedOutput(0), 0.0f);
    EXPECT_EQ(VoiceOutput(0, 5), 0.7f);
}

TEST_F(ModulatorSlotsTest, SharedEnvelopeGateFollowsTheResetCode)
{
    // code 3: open at the first note, closed when no note is held any more.
    ShapeEnvelope(0);
    Configure(0, Slot::kTypeDADSR, 2.0f);
    Run();
    Slot& slot = mManager->GetSlot(0);
    slot.NoteOn(0, 60, 100, false, true);
    Run(50);
    EXPECT_NEAR(SharedOutput(0), 0.5f, 0.01f);
    slot.NoteOn(1, 64, 100, true, false);
    Run(10);
    slot.NoteOff(0);
    Run(50);
    EXPECT_NEAR(SharedOutput(0), 0.5f, 0.01f) << "the second note still holds the envelope";
    slot.NoteOff(1);
    Run(200);
    const float released = SharedOutput(0);
    EXPECT_LT(released, 0.45f);
    EXPECT_GT(released, 0.0f);

    // code 2: releasing the most recent note closes it although another one is held.
    SetOwn(0, Slot::kDadsrResetSource, 1.0f);
    Run();
    slot.NoteOn(2, 60, 100, false, true);
    slot.NoteOn(3, 62, 100, true, false);
    Run(50);
    EXPECT_NEAR(SharedOutput(0), 0.5f, 0.01f);
    slot.NoteOff(3);
    Run(200);
    EXPECT_LT(SharedOutput(0), 0.45f);
    EXPECT_EQ(slot.GetHeldVoices(), 1u << 2);
}

TEST_F(ModulatorSlotsTest, PerVoiceEnvelopesStartWithTheirVoices)
{
    ShapeEnvelope(0);
    Configure(0, Slot::kTypeDADSR, 0.0f);
    mSounding = {2, 5};
    Run();
    Slot& slot = mManager->GetSlot(0);
    slot.NoteOn(5, 60, 100, false, true);
    Run(50);
    EXPECT_NEAR(VoiceOutput(0, 5), 0.5f, 0.01f);
    EXPECT_EQ(VoiceOutput(0, 2), 0.0f);
    slot.NoteOn(2, 60, 100, true, true);
    slot.NoteOff(5);
    Run(100);
    EXPECT_NEAR(VoiceOutput(0, 2), 0.5f, 0.01f);
    EXPECT_LT(VoiceOutput(0, 5), 0.48f);
}

TEST_F(ModulatorSlotsTest, AModulatorLeftOutOfControlRateWritesOneValueOnly)
{
    // The matrix buffers hold one value; an envelope switched to audio rate renders a whole block.
    ShapeEnvelope(0);
    Configure(0, Slot::kTypeDADSR, 0.0f);
    Set(0, kDadsrBase + dsp::DADSR::kControlRate, 0.0f);
    Run();
    mManager->GetSlot(0).NoteOn(0, 60, 100, false, true);
    float* neighbour = mMatrix->GetVoiceSourceBuffer(1, 2).mValues; // after voice 0's slot source
    neighbour[0] = 0.7f;
    Run(50);
    EXPECT_EQ(neighbour[0], 0.7f);
    EXPECT_NEAR(VoiceOutput(0, 0), 0.5f, 0.01f);
}

TEST_F(ModulatorSlotsTest, OutOfRangeVoicesAreIgnored)
{
    Configure(0, Slot::kTypeDADSR, 0.0f);
    Run();
    Slot& slot = mManager->GetSlot(0);
    slot.NoteOn(1, 60, 100, false, true);
    EXPECT_NO_THROW(slot.NoteOn(8, 60, 100, true, true));
    EXPECT_NO_THROW(slot.NoteOff(200));
    slot.OnVoiceGate(9, 1.0f);
    EXPECT_EQ(slot.GetHeldVoices(), 1u << 1);
    uint32_t last = 0;
    EXPECT_TRUE(slot.GetLastVoice(last));
    EXPECT_EQ(last, 1u);
}

TEST_F(ModulatorSlotsTest, VoiceModulatorRoundRobinThroughTheSlot)
{
    Configure(2, Slot::kTypeVoiceModulator, 0.0f);
    Set(2, kVoiceModulatorBase + VoiceModulator<8, 8>::kValuesNb, 3.0f);
    for (uint32_t i = 0; i < 3; ++i)
        Set(2, kVoiceModulatorBase + VoiceModulator<8, 8>::kValue + i, 0.25f * static_cast<float>(i + 1));
    Run();
    Slot& slot = mManager->GetSlot(2);
    EXPECT_TRUE(slot.IsPolyphonic());
    EXPECT_FALSE(SourceGlobal(2));
    EXPECT_TRUE(DestinationGlobal(156));
    const uint32_t voices[] = {4, 1, 6, 3};
    const uint32_t expected[] = {0, 1, 2, 0};
    for (int k = 0; k < 4; ++k)
    {
        slot.NoteOn(voices[k], static_cast<uint8_t>(60 + k), 100, k > 0, true);
        EXPECT_EQ(slot.GetVoiceModulator().GetValueOfVoice(voices[k]), expected[k]) << k;
    }
    Run();
    EXPECT_FLOAT_EQ(VoiceOutput(2, 4), 0.25f);
    EXPECT_FLOAT_EQ(VoiceOutput(2, 1), 0.5f);
    EXPECT_FLOAT_EQ(VoiceOutput(2, 6), 0.75f);
    EXPECT_FLOAT_EQ(VoiceOutput(2, 3), 0.25f);
    // A legato start keeps the voice's value.
    slot.NoteOn(1, 70, 100, true, false);
    EXPECT_EQ(slot.GetVoiceModulator().GetValueOfVoice(1), 1u);
}

TEST_F(ModulatorSlotsTest, ArpeggioRestartsOnlyAFollowingModulator)
{
    ShapeEnvelope(0);
    Configure(0, Slot::kTypeDADSR, 1.0f); // code 2
    Run(5);
    mManager->GetSlot(0).RetriggerFromArpeggio();
    Run(20);
    EXPECT_EQ(SharedOutput(0), 0.0f);

    SetOwn(0, Slot::kDadsrResetSource, 3.0f); // code 4: follows the arpeggio
    Run();
    mManager->GetSlot(0).RetriggerFromArpeggio();
    Run(20);
    EXPECT_NEAR(SharedOutput(0), 0.5f, 0.01f);
    mManager->GetSlot(0).OnGate(0.0f); // the arpeggio stops
    Run(200);
    EXPECT_LT(SharedOutput(0), 0.45f);
}

TEST_F(ModulatorSlotsTest, SequenceStartsGateTheListeningSlot)
{
    Configure(0, Slot::kTypeSequencer, 0.0f);
    Set(0, dsp::IGenerator::kRateUnSynced, 4.0f); // a step every 0.25 s
    Set(0, Sequencer::kNumChildParams + Sequencer::kLength, 2.0f);
    Configure(1, Slot::kTypeRandomAndHold, 5.0f); // code 5: slot 0's sequence starts
    Set(1, kRandomBase + dsp::RandomAndHold::kScale, 1.0f);
    Run();
    EXPECT_EQ(Subscribers(0), (std::vector<uint32_t>{1}));

    // The random generator takes a new value at each restart, that is at each sequence start.
    std::vector<int> starts;
    std::vector<int> changes;
    float last = SharedOutput(1);
    for (int block = 0; block < 2005; ++block)
    {
        Run();
        if (mManager->GetSlot(0).GetSequencer().IsSequenceStart())
            starts.push_back(block);
        if (SharedOutput(1) != last)
            changes.push_back(block);
        last = SharedOutput(1);
    }
    // Two steps of 0.25 s: a sequence start every 0.5 s, about every 501 blocks.
    ASSERT_GE(starts.size(), 3u);
    for (std::size_t k = 1; k < starts.size(); ++k)
        EXPECT_NEAR(starts[k] - starts[k - 1], 501, 2);
    ASSERT_EQ(changes.size(), starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k)
    {
        EXPECT_GE(changes[k], starts[k]) << k;
        EXPECT_LE(changes[k] - starts[k], 1) << k;
    }
}

TEST_F(ModulatorSlotsTest, FunctionDataReachesEveryCopy)
{
    const float points[] = {0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.0f};
    std::vector<unsigned char> blob(4 + sizeof points);
    const uint32_t count = 2;
    std::memcpy(blob.data(), &count, 4);
    std::memcpy(blob.data() + 4, points, sizeof points);
    EXPECT_FALSE(mManager->SetFunctionData(1, blob.data(), blob.size() - 1));
    EXPECT_FALSE(mManager->SetFunctionData(3, blob.data(), blob.size()));
    EXPECT_TRUE(mManager->SetFunctionData(1, blob.data(), blob.size()));
    for (uint32_t c = 0; c < 8; ++c)
    {
        const auto& copyPoints = mManager->GetSlot(1).Functions().GetCopy(c).GetPoints();
        ASSERT_EQ(copyPoints.size(), 2u) << c;
        EXPECT_EQ(copyPoints[1].y, 1.0f);
    }
    EXPECT_TRUE(mManager->GetSlot(0).Functions().GetCopy(0).GetPoints().empty());
}

TEST_F(ModulatorSlotsTest, DestinationBaseValues)
{
    Set(1, kDadsrBase + dsp::DADSR::kSustain, 0.25f);
    Set(2, kVoiceModulatorBase + VoiceModulator<8, 8>::kScale, 0.5f);
    EXPECT_FLOAT_EQ(mManager->GetDestinationBaseValue(119 + 12), 0.25f);
    EXPECT_FLOAT_EQ(mManager->GetDestinationBaseValue(156), 0.5f);
    EXPECT_EQ(mManager->GetDestinationBaseValue(99), 0.0f);
    EXPECT_EQ(mManager->GetDestinationBaseValue(157), 0.0f);
}

} // namespace
} // namespace Norvane::engine
