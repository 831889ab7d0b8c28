// Tests of the distortion effect and its four shaper modules, measured on audio.
#include "engine/effects/distortion/DistoContainer.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/dsp/testsupport/ToneMeasure.h"
#include "engine/effects/distortion/MultiDistCompensation.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Norvane::Processor {
namespace {

using Norvane::dsp::MultiDist;
using Norvane::dsp::MultiModeFilter;
using Norvane::dsp::TubeScreamer808;
using Norvane::dsp::Wavefolder;
using Norvane::dsp::Waveshaper;
using Norvane::dsp::testing::BlockRunner;
using Norvane::dsp::testing::MeasureTone;
using Norvane::dsp::testing::Rms;
using Norvane::dsp::testing::ToDb;
using Distortion = DistoContainer<DistoDefaultFilterModes>;

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 32;
constexpr uint32_t kOwn = Distortion::kNumChildParams;
constexpr uint32_t kVariantOwn = DistoVariant::kNumChildParams;
constexpr uint32_t kFilterFirst = Distortion::kChildOffsets[1];
constexpr uint32_t kMultiDistFirst = DistoVariant::kChildOffsets[3];

float Tone(std::size_t i, double hz = 441.0, double amplitude = 0.3)
{
    return static_cast<float>(amplitude * std::sin(2.0 * 3.141592653589793 * hz * i / kRate));
}

class DistortionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Norvane::engine::BuildEngineTables());
        distortion = std::make_unique<Distortion>("Distortion");
    }
    void Prepare() { distortion->Prepare(kRate, static_cast<int>(kBlock)); }
    void SetOwn(uint32_t own, float plain) { distortion->SetPlainValue(kOwn + own, plain); }
    std::vector<float> Run(std::size_t blocks, std::size_t offset = 0)
    {
        std::vector<std::vector<float>> recorded;
        runner.RunBlocks(*distortion, blocks, {0, 1}, [offset](uint32_t, std::size_t i) { return Tone(i + offset); },
                         recorded);
        return recorded[0];
    }

    std::unique_ptr<Distortion> distortion;
    BlockRunner runner{8, 2, kBlock};
};

TEST_F(DistortionTest, FilterTypeAndSlopeSetTheFilterModePosition)
{
    Prepare();
    SetOwn(Distortion::kFilterType, 1.0f);
    SetOwn(Distortion::kFilterSlope, 2.0f);
    runner.Run(*distortion);
    EXPECT_EQ(distortion->GetFilter().GetPlainValue(MultiModeFilter::kMode), 7.0f);
    EXPECT_EQ(distortion->GetFilter().GetCurrentMode(), 10);
}

TEST_F(DistortionTest, TypeSelectsShaperAndCurve)
{
    Prepare();
    struct Case
    {
        float type;
        uint32_t shaper;
        float distType;  // -1: not the multi-distortion
    };
    const Case cases[] = {{15, DistoVariant::kMultiDist, 12}, {1, DistoVariant::kMultiDist, 0},
                          {0, DistoVariant::kTubeScreamer, -1}, {3, DistoVariant::kWaveshaper, -1},
                          {9, DistoVariant::kWavefolder, -1}, {10, DistoVariant::kMultiDist, 7}};
    for (const Case& c : cases)
    {
        SetOwn(Distortion::kType, c.type);
        runner.Run(*distortion);
        EXPECT_EQ(distortion->GetVariant().GetOwnParam(DistoVariant::kModuleType).GetPlain(),
                  static_cast<float>(c.shaper))
            << c.type;
        if (c.distType >= 0.0f)
        {
            EXPECT_EQ(distortion->GetVariant().GetChild<DistoVariant::kMultiDist>().GetPlainValue(MultiDist::kDistType), c.distType);
            EXPECT_EQ(distortion->GetVariant().GetChild<DistoVariant::kMultiDist>().GetCurrentCurve(),
                      static_cast<int32_t>(c.distType));
        }
    }
}

TEST_F(DistortionTest, DryWetTimeFollowsTheType)
{
    Prepare();
    const std::pair<float, double> cases[] = {{3, 0.002}, {0, 0.05}, {9, 0.05}, {1, 0.005}, {15, 0.005}};
    for (const auto& [type, time] : cases)
    {
        SetOwn(Distortion::kType, type);
        runner.Run(*distortion);
        EXPECT_DOUBLE_EQ(distortion->GetDryWetTime(), time) << type;
    }
}

