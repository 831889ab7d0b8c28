#include "engine/effects/filter/MultiModeFilterCore.h"

#include "engine/dsp/testsupport/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::MeasureTone;
using testing::ToDb;

constexpr float kRate = 48000.0f;
constexpr int kBlock = 32;

struct FilterRig
{
    MultiModeFilterCore core;
    MultiModeFilterCore::Controls controls;

    explicit FilterRig(int mode, bool compensation = false, bool stereo = true)
    {
        core.Init(kRate, kBlock, true, 20.0f, 20000.0f);
        core.ResetFade();
        core.SetStereo(stereo);
        core.SetGainCompensation(compensation);
        mode_ = mode;
    }
    void Start() { core.FullUpdate(mode_, false, controls); }

    /// Runs the input through in blocks; returns the left output.
    std::vector<float> Run(const std::vector<float>& input)
    {
        std::vector<float> out(input.size());
        std::vector<float> right(input.size());
        for (std::size_t start = 0; start < input.size(); start += kBlock)
        {
            core.UpdateBlock(controls, kBlock);
            core.Process(&input[start], &input[start], &out[start], &right[start], kBlock);
        }
        return out;
    }

    int mode_;
};

std::vector<float> Sine(double hz, std::size_t n, double amplitude = 0.5)
{
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * 3.141592653589793 * hz * i / kRate));
    return x;
}

/// Gain in dB of the filter at hz, measured on the second half of a long sine.
double GainDb(int mode, float cutoff, float q, double hz, float gainDb = 0.0f)
{
    FilterRig rig(mode);
    rig.controls.mCutoffHz = cutoff;
    rig.controls.mQ = q;
    rig.controls.mGainDb = gainDb;
    rig.Start();
    const std::size_t n = 48000;
    const std::vector<float> out = rig.Run(Sine(hz, n));
    return ToDb(MeasureTone(&out[n / 2], n / 2, hz, kRate).mAmplitude / 0.5);
}

TEST(MultiModeFilterCore, ModeTable)
{
    EXPECT_EQ(MultiModeFilterCore::GetModeInfo(0).mStructure, FilterStructure::kFirstOrder);
    EXPECT_EQ(MultiModeFilterCore::GetModeInfo(8).mStructure, FilterStructure::kFirstOrder);
    EXPECT_EQ(MultiModeFilterCore::GetModeInfo(19).mStructure, FilterStructure::kComb);
    const int stages[21] = {1, 1, 2, 3, 1, 1, 2, 3, 1, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 1, 1};
    for (int mode = 0; mode < 21; ++mode)
        EXPECT_EQ(MultiModeFilterCore::GetModeInfo(mode).mStages, stages[mode]) << mode;
    EXPECT_EQ(MultiModeFilterCore::GetModeInfo(9).mBandGain, 2.0f);
    EXPECT_EQ(MultiModeFilterCore::GetModeInfo(10).mBandGain, 4.0f);
    EXPECT_EQ(MultiModeFilterCore::GetModeInfo(11).mBandGain, 10.0f);
    EXPECT_EQ(MultiModeFilterCore::GetModeInfo(1).mBandGain, 1.0f);
}

struct ResponseCase
{
    int mode;
    double hz;
    double expectedDb;
    double toleranceDb;
};

TEST(MultiModeFilterCore, MeasuredResponses)
{
    // Cutoff 1 kHz, Q 1/sqrt(2) (Butterworth stages), no make-up gain.
    const ResponseCase cases[] = {
        {1, 100.0, 0.0, 0.1},   {1, 1000.0, -3.01, 0.2},  {1, 4000.0, -24.1, 1.0},   // 12 dB/oct
        {2, 4000.0, -48.2, 2.0}, {3, 4000.0, -72.3, 3.0},                              // 24, 36
        {5, 10000.0, 0.0, 0.2}, {5, 1000.0, -3.01, 0.2},  {5, 250.0, -24.1, 1.0},
        {9, 1000.0, -3.01, 0.2}, {9, 100.0, -20.0, 0.3},                               // band-pass
        {12, 300.0, 0.0, 0.1},  {12, 1000.0, 0.0, 0.1},  {12, 3000.0, 0.0, 0.1},       // all-pass
        {15, 100.0, 0.0, 0.2},                                                          // notch
        {0, 100.0, 0.0, 0.1},   {0, 1000.0, -3.01, 0.2}, {0, 8000.0, -18.95, 0.2},     // bilinear: 8 kHz warps to 8.8 x fc
        {4, 10000.0, 0.0, 0.4}, {4, 1000.0, -3.01, 0.3},
    };
    for (const ResponseCase& c : cases)
        EXPECT_NEAR(GainDb(c.mode, 1000.0f, 0.70710677f, c.hz), c.expectedDb, c.toleranceDb)
            << "mode " << c.mode << " at " << c.hz << " Hz";
    // The notch really is deep.
    EXPECT_LT(GainDb(15, 1000.0f, 0.70710677f, 1000.0), -30.0);
}

