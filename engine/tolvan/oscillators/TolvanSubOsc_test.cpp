#include "engine/tolvan/oscillators/TolvanSubOsc.h"

#include "engine/dsp/oscillators/OscillatorTestSupport.h"
#include "engine/dsp/oscillators/PolyBlepResidual.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Norvane::Processor {
namespace {

using dsp::testing::ModuleRunner;
using dsp::testing::SignalBuffer;

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 48;

// A sub-oscillator following a hand-made master phase of a fixed frequency.
class TolvanSubOscTest : public ::testing::Test
{
protected:
    TolvanSubOscTest()
    {
        mRunner.Connect(1, mMasterPhase.data());
        mRunner.Connect(2, mMasterIncrement.data());
        mSub.Prepare(kRate, kBlock);
        mSub.SetNormalizedValue(TolvanSubOsc::kComputeOutput, 1.0f);
    }

    std::vector<float> Render(float masterHz, std::size_t count)
    {
        const float increment = masterHz / kRate;
        mMasterIncrement.Fill(increment);
        std::vector<float> result;
        while (result.size() < count)
        {
            for (uint32_t k = 0; k < kBlock; ++k)
            {
                mPhase = dsp::WrapPhase(mPhase + increment);
                mMasterPhase[k] = mPhase;
            }
            mRunner.Run(mSub);
            result.insert(result.end(), mRunner.Output(0), mRunner.Output(0) + kBlock);
        }
        result.resize(count);
        return result;
    }

