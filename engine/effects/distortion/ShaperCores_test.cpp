// Measured tests of the distortion's shaper signal paths: waveshaper clipper, tube-screamer
// circuit, wavefolder laws and the multi-distortion curves with their anti-aliasing.
#include "engine/effects/distortion/MultiDistCore.h"
#include "engine/effects/distortion/MultiDistCurves.h"
#include "engine/effects/distortion/TubeScreamerCircuit.h"
#include "engine/effects/distortion/WavefolderCore.h"
#include "engine/effects/distortion/WaveshaperCore.h"

#include "engine/dsp/testsupport/ToneMeasure.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::MeasureTone;
using testing::Rms;
using testing::ToDb;

constexpr float kRate = 48000.0f;

std::vector<float> Sine(double hz, std::size_t n, double amplitude)
{
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * 3.141592653589793 * hz * i / kRate));
    return x;
}

/// Share of the signal's power outside the fundamental (0 for a pure sine).
double DistortionShare(const std::vector<float>& y, std::size_t from, double hz)
{
    const std::size_t n = y.size() - from;
    const double fundamental = MeasureTone(&y[from], n, hz, kRate).mAmplitude;
    const double rms = Rms(&y[from], n);
    return std::max(0.0, rms * rms - fundamental * fundamental / 2.0) / (rms * rms);
}