TEST(MultiModeFilterCore, PeakModeBoostsByGainAtCutoff)
{
    EXPECT_NEAR(GainDb(18, 2000.0f, 1.0f, 2000.0, 6.0f), 6.0, 0.2);
    EXPECT_NEAR(GainDb(18, 2000.0f, 1.0f, 2000.0, -9.0f), -9.0, 0.2);
    EXPECT_NEAR(GainDb(18, 2000.0f, 1.0f, 100.0, 6.0f), 0.0, 0.3);
}

TEST(MultiModeFilterCore, BandPassWithHigherQIsNarrower)
{
    // Q scales the band-pass peak (m1 = 1): gain Q at the cutoff.
    EXPECT_NEAR(GainDb(9, 1000.0f, 4.0f, 1000.0), ToDb(4.0), 0.3);
    // Relative to its own peak, the higher Q falls off faster an octave below.
    EXPECT_LT(GainDb(9, 1000.0f, 4.0f, 500.0) - GainDb(9, 1000.0f, 4.0f, 1000.0),
              GainDb(9, 1000.0f, 0.70710677f, 500.0) - GainDb(9, 1000.0f, 0.70710677f, 1000.0) - 6.0);
}

TEST(MultiModeFilterCore, MakeupGainAndDriveTables)
{
    using Core = MultiModeFilterCore;
    EXPECT_NEAR(Core::SaturationDriveDb(0.5f), -31.0f, 1e-5f);
    EXPECT_NEAR(std::pow(10.0f, Core::SaturationDriveDb(0.5f) / 20.0f), 0.0282f, 1e-4f);
    EXPECT_NEAR(Core::SaturationDriveDb(15.0f), -6.0f, 1e-5f);
    EXPECT_NEAR(Core::SaturationDriveDb(1.0f), -23.72727f, 1e-4f);
    EXPECT_FLOAT_EQ(Core::MakeupGain(1, 0.5f, 0.0f, true, false), 1.0f);
    EXPECT_FLOAT_EQ(Core::MakeupGain(7, 0.5f, 0.0f, true, false), 1.0f);
    EXPECT_NEAR(ToDb(Core::MakeupGain(9, 0.5f, 0.0f, true, false)), 6.0, 1e-4);
    EXPECT_NEAR(ToDb(Core::MakeupGain(10, 0.5f, 0.0f, true, false)), 12.0, 1e-4);
    EXPECT_NEAR(ToDb(Core::MakeupGain(11, 0.5f, 0.0f, true, false)), 20.0, 1e-4);
    EXPECT_NEAR(ToDb(Core::MakeupGain(2, 5.0f, 0.0f, true, false)), -11.0, 1e-4);
    EXPECT_NEAR(ToDb(Core::MakeupGain(3, 7.5f, 0.0f, true, false)), -29.0, 1e-4);  // between -22 and -36
    EXPECT_FLOAT_EQ(Core::MakeupGain(3, 7.5f, 0.0f, true, true), 1.0f);             // BassComp
    EXPECT_FLOAT_EQ(Core::MakeupGain(3, 7.5f, 0.0f, false, false), 1.0f);
    EXPECT_FLOAT_EQ(Core::MakeupGain(14, 7.5f, 0.0f, true, false), 1.0f);
    EXPECT_NEAR(Core::MakeupGain(19, 0.0f, 0.5f, true, false),
                1.00086f - 0.5438554f * 0.5f + 1.296221f * 0.25f - 1.560468f * 0.125f, 1e-6f);
    EXPECT_FLOAT_EQ(Core::MakeupGain(20, 0.0f, 0.5f, true, false), 1.0f);
}

TEST(MultiModeFilterCore, CombDelayIs24SamplesFor2kHzAt48kHz)
{
    for (int mode : {19, 20})
    {
        FilterRig rig(mode);
        rig.controls.mCombFreqHz = 2000.0f;
        rig.controls.mCombFeedback = 0.5f;
        rig.Start();
        std::vector<float> impulse(128, 0.0f);
        impulse[0] = 1.0f;
        const std::vector<float> out = rig.Run(impulse);
        EXPECT_FLOAT_EQ(rig.core.GetCombDelay(), 24.0f);
        const float g = 0.99f * 0.5f;
        EXPECT_FLOAT_EQ(out[0], 1.0f) << mode;
        EXPECT_FLOAT_EQ(out[24], g) << mode;
        for (int i = 1; i < 24; ++i)
            EXPECT_EQ(out[i], 0.0f) << mode << " at " << i;
        if (mode == 19)
            EXPECT_FLOAT_EQ(out[48], g * g);  // recirculates
        else
            EXPECT_EQ(out[48], 0.0f);         // one echo only
    }
}

