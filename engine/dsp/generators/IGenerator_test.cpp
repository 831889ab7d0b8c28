#include "engine/dsp/generators/IGenerator.h"

#include "engine/dsp/generators/GeneratorTestHarness.h"
#include "engine/tables/EngineTables.h"
#include "engine/tables/TempoSyncTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::BlockDriver;
using testing::PulseGate;

// A generator that renders nothing and remembers how many steps Render saw.
class ProbeGenerator : public IGenerator
{
public:
    ProbeGenerator() : IGenerator("Probe", 1, 1, std::vector<std::string>{})
    {
        mRateModMode = 2;
        mRateModInput = 0;
    }
    bool Render(ProcessContext& context) override
    {
        mRenderedSteps = context.mNumSamples;
        return true;
    }
    uint32_t mRenderedSteps = 0;
};

struct Trace
{
    std::vector<float> phase;
    std::vector<float> trigger;
    std::vector<std::size_t> TriggerPositions() const
    {
        std::vector<std::size_t> positions;
        for (std::size_t j = 0; j < trigger.size(); ++j)
            if (trigger[j] > 0.5f)
                positions.push_back(j);
        return positions;
    }
};

class GeneratorTest : public ::testing::Test
{
protected:
    static constexpr float kSampleRate = 48000.0f;
    static constexpr uint32_t kBlock = 64;

    void SetUp() override
    {
        ASSERT_TRUE(engine::BuildEngineTables());
        Fresh();
    }

    // A new generator, prepared (each case of a table starts from the defaults).
    void Fresh()
    {
        mGenerator = std::make_unique<ProbeGenerator>();
        mGenerator->Prepare(kSampleRate, kBlock);
        mDriver.Context().mPlaying = 0;
        mDriver.Context().mSongPosition = 0.0f;
    }

    // Runs whole blocks covering at least `samples` samples and records the per-step buffers.
    Trace Run(std::size_t samples)
    {
        Trace trace;
        const std::size_t blocks = (samples + kBlock - 1) / kBlock;
        for (std::size_t b = 0; b < blocks; ++b)
        {
            mDriver.Run(*mGenerator);
            const uint32_t steps = mGenerator->mRenderedSteps;
            trace.phase.insert(trace.phase.end(), mGenerator->GetPhaseBuffer(), mGenerator->GetPhaseBuffer() + steps);
            trace.trigger.insert(trace.trigger.end(), mGenerator->GetTriggerBuffer(),
                                 mGenerator->GetTriggerBuffer() + steps);
        }
        return trace;
    }

    void SetFreeRate(float hz) { mGenerator->SetPlainValue(IGenerator::kRateUnSynced, hz); }
    void SetSynced(float step, float type)
    {
        mGenerator->SetPlainValue(IGenerator::kMidiSync, 1.0f);
        mGenerator->SetPlainValue(IGenerator::kRateSynced, step);
        mGenerator->SetPlainValue(IGenerator::kRateSyncedType, type);
    }
    void SetMode(int mode) { mGenerator->SetPlainValue(IGenerator::kMode, static_cast<float>(mode)); }

    std::unique_ptr<ProbeGenerator> mGenerator;
    BlockDriver mDriver{1, 1, kBlock};
};

TEST_F(GeneratorTest, AllRatesTableOfTheDefaultSyncTable)
{
    const std::vector<float>& table = mGenerator->GetAllRateTable();
    ASSERT_EQ(table.size(), 27u);
    EXPECT_FLOAT_EQ(table[0], 12.0f);
    EXPECT_FLOAT_EQ(table[1], 8.0f);
    EXPECT_FLOAT_EQ(table[2], 6.0f);
    EXPECT_FLOAT_EQ(table.back(), 1.0f / 48.0f);
    for (std::size_t k = 1; k < table.size(); ++k)
        EXPECT_GE(table[k - 1], table[k]);
    EXPECT_EQ(mGenerator->GetSyncTable().size(), 9u);
    EXPECT_FLOAT_EQ(mGenerator->GetParam(IGenerator::kRateSynced).mNumSteps, 9.0f);
    EXPECT_FLOAT_EQ(mGenerator->GetParam(IGenerator::kAllRateSynced).mNumSteps, 27.0f);
}

