#include "engine/effects/reverb/Reverb.h"

#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/dsp/units/CephesSinCos.h"
#include "engine/dsp/testsupport/ToneMeasure.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

constexpr uint32_t kBlock = 64;
constexpr uint32_t kOwn = DattorroCore::kNumParams;  // first own parameter of the reverb

class ScopedFlushToZero
{
public:
    ScopedFlushToZero() : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | 0x8040); }
    ~ScopedFlushToZero() { _mm_setcsr(mSaved); }

private:
    unsigned mSaved;
};

float Noise(uint32_t channel, std::size_t k)
{
    uint32_t x = static_cast<uint32_t>(k) * 2654435761u + channel * 40503u + 1u;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return static_cast<float>(x >> 8) / 16777216.0f - 0.5f;
}

/// Renders `blocks` blocks of input(channel, sample) (the same on both channels unless the source
/// says otherwise) through a freshly prepared module.
template <typename Source>
std::vector<std::vector<float>> Render(Module& module, float rate, std::size_t blocks, Source input,
                                       testing::BlockRunner* runner = nullptr)
{
    testing::BlockRunner local(11, 2, kBlock);
    testing::BlockRunner& r = runner != nullptr ? *runner : local;
    module.Prepare(rate, static_cast<int>(kBlock));
    std::vector<std::vector<float>> out;
    r.RunBlocks(module, blocks, {0, 1}, input, out);
    return out;
}

class ReverbTest : public ::testing::Test
{
protected:
    ScopedFlushToZero mFlushToZero;
};

TEST_F(ReverbTest, WetZeroGivesTheInputTimesTheOutputGain)
{
    for (const float gainDb : {-20.0f, 0.0f, 6.0f, 20.0f})
    {
        Reverb reverb("Reverb");
        reverb.SetNormalizedValue(kOwn + Reverb::kWet, 0.0f);
        reverb.SetPlainValue(kOwn + Reverb::kOutputGain, gainDb);
        const auto out = Render(reverb, 48000.0f, 40, Noise);
        const double gain = std::pow(10.0, gainDb / 20.0);
        for (std::size_t k = 0; k < out[0].size(); ++k)
        {
            ASSERT_NEAR(out[0][k], gain * Noise(0, k), 1e-6 * gain) << gainDb << " at " << k;
            ASSERT_NEAR(out[1][k], gain * Noise(1, k), 1e-6 * gain) << gainDb << " at " << k;
        }
    }
}

TEST_F(ReverbTest, WetOneGivesOnlyTheCoreOutputScaled)
{
    // A core of its own, fed with the band-limited mono sum that the reverb computes, must give the
    // reverb's output divided by 0.26801017.
    const float rate = 48000.0f;
    const std::size_t blocks = 400;
    Reverb reverb("Reverb");
    reverb.SetNormalizedValue(kOwn + Reverb::kWet, 1.0f);
    const auto out = Render(reverb, rate, blocks, Noise);

    // First-order low-pass (pre-warped) and high-pass at the initial cutoffs.
    const float fL = reverb.GetOwnParam(Reverb::kLPBandWith).GetPlain();
    const float fH = reverb.GetOwnParam(Reverb::kHPBandWith).GetPlain();
    EXPECT_NEAR(fL, 19940.2f, 0.1f);
    EXPECT_NEAR(fH, 30.07f, 0.01f);
    const float cl = 1.0f / std::tan(std::numbers::pi_v<float> * fL / rate);
    const float dl = 1.0f / (cl + 1.0f);
    const float ch = rate / (std::numbers::pi_v<float> * fH);
    const float dh = 1.0f / (ch + 1.0f);
    float lowState[2] = {};
    float highState[2] = {};
    const auto bandLimit = [&](int c, float x) {
        const float low = dl * x + lowState[c];
        lowState[c] = dl * x - (1.0f - cl) * dl * low;
        const float high = ch * dh * low + highState[c];
        highState[c] = -ch * dh * low - (1.0f - ch) * dh * high;
        return high;
    };
    std::vector<float> mono(blocks * kBlock);
    for (std::size_t k = 0; k < mono.size(); ++k)
        mono[k] = (bandLimit(0, Noise(0, k)) + bandLimit(1, Noise(1, k))) * 0.5f;

    DattorroCore core("");
    testing::BlockRunner runner(6, 2, kBlock);
    std::vector<std::vector<float>> wet;
    core.Prepare(rate, static_cast<int>(kBlock));
    runner.RunBlocks(core, blocks, {0}, [&](uint32_t, std::size_t k) { return mono[k]; }, wet);

    double peak = 0.0;
    for (std::size_t k = 0; k < out[0].size(); ++k)
    {
        peak = std::max(peak, static_cast<double>(std::abs(wet[0][k])));
        // cos(pi/2) in single precision leaves 4e-8 of the dry signal.
        ASSERT_NEAR(out[0][k], 0.26801017f * wet[0][k], 1e-6) << k;
        ASSERT_NEAR(out[1][k], 0.26801017f * wet[1][k], 1e-6) << k;
    }
    EXPECT_GT(peak, 0.05);
}