    TolvanSubOsc mSub{"SubOsc"};
    SignalBuffer mMasterPhase{kBlock};
    SignalBuffer mMasterIncrement{kBlock};
    ModuleRunner mRunner{TolvanSubOsc::kNumInputs, TolvanSubOsc::kNumOutputs, kBlock};
    float mPhase = 0.0f;
};

TEST_F(TolvanSubOscTest, RangeDividesTheMastersFrequency)
{
    struct Case
    {
        float rangeNormalized;
        double divider;
    };
    for (const Case c : {Case{0.0f, 1.0}, Case{0.5f, 2.0}, Case{1.0f, 4.0}})
    {
        for (const float waveform : {0.0f, 0.5f})  // sine, saw
        {
            mSub.SetNormalizedValue(TolvanSubOsc::kRange, c.rangeNormalized);
            mSub.SetNormalizedValue(TolvanSubOsc::kWaveform, waveform);
            const std::vector<float> samples = Render(400.0f, 48000);
            const std::vector<double> power =
                dsp::testing::PowerSpectrum(samples.data() + 4800, 32768, dsp::testing::WindowKind::BlackmanHarris);
            if (waveform == 0.0f)
            {
                EXPECT_NEAR(dsp::testing::PeakFrequency(power, kRate), 400.0 / c.divider, 0.5)
                    << "range " << c.rangeNormalized;
            }
            EXPECT_NEAR(dsp::testing::ZeroCrossingFrequency(samples, kRate, 4800), 400.0 / c.divider, 0.05)
                << "range " << c.rangeNormalized << " waveform " << waveform;
        }
    }
}

TEST_F(TolvanSubOscTest, WrapCountTogglesWithRangeOneAndNeverMovesBackwards)
{
    mSub.SetNormalizedValue(TolvanSubOsc::kRange, 0.5f);
    std::vector<uint32_t> counts;
    for (int block = 0; block < 10; ++block)
    {
        Render(1000.0f, kBlock);  // exactly one master cycle per block
        counts.push_back(mSub.GetWrapCount());
    }
    for (std::size_t k = 1; k < counts.size(); ++k)
        EXPECT_NE(counts[k], counts[k - 1]);

    const uint32_t before = mSub.GetWrapCount();
    mMasterIncrement.Fill(-0.01f);
    for (int block = 0; block < 10; ++block)
    {
        for (uint32_t k = 0; k < kBlock; ++k)
        {
            mPhase = dsp::WrapPhase(mPhase - 0.01f);
            mMasterPhase[k] = mPhase;
        }
        mRunner.Run(mSub);
    }
    EXPECT_EQ(mSub.GetWrapCount(), before);
}

TEST_F(TolvanSubOscTest, LevelsAndPulseWidthOfTheWaveforms)
{
    // Saw: 5.475 x the core's saw; sine: -4.425 x the sine.
    mSub.SetNormalizedValue(TolvanSubOsc::kWaveform, 0.5f);
    std::vector<float> saw = Render(100.0f, 9600);
    EXPECT_NEAR(dsp::testing::RmsLevel(saw.data() + 4800, 4800), 5.475 / std::sqrt(3.0), 0.05);
    mSub.SetNormalizedValue(TolvanSubOsc::kWaveform, 0.0f);
    std::vector<float> sine = Render(100.0f, 9600);
    EXPECT_NEAR(dsp::testing::RmsLevel(sine.data() + 4800, 4800), 4.425 / std::sqrt(2.0), 0.02);

    // "PW" 0.1: the core's width is 0.9, so with polarity off the output is -4.425 for 90 % of the cycle.
    mSub.SetNormalizedValue(TolvanSubOsc::kWaveform, 1.0f);
    mSub.SetNormalizedValue(TolvanSubOsc::kPW, 0.0f);
    std::vector<float> pulse = Render(100.0f, 48000);
    double sum = 0.0;
    for (std::size_t k = 4800; k < pulse.size(); ++k)
        sum += pulse[k];
    EXPECT_NEAR(sum / static_cast<double>(pulse.size() - 4800), 4.425 * (0.1 - 0.9), 0.02);  // 90 % low
}

TEST_F(TolvanSubOscTest, KeepsSoundingAfterAResetThatMarksNoParameter)
{
    mSub.SetNormalizedValue(TolvanSubOsc::kRange, 0.5f);
    Render(400.0f, 960);
    mSub.ResetModule(false);
    const std::vector<float> samples = Render(400.0f, 24000);
    EXPECT_GT(dsp::testing::RmsLevel(samples.data() + 960, samples.size() - 960), 2.5);
    EXPECT_NEAR(dsp::testing::ZeroCrossingFrequency(samples, kRate, 960), 200.0, 0.1);
}

TEST_F(TolvanSubOscTest, ComputeOutputOffLeavesTheOutputAndLaterOnStartsClean)
{
    mSub.SetNormalizedValue(TolvanSubOsc::kComputeOutput, 0.0f);
    std::fill_n(mRunner.Output(0), kBlock, 3.0f);
    Render(400.0f, kBlock);
    for (uint32_t k = 0; k < kBlock; ++k)
        EXPECT_EQ(mRunner.Output(0)[k], 3.0f);
    mSub.SetNormalizedValue(TolvanSubOsc::kComputeOutput, 1.0f);
    const std::vector<float> samples = Render(400.0f, kBlock);
    EXPECT_GT(dsp::testing::RmsLevel(samples.data(), kBlock), 1.0);
    // The post filter starts from cleared history: its first output is 0.014249 x the first input.
    EXPECT_LT(std::fabs(samples[0]), 0.1f);
}

TEST(TolvanSubOscDiscard, DiscardedBlocksLeaveTheSubOscillatorWhereRenderedOnesWould)
{
    // One sub renders every block, its twin discards a pattern of them, both following a master
    // whose increment changes from sample to sample (a pitch sweep). Wrap counts and every block
    // the twin renders agree bit for bit, for each waveform and range, with the pulse width moving.
    for (int waveform = 0; waveform < 3; ++waveform)
    {
        for (int range = 0; range < 3; ++range)
        {
            TolvanSubOsc rendered("SubOsc");
            TolvanSubOsc twin("SubOsc");
            SignalBuffer phase(kBlock), increment(kBlock), width(kBlock);
            ModuleRunner a(TolvanSubOsc::kNumInputs, TolvanSubOsc::kNumOutputs, kBlock);
            ModuleRunner b(TolvanSubOsc::kNumInputs, TolvanSubOsc::kNumOutputs, kBlock);
            for (ModuleRunner* runner : {&a, &b})
            {
                runner->Connect(0, width.data());
                runner->Connect(1, phase.data());
                runner->Connect(2, increment.data());
            }
            width.SetModulated(true);
            for (TolvanSubOsc* sub : {&rendered, &twin})
            {
                sub->Prepare(kRate, kBlock);
                sub->SetNormalizedValue(TolvanSubOsc::kComputeOutput, 1.0f);
                sub->SetNormalizedValue(TolvanSubOsc::kWaveform, static_cast<float>(waveform) / 3.0f);
                sub->SetNormalizedValue(TolvanSubOsc::kRange, static_cast<float>(range) / 3.0f);
            }
            float master = 0.3f;
            for (uint32_t block = 0; block < 120; ++block)
            {
                for (uint32_t k = 0; k < kBlock; ++k)
                {
                    const float step = 0.004f + 0.03f * static_cast<float>((block * kBlock + k) % 997) / 997.0f;
                    master = dsp::WrapPhase(master + step);
                    phase[k] = master;
                    increment[k] = step;
                }
                width.Fill(0.3f * std::sin(0.2f * static_cast<float>(block)));
                const bool discard = block % 4 != 0 && block % 7 != 2;
                if (discard)
                    twin.DiscardNextBlock();
                a.Run(rendered);
                b.Run(twin);
                ASSERT_EQ(rendered.GetWrapCount(), twin.GetWrapCount()) << waveform << " " << range << " " << block;
                if (discard)
                    continue;
                for (uint32_t k = 0; k < kBlock; ++k)
                    ASSERT_EQ(std::bit_cast<uint32_t>(a.Output(0)[k]), std::bit_cast<uint32_t>(b.Output(0)[k]))
                        << "waveform " << waveform << " range " << range << " block " << block << " sample " << k;
            }
        }
    }
}

} // namespace
} // namespace Norvane::Processor
