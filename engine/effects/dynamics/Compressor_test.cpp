#include "engine/effects/dynamics/Compressor.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::BlockRunner;
constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 64;

class CompressorModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Norvane::engine::BuildEngineTables());
        mCompressor.SetPlainValue(Compressor::kWet, 1.0f);
        mCompressor.SetPlainValue(Compressor::kOutputGain, 0.0f);
        mCompressor.SetPlainValue(Compressor::kThreshold, -20.0f);
        mCompressor.Prepare(kRate, kBlock);
    }

    // Runs blocks of DC at `level` on both channels; returns the last left output sample.
    float RunDc(BlockRunner& runner, float level, std::size_t blocks)
    {
        std::vector<std::vector<float>> out;
        runner.RunBlocks(mCompressor, blocks, {0, 1}, [level](uint32_t, std::size_t) { return level; }, out);
        return out[0].back();
    }

    Compressor mCompressor{"Compressor"};
};

TEST_F(CompressorModule, PublishesTheReductionThroughTheMeterPolynomial)
{
    mCompressor.SetPlainValue(Compressor::kRatioInfinite, 1.0f);
    BlockRunner runner(2, 2, kBlock);
    const float out = RunDc(runner, 0.5f, 300);
    EXPECT_NEAR(20.0f * std::log10(out), -20.0f, 0.01f);
    const float e = 20.0f - 20.0f * std::log10(2.0f);  // 13.98 dB over the threshold
    const float expected = std::clamp(((3.465e-6f * e - 5.11e-4f) * e + 0.03486f) * e, 0.0f, 1.0f);
    EXPECT_NEAR(mCompressor.GetPlainValue(Compressor::kOutGainReduction), expected, 2e-4f);
    EXPECT_TRUE(mCompressor.IsOnlyComputingGain());
}

TEST_F(CompressorModule, RatioOneLeavesTheSignalAndTheMeterAtRest)
{
    BlockRunner runner(2, 2, kBlock);
    EXPECT_FLOAT_EQ(RunDc(runner, 0.9f, 100), 0.9f);
    EXPECT_EQ(mCompressor.GetPlainValue(Compressor::kOutGainReduction), 0.0f);
}

TEST_F(CompressorModule, LookaheadTenMsDelaysByExactly480Samples)
{
    mCompressor.SetPlainValue(Compressor::kLookaheadEnable, 1.0f);
    mCompressor.SetPlainValue(Compressor::kLookaheadTimeMs, 10.0f);
    BlockRunner runner(2, 2, kBlock);
    std::vector<std::vector<float>> out;
    runner.RunBlocks(mCompressor, 20, {0, 1}, [](uint32_t, std::size_t k) { return k == 7 ? 1.0f : 0.0f; }, out);
    const auto peak = std::max_element(out[0].begin(), out[0].end());
    EXPECT_EQ(peak - out[0].begin(), 487);
    EXPECT_FLOAT_EQ(*peak, 1.0f);
}

TEST_F(CompressorModule, SideChainSwitchWithoutItsInputActsAsOff)
{
    // The slot hands the compressor fewer inputs than the side-chain needs.
    mCompressor.SetPlainValue(Compressor::kRatioInfinite, 1.0f);
    mCompressor.SetPlainValue(Compressor::kSideChain, 1.0f);
    BlockRunner runner(6, 2, kBlock);
    EXPECT_NEAR(20.0f * std::log10(RunDc(runner, 0.5f, 300)), -20.0f, 0.01f);
}

} // namespace
} // namespace Norvane::dsp