/// Output RMS of the tube-screamer type with a given "AutoGain", after the knobs settled.
double TubeScreamerLevel(float autoGain)
{
    Distortion distortion("Distortion");
    distortion.SetPlainValue(kOwn + Distortion::kType, 0.0f);
    distortion.SetPlainValue(kOwn + Distortion::kDryWet, 1.0f);
    distortion.SetNormalizedValue(kVariantOwn + DistoVariant::kDrive, 0.7f);
    distortion.SetNormalizedValue(kVariantOwn + DistoVariant::kOutputGain, 1.0f);
    distortion.SetNormalizedValue(kVariantOwn + DistoVariant::kAutoGain, autoGain);
    distortion.Prepare(kRate, static_cast<int>(kBlock));
    BlockRunner runner(8, 2, kBlock);
    std::vector<std::vector<float>> recorded;
    runner.RunBlocks(distortion, 1500, {0, 1}, [](uint32_t, std::size_t i) { return Tone(i); }, recorded);
    return Rms(&recorded[0][recorded[0].size() - 9600], 9600);
}

TEST_F(DistortionTest, TubeScreamerAutoGainLowersBy12dBAboveOneHalfOnly)
{
    const double off = TubeScreamerLevel(0.0f);
    ASSERT_GT(off, 1e-3);
    EXPECT_NEAR(TubeScreamerLevel(0.6f) / off, 0.251189, 1e-4);
    EXPECT_NEAR(TubeScreamerLevel(0.5f) / off, 1.0, 1e-6);
}

TEST_F(DistortionTest, DryWetZeroGivesTheInputWhateverTheSettings)
{
    SetOwn(Distortion::kType, 5.0f);
    SetOwn(Distortion::kFilterOnOff, 1.0f);
    SetOwn(Distortion::kFilterDarkOn, 1.0f);
    SetOwn(Distortion::kInGainCompensated, 40.0f);
    distortion->SetNormalizedValue(kVariantOwn + DistoVariant::kDrive, 1.0f);
    Prepare();
    const std::vector<float> out = Run(50);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], Tone(i), 1e-6f) << i;
}

TEST_F(DistortionTest, InputGainDrivesTheShaperButKeepsTheDryShare)
{
    // Half wet: out = (w shaped(g x) + (1 - w) g x) / g. At +40 dB the shaper saturates, so the
    // wet half shrinks by about the gain while the dry half stays at half the input.
    SetOwn(Distortion::kType, 3.0f);
    SetOwn(Distortion::kDryWet, 0.5f);
    SetOwn(Distortion::kInGainCompensated, 40.0f);
    Prepare();
    const std::vector<float> out = Run(300);
    const std::size_t n = 4800;
    const double atTone = MeasureTone(&out[out.size() - n], n, 441.0, kRate).mAmplitude;
    EXPECT_NEAR(atTone, 0.15, 0.01);
}

TEST_F(DistortionTest, WaveshaperTypeSaturatesAndStaysBounded)
{
    SetOwn(Distortion::kType, 3.0f);
    SetOwn(Distortion::kDryWet, 1.0f);
    distortion->SetNormalizedValue(kVariantOwn + DistoVariant::kDrive, 1.0f);      // 48 dB
    distortion->SetNormalizedValue(kVariantOwn + DistoVariant::kOutputGain, 0.889f); // about 0 dB
    Prepare();
    const std::vector<float> out = Run(300);
    // Nearly a square of +-1 (RMS about 1), with the overshoot of the 2x filters on its edges.
    const double rms = Rms(&out[out.size() - 4800], 4800);
    EXPECT_GT(rms, 0.8);
    EXPECT_LT(rms, 1.1);
    EXPECT_LT(Norvane::dsp::testing::Peak(&out[out.size() - 4800], 4800), 1.6);
}