TEST_F(GeneratorTest, SetSyncTableResizesBothSyncedParameters)
{
    const std::vector<float>& modulatorRates = engine::ModulatorSyncRates;
    mGenerator->SetSyncTable(modulatorRates);
    EXPECT_FLOAT_EQ(mGenerator->GetParam(IGenerator::kRateSynced).mNumSteps, 10.0f);
    EXPECT_FLOAT_EQ(mGenerator->GetParam(IGenerator::kAllRateSynced).mNumSteps, 30.0f);
    EXPECT_FLOAT_EQ(mGenerator->GetAllRateTable().front(), 24.0f);
    // The highest step of the new table maps to its last entry.
    mGenerator->SetNormalizedValue(IGenerator::kRateSynced, 1.0f);
    EXPECT_FLOAT_EQ(mGenerator->GetParam(IGenerator::kRateSynced).GetPlain(), 9.0f);
}

// After a gate-on in mode 0 or 1 the next block starts with a trigger at the initial phase.
TEST_F(GeneratorTest, GateOnStartsAtTheInitialPhaseWithATrigger)
{
    struct Case
    {
        int mode;
        float degrees;
        bool synced;
    };
    const Case cases[] = {{0, 0.0f, false}, {1, 0.0f, false}, {1, 90.0f, false}, {0, 200.0f, false},
                          {1, 0.0f, true},  {0, 90.0f, true},  {1, 270.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " phase " << c.degrees << " synced " << c.synced);
        Fresh();
        SetMode(c.mode);
        SetFreeRate(3.0f);
        if (c.synced)
            SetSynced(5.0f, 0.0f);
        mGenerator->SetPlainValue(IGenerator::kPhaseInit, c.degrees);
        Run(1000);
        PulseGate(*mGenerator, IGenerator::kGateIn);
        const Trace trace = Run(kBlock);
        EXPECT_EQ(trace.trigger[0], 1.0f);
        EXPECT_NEAR(trace.phase[0], c.degrees / 360.0f, 1e-6);
        EXPECT_EQ(trace.TriggerPositions().size(), 1u);
    }
}

TEST_F(GeneratorTest, FreeOneShotRampsOneCycleThenHolds)
{
    SetMode(IGenerator::kModeOneShot);
    SetFreeRate(1.0f);
    PulseGate(*mGenerator, IGenerator::kGateIn);
    const Trace trace = Run(96000);
    EXPECT_EQ(trace.TriggerPositions(), std::vector<std::size_t>{0});
    for (std::size_t j = 1; j < 48000; ++j)
        ASSERT_GT(trace.phase[j], trace.phase[j - 1]) << j;
    EXPECT_NEAR(trace.phase[24000], 0.5f, 1e-5);
    EXPECT_NEAR(trace.phase[47999], 47999.0f / 48000.0f, 1e-5);
    for (std::size_t j = 48000; j < trace.phase.size(); ++j)
        ASSERT_EQ(trace.phase[j], 0.999999f) << j;
    EXPECT_TRUE(mGenerator->IsOneShotDone());

    // Gate off changes nothing; a new gate-on starts it again.
    mGenerator->SetNormalizedValue(IGenerator::kGateIn, 0.0f);
    EXPECT_EQ(Run(kBlock).phase[0], 0.999999f);
    PulseGate(*mGenerator, IGenerator::kGateIn);
    const Trace again = Run(kBlock);
    EXPECT_EQ(again.trigger[0], 1.0f);
    EXPECT_EQ(again.phase[0], 0.0f);
}

TEST_F(GeneratorTest, GateInModeTwoDoesNotRestart)
{
    SetMode(IGenerator::kModeFree);
    SetFreeRate(5.0f);
    const Trace before = Run(3000);
    PulseGate(*mGenerator, IGenerator::kGateIn);
    const Trace after = Run(kBlock);
    EXPECT_EQ(after.trigger[0], 0.0f);
    EXPECT_NEAR(after.phase[0], before.phase.back() + 5.0f / kSampleRate, 1e-6);
}