/// A slow ramp through an anti-aliased curve: every output must lie between the smallest and the
/// largest curve value on the interval it stands for (mean value theorem). A discontinuous
/// antiderivative shows up as a spike of (jump / step) far outside that range: a click.
void ExpectNoClicksOnRamp(const std::function<float(float)>& antiAliased, const std::function<float(float)>& curve,
                          float from, float to, float step, const char* what)
{
    float p = from;
    antiAliased(p);
    int failures = 0;
    for (float x = from + step; x <= to && failures < 5; x += step)
    {
        const float y = antiAliased(x);
        float lo = curve(p);
        float hi = lo;
        for (int k = 1; k <= 16; ++k)
        {
            const float v = curve(p + (x - p) * static_cast<float>(k) / 16.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (y < lo - 2e-3f || y > hi + 2e-3f)
        {
            ADD_FAILURE() << what << ": click at " << x << ": " << y << " outside [" << lo << ", " << hi << "]";
            ++failures;
        }
        p = x;
    }
}

// ---------------------------------------------------------------- waveshaper

TEST(WaveshaperCore, ClipperValues)
{
    WaveshaperCore core;
    core.Clip(0, 0.5f);
    const float step = core.Clip(0, 2.0f);
    EXPECT_NEAR(step, (1.625 - 0.1796875) / 1.5, 1e-6);
    EXPECT_NEAR(step, 0.9635f, 1e-4f);
    // Equal successive inputs: the curve itself; beyond +-1 it saturates.
    core.Clip(1, 0.3f);
    EXPECT_NEAR(core.Clip(1, 0.3f), WaveshaperCore::Curve(0.3f), 1e-6f);
    EXPECT_FLOAT_EQ(core.Clip(1, 3.0f + 0.0f), static_cast<float>((WaveshaperCore::Antiderivative(3.0) -
                                                                    WaveshaperCore::Antiderivative(0.3)) / 2.7));
    EXPECT_FLOAT_EQ(core.Clip(1, 3.0f), 1.0f);
    EXPECT_FLOAT_EQ(WaveshaperCore::Curve(-5.0f), -1.0f);
    EXPECT_FLOAT_EQ(WaveshaperCore::Curve(0.5f), 0.6875f);
}

TEST(WaveshaperCore, AntiderivativeIsContinuousOnASlowRamp)
{
    WaveshaperCore core;
    ExpectNoClicksOnRamp([&](float x) { return core.Clip(0, x); }, WaveshaperCore::Curve, -3.0f, 3.0f, 0.001f,
                         "waveshaper");
}

TEST(WaveshaperCore, CompensationPolynomial)
{
    EXPECT_NEAR(WaveshaperCore::CompensationDb(0.0f), -2.939394f, 1e-6f);
    EXPECT_NEAR(WaveshaperCore::CompensationDb(48.0f), -13.25f, 0.01f);
}

struct WaveshaperRig
{
    WaveshaperCore core;
    std::vector<float> drive, wet, gain, comp;
    explicit WaveshaperRig(std::size_t n, float driveGain, float wetAmount)
        : drive(n, driveGain), wet(n, wetAmount), gain(n, 1.0f), comp(n, 1.0f)
    {
        core.Init(kRate);
        core.Clear();
    }
    std::vector<float> Run(const std::vector<float>& x, int channel = 0)
    {
        std::vector<float> y(x.size());
        core.ProcessChannel(channel, x.data(), y.data(), static_cast<uint32_t>(x.size()), drive.data(), wet.data(),
                            gain.data(), comp.data());
        return y;
    }
};

TEST(WaveshaperCore, QuietSignalPassesWithTheCurveSlopeAndDryIsExact)
{
    const std::vector<float> x = Sine(1000.0, 9600, 0.01);
    WaveshaperRig rig(x.size(), 1.0f, 1.0f);
    const std::vector<float> y = rig.Run(x);
    // Slope 1.5 at 0, through the 2x filters (about 1 dB ripple in the pass band).
    EXPECT_NEAR(ToDb(MeasureTone(&y[4800], 4800, 1000.0, kRate).mAmplitude / 0.01), ToDb(1.5), 1.2);

    WaveshaperRig dry(x.size(), 10.0f, 0.0f);
    EXPECT_EQ(dry.Run(x), x);
}

TEST(WaveshaperCore, DriveAddsHarmonicsAndTheEnvelopeFollowsTheDrivenLevel)
{
    const std::vector<float> x = Sine(500.0, 9600, 0.5);
    WaveshaperRig soft(x.size(), 0.5f, 1.0f);
    WaveshaperRig hard(x.size(), 8.0f, 1.0f);
    const std::vector<float> a = soft.Run(x);
    const std::vector<float> b = hard.Run(x);
    EXPECT_GT(DistortionShare(b, 4800, 500.0), 10.0 * DistortionShare(a, 4800, 500.0));
    EXPECT_LT(testing::Peak(&b[4800], 4800), 1.3);
    // The 50 rad/s follower settles on the mean of |u|: 2/pi x 4.
    EXPECT_NEAR(hard.core.GetEnvelope(), 4.0 * 2.0 / 3.141592653589793, 0.3);
}

// ---------------------------------------------------------------- tube screamer

TEST(TubeScreamerCircuit, WrightOmegaPieces)
{
    EXPECT_FLOAT_EQ(TubeScreamerCircuit::WrightOmega(0.0f), 0.56714326f);
    EXPECT_NEAR(TubeScreamerCircuit::WrightOmega(21.0f), 21.0f - std::log(21.0f), 1e-5f);
    EXPECT_NEAR(TubeScreamerCircuit::WrightOmega(21.0f), 17.955f, 1e-3f);
    EXPECT_EQ(TubeScreamerCircuit::WrightOmega(-8.0f), 0.0f);
    // It solves w + ln w = x over the polynomial range (within the approximation's error).
    for (float x : {-2.0f, 0.5f, 3.0f, 10.0f})
    {
        const float w = TubeScreamerCircuit::WrightOmega(x);
        EXPECT_NEAR(w + std::log(w), x, 0.05f) << x;
    }
}

struct ScreamerRig
{
    TubeScreamerCircuit circuit;
    ScreamerRig(float drive, float tone, float level)
    {
        circuit.Init(kRate);
        circuit.Clear();
        circuit.SetInputGainDb(-10.0f);
        circuit.SetDrive(drive);
        circuit.SetTone(tone);
        circuit.SetLevel(level);
    }
    std::vector<float> Run(const std::vector<float>& x, float wet, int channel = 0)
    {
        std::vector<float> y(x.size());
        circuit.ProcessChannel(channel, x.data(), y.data(), static_cast<uint32_t>(x.size()), wet);
        return y;
    }
};

TEST(TubeScreamerCircuit, DryAndLevelExtremes)
{
    const std::vector<float> x = Sine(700.0, 4800, 0.3);
    ScreamerRig dry(0.5f, 0.5f, 1.0f);
    EXPECT_EQ(dry.Run(x, 0.0f), x);
    ScreamerRig silent(0.5f, 0.5f, 0.0f);
    const std::vector<float> y = silent.Run(x, 1.0f);
    EXPECT_EQ(testing::Peak(y.data(), y.size()), 0.0);
}

TEST(TubeScreamerCircuit, DriveClipsHarderAndOutputStaysBounded)
{
    const std::vector<float> x = Sine(440.0, 48000, 0.8);
    ScreamerRig low(0.0f, 0.5f, 1.0f);
    ScreamerRig high(1.0f, 0.5f, 1.0f);
    const std::vector<float> a = low.Run(x, 1.0f);
    const std::vector<float> b = high.Run(x, 1.0f);
    for (float v : b)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_GT(Rms(&a[24000], 24000), 1e-3);
    EXPECT_GT(DistortionShare(b, 24000, 440.0), DistortionShare(a, 24000, 440.0));
    EXPECT_LT(testing::Peak(&b[24000], 24000), 2.0);
}

TEST(TubeScreamerCircuit, ToneControlBrightens)
{
    // More tone lets more of a 5 kHz tone through relative to 200 Hz.
    auto ratio = [](float tone) {
        ScreamerRig rig(0.0f, tone, 1.0f);
        const std::vector<float> hi = rig.Run(Sine(5000.0, 9600, 0.01), 1.0f);
        ScreamerRig rig2(0.0f, tone, 1.0f);
        const std::vector<float> lo = rig2.Run(Sine(200.0, 9600, 0.01), 1.0f);
        return MeasureTone(&hi[4800], 4800, 5000.0, kRate).mAmplitude /
               MeasureTone(&lo[4800], 4800, 200.0, kRate).mAmplitude;
    };
    EXPECT_GT(ratio(1.0f), 1.5 * ratio(0.0f));
}

TEST(TubeScreamerCircuit, EnvelopeAndLedFollowTheLeftInputOnly)
{
    ScreamerRig rig(1.0f, 0.5f, 1.0f);
    const std::vector<float> loud = Sine(440.0, 48000, 0.5);
    rig.Run(std::vector<float>(48000, 0.0f), 1.0f, 0);
    rig.Run(loud, 1.0f, 1);
    EXPECT_EQ(rig.circuit.GetEnvelope(), 0.0f);
    EXPECT_EQ(rig.circuit.ClippingLed(1.0f), 0.0f);
    rig.Run(loud, 1.0f, 0);
    EXPECT_NEAR(rig.circuit.GetEnvelope(), 0.5 * 2.0 / 3.141592653589793, 0.05);
    EXPECT_EQ(rig.circuit.ClippingLed(5.0f), 1.0f);  // clamped at 1
    EXPECT_NEAR(rig.circuit.ClippingLed(0.2f), 0.2f * rig.circuit.GetEnvelope() * 3.1565657f - 0.010101011f, 1e-6f);
}

// ---------------------------------------------------------------- wavefolder

TEST(WavefolderCore, FoldLaws)
{
    EXPECT_FLOAT_EQ(WavefolderCore::TriangleFold(1.5f), 0.5f);
    EXPECT_FLOAT_EQ(WavefolderCore::TriangleFold(3.0f), -1.0f);
    EXPECT_FLOAT_EQ(WavefolderCore::TriangleFold(-2.5f), 0.5f);
    EXPECT_FLOAT_EQ(WavefolderCore::TriangleFold(0.25f), 0.25f);
    EXPECT_NEAR(WavefolderCore::SineFold(1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(WavefolderCore::SineFold(2.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(WavefolderCore::TriangleFoldAntiAliased(2.0f, 0.0f), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(WavefolderCore::TriangleFoldAntiAliased(1.7f, 1.7f), WavefolderCore::TriangleFold(1.7f));
}

TEST(WavefolderCore, TriangleAntiderivativeIsContinuousOnASlowRamp)
{
    float p = 0.0f;
    ExpectNoClicksOnRamp(
        [&](float x) {
            const float y = WavefolderCore::TriangleFoldAntiAliased(x, p);
            p = x;
            return y;
        },
        WavefolderCore::TriangleFold, -9.0f, 9.0f, 0.001f, "triangle fold");
}

TEST(WavefolderCore, CompensationTablesAndClamping)
{
    EXPECT_FLOAT_EQ(WavefolderCore::CompensationDb(false, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(WavefolderCore::CompensationDb(true, 0.0f), -3.298322f);
    EXPECT_NEAR(WavefolderCore::CompensationDb(true, 1.5f), (-3.298322f - 5.524099f) / 2.0f, 1e-5f);
    // Held at the ends, never an index outside the tables.
    EXPECT_FLOAT_EQ(WavefolderCore::CompensationDb(false, 63.0f), 1.351924f);
    EXPECT_FLOAT_EQ(WavefolderCore::CompensationDb(false, 120.0f), 1.351924f);
    EXPECT_FLOAT_EQ(WavefolderCore::CompensationDb(true, -100.0f), 53.75399f);
}

struct FolderRig
{
    WavefolderCore core;
    std::vector<float> drive, quarter, inverse, wet, gain, comp;
    FolderRig(std::size_t n, float driveGain, float wetAmount)
        : drive(n, driveGain), quarter(n, std::pow(driveGain, 0.25f)), inverse(n, 1.0f / std::pow(driveGain, 0.25f)),
          wet(n, wetAmount), gain(n, 1.0f), comp(n, 1.0f)
    {
        core.Clear();
    }
    std::vector<float> Run(const std::vector<float>& x, const float* feedbackIn = nullptr, float* feedbackOut = nullptr)
    {
        std::vector<float> y(x.size());
        core.ProcessChannel(0, x.data(), feedbackIn, y.data(), feedbackOut, static_cast<uint32_t>(x.size()),
                            drive.data(), quarter.data(), inverse.data(), wet.data(), gain.data(), comp.data());
        return y;
    }
};

TEST(WavefolderCore, DryIsExactAndFoldingFlagsOverload)
{
    const std::vector<float> x = Sine(300.0, 4800, 0.5);
    FolderRig dry(x.size(), 16.0f, 0.0f);
    EXPECT_EQ(dry.Run(x), x);
    EXPECT_TRUE(dry.core.mOverload);  // 0.5 x 16 x 2 folds

    FolderRig gentle(x.size(), 1.0f, 1.0f);
    gentle.core.mSineLaw = false;
    gentle.Run(x);
    EXPECT_FALSE(gentle.core.mOverload);
}

TEST(WavefolderCore, OversampledFoldingAliasesLessThanPlainFolding)
{
    // A 7 kHz tone folded hard: the 2x run with anti-aliasing leaves less energy at non-harmonic
    // (aliased) frequencies than the plain fold. Measure the power at the first alias of the 5th
    // harmonic, 48000 - 35000 = 13 kHz.
    const std::vector<float> x = Sine(7000.0, 48000, 0.9);
    auto aliasDb = [&](bool oversample, bool antiAlias) {
        FolderRig rig(x.size(), 4.0f, 1.0f);
        rig.core.mSineLaw = false;
        rig.core.mOversampling = oversample;
        rig.core.mAntiAliasing = antiAlias;
        const std::vector<float> y = rig.Run(x);
        return ToDb(MeasureTone(&y[24000], 24000, 13000.0, kRate).mAmplitude);
    };
    EXPECT_LT(aliasDb(true, true), aliasDb(false, false) - 10.0);
}

TEST(WavefolderCore, FeedbackPathReadsAndWritesOnlyGivenBuffers)
{
    const std::vector<float> x(64, 0.0f);
    std::vector<float> feedIn(64, 0.25f);
    std::vector<float> feedOut(64, 9.0f);
    FolderRig rig(x.size(), 1.0f, 1.0f);
    rig.core.mSineLaw = false;
    rig.core.mOversampling = false;
    const std::vector<float> y = rig.Run(x, feedIn.data(), feedOut.data());
    EXPECT_NEAR(feedOut[63], 0.25f, 1e-6f);
    EXPECT_NEAR(y[63], 0.25f, 1e-6f);
    FolderRig none(x.size(), 1.0f, 1.0f);
    EXPECT_EQ(none.Run(x), x);  // no feedback buffers: silence in, silence out
}

// ---------------------------------------------------------------- multi-distortion

TEST(MultiDistCurves, TellingValues)
{
    using MultiDistCurves::Curve;
    EXPECT_FLOAT_EQ(Curve(2, 0.3f), 0.6f);
    EXPECT_FLOAT_EQ(Curve(2, 0.7f), 1.0f);
    EXPECT_NEAR(Curve(1, 0.5f), (3.0f - 0.25f) / 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(Curve(8, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(Curve(8, 0.98f), 1.0f);
    EXPECT_FLOAT_EQ(Curve(15, 0.0f), 0.0f);
    EXPECT_NEAR(Curve(15, 0.2499f), 0.9996f, 1e-4f);
    EXPECT_NEAR(Curve(0, 1.0f), 0.9053f, 1e-4f);
    EXPECT_FLOAT_EQ(Curve(4, 2.0f), 0.9052924f);
    EXPECT_FLOAT_EQ(Curve(4, -2.0f), -0.5821325f);
    EXPECT_FLOAT_EQ(Curve(13, 0.25f), 1.0f);
    EXPECT_FLOAT_EQ(Curve(13, 0.9f), -1.0f);
    EXPECT_NEAR(Curve(14, 0.25f), 1.0f, 1e-6f);
    EXPECT_NEAR(Curve(7, 0.25f), 1.0f, 1e-6f);
    EXPECT_NEAR(Curve(7, -0.25f), -1.0f, 1e-6f);
    for (int t : {1, 2, 3, 6, 8, 9, 10, 11, 12})
        for (float x : {0.05f, 0.2f, 0.45f, 0.8f, 1.5f})
            EXPECT_FLOAT_EQ(Curve(t, -x), -Curve(t, x)) << "curve " << t << " is odd";
}

TEST(MultiDistCurves, AntiderivativeDifferentiatesToTheCurve)
{
    // Central differences of F match f away from the curves' jumps and kinks.
    for (int t = 0; t < MultiDistCurves::kNumCurves; ++t)
        for (int k = -40; k <= 40; ++k)
        {
            const double x = k * 0.0371 + 0.0013;
            const double h = 1e-5;
            const double slope =
                (MultiDistCurves::Antiderivative(t, x + h) - MultiDistCurves::Antiderivative(t, x - h)) / (2 * h);
            const float lo = MultiDistCurves::Curve(t, static_cast<float>(x - h));
            const float hi = MultiDistCurves::Curve(t, static_cast<float>(x + h));
            if (std::fabs(hi - lo) > 1e-3f)
                continue;  // a jump or steep kink inside the stencil
            EXPECT_NEAR(slope, MultiDistCurves::Curve(t, static_cast<float>(x)), 2e-3) << "curve " << t << " at " << x;
        }
}

TEST(MultiDistCore, AntiAliasedCurvesHaveNoClicksOnASlowRamp)
{
    for (int t = 0; t < MultiDistCurves::kNumCurves; ++t)
    {
        MultiDistCore core;
        core.SetCurve(t);
        core.SetAntiAliasing(true);
        auto shaped = [&core](float x) {
            core.ShapeInPlace(0, &x, 1);
            return x;
        };
        const std::string name = "curve " + std::to_string(t);
        ExpectNoClicksOnRamp(shaped, [t](float x) { return MultiDistCurves::Curve(t, x); }, -2.5f, 2.5f, 0.0007f,
                             name.c_str());
    }
}

TEST(MultiDistCore, EqualInputsGiveTheCurveAndCurveChangesKeepMemoriesPaired)
{
    MultiDistCore core;
    core.SetCurve(0);
    core.SetAntiAliasing(true);
    float v[2] = {0.4f, 0.4f};
    core.ShapeInPlace(0, v, 2);
    EXPECT_NEAR(v[1], MultiDistCurves::Curve(0, 0.4f), 1e-6f);
    // After a switch to curve 2 the cached F(p) is curve 2's: a step 0.4 -> 0.45 averages curve 2.
    core.SetCurve(2);
    float w = 0.45f;
    core.ShapeInPlace(0, &w, 1);
    EXPECT_NEAR(w, 0.85f, 1e-4f);
}

class MultiDistCoreProcess : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Norvane::engine::BuildEngineTables()); }
};

TEST_F(MultiDistCoreProcess, QuietSignalThroughTheLinearPartKeepsItsShapeAtBothRates)
{
    const uint32_t n = 64;
    for (bool oversample : {false, true})
    {
        MultiDistCore core;
        core.Init(static_cast<int>(n));
        core.Clear();
        core.SetCurve(2);  // 2x up to 0.5
        core.mOversampling = oversample;
        const std::vector<float> x = Sine(1000.0, 9600, 0.05);
        std::vector<float> y(x.size());
        std::vector<float> driveDb(n, 0.0f);
        std::vector<float> gain(n, 0.5f);
        for (std::size_t start = 0; start < x.size(); start += n)
            core.ProcessChannel(0, &x[start], nullptr, &y[start], nullptr, n, driveDb.data(), gain.data(), nullptr);
        // Curve slope 2 times output gain 0.5: unity.
        EXPECT_NEAR(ToDb(MeasureTone(&y[4800], 4800, 1000.0, kRate).mAmplitude / 0.05), 0.0, 0.1) << oversample;
        EXPECT_LT(DistortionShare(y, 4800, 1000.0), 1e-4) << oversample;
    }
}

TEST_F(MultiDistCoreProcess, FeedbackCopiesTheShapedSignalBeforeTheGains)
{
    const uint32_t n = 16;
    MultiDistCore core;
    core.Init(static_cast<int>(n));
    core.Clear();
    core.SetCurve(2);
    core.mOversampling = false;
    std::vector<float> x(n, 0.1f), feedIn(n, 0.05f), y(n), feedOut(n), driveDb(n, 0.0f), gain(n, 0.25f), comp(n, 2.0f);
    core.ProcessChannel(0, x.data(), feedIn.data(), y.data(), feedOut.data(), n, driveDb.data(), gain.data(),
                        comp.data());
    EXPECT_NEAR(feedOut[n - 1], 0.3f, 1e-5f);  // 2 x (0.1 + 0.05)
    EXPECT_NEAR(y[n - 1], 0.15f, 1e-5f);       // x 0.25 x 2
}

} // namespace
} // namespace Norvane::dsp
