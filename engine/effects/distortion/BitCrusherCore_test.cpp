#include "engine/effects/distortion/BitCrusherCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <vector>

namespace Norvane::dsp {
namespace {

constexpr uint32_t kBlock = 64;

// A bit crusher at full wet, 16 bits, stereo, holding samples; tests change what they need.
class CrusherRig
{
public:
    explicit CrusherRig(float rate = 48000.0f) : mRate(rate)
    {
        mCore.Seed(12345);
        mCore.Init(rate, kBlock);
        mCore.Clear();
        mCore.JumpWet(1.0f);
        mCore.SetBitDepth(16.0f);
        mCore.SetTargetRate(44100.0f);
        mCore.SetHoldMode(true);
        mCore.SetChannelCount(2);
    }

    /// Renders blocks; inputs/outputs give the context's buffer counts (feedback buffers 8, 9 / 2, 3).
    void Render(std::size_t blocks, const std::function<float(std::size_t)>& source, uint32_t inputs = 2,
                uint32_t outputs = 2)
    {
        std::vector<std::vector<float>> in(10, std::vector<float>(kBlock, 0.0f));
        std::vector<std::vector<float>> out(4, std::vector<float>(kBlock, -7.0f));
        std::vector<float*> inPtr, outPtr;
        for (uint32_t i = 0; i < inputs; ++i)
            inPtr.push_back(in[i].data());
        for (uint32_t o = 0; o < outputs; ++o)
            outPtr.push_back(out[o].data());
        ProcessContext context;
        context.mInputs = inPtr.data();
        context.mNumInputs = inputs;
        context.mOutputs = outPtr.data();
        context.mNumOutputs = outputs;
        context.mNumSamples = kBlock;
        for (std::size_t b = 0; b < blocks; ++b)
        {
            for (uint32_t k = 0; k < kBlock; ++k)
                in[0][k] = in[1][k] = source(b * kBlock + k);
            mCore.Process(context);
            for (uint32_t o = 0; o < 4; ++o)
                mOut[o].insert(mOut[o].end(), out[o].begin(), out[o].end());
        }
    }

    float mRate;
    BitCrusherCore mCore;
    std::vector<float> mOut[4];
};

float Sine(std::size_t k, double hz, float rate, float amplitude = 0.9f)
{
    return amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(k) / rate));
}

// Distances between the samples where the held output changes.
std::set<std::size_t> HoldLengths(const std::vector<float>& out, std::size_t from)
{
    std::set<std::size_t> lengths;
    std::size_t last = 0;
    for (std::size_t k = from; k < out.size(); ++k)
        if (out[k] != out[k - 1])
        {
            if (last != 0)
                lengths.insert(k - last);
            last = k;
        }
    return lengths;
}

TEST(BitCrusherCore, TwelveKilohertzAtFortyEightHoldsFourSamples)
{
    CrusherRig rig;
    rig.mCore.SetTargetRate(12000.0f);  // "Frequency" in frequency mode
    rig.Render(20, [](std::size_t k) { return Sine(k, 997.0, 48000.0f); });
    EXPECT_FLOAT_EQ(rig.mCore.GetPeriod(0), 4.0f);
    EXPECT_EQ(HoldLengths(rig.mOut[0], 8), (std::set<std::size_t>{4}));
    EXPECT_EQ(HoldLengths(rig.mOut[1], 8), (std::set<std::size_t>{4}));
}

TEST(BitCrusherCore, DownsampleOneAtTheBaseRateTakesEverySample)
{
    CrusherRig rig(44100.0f);
    rig.mCore.SetTargetRate(44100.0f / 1.0f);
    rig.Render(10, [](std::size_t k) { return Sine(k, 1000.0, 44100.0f); });
    EXPECT_EQ(HoldLengths(rig.mOut[0], 2), (std::set<std::size_t>{1}));
}

TEST(BitCrusherCore, LowBitDepthGivesItsLevels)
{
    // 1.5 bits: L = 2^1.5, step 2/L = 0.7071, levels ±1/L = ±0.3536 and ±(1/L + 2/L) clamped to 1.
    CrusherRig rig;
    rig.mCore.SetBitDepth(1.5f);
    rig.Render(20, [](std::size_t k) { return Sine(k, 440.0, 48000.0f, 1.0f); });
    std::set<float> levels(rig.mOut[0].begin() + 64, rig.mOut[0].end());
    const float third = 1.0f / std::exp2(1.5f);
    EXPECT_EQ(levels, (std::set<float>{-1.0f, -third, 0.0f, third, 1.0f}));
}

