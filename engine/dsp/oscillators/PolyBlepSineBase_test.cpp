#include "engine/dsp/oscillators/PolyBlepSineBase.h"

#include "engine/dsp/oscillators/OscillatorTestSupport.h"
#include "engine/dsp/oscillators/SyncedCoreRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

using Sine = PolyBlepSineBase<1>;

TEST(PolyBlepSine, FreeRunningOutputIsTheSineOfThePhase)
{
    Sine sine("PolyBlepSine");
    sine.Prepare(48000.0f, 16);
    sine.SetNormalizedValue(Sine::kOn, 1.0f);
    sine.SetNormalizedValue(Sine::kAAOn, 1.0f);
    testing::ModuleRunner runner(Sine::kNumInputs, Sine::kNumOutputs, 16);
    testing::SignalBuffer phase(16), increment(16, 0.01f);
    runner.Connect(0, phase.data());
    runner.Connect(1, increment.data());
    for (uint32_t k = 0; k < 16; ++k)
        phase[k] = 0.06f * static_cast<float>(k);
    runner.Run(sine);
    for (uint32_t k = 0; k < 16; ++k)
        EXPECT_NEAR(runner.Output(0)[k], std::sin(2.0 * std::numbers::pi * phase[k]), 1e-6);
}

TEST(PolyBlepSine, HardSyncCorrectionReducesTheAliasing)
{
    for (const testing::SyncCase sync : {testing::SyncCase{0.0f, 1570.0f}, testing::SyncCase{0.3f, 2900.0f},
                                         testing::SyncCase{0.6f, -1570.0f}})
    {
        for (float sample : testing::RenderSyncedCore<Sine>(true, sync.restartPhase, sync.slaveHz, 4096))
            ASSERT_LE(std::fabs(sample), 1.2f);
        const double improvementDb = testing::SyncAliasImprovementDb<Sine>(sync.restartPhase, sync.slaveHz);
        RecordProperty("SyncAliasImprovementDb_" + std::to_string(sync.restartPhase) + "_" +
                           std::to_string(sync.slaveHz),
                       std::to_string(improvementDb));
        // Measured 28 to 30 dB, backwards too.
        EXPECT_GE(improvementDb, 25.0) << "H " << sync.restartPhase << ", slave " << sync.slaveHz << " Hz";
    }
}

} // namespace
} // namespace Norvane::dsp