TEST_F(ReverbTest, WetHalfGivesDryAndWetAtEqualPower)
{
    const float rate = 48000.0f;
    Reverb full("Reverb");
    full.SetNormalizedValue(kOwn + Reverb::kWet, 1.0f);
    const auto wetOnly = Render(full, rate, 200, Noise);
    Reverb half("Reverb");
    ASSERT_EQ(half.GetOwnParam(Reverb::kWet).GetNormalized(), 0.5f);  // the initial value
    const auto mixed = Render(half, rate, 200, Noise);
    for (std::size_t k = 0; k < mixed[0].size(); ++k)
    {
        for (uint32_t c = 0; c < 2; ++c)
        {
            const double expected = 0.70710678 * Noise(c, k) + 0.70710678 * wetOnly[c][k];
            ASSERT_NEAR(mixed[c][k], expected, 2e-6) << c << " at " << k;
        }
    }
}

TEST_F(ReverbTest, MidSideMixZeroGivesBothSidesTheSum)
{
    Reverb reverb("Reverb");
    reverb.SetNormalizedValue(kOwn + Reverb::kWet, 1.0f);
    reverb.SetPlainValue(kOwn + Reverb::kMSMix, 0.0f);
    const auto out = Render(reverb, 48000.0f, 100, [](uint32_t, std::size_t k) { return Noise(0, k); });
    double difference = 0.0;
    double level = 0.0;
    for (std::size_t k = 0; k < out[0].size(); ++k)
    {
        difference = std::max(difference, static_cast<double>(std::abs(out[0][k] - out[1][k])));
        level = std::max(level, static_cast<double>(std::abs(out[0][k])));
    }
    EXPECT_EQ(difference, 0.0);
    EXPECT_GT(level, 0.01);
}

TEST_F(ReverbTest, BandwidthFiltersCutAtTheirCornerFrequencies)
{
    // Without modulation the core is linear and time-invariant, so the ratio of two steady wet
    // tones isolates the input filter. Low-pass: -3 dB at its cutoff (pre-warped). High-pass: not
    // pre-warped, so 10 kHz at 44.1 kHz is -3 dB near 8689 Hz.
    const struct
    {
        float mRate;
        uint32_t mParam;
        float mCutoff;
        float mOpen;
        double mTone;
    } cases[] = {{48000.0f, Reverb::kLPBandWith, 1000.0f, 20000.0f, 1000.0},
                 {44100.0f, Reverb::kHPBandWith, 10000.0f, 30.0f, 8689.0}};
    for (const auto& c : cases)
    {
        double amplitude[2] = {};
        for (int run = 0; run < 2; ++run)
        {
            Reverb reverb("Reverb");
            reverb.SetNormalizedValue(kOwn + Reverb::kWet, 1.0f);
            reverb.SetPlainValue(DattorroCore::kE_Excursion, 0.0f);
            reverb.SetPlainValue(DattorroCore::kDecay, 0.3f);
            reverb.SetPlainValue(kOwn + c.mParam, run == 0 ? c.mCutoff : c.mOpen);
            const auto out = Render(reverb, c.mRate, 1500, [&](uint32_t, std::size_t k) {
                return static_cast<float>(std::sin(2.0 * std::numbers::pi * c.mTone * k / c.mRate));
            });
            const std::size_t window = static_cast<std::size_t>(c.mRate);  // whole periods for both tones
            amplitude[run] =
                testing::MeasureTone(out[0].data() + out[0].size() - window, window, c.mTone, c.mRate).mAmplitude;
        }
        EXPECT_NEAR(20.0 * std::log10(amplitude[0] / amplitude[1]), -3.01, 0.1) << c.mTone;
    }
}

TEST_F(ReverbTest, SizeOffsetInputReachesTheCore)
{
    // Input 9 becomes the core's size offset: 1.0 + 0.1 x (-5) = 0.5, so the left output's first
    // echo comes from a 214-sample tap (read after its write) instead of 429.
    for (const bool connected : {false, true})
    {
        Reverb reverb("Reverb");
        reverb.SetNormalizedValue(kOwn + Reverb::kWet, 1.0f);
        reverb.SetPlainValue(DattorroCore::kSmoothTimeDelay, 0.0f);
        testing::BlockRunner runner(11, 2, kBlock);
        if (connected)
            runner.Connect(9, -5.0f);
        const std::size_t impulseAt = 4 * kBlock;
        const auto out = Render(reverb, 48000.0f, 20,
                                [&](uint32_t, std::size_t k) { return k == impulseAt ? 1.0f : 0.0f; }, &runner);
        long onset = -1;
        for (std::size_t k = 0; k < out[0].size() && onset < 0; ++k)
            if (std::abs(out[0][k]) > 1e-7f)
                onset = static_cast<long>(k);
        EXPECT_EQ(onset, static_cast<long>(impulseAt) + (connected ? 213 : 428));
    }
}

