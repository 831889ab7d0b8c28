#include "engine/effects/stereo/StereoPanCore.h"

#include "engine/dsp/testsupport/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Norvane::dsp {
namespace {

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 64;

struct PanResult
{
    double mLeftGain = 0.0;
    double mRightGain = 0.0;
    std::vector<float> mLeft;
    std::vector<float> mRight;
};

/// Pans a constant 0.5 (equal on both inputs) for `blocks` blocks and measures the output level of
/// the last samples against it.
PanResult RenderPanned(int32_t law, float amount, float pan, float oscillator0, float oscillator1, bool inverted,
                       std::size_t blocks = 200)
{
    StereoPanCore core;
    core.Init(kRate, kBlock);
    core.ClearState(150.0f);
    core.JumpAmountAndPan(amount, pan);
    std::vector<float> in(kBlock);
    std::vector<float> outL(kBlock);
    std::vector<float> outR(kBlock);
    PanResult result;
    for (std::size_t b = 0; b < blocks; ++b)
    {
        for (uint32_t k = 0; k < kBlock; ++k)
            in[k] = 0.5f;
        StereoPanBlock block;
        block.mLeft = in.data();
        block.mRight = in.data();
        block.mOutLeft = outL.data();
        block.mOutRight = outR.data();
        block.mOscillator0 = oscillator0;
        block.mOscillator1 = oscillator1;
        block.mAmount = amount;
        block.mPan = pan;
        block.mPanLaw = law;
        block.mInverted = inverted;
        block.mNumSamples = kBlock;
        core.Render(block);
        result.mLeft.insert(result.mLeft.end(), outL.begin(), outL.end());
        result.mRight.insert(result.mRight.end(), outR.begin(), outR.end());
    }
    result.mLeftGain = result.mLeft.back() / 0.5;
    result.mRightGain = result.mRight.back() / 0.5;
    return result;
}

TEST(StereoPanCoreTest, StaticPanGainsOfBothLaws)
{
    struct Case
    {
        int32_t law;
        float pan;
        double left;
        double right;
    };
    const Case cases[] = {
        {StereoPanCore::kLinearLaw, 0.0f, 1.0, 1.0},    {StereoPanCore::kLinearLaw, 1.0f, 0.0, 2.0},
        {StereoPanCore::kLinearLaw, -1.0f, 2.0, 0.0},   {StereoPanCore::kSineLaw, 1.0f, 0.0, 1.0},
        {StereoPanCore::kSineLaw, 0.0f, 1.0, 1.0},      {StereoPanCore::kSineLaw, 0.5f, 0.4142, 1.0},
        {StereoPanCore::kSineLaw, -0.5f, 1.0, 0.4142},
    };
    for (const Case& c : cases)
    {
        const PanResult result = RenderPanned(c.law, 0.0f, c.pan, 0.0f, 0.0f, false);
        EXPECT_NEAR(result.mLeftGain, c.left, 2e-3) << "law " << c.law << " pan " << c.pan;
        EXPECT_NEAR(result.mRightGain, c.right, 2e-3) << "law " << c.law << " pan " << c.pan;
    }
}

TEST(StereoPanCoreTest, AutoPanKeepsTheLinearSumAndInvertSwapsTheDirection)
{
    // Oscillator outputs half a cycle apart: l1 = -l0.
    const PanResult normal = RenderPanned(StereoPanCore::kLinearLaw, 1.0f, 0.0f, 0.6f, -0.6f, false);
    EXPECT_NEAR(normal.mLeftGain, 1.6, 2e-3);
    EXPECT_NEAR(normal.mRightGain, 0.4, 2e-3);
    EXPECT_NEAR(normal.mLeftGain + normal.mRightGain, 2.0, 2e-3);
    const PanResult inverted = RenderPanned(StereoPanCore::kLinearLaw, 1.0f, 0.0f, 0.6f, -0.6f, true);
    EXPECT_NEAR(inverted.mLeftGain, 0.4, 2e-3);
    EXPECT_NEAR(inverted.mRightGain, 1.6, 2e-3);
}

TEST(StereoPanCoreTest, HardPanStopsTheMovement)
{
    const PanResult result = RenderPanned(StereoPanCore::kLinearLaw, 1.0f, 1.0f, 1.0f, -1.0f, false);
    EXPECT_NEAR(result.mLeftGain, 0.0, 1e-3);
    EXPECT_NEAR(result.mRightGain, 2.0, 2e-3);
}

TEST(StereoPanCoreTest, OscillatorValuesGlideInsteadOfStepping)
{
    // The first block ramps from 0 towards the oscillator's value: no jump at the block start.
    const PanResult result = RenderPanned(StereoPanCore::kLinearLaw, 1.0f, 0.0f, 1.0f, -1.0f, false, 2);
    EXPECT_NEAR(result.mLeft[1] / 0.5, 1.0, 0.05);
    EXPECT_GT(result.mLeft[2 * kBlock - 1], result.mLeft[kBlock - 1]);
}

TEST(StereoPanCoreTest, LowBandIsAddedUnpannedAtHalfItsSum)
{
    StereoPanCore core;
    core.Init(kRate, kBlock);
    core.ClearState(150.0f);
    core.JumpAmountAndPan(0.0f, 1.0f);  // hard right, linear: the upper band only on the right
    std::vector<float> high(kBlock, 0.25f);
    std::vector<float> lowLeft(kBlock, 0.4f);
    std::vector<float> lowRight(kBlock, 0.2f);
    std::vector<float> outL(kBlock);
    std::vector<float> outR(kBlock);
    StereoPanBlock block;
    block.mLeft = high.data();
    block.mRight = high.data();
    block.mLowLeft = lowLeft.data();
    block.mLowRight = lowRight.data();
    block.mOutLeft = outL.data();
    block.mOutRight = outR.data();
    block.mPan = 1.0f;
    block.mNumSamples = kBlock;
    core.Render(block);
    for (uint32_t k = 0; k < kBlock; ++k)
    {
        EXPECT_FLOAT_EQ(outL[k], 0.3f);
        EXPECT_FLOAT_EQ(outR[k], 0.25f * 2.0f + 0.3f);
    }
}

TEST(StereoPanCoreTest, CrossoverMovesOncePerBlockWithTheSmoothingTime)
{
    StereoPanCore core;
    core.Init(kRate, kBlock);
    core.ClearState(50.0f);
    float frequency = 0.0f;
    const auto blocks = static_cast<int>(0.05f * kRate / kBlock);  // 0.05 s of blocks
    for (int b = 0; b < blocks; ++b)
        frequency = core.StepCrossover(200.0f);
    // e^-5 of the step is left after the smoothing time.
    EXPECT_NEAR(frequency, 200.0f - 150.0f * std::exp(-5.0f), 1.0f);
}

} // namespace
} // namespace Norvane::dsp
