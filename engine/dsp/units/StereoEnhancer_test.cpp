#include "engine/dsp/units/StereoEnhancer.h"

#include "engine/dsp/testsupport/BlockRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::BlockRunner;

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 32;

// Left and right differ in level and shape, so mid and side are both present.
float Left(std::size_t k) { return 0.8f * std::sin(0.03f * static_cast<float>(k)); }
float Right(std::size_t k) { return 0.3f * std::sin(0.11f * static_cast<float>(k) + 1.0f); }

struct Rendered
{
    std::vector<float> mLeft, mRight;
};

Rendered Render(StereoEnhancer& unit, BlockRunner& runner, std::size_t blocks)
{
    std::vector<std::vector<float>> out;
    runner.RunBlocks(unit, blocks, {0, 1}, [](uint32_t input, std::size_t k) { return input == 0 ? Left(k) : Right(k); },
                     out);
    return {out[0], out[1]};
}

struct WidthCase
{
    float mMix;
    bool mCompensation;
    float mExpectedSideScale;  // output side relative to input side
    float mExpectedGain;       // common gain
};

class StereoEnhancerWidth : public ::testing::TestWithParam<WidthCase>
{
};

TEST_P(StereoEnhancerWidth, ScalesSideAgainstMid)
{
    const WidthCase c = GetParam();
    StereoEnhancer unit("MidSideMixer");
    unit.SetPlainValue(StereoEnhancer::kMidSideMix, c.mMix);
    unit.SetPlainValue(StereoEnhancer::kConfGainComp, c.mCompensation ? 1.0f : 0.0f);
    BlockRunner runner(3, 2, kBlock);
    unit.Prepare(kRate, kBlock);
    const Rendered out = Render(unit, runner, 8);
    for (std::size_t k = 0; k < out.mLeft.size(); ++k)
    {
        const float mid = (Left(k) + Right(k)) * 0.5f;
        const float side = (Left(k) - Right(k)) * 0.5f;
        const float outMid = (out.mLeft[k] + out.mRight[k]) * 0.5f;
        const float outSide = (out.mLeft[k] - out.mRight[k]) * 0.5f;
        ASSERT_NEAR(outMid, mid * c.mExpectedGain, 1e-6f) << k;
        ASSERT_NEAR(outSide, side * c.mExpectedSideScale * c.mExpectedGain, 1e-6f) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StereoEnhancerWidth,
    ::testing::Values(WidthCase{0.5f, true, 1.0f, 1.0f}, WidthCase{0.5f, false, 1.0f, 1.0f},
                      WidthCase{0.0f, true, 0.0f, 1.4142135f}, WidthCase{0.0f, false, 0.0f, 1.0f},
                      WidthCase{1.0f, true, 2.0f, 0.81649658f}, WidthCase{1.0f, false, 2.0f, 1.0f}));

TEST(StereoEnhancer, DefaultsPassThePairUnchanged)
{
    StereoEnhancer unit("MidSideMixer");
    BlockRunner runner(3, 2, kBlock);
    unit.Prepare(kRate, kBlock);
    const Rendered out = Render(unit, runner, 4);
    for (std::size_t k = 0; k < out.mLeft.size(); ++k)
    {
        ASSERT_NEAR(out.mLeft[k], Left(k), 1e-7f);
        ASSERT_NEAR(out.mRight[k], Right(k), 1e-7f);
    }
}

TEST(StereoEnhancer, ZeroWidthIsMonoExactly)
{
    StereoEnhancer unit("MidSideMixer");
    unit.SetPlainValue(StereoEnhancer::kMidSideMix, 0.0f);
    BlockRunner runner(3, 2, kBlock);
    unit.Prepare(kRate, kBlock);
    const Rendered out = Render(unit, runner, 4);
    for (std::size_t k = 0; k < out.mLeft.size(); ++k)
        ASSERT_EQ(out.mLeft[k], out.mRight[k]) << k;
}

TEST(StereoEnhancer, ModulationInputMovesTheWidthOncePerBlock)
{
    StereoEnhancer unit("MidSideMixer");  // 0.5
    BlockRunner runner(3, 2, kBlock);
    runner.Connect(2, -0.5f);  // normalised 0.5 - 0.5 = 0: mono
    unit.Prepare(kRate, kBlock);
    const Rendered out = Render(unit, runner, 2);
    for (std::size_t k = 0; k < out.mLeft.size(); ++k)
        ASSERT_EQ(out.mLeft[k], out.mRight[k]) << k;
}

TEST(StereoEnhancer, WidthChangeGlidesOverAboutTenMilliseconds)
{
    StereoEnhancer unit("MidSideMixer");
    unit.SetPlainValue(StereoEnhancer::kConfGainComp, 0.0f);
    BlockRunner runner(3, 2, kBlock);
    // Pure side input (L - R = 1): the left output equals the width.
    runner.Fill(0, 0.5f);
    runner.Fill(1, -0.5f);
    unit.Prepare(kRate, kBlock);
    runner.Run(unit);
    EXPECT_FLOAT_EQ(runner.Out(0)[kBlock - 1], 0.5f);
    unit.SetPlainValue(StereoEnhancer::kMidSideMix, 1.0f);
    std::vector<float> side;
    for (int b = 0; b < 40; ++b)
    {
        runner.Run(unit);
        side.insert(side.end(), runner.Out(0), runner.Out(0) + kBlock);
    }
    const std::size_t oneMs = static_cast<std::size_t>(0.001f * kRate);
    const std::size_t tenMs = static_cast<std::size_t>(0.010f * kRate);
    EXPECT_GT(side[0], 0.5f);
    EXPECT_LT(side[oneMs], 0.9f);               // still gliding after 1 ms
    EXPECT_NEAR(side[tenMs], 1.0f, 0.01f);      // within 1 % after 10 ms
    for (std::size_t k = 1; k < side.size(); ++k)
        ASSERT_GE(side[k], side[k - 1]);
}

TEST(StereoEnhancer, ProcessesInPlace)
{
    StereoEnhancer unit("MidSideMixer");
    unit.SetPlainValue(StereoEnhancer::kMidSideMix, 0.0f);
    unit.SetPlainValue(StereoEnhancer::kConfGainComp, 0.0f);
    BlockRunner runner(3, 2, kBlock);
    for (uint32_t k = 0; k < kBlock; ++k)
    {
        runner.In(0)[k] = 1.0f;
        runner.In(1)[k] = 3.0f;
    }
    float* outputs[2] = {runner.In(0), runner.In(1)};
    runner.Context().mOutputs = outputs;
    unit.Prepare(kRate, kBlock);
    runner.Run(unit);
    for (uint32_t k = 0; k < kBlock; ++k)
    {
        EXPECT_EQ(runner.In(0)[k], 2.0f);
        EXPECT_EQ(runner.In(1)[k], 2.0f);
    }
}

} // namespace
} // namespace Norvane::dsp