TEST_F(DistortionTest, PostFilterLowPassRemovesTheHarmonics)
{
    // Hard multi-distortion (curve 2, a clipper) followed by the filter at 1 kHz, 36 dB/oct (mode 3,
    // table entry slope 0 x 3 + type 2): the 5th harmonic of 441 Hz (2205 Hz) drops by far more
    // than the fundamental.
    auto harmonics = [&](bool filterOn) {
        Distortion d("Distortion");
        d.SetPlainValue(kOwn + Distortion::kType, 4.0f);  // DistType 2
        d.SetPlainValue(kOwn + Distortion::kDryWet, 1.0f);
        d.SetPlainValue(kOwn + Distortion::kFilterRouting, 1.0f);
        d.SetPlainValue(kOwn + Distortion::kFilterOnOff, filterOn ? 1.0f : 0.0f);
        d.SetPlainValue(kOwn + Distortion::kFilterType, 2.0f);
        d.SetPlainValue(kFilterFirst + MultiModeFilter::kFreq, 1000.0f);
        d.SetNormalizedValue(kVariantOwn + DistoVariant::kDrive, 0.5f);
        d.Prepare(kRate, static_cast<int>(kBlock));
        BlockRunner r(8, 2, kBlock);
        std::vector<std::vector<float>> rec;
        r.RunBlocks(d, 1500, {0, 1}, [](uint32_t, std::size_t i) { return Tone(i, 441.0, 0.3); }, rec);
        const float* tail = &rec[0][rec[0].size() - 9600];
        return ToDb(MeasureTone(tail, 9600, 2205.0, kRate).mAmplitude / MeasureTone(tail, 9600, 441.0, kRate).mAmplitude);
    };
    EXPECT_LT(harmonics(true), harmonics(false) - 30.0);
}

TEST_F(DistortionTest, FeedbackSwitchesInsideTheDistortionReadNoMissingBuffer)
{
    // Inside the distortion the shapers' feedback outputs are absent; switching the feedback paths
    // on must neither crash nor change the output (inputs 4 and 5 are silent here).
    auto render = [&](bool feedback) {
        Distortion d("Distortion");
        d.SetPlainValue(kOwn + Distortion::kDryWet, 1.0f);
        d.SetPlainValue(kOwn + Distortion::kType, 9.0f);
        d.SetNormalizedValue(DistoVariant::kChildOffsets[2] + Wavefolder::kConfFeedbackOn, feedback ? 1.0f : 0.0f);
        d.SetNormalizedValue(kMultiDistFirst + MultiDist::kConfFeedbackOn, feedback ? 1.0f : 0.0f);
        d.Prepare(kRate, static_cast<int>(kBlock));
        BlockRunner r(8, 2, kBlock);
        std::vector<std::vector<float>> rec;
        r.RunBlocks(d, 100, {0, 1}, [](uint32_t, std::size_t i) { return Tone(i); }, rec);
        d.SetPlainValue(kOwn + Distortion::kType, 5.0f);
        r.RunBlocks(d, 100, {0, 1}, [](uint32_t, std::size_t i) { return Tone(i); }, rec);
        return rec[0];
    };
    EXPECT_EQ(render(true), render(false));
}

// ---------------------------------------------------------------- shaper modules on their own

template <typename Shaper>
double ShaperLevel(Shaper& shaper, uint32_t inputs, uint32_t outputs, double amplitude = 0.01)
{
    shaper.Prepare(kRate, static_cast<int>(kBlock));
    BlockRunner runner(inputs, outputs, kBlock);
    std::vector<std::vector<float>> recorded;
    runner.RunBlocks(shaper, 600, {0, 1}, [amplitude](uint32_t, std::size_t i) { return Tone(i, 441.0, amplitude); },
                     recorded);
    return MeasureTone(&recorded[0][recorded[0].size() - 9600], 9600, 441.0, kRate).mAmplitude;
}

TEST(DistortionShapers, WaveshaperAutoCompAtZeroDriveIsMinus2Point94dB)
{
    ASSERT_TRUE(Norvane::engine::BuildEngineTables());
    auto level = [](float autoComp) {
        Waveshaper shaper("Waveshaper");
        shaper.SetNormalizedValue(Waveshaper::kWet, 1.0f);
        shaper.SetNormalizedValue(Waveshaper::kAutoComp, autoComp);
        return ShaperLevel(shaper, 4, 2);
    };
    EXPECT_NEAR(ToDb(level(1.0f) / level(0.0f)), -2.939394, 0.01);
}