TEST(BitCrusherCore, DeadZoneOfSixteenBits)
{
    CrusherRig rig;
    rig.Render(4, [](std::size_t) { return 0.0f; });
    for (const float v : rig.mOut[0])
        ASSERT_EQ(v, 0.0f);
}

TEST(BitCrusherCore, WetZeroGivesTheDryInput)
{
    CrusherRig rig;
    rig.mCore.JumpWet(0.0f);
    rig.mCore.SetBitDepth(2.0f);
    rig.Render(4, [](std::size_t k) { return Sine(k, 440.0, 48000.0f); });
    for (std::size_t k = 0; k < rig.mOut[0].size(); ++k)
        ASSERT_EQ(rig.mOut[0][k], Sine(k, 440.0, 48000.0f));
}

TEST(BitCrusherCore, FeedbackWithoutBuffersRunsAsWithoutFeedback)
{
    CrusherRig plain;
    plain.mCore.SetBitDepth(4.0f);
    plain.Render(10, [](std::size_t k) { return Sine(k, 440.0, 48000.0f); });
    CrusherRig feedback;
    feedback.mCore.SetBitDepth(4.0f);
    feedback.mCore.SetFeedback(true);
    feedback.Render(10, [](std::size_t k) { return Sine(k, 440.0, 48000.0f); }, 2, 2);
    EXPECT_EQ(plain.mOut[0], feedback.mOut[0]);
    EXPECT_EQ(feedback.mOut[2][0], -7.0f);  // the send buffer was not in the context: untouched
}

TEST(BitCrusherCore, FeedbackSendCarriesTheCrushedSignal)
{
    CrusherRig rig;
    rig.mCore.SetBitDepth(4.0f);
    rig.mCore.SetFeedback(true);
    rig.Render(10, [](std::size_t k) { return Sine(k, 440.0, 48000.0f); }, 10, 4);
    EXPECT_EQ(rig.mOut[2], rig.mOut[0]);  // full wet, 0 dB compensation: the send is the output
    EXPECT_EQ(rig.mOut[3], rig.mOut[1]);
}

TEST(BitCrusherCore, MonoLeavesTheRightOutputAlone)
{
    CrusherRig rig;
    rig.mCore.SetChannelCount(1);
    rig.Render(4, [](std::size_t k) { return Sine(k, 440.0, 48000.0f); });
    for (const float v : rig.mOut[1])
        ASSERT_EQ(v, -7.0f);
}

TEST(BitCrusherCore, RateJitterStaysWithinHalfTheRate)
{
    CrusherRig rig;
    rig.mCore.SetTargetRate(4800.0f);
    rig.mCore.SetJitter(100.0f);
    rig.mCore.SetJitterRate(3000.0f);  // a new offset every 16 samples
    float shortest = 1e9f;
    float longest = 0.0f;
    std::set<float> periods;
    for (int b = 0; b < 400; ++b)
    {
        rig.Render(1, [](std::size_t) { return 0.0f; });
        shortest = std::min(shortest, rig.mCore.GetPeriod(0));
        longest = std::max(longest, rig.mCore.GetPeriod(0));
        periods.insert(rig.mCore.GetPeriod(0));
    }
    EXPECT_GT(periods.size(), 100u);
    EXPECT_GE(shortest, 10.0f / 1.5f - 1e-4f);
    EXPECT_LE(longest, 10.0f / 0.5f + 1e-4f);
}

TEST(BitCrusherCore, CompandingAtTheMinimumScaleIsOff)
{
    auto render = [](bool companding, float mu) {
        CrusherRig rig;
        rig.mCore.SetBitDepth(4.0f);
        rig.mCore.SetCompanding(companding);
        rig.mCore.SetMu(mu);
        rig.Render(10, [](std::size_t k) { return Sine(k, 440.0, 48000.0f, 0.2f); });
        return rig.mOut[0];
    };
    EXPECT_EQ(render(true, 0.1f), render(false, 0.1f));
    // With µ = 255 quiet samples get finer steps: more distinct levels in a quiet sine.
    const auto companded = render(true, 255.0f);
    const auto linear = render(false, 255.0f);
    EXPECT_GT(std::set<float>(companded.begin(), companded.end()).size(),
              std::set<float>(linear.begin(), linear.end()).size());
}

} // namespace
} // namespace Norvane::dsp