TEST(MultiModeFilterCore, CombDelayGlidesToANewFrequency)
{
    FilterRig rig(20);
    rig.controls.mCombFreqHz = 2000.0f;
    rig.Start();
    rig.controls.mCombFreqHz = 1000.0f;  // 48 samples
    rig.Run(std::vector<float>(kBlock, 0.0f));
    const float first = rig.core.GetCombDelay();
    EXPECT_GT(first, 24.0f);
    EXPECT_LT(first, 48.0f);
    rig.Run(std::vector<float>(48000 / 10, 0.0f));  // the full range takes 30 ms
    EXPECT_FLOAT_EQ(rig.core.GetCombDelay(), 48.0f);
}

/// Counts blocks: the core's block loop as the module drives it, with a mode request at block 0.
struct FadeTrace
{
    int fadeOutBlocks = 0;
    int fadeInBlocks = 0;
    float firstFadeGain = 0.0f;
    float lastFadeOutGain = 1.0f;
};

FadeTrace RunFade(bool settleFirst, bool fadeOn, bool viaBassComp)
{
    FilterRig rig(12);  // all-pass: DC passes at gain 1, so the output is the fade gain
    rig.Start();
    std::vector<float> ones(kBlock, 1.0f);
    std::vector<float> out(kBlock), right(kBlock);
    auto block = [&]() {
        rig.core.UpdateBlock(rig.controls, kBlock);
        rig.core.Process(ones.data(), ones.data(), out.data(), right.data(), kBlock);
    };
    if (settleFirst)
        for (int i = 0; i < 8; ++i)
            block();

    FadeTrace trace;
    int requestedMode = 13;
    bool requestedBass = false;
    bool changed = true;
    for (int b = 0; b < 200; ++b)
    {
        const bool modeSwitch =
            rig.core.DecideModeSwitch(!viaBassComp && changed, viaBassComp ? 12 : requestedMode, fadeOn);
        const bool bassSwitch = rig.core.DecideBassCompSwitch(viaBassComp && changed, requestedBass || viaBassComp);
        changed = false;
        if (modeSwitch || bassSwitch)
            rig.core.SwitchUpdate(viaBassComp ? 12 : requestedMode, viaBassComp, rig.controls);
        const auto stateBefore = rig.core.GetFadeState();
        block();
        if (stateBefore == MultiModeFilterCore::kFadeOut)
        {
            if (trace.fadeOutBlocks == 0)
                trace.firstFadeGain = out[0];
            ++trace.fadeOutBlocks;
            trace.lastFadeOutGain = out[kBlock - 1];
        }
        else if (stateBefore == MultiModeFilterCore::kFadeIn)
            ++trace.fadeInBlocks;
        else if (trace.fadeInBlocks > 0)
            break;
    }
    return trace;
}

TEST(MultiModeFilterCore, ModeChangeFades24BlocksOutAnd25In)
{
    const FadeTrace running = RunFade(true, true, false);
    EXPECT_EQ(running.fadeOutBlocks, 24);
    EXPECT_EQ(running.fadeInBlocks, 25);
    EXPECT_NEAR(running.firstFadeGain, 1.0f - kBlock / (25.0f * kBlock - 1.0f), 1e-5f);
    EXPECT_NEAR(running.lastFadeOutGain, 0.0f, 1e-5f);

    // Right after the fade was reset (counter 0) the fade-out takes all 25 blocks.
    const FadeTrace fresh = RunFade(false, true, false);
    EXPECT_EQ(fresh.fadeOutBlocks, 25);
    EXPECT_EQ(fresh.fadeInBlocks, 25);
}

TEST(MultiModeFilterCore, ModeChangeWithoutFadeAppliesAtOnceAndBassCompAlwaysFades)
{
    const FadeTrace direct = RunFade(true, false, false);
    EXPECT_EQ(direct.fadeOutBlocks, 0);
    EXPECT_EQ(direct.fadeInBlocks, 0);

    const FadeTrace bass = RunFade(true, false, true);
    EXPECT_EQ(bass.fadeOutBlocks, 24);
    EXPECT_EQ(bass.fadeInBlocks, 25);
}