// Swing 75 makes the first cycle of each pair 1.5 periods long and the second 0.5; 50 is neutral.
TEST_F(GeneratorTest, SwingSplitsPairsOfCycles)
{
    struct Case
    {
        float swing;
        bool synced;
        double first;
        double second;
    };
    // Free: 10 Hz = 4800 samples per cycle; synced: a quarter note at 120 BPM = 24000 samples.
    const Case cases[] = {{50.0f, false, 4800, 4800}, {75.0f, false, 7200, 2400}, {60.0f, false, 5760, 3840},
                          {50.0f, true, 24000, 24000}, {75.0f, true, 36000, 12000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "swing " << c.swing << " synced " << c.synced);
        Fresh();
        SetMode(IGenerator::kModeRetrigger);
        SetFreeRate(10.0f);
        if (c.synced)
            SetSynced(5.0f, 0.0f);
        mGenerator->SetPlainValue(IGenerator::kSwing, c.swing);
        PulseGate(*mGenerator, IGenerator::kGateIn);
        const auto positions = Run(static_cast<std::size_t>(2.2 * (c.first + c.second))).TriggerPositions();
        ASSERT_GE(positions.size(), 5u);
        for (std::size_t t = 1; t < 5; ++t)
        {
            const double expected = (t % 2 == 1) ? c.first : c.second;
            EXPECT_NEAR(static_cast<double>(positions[t] - positions[t - 1]), expected, 1.0) << t;
        }
    }
}

TEST_F(GeneratorTest, PhaseInitChangeShiftsThePhaseWithoutTrigger)
{
    struct Case
    {
        bool synced;
    };
    for (const Case c : {Case{false}, Case{true}})
    {
        SCOPED_TRACE(c.synced ? "synced" : "free");
        Fresh();
        SetMode(IGenerator::kModeRetrigger);
        SetFreeRate(2.0f);
        if (c.synced)
            SetSynced(5.0f, 0.0f);
        PulseGate(*mGenerator, IGenerator::kGateIn);
        const Trace before = Run(64 * 40); // phase about 0.107
        mGenerator->SetPlainValue(IGenerator::kPhaseInit, 90.0f);
        const Trace after = Run(kBlock);
        EXPECT_TRUE(after.TriggerPositions().empty());
        EXPECT_NEAR(after.phase[0], before.phase.back() + 2.0f / kSampleRate + 0.25f, 1e-5);
    }
}

// At 120 quarter notes per minute a quarter-note step cycles at 2 Hz, its triplet at 3 Hz and its
// dotted form at 4/3 Hz.
TEST_F(GeneratorTest, SyncedRatesFollowTheTempo)
{
    struct Case
    {
        float type;
        double hz;
    };
    for (const Case c : {Case{0.0f, 2.0}, Case{1.0f, 3.0}, Case{2.0f, 4.0 / 3.0}})
    {
        SCOPED_TRACE(::testing::Message() << "type " << c.type);
        Fresh();
        SetMode(IGenerator::kModeRetrigger);
        SetSynced(5.0f, c.type);
        PulseGate(*mGenerator, IGenerator::kGateIn);
        const auto positions = Run(static_cast<std::size_t>(kSampleRate * 3.1)).TriggerPositions();
        ASSERT_GE(positions.size(), 4u);
        const double period = static_cast<double>(positions.back() - positions.front()) / (positions.size() - 1);
        EXPECT_NEAR(kSampleRate / period, c.hz, 1e-3);
        EXPECT_NEAR(mGenerator->GetCurrentFrequency(), c.hz, 1e-4);
    }
}

TEST_F(GeneratorTest, ControlRateAdvancesOneStepPerBlock)
{
    SetMode(IGenerator::kModeRetrigger);
    SetFreeRate(1.0f);
    mGenerator->SetPlainValue(IGenerator::kControlRate, 1.0f);
    PulseGate(*mGenerator, IGenerator::kGateIn);
    const Trace trace = Run(kBlock * 10);
    ASSERT_EQ(trace.phase.size(), 10u);
    EXPECT_EQ(mGenerator->mRenderedSteps, 1u);
    EXPECT_EQ(trace.trigger[0], 1.0f);
    for (std::size_t b = 1; b < trace.phase.size(); ++b)
        EXPECT_NEAR(trace.phase[b] - trace.phase[b - 1], 64.0f / kSampleRate, 1e-7);
    for (uint32_t j = 0; j < kBlock; ++j)
        EXPECT_EQ(mGenerator->GetRateBuffer()[j], 1.0f);
}

