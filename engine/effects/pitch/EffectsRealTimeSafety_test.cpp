// The effect modules' audio-thread operations must not allocate once prepared. This file replaces
// the global allocation functions of the test program (engine_effects_tests) with counting ones;
// it must stay the only file of that program that does so. Effects of other families can add their
// own cases here.
#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/effects/delay/SpaceEchoLite.h"
#include "engine/effects/pitch/OctaverDelay.h"
#include "engine/effects/pitch/PitchShiftDelay.h"
#include "engine/effects/stereo/StereoPan.h"
#include "engine/tables/EngineTables.h"

#include "basictools/testsupport/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>

KESTREL_COUNTING_ALLOCATION_FUNCTIONS

using Norvane::testing::AllocationCounter;

namespace Norvane::dsp {
namespace {

constexpr uint32_t kBlock = 64;
constexpr float kRate = 48000.0f;

class EffectsRealTimeSafetyTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(Norvane::engine::BuildEngineTables()); }

    /// Prepares the module (allocations allowed), then counts the allocations of: the first
    /// blocks with every modulation input connected, a parameter change made between blocks by
    /// `change`, and a reset followed by more blocks.
    static int CountBlockAllocations(Module& module, uint32_t numInputs, const std::function<void()>& change)
    {
        testing::BlockRunner runner(numInputs, 2, kBlock);
        for (uint32_t input = 2; input < numInputs; ++input)
            runner.Connect(input, 0.1f);
        module.Prepare(kRate, static_cast<int>(kBlock));
        for (uint32_t i = 0; i < kBlock; ++i)
        {
            runner.In(0)[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
            runner.In(1)[i] = -runner.In(0)[i];
        }
        AllocationCounter counter;
        for (int block = 0; block < 20; ++block)
            runner.Run(module);
        change();
        for (int block = 0; block < 20; ++block)
            runner.Run(module);
        module.ResetModule(true);
        for (int block = 0; block < 20; ++block)
            runner.Run(module);
        return counter.Count();
    }
};

TEST_F(EffectsRealTimeSafetyTest, CounterSeesAllocations)
{
    AllocationCounter counter;
    auto buffer = std::make_unique<float[]>(16);
    buffer[0] = 1.0f;
    EXPECT_GT(counter.Count(), 0);
}

TEST_F(EffectsRealTimeSafetyTest, TapeEchoProcessesWithoutAllocating)
{
    SpaceEchoLite echo("TapeEcho");
    echo.SetPlainValue(SpaceEchoLite::kDelayTime, 80.0f);
    echo.SetPlainValue(SpaceEchoLite::kIntensity, 1.1f);
    EXPECT_EQ(CountBlockAllocations(echo, 10,
                                    [&] {
                                        echo.SetPlainValue(SpaceEchoLite::kDelayType, 1.0f);
                                        echo.SetPlainValue(SpaceEchoLite::kDelayTimeType, 2.0f);
                                        echo.SetPlainValue(SpaceEchoLite::kConfInGainCompensated, -12.0f);
                                    }),
              0);
}

TEST_F(EffectsRealTimeSafetyTest, PitchShiftVoiceProcessesWithoutAllocating)
{
    PitchShiftDelay voice("PitchShiftDelay1");
    voice.SetPlainValue(PitchShiftDelay::kPitchShift, 7.0f);
    voice.SetPlainValue(PitchShiftDelay::kSpray, 100.0f);
    EXPECT_EQ(CountBlockAllocations(voice, 2,
                                    [&] {
                                        voice.SetPlainValue(PitchShiftDelay::kStereo, 0.0f);
                                        voice.SetPlainValue(PitchShiftDelay::kMidiSync, 1.0f);
                                    }),
              0);
}

TEST_F(EffectsRealTimeSafetyTest, OctaverProcessesWithoutAllocating)
{
    OctaverDelay octaver("OctaverDelay");
    constexpr uint32_t own = OctaverDelay::kNumChildParams;
    octaver.SetPlainValue(own + OctaverDelay::kMode, 1.0f);
    octaver.SetPlainValue(own + OctaverDelay::kFeedback, 0.6f);
    EXPECT_EQ(CountBlockAllocations(octaver, 11, [&] { octaver.SetPlainValue(own + OctaverDelay::kMode, 2.0f); }), 0);
}

TEST_F(EffectsRealTimeSafetyTest, StereoPanProcessesWithoutAllocating)
{
    StereoPan panner("StereoPan");
    constexpr uint32_t own = StereoPan::kNumChildParams;
    panner.SetNormalizedValue(LFO::kAmp, 1.0f);
    panner.SetPlainValue(own + StereoPan::kAmount, 1.0f);
    EXPECT_EQ(CountBlockAllocations(panner, 5,
                                    [&] {
                                        panner.SetNormalizedValue(own + StereoPan::kLoMono, 1.0f);
                                        panner.SetPlainValue(own + StereoPan::kPanMode, 1.0f);
                                        panner.SetPlainValue(own + StereoPan::kLoMonoCutoff, 80.0f);
                                    }),
              0);
}

} // namespace
} // namespace Norvane::dsp