TEST(DistortionShapers, WavefolderAutoCompFollowsTheLawsTables)
{
    ASSERT_TRUE(Norvane::engine::BuildEngineTables());
    auto level = [](float type, float autoComp) {
        Wavefolder shaper("Wavefolder");
        shaper.SetNormalizedValue(Wavefolder::kType, type);
        shaper.SetNormalizedValue(Wavefolder::kWet, 1.0f);
        shaper.SetNormalizedValue(Wavefolder::kAutoComp, autoComp);
        return ShaperLevel(shaper, 6, 4);
    };
    EXPECT_NEAR(ToDb(level(1.0f, 1.0f) / level(1.0f, 0.0f)), 0.0, 0.01);       // triangle: 0 dB at 0 dB drive
    EXPECT_NEAR(ToDb(level(0.0f, 1.0f) / level(0.0f, 0.0f)), -3.298322, 0.01);  // sine law
}

TEST(DistortionShapers, MultiDistAutoCompOfCurve0AtZeroDrive)
{
    ASSERT_TRUE(Norvane::engine::BuildEngineTables());
    ASSERT_TRUE(Norvane::engine::BuildEngineTables());
    auto level = [](float autoComp) {
        MultiDist shaper("MultiDist");
        shaper.SetTypes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        shaper.SetNormalizedValue(MultiDist::kAutoComp, autoComp);
        return ShaperLevel(shaper, 5, 4);
    };
    EXPECT_NEAR(ToDb(level(1.0f) / level(0.0f)), -5.53056, 0.02);
}

TEST(DistortionShapers, MultiDistFeedbackReadsItsInputsWhenPresent)
{
    ASSERT_TRUE(Norvane::engine::BuildEngineTables());
    ASSERT_TRUE(Norvane::engine::BuildEngineTables());
    MultiDist shaper("MultiDist");
    shaper.SetTypes({2});
    shaper.SetNormalizedValue(MultiDist::kAutoComp, 0.0f);
    shaper.SetNormalizedValue(MultiDist::kConfUpsamp, 0.0f);
    shaper.SetNormalizedValue(MultiDist::kConfFeedbackOn, 1.0f);
    shaper.Prepare(kRate, static_cast<int>(kBlock));
    BlockRunner runner(5, 4, kBlock);
    runner.Fill(3, 0.1f);
    runner.Fill(4, 0.2f);
    runner.Run(shaper);
    runner.Run(shaper);
    EXPECT_NEAR(runner.Out(2)[kBlock - 1], 0.2f, 1e-5f);  // curve 2 doubles the feedback input
    EXPECT_NEAR(runner.Out(3)[kBlock - 1], 0.4f, 1e-5f);
    EXPECT_NEAR(runner.Out(0)[kBlock - 1], 0.2f, 1e-5f);  // output gain 0 dB
}

TEST(DistortionShapers, MonoShapersWriteOnlyTheLeftOutput)
{
    ASSERT_TRUE(Norvane::engine::BuildEngineTables());
    ASSERT_TRUE(Norvane::engine::BuildEngineTables());
    auto rightUntouched = [](auto& shaper, uint32_t inputs, uint32_t outputs) {
        shaper.Prepare(kRate, static_cast<int>(kBlock));
        BlockRunner runner(inputs, outputs, kBlock);
        runner.Fill(0, 0.3f);
        runner.Fill(1, 0.3f);
        std::fill(runner.Out(1), runner.Out(1) + kBlock, 5.0f);
        runner.Run(shaper);
        return runner.Out(1)[kBlock - 1] == 5.0f;
    };
    Waveshaper waveshaper("Waveshaper");
    EXPECT_TRUE(rightUntouched(waveshaper, 4, 2));  // "Stereo" 0 as built
    TubeScreamer808 screamer("TS808");
    screamer.SetNormalizedValue(TubeScreamer808::kStereo, 0.4f);
    EXPECT_TRUE(rightUntouched(screamer, 6, 2));
    MultiDist multiDist("MultiDist");
    multiDist.SetTypes({0});
    multiDist.SetNormalizedValue(MultiDist::kStereo, 0.0f);
    EXPECT_TRUE(rightUntouched(multiDist, 5, 4));
}

} // namespace
} // namespace Norvane::Processor
