#include "engine/effects/dynamics/UpDownCompressorCore.h"

#include "engine/dsp/testsupport/ToneMeasure.h"
#include "engine/dsp/units/MultibandSplitter.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 64;
// The multiband compressor's lower-threshold polynomial.
constexpr float kC0 = -36.2f;
constexpr float kC1 = -29.1f;
constexpr float kC2 = -76.2f;

class UpDownRig
{
public:
    UpDownRig() : mCore({mDetector, mLevel, mGain, mGate, mEnvelope})
    {
        mDetector.Prepare(kRate);
        mLevel.Prepare(kRate);
        mCore.Init(kRate, kBlock);
        mCore.Clear(0.0f, 1.0f, 1.0f, -60.0f, -20.0f, 100.0f);
        mCore.JumpOutputGain(1.0f);
        mCore.SetOutputGainTargetDb(0.0f);
        mCore.SetLowerThresholdPolynomial(kC0, kC1, kC2);
        mCore.SetKneeWidth(0.0f);
        mCore.SetRms(false);
        mCore.SetBelowEnable(1.0f);
        // Detectors follow at once, so a DC input gives the static curve.
        for (DynamicsTools::SmootherAR* s : {&mGain, &mEnvelope})
            s->mAttack = s->mRelease = 1.0f;
    }

    /// Renders blocks of a stereo signal (detection = band) and returns the applied output (gain × input).
    std::vector<float> Render(std::size_t blocks, const std::function<float(std::size_t)>& source, bool stereo = true)
    {
        std::vector<float> in(kBlock), gainL(kBlock), gainR(kBlock, -1.0f);
        std::vector<float> result;
        float* inputs[4] = {in.data(), stereo ? in.data() : nullptr, in.data(), in.data()};
        float* outputs[2] = {gainL.data(), gainR.data()};
        ProcessContext context;
        context.mInputs = inputs;
        context.mNumInputs = 4;
        context.mOutputs = outputs;
        context.mNumOutputs = 2;
        context.mNumSamples = kBlock;
        for (std::size_t b = 0; b < blocks; ++b)
        {
            for (uint32_t k = 0; k < kBlock; ++k)
                in[k] = source(b * kBlock + k);
            mChannels = mCore.Process(context, mMeters);
            for (uint32_t k = 0; k < kBlock; ++k)
                result.push_back(gainL[k] * in[k]);
            mLastRight = gainR;
        }
        return result;
    }

    DynamicsTools::SmootherFixed mDetector;
    DynamicsTools::SmootherFixed mLevel;
    DynamicsTools::SmootherAR mGain;
    DynamicsTools::SmootherAR mGate;
    DynamicsTools::SmootherAR mEnvelope;
    UpDownCompressorCore mCore;
    UpDownCompressorCore::Meters mMeters;
    std::vector<float> mLastRight;
    int32_t mChannels = 0;
};

float GainDbAt(UpDownRig& rig, float inputDb)
{
    const float level = std::pow(10.0f, inputDb / 20.0f);
    const std::vector<float> out = rig.Render(100, [level](std::size_t) { return level; });
    return 20.0f * std::log10(out.back() / level);
}

struct BelowCase
{
    float mDepthDb;   // how far the envelope sits under "ThresholdBelow"
    float mGainDb;    // expected upward gain
};

class UpDownBelowCurve : public ::testing::TestWithParam<BelowCase>
{
};