TEST_F(ReverbTest, ParameterNamesFollowTheCore)
{
    Reverb reverb("Reverb");
    const char* expected[] = {"Reverb_Predelay", "Reverb_Freeze", "Reverb_LPBandWith", "Reverb_MSMix"};
    const uint32_t ids[] = {0, 12, 13, 17};
    for (int i = 0; i < 4; ++i)
    {
        char text[256];
        ParamNameBuffer name(text, sizeof(text));
        reverb.GetParameterName(ids[i], name);
        EXPECT_EQ(name.View(), expected[i]);
    }
}

// The reverb's own signal path worked out sample by sample beside it: first-order filters per
// channel, a core of its own on their mono sum, and the equal-power mix with its 2 ms glides of
// angle and width. Wet, mid/side and both cutoffs change on the way, the mix steady in between;
// the reverb must give these bits.
TEST_F(ReverbTest, OutputMatchesTheSampleBySamplePath)
{
    constexpr float kRate = 44100.0f;
    constexpr std::size_t kBlocks = 300;
    Reverb reverb("Reverb");
    DattorroCore core("");
    for (Module* module : {static_cast<Module*>(&reverb), static_cast<Module*>(&core)})
    {
        module->SetPlainValue(DattorroCore::kDecay, 0.8f);
        module->Prepare(kRate, static_cast<int>(kBlock));
    }
    testing::BlockRunner runner(11, 2, kBlock);
    testing::BlockRunner coreRunner(6, 2, kBlock);

    SmootherInterpLPF angleSmoother;
    SmootherInterpLPF widthSmoother;
    for (SmootherInterpLPF* smoother : {&angleSmoother, &widthSmoother})
    {
        smoother->mTime = 0.002;
        smoother->mSampleRate = kRate;
        smoother->mStepLength = 1;
        smoother->SetRampLength(kBlock);
        smoother->UpdateCoefficients();
    }
    float lowState[2] = {};
    float highState[2] = {};
    std::vector<float> angle(kBlock), width(kBlock);

    for (std::size_t b = 0; b < kBlocks; ++b)
    {
        if (b == 60 || b == 200)
            reverb.SetNormalizedValue(kOwn + Reverb::kWet, b == 60 ? 0.9f : 0.2f);
        if (b == 120)
            reverb.SetPlainValue(kOwn + Reverb::kMSMix, 0.1f);
        if (b == 150)
        {
            reverb.SetPlainValue(kOwn + Reverb::kLPBandWith, 3000.0f);
            reverb.SetPlainValue(kOwn + Reverb::kHPBandWith, 400.0f);
        }
        const float pi = std::numbers::pi_v<float>;
        const float fL = reverb.GetOwnParam(Reverb::kLPBandWith).GetPlain();
        const float fH = reverb.GetOwnParam(Reverb::kHPBandWith).GetPlain();
        const float cl = 1.0f / std::tan(pi * fL / kRate);
        const float dl = 1.0f / (cl + 1.0f);
        const float ch = kRate / (pi * fH);
        const float dh = 1.0f / (ch + 1.0f);
        for (uint32_t k = 0; k < kBlock; ++k)
        {
            float band[2];
            for (uint32_t c = 0; c < 2; ++c)
            {
                const float x = Noise(c, b * kBlock + k);
                runner.In(c)[k] = x;
                const float low = dl * x + lowState[c];
                lowState[c] = dl * x - (1.0f - cl) * dl * low;
                const float high = ch * dh * low + highState[c];
                highState[c] = -ch * dh * low - (1.0f - ch) * dh * high;
                band[c] = high;
            }
            coreRunner.In(0)[k] = (band[0] + band[1]) * 0.5f;
        }
        runner.Run(reverb);
        coreRunner.Run(core);

        const float angleTarget = reverb.GetOwnParam(Reverb::kWet).GetPlain() * (0.5f * pi);
        const float widthTarget = 1.0f - 2.0f * reverb.GetOwnParam(Reverb::kMSMix).GetPlain();
        if (b == 0)
        {
            angleSmoother.Reset(angleTarget);
            widthSmoother.Reset(widthTarget);
        }
        angleSmoother.SetTarget(angleTarget);
        angleSmoother.RenderBlock(angle.data(), kBlock);
        widthSmoother.SetTarget(widthTarget);
        widthSmoother.RenderBlock(width.data(), kBlock);
        for (uint32_t k = 0; k < kBlock; ++k)
        {
            float sine;
            float cosine;
            CephesSinCos(angle[k], sine, cosine);
            const float wet = Reverb::kWetLevel * sine;
            const float wl = coreRunner.Out(0)[k];
            const float wr = coreRunner.Out(1)[k];
            const float left = 1.0f * (cosine * runner.In(0)[k] + wet * (wl + width[k] * wr));
            const float right = 1.0f * (cosine * runner.In(1)[k] + wet * (wr + width[k] * wl));
            ASSERT_EQ(runner.Out(0)[k], left) << "block " << b << " sample " << k;
            ASSERT_EQ(runner.Out(1)[k], right) << "block " << b << " sample " << k;
        }
    }
}

} // namespace
} // namespace Norvane::dsp