TEST(MultiModeFilterCore, EmptyBlockStillAdvancesTheFade)
{
    FilterRig rig(1);
    rig.Start();
    rig.core.DecideModeSwitch(true, 2, true);
    ASSERT_EQ(rig.core.GetFadeState(), MultiModeFilterCore::kFadeOut);
    const int before = rig.core.GetFadeCounter();
    rig.core.UpdateBlock(rig.controls, 0);
    rig.core.Process(nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(rig.core.GetFadeCounter(), before + 1);
}

TEST(MultiModeFilterCore, FullyOpenLowPassIsBypassedBitExactAndReopensCleared)
{
    FilterRig rig(3);
    rig.core.SetBypassOnOpen(true);
    rig.controls.mCutoffHz = 20000.0f;
    rig.Start();
    const std::vector<float> x = Sine(3000.0, 4 * kBlock);
    const std::vector<float> out = rig.Run(x);
    EXPECT_TRUE(rig.core.IsBypassed());
    EXPECT_EQ(out, x);

    rig.controls.mCutoffHz = 1000.0f;
    rig.Run(std::vector<float>(kBlock, 0.0f));
    EXPECT_FALSE(rig.core.IsBypassed());

    // A modulated cutoff is never treated as open.
    FilterRig modulated(3);
    modulated.core.SetBypassOnOpen(true);
    modulated.controls.mCutoffModulated = true;
    modulated.Start();
    modulated.Run(std::vector<float>(kBlock, 0.0f));
    EXPECT_FALSE(modulated.core.IsBypassed());
}

TEST(MultiModeFilterCore, FmAmountWithoutFmSignalDoesNothing)
{
    for (bool audioRate : {false, true})
    {
        FilterRig rig(1);
        rig.core.SetAudioRateFm(audioRate);
        rig.controls.mCutoffHz = 1000.0f;
        rig.controls.mFmAmount = 0.7f;
        rig.controls.mFm = nullptr;
        rig.Start();
        const std::vector<float> out = rig.Run(Sine(1000.0, 9600));
        EXPECT_FLOAT_EQ(rig.core.GetCutoff(), 1000.0f);
        EXPECT_NEAR(ToDb(MeasureTone(&out[4800], 4800, 1000.0, kRate).mAmplitude / 0.5), -3.01, 0.2);
    }
}

TEST(MultiModeFilterCore, ControlRateFmMovesTheCutoffByOctaves)
{
    FilterRig rig(1);
    rig.controls.mCutoffHz = 1000.0f;
    rig.controls.mFmAmount = 0.1f;  // 10 x 0.1 = one octave per unit of FM signal
    std::vector<float> fm(kBlock, 1.0f);
    rig.controls.mFm = fm.data();
    rig.Start();
    rig.Run(std::vector<float>(48000 / 10, 0.0f));
    EXPECT_NEAR(rig.core.GetCutoff(), 2000.0f, 1.0f);
}

TEST(MultiModeFilterCore, AudioRateFmModulatesEverySample)
{
    // A constant FM signal at audio rate equals a shifted cutoff: one octave up moves -3 dB to 2 kHz.
    FilterRig rig(1);
    rig.core.SetAudioRateFm(true);
    rig.controls.mCutoffHz = 1000.0f;
    rig.controls.mFmAmount = 0.1f;
    std::vector<float> fm(kBlock, 1.0f);
    rig.controls.mFm = fm.data();
    rig.Start();
    const std::vector<float> out = rig.Run(Sine(2000.0, 9600));
    EXPECT_NEAR(ToDb(MeasureTone(&out[4800], 4800, 2000.0, kRate).mAmplitude / 0.5), -3.01, 0.3);
}

TEST(MultiModeFilterCore, SaturatingVariantStaysBoundedAndQuietInputIsNearlyLinear)
{
    FilterRig rig(2);
    rig.controls.mCutoffHz = 1000.0f;
    rig.controls.mQ = 8.0f;
    rig.core.SetGainCompensation(true);
    rig.core.FullUpdate(2, true, rig.controls);
    ASSERT_TRUE(rig.core.IsSaturating());
    const std::vector<float> loud = rig.Run(Sine(200.0, 9600, 4.0));
    for (float v : loud)
        ASSERT_TRUE(std::isfinite(v));
    // Drive in and out cancel for small signals: the pass band keeps its level.
    FilterRig quiet(2);
    quiet.controls.mCutoffHz = 1000.0f;
    quiet.controls.mQ = 0.70710677f;
    quiet.core.FullUpdate(2, true, quiet.controls);
    const std::vector<float> out = quiet.Run(Sine(100.0, 9600, 0.01));
    EXPECT_NEAR(ToDb(MeasureTone(&out[4800], 4800, 100.0, kRate).mAmplitude / 0.01), 0.0, 0.5);
}

TEST(MultiModeFilterCore, MonoLeavesTheRightOutputUntouched)
{
    FilterRig rig(1, false, false);
    rig.Start();
    std::vector<float> in(kBlock, 0.25f);
    std::vector<float> left(kBlock, 0.0f);
    std::vector<float> right(kBlock, 7.0f);
    rig.core.UpdateBlock(rig.controls, kBlock);
    rig.core.Process(in.data(), in.data(), left.data(), right.data(), kBlock);
    for (float v : right)
        EXPECT_EQ(v, 7.0f);
    EXPECT_NE(left[kBlock - 1], 0.0f);
}

} // namespace
} // namespace Norvane::dsp