// "RatioBelow" 4 with the multiband polynomial: fb = 0.25, the lower threshold lies
// 76.2/16 + 29.1/4 + 36.2 = 48.2375 dB under "ThresholdBelow", and the upward gain is 3/4 of the
// depth down to there, constant below it.
TEST_P(UpDownBelowCurve, UpwardGainOfASettledLevel)
{
    UpDownRig rig;
    rig.mCore.Clear(0.0f, 4.0f, 1.0f, -30.0f, 0.0f, 100.0f);
    EXPECT_NEAR(GainDbAt(rig, -30.0f - GetParam().mDepthDb), GetParam().mGainDb, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Depths, UpDownBelowCurve,
                         ::testing::Values(BelowCase{-5.0f, 0.0f}, BelowCase{0.0f, 0.0f}, BelowCase{10.0f, 7.5f},
                                           BelowCase{40.0f, 30.0f}, BelowCase{48.2375f, 36.178f},
                                           BelowCase{60.0f, 36.178f}));

TEST(UpDownCompressorCore, LowerThresholdDepthForRatioBelowFour)
{
    UpDownRig rig;
    // Gain stops rising exactly at the lower threshold: measured slope 0.75 above, 0 below.
    rig.mCore.Clear(0.0f, 4.0f, 1.0f, -30.0f, 0.0f, 100.0f);
    const float at47 = GainDbAt(rig, -30.0f - 47.0f);
    const float at49 = GainDbAt(rig, -30.0f - 49.0f);
    const float at52 = GainDbAt(rig, -30.0f - 52.0f);
    EXPECT_NEAR(at47, 35.25f, 0.01f);
    EXPECT_NEAR(at49, at52, 0.001f);
    EXPECT_NEAR(at49 / 0.75f, 48.24f, 0.01f);
}

TEST(UpDownCompressorCore, AboveThresholdInfiniteRatioHoldsTheLevel)
{
    UpDownRig rig;
    rig.mCore.Clear(0.0f, 1.0f, 200.0f, -60.0f, -20.0f, 100.0f);
    EXPECT_NEAR(GainDbAt(rig, -6.0f), -14.0f, 0.01f);
    EXPECT_NEAR(GainDbAt(rig, -30.0f), 0.0f, 0.01f);
}

TEST(UpDownCompressorCore, AmountZeroPassesTheBandUnchanged)
{
    UpDownRig rig;
    rig.mCore.Clear(0.0f, 4.0f, 50.0f, -30.0f, -40.0f, 0.0f);
    rig.mCore.SetKneeWidth(20.0f);
    auto sine = [](std::size_t k) {
        return 0.3f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(k) / kRate));
    };
    const std::vector<float> out = rig.Render(50, sine);
    for (std::size_t k = 0; k < out.size(); ++k)
        ASSERT_EQ(out[k], sine(k)) << k;
}

TEST(UpDownCompressorCore, SoftKneeMeetsTheStraightParts)
{
    UpDownRig rig;
    rig.mCore.SetKneeWidth(10.0f);
    const float fb = 0.25f;
    EXPECT_FLOAT_EQ(rig.mCore.BelowGain(-35.0f, -30.0f, fb), 3.75f);   // knee edge: straight part
    EXPECT_FLOAT_EQ(rig.mCore.BelowGain(-25.0f, -30.0f, fb), 0.0f);
    EXPECT_FLOAT_EQ(rig.mCore.BelowGain(-30.0f, -30.0f, fb), 0.75f * 25.0f / 20.0f);
    EXPECT_FLOAT_EQ(rig.mCore.AboveGain(-15.0f, -20.0f, 0.5f), -2.5f);
    EXPECT_FLOAT_EQ(rig.mCore.AboveGain(-25.0f, -20.0f, 0.5f), 0.0f);
}

TEST(UpDownCompressorCore, RmsGateFadesTheUpwardGainOnQuietDetection)
{
    // Band at the lower threshold region but the full-band detection 80 dB down: the gate closes
    // and the upward gain fades out.
    UpDownRig rig;
    rig.mCore.SetRms(true);
    rig.mCore.Clear(0.0f, 4.0f, 1.0f, -30.0f, 0.0f, 100.0f);
    std::vector<float> band(kBlock, 0.01f), quiet(kBlock, 1e-6f), gainL(kBlock), gainR(kBlock);
    float* inputs[4] = {band.data(), band.data(), quiet.data(), quiet.data()};
    float* outputs[2] = {gainL.data(), gainR.data()};
    ProcessContext context;
    context.mInputs = inputs;
    context.mNumInputs = 4;
    context.mOutputs = outputs;
    context.mNumOutputs = 2;
    context.mNumSamples = kBlock;
    UpDownCompressorCore::Meters meters;
    for (int b = 0; b < 400; ++b)
        rig.mCore.Process(context, meters);
    EXPECT_NEAR(20.0f * std::log10(gainL.back()), 0.0f, 0.05f);
    inputs[2] = inputs[3] = band.data();
    for (int b = 0; b < 400; ++b)
        rig.mCore.Process(context, meters);
    EXPECT_NEAR(20.0f * std::log10(gainL.back()), 7.5f, 0.05f);  // -40 dB band, 10 dB under
}

