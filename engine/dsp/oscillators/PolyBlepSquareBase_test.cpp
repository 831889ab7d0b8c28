#include "engine/dsp/oscillators/PolyBlepSquareBase.h"

#include "engine/dsp/oscillators/OscillatorTestSupport.h"
#include "engine/dsp/oscillators/PolyBlepResidual.h"
#include "engine/dsp/oscillators/SyncedCoreRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace Norvane::dsp {
namespace {

using Square = PolyBlepSquareBase<1>;
using testing::ModuleRunner;
using testing::SignalBuffer;

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 32;

// A square core fed with a free-running phase of the given increment.
class SquareTest : public ::testing::Test
{
protected:
    SquareTest()
    {
        for (uint32_t k = 0; k < 6; ++k)
        {
            mBundle[k] = SignalBuffer(kBlock, k == 3 || k == 4 ? kNoDiscontinuity : 0.0f);
            mRunner.Connect(k, mBundle[k].data());
        }
        mSquare.Prepare(kRate, kBlock);
        mSquare.SetNormalizedValue(Square::kOn, 1.0f);
        mSquare.SetNormalizedValue(Square::kAAOn, 1.0f);
    }

    /// Renders count samples at the increment, the pulse width from input 5 when pwm is set.
    std::vector<float> Render(float increment, std::size_t count)
    {
        std::vector<float> result;
        mBundle[1].Fill(increment);
        while (result.size() < count)
        {
            for (uint32_t k = 0; k < kBlock; ++k)
            {
                mPhase = WrapPhase(mPhase + increment);
                mBundle[0][k] = mPhase;
            }
            mRunner.Run(mSquare);
            result.insert(result.end(), mRunner.Output(0), mRunner.Output(0) + kBlock);
        }
        return result;
    }

    Square mSquare{"PolyBlepSquare"};
    SignalBuffer mBundle[6];
    ModuleRunner mRunner{Square::kNumInputs, Square::kNumOutputs, kBlock};
    float mPhase = 0.0f;
};

TEST_F(SquareTest, PulseWidthInputOutsideTheRangeIsClamped)
{
    mSquare.SetNormalizedValue(Square::kPWMOn, 1.0f);
    struct Case
    {
        float widthInput;
        float level;
    };
    for (const Case c : {Case{1.3f, 1.0f}, Case{-0.2f, -1.0f}})
    {
        mBundle[5].Fill(c.widthInput);
        for (float sample : Render(0.013f, 2048))
            ASSERT_NEAR(sample, c.level, 1e-5f) << "width input " << c.widthInput;
    }
}

TEST_F(SquareTest, DutyCycleFollowsThePulseWidth)
{
    mSquare.SetNormalizedValue(Square::kPulseWidth, 0.25f);
    const std::vector<float> samples = Render(100.0f / kRate, 48000);
    const double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
    EXPECT_NEAR(mean, 0.25 - 0.75, 2e-3);
    // +1 while the phase is below the width, -1 after it.
    EXPECT_EQ(samples[100], 1.0f);
    EXPECT_EQ(samples[300], -1.0f);
}

TEST_F(SquareTest, AliasingOfA5kHzSquareIsAtLeast10dBBelowTheNaiveOne)
{
    constexpr std::size_t kSize = 8192;
    const float increment = 5000.0f / kRate;
    mSquare.SetNormalizedValue(Square::kPulseWidth, 0.5f);
    const std::vector<float> blep = Render(increment, kSize);
    std::vector<float> naive(kSize);
    float phase = 0.0f;
    for (float& sample : naive)
    {
        phase = WrapPhase(phase + increment);
        sample = phase < 0.5f ? 1.0f : -1.0f;
    }
    using testing::OffHarmonicEnergy;
    using testing::PowerSpectrum;
    using testing::WindowKind;
    const double blepAliases =
        OffHarmonicEnergy(PowerSpectrum(blep.data(), kSize, WindowKind::BlackmanHarris), 5000.0, kRate, 8);
    const double naiveAliases =
        OffHarmonicEnergy(PowerSpectrum(naive.data(), kSize, WindowKind::BlackmanHarris), 5000.0, kRate, 8);
    EXPECT_GE(10.0 * std::log10(naiveAliases / blepAliases), 10.0);
}

TEST(PolyBlepSquare, HardSyncCorrectionRemovesMostOfTheAliasing)
{
    // Default pulse width 0 is all low; use the half-width square through a derived core.
    struct HalfSquare : Square
    {
        explicit HalfSquare(std::string name) : Square(std::move(name)) { SetNormalizedValue(kPulseWidth, 0.5f); }
    };
    for (const testing::SyncCase sync : {testing::SyncCase{0.0f, 1570.0f}, testing::SyncCase{0.97f, 1570.0f},
                                         testing::SyncCase{0.7f, 1570.0f}, testing::SyncCase{0.47f, 1570.0f},
                                         testing::SyncCase{0.53f, -1570.0f}, testing::SyncCase{0.3f, -1570.0f},
                                         testing::SyncCase{0.02f, -1570.0f}})
    {
        for (float sample : testing::RenderSyncedCore<HalfSquare>(true, sync.restartPhase, sync.slaveHz, 4096))
            ASSERT_LE(std::fabs(sample), 1.0f);
        const double improvementDb = testing::SyncAliasImprovementDb<HalfSquare>(sync.restartPhase, sync.slaveHz);
        RecordProperty("SyncAliasImprovementDb_" + std::to_string(sync.restartPhase) + "_" +
                           std::to_string(sync.slaveHz),
                       std::to_string(improvementDb));
        // Measured 31 to 32 dB; a wrong sign in the edge terms next to a restart gives about 27.
        EXPECT_GE(improvementDb, 29.0) << "H " << sync.restartPhase << ", slave " << sync.slaveHz << " Hz";
    }
}

} // namespace
} // namespace Norvane::dsp