TEST_F(GeneratorTest, KeyboardTrackingScalesTheRate)
{
    struct Case
    {
        bool synced;
        float noteHz;
        double factor;
    };
    // Synced exponents are whole octaves: 0.52 octave rounds to 1, 0.38 to 0.
    const Case cases[] = {{false, 523.2512f, 2.0}, {false, 261.6256f, 1.0}, {true, 375.0f, 2.0}, {true, 340.0f, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "synced " << c.synced << " note " << c.noteHz);
        Fresh();
        SetMode(IGenerator::kModeRetrigger);
        SetFreeRate(2.0f);
        if (c.synced)
            SetSynced(5.0f, 0.0f);
        mGenerator->SetPlainValue(IGenerator::kKbTracking, 1.0f);
        mGenerator->SetPlainValue(IGenerator::kKbTrackingAmount, 100.0f);
        mGenerator->SetPlainValue(IGenerator::kKbTrackingFreq, c.noteHz);
        PulseGate(*mGenerator, IGenerator::kGateIn);
        const auto positions = Run(static_cast<std::size_t>(kSampleRate * 2.1)).TriggerPositions();
        ASSERT_GE(positions.size(), 3u);
        EXPECT_NEAR(static_cast<double>(positions[2] - positions[1]), 24000.0 / c.factor, 1.0);
    }
}

TEST_F(GeneratorTest, FreeRunningSyncedAlignsWithTheSongWhenTransportStarts)
{
    SetMode(IGenerator::kModeFree);
    SetSynced(5.0f, 0.0f); // one cycle per quarter note
    Run(5000);
    mDriver.Context().mPlaying = 1;
    mDriver.Context().mSongPosition = 6.25f;
    const Trace trace = Run(kBlock);
    EXPECT_NEAR(trace.phase[0], 0.25f, 1e-4);
}

// A host loop that jumps back several bars produces no trigger and no phase jump in mode 1; in mode 2
// with "SppHardFollow" the phase follows the song position.
TEST_F(GeneratorTest, HostLoopJumpBack)
{
    struct Case
    {
        int mode;
        bool hardFollow;
    };
    for (const Case c : {Case{IGenerator::kModeRetrigger, false}, Case{IGenerator::kModeFree, true}})
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
        Fresh();
        SetMode(c.mode);
        SetSynced(4.0f, 0.0f); // a half note: 2 beats per cycle
        mGenerator->SetPlainValue(IGenerator::kSppHardFollow, c.hardFollow ? 1.0f : 0.0f);
        PulseGate(*mGenerator, IGenerator::kGateIn);
        ProcessContext& context = mDriver.Context();
        context.mPlaying = 1;
        const double beatsPerBlock = kBlock * 120.0 / 60.0 / kSampleRate;
        double position = 40.0;
        Trace last;
        for (int b = 0; b < 300; ++b)
        {
            context.mSongPosition = static_cast<float>(position);
            last = Run(kBlock);
            position += beatsPerBlock;
        }
        // Jump back 8 bars plus half a beat.
        position -= 32.5;
        context.mSongPosition = static_cast<float>(position);
        const Trace jumped = Run(kBlock);
        const float expected = last.phase.back() + static_cast<float>(0.5 / (2.0 * kSampleRate) * 2.0);
        if (c.hardFollow)
        {
            EXPECT_NEAR(jumped.phase[0], std::fmod(position, 2.0) / 2.0, 1e-3);
        }
        else
        {
            EXPECT_TRUE(jumped.TriggerPositions().empty());
            EXPECT_NEAR(jumped.phase[0], expected, 1e-4);
        }
    }
}

} // namespace
} // namespace Norvane::dsp