TEST(UpDownCompressorCore, MonoReportsOneChannelAndMeters)
{
    UpDownRig rig;
    rig.Render(100, [](std::size_t) { return 0.1f; }, false);
    EXPECT_EQ(rig.mChannels, 1);
    EXPECT_NEAR(rig.mMeters.mInputL, -20.0f, 0.05f);
    EXPECT_EQ(rig.mMeters.mInputR, 0.0f);  // no pass on the right: 0 dB (clamped)
    for (const float v : rig.mLastRight)
        ASSERT_EQ(v, -1.0f);  // right gain output untouched
}

TEST(UpDownCompressorCore, ScaledTimeLaw)
{
    // 100 % time, base 10 ms, factor 1: t = 10 × 0.10811 ms.
    EXPECT_FLOAT_EQ(UpDownCompressorCore::ScaledTimeCoefficient(100.0f, 10.0f, 1.0f, kRate),
                    1.0f - std::exp(-1.0f / (1.0811f * 0.001f * kRate)));
    // Clamped to 0.1 ms before the factor.
    EXPECT_FLOAT_EQ(UpDownCompressorCore::ScaledTimeCoefficient(10.0f, 0.1f, 0.2f, kRate),
                    1.0f - std::exp(-1.0f / (0.1f * 0.10811f * 0.001f * kRate)));
}

// The multiband arrangement with both band switches off: the splitter hands the whole input to
// the mid band, and a band at "Amount" 0 passes it unchanged.
TEST(UpDownCompressorCore, AmountZeroBehindTheSplitterWithBandsOffPassesTheInput)
{
    ASSERT_TRUE(Norvane::engine::BuildEngineTables());
    MultibandSplitter splitter("MultibandSplitter");
    splitter.SetPlainValue(MultibandSplitter::kLowOnOff, 0.0f);
    splitter.SetPlainValue(MultibandSplitter::kHighOnOff, 0.0f);
    splitter.Prepare(kRate, kBlock);
    UpDownRig rig;
    rig.mCore.Clear(0.0f, 4.0f, 50.0f, -30.0f, -40.0f, 0.0f);

    std::vector<float> in(kBlock);
    std::vector<std::vector<float>> bands(6, std::vector<float>(kBlock));
    std::vector<float> gainL(kBlock), gainR(kBlock);
    float* splitIn[2] = {in.data(), in.data()};
    float* splitOut[6];
    for (int i = 0; i < 6; ++i)
        splitOut[i] = bands[i].data();
    ProcessContext split;
    split.mInputs = splitIn;
    split.mNumInputs = 2;
    split.mOutputs = splitOut;
    split.mNumOutputs = 6;
    split.mNumSamples = kBlock;
    float* bandIn[4] = {bands[2].data(), bands[3].data(), in.data(), in.data()};
    float* bandOut[2] = {gainL.data(), gainR.data()};
    ProcessContext band = split;
    band.mInputs = bandIn;
    band.mNumInputs = 4;
    band.mOutputs = bandOut;
    band.mNumOutputs = 2;
    UpDownCompressorCore::Meters meters;
    double worst = 0.0;
    for (std::size_t b = 0; b < 40; ++b)
    {
        for (uint32_t k = 0; k < kBlock; ++k)
            in[k] = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(b * kBlock + k)));
        ASSERT_TRUE(RunModule(splitter, split));
        rig.mCore.Process(band, meters);
        for (uint32_t k = 0; k < kBlock; ++k)
            worst = std::max(worst, static_cast<double>(std::fabs(gainL[k] * bands[2][k] - in[k])));
    }
    EXPECT_EQ(worst, 0.0);
}

} // namespace
} // namespace Norvane::dsp
