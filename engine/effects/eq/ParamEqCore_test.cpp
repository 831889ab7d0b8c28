#include "engine/effects/eq/ParamEqCore.h"

#include "engine/dsp/testsupport/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 64;
using Core = ParamEqCore<5>;
using Bands = std::array<Core::BandControls, 5>;

Core::BandControls Band(int32_t mode, float gainDb, float cutoffHz, float q)
{
    return Core::BandControls{true, true, mode, true, gainDb, cutoffHz, q};
}

// Steady-state amplitude of a unit sine at frequencyHz through the equaliser (both channels
// checked equal), after a settling second.
double Response(Core& eq, const Bands& bands, float scale, double frequencyHz, bool smoothing = false)
{
    eq.Init(kRate, kBlock);
    eq.Clear();
    Bands controls = bands;
    std::vector<float> in(kBlock), outL(kBlock), outR(kBlock), recorded;
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    ProcessContext context;
    context.mInputs = inputs;
    context.mNumInputs = 2;
    context.mOutputs = outputs;
    context.mNumOutputs = 2;
    context.mNumSamples = kBlock;
    const std::size_t blocks = 2 * static_cast<std::size_t>(kRate) / kBlock;
    for (std::size_t b = 0; b < blocks; ++b)
    {
        eq.Update(scale, smoothing, b == 0, controls);
        for (auto& c : controls)
            c.mOnChanged = c.mModeChanged = false;
        for (uint32_t k = 0; k < kBlock; ++k)
            in[k] = static_cast<float>(std::sin(2.0 * std::numbers::pi * frequencyHz * double(b * kBlock + k) / kRate));
        eq.Process(context);
        for (uint32_t k = 0; k < kBlock; ++k)
            EXPECT_EQ(outL[k], outR[k]);
        recorded.insert(recorded.end(), outL.begin(), outL.end());
    }
    const std::size_t window = static_cast<std::size_t>(kRate);
    return testing::MeasureTone(recorded.data() + recorded.size() - window, window, frequencyHz, kRate).mAmplitude;
}

Bands AllOff()
{
    Bands bands{};
    for (auto& band : bands)
        band = Core::BandControls{false, true, EqBand::kBell, true, 0.0f, 1000.0f, 1.0f};
    return bands;
}

struct ResponseCase
{
    int32_t mMode;
    float mGainDb;
    float mCutoffHz;
    float mQ;
    float mScale;
    double mProbeHz;
    double mExpected;
    const char* mWhat;
};

class ParamEqResponse : public ::testing::TestWithParam<ResponseCase>
{
};

TEST_P(ParamEqResponse, SineGain)
{
    const ResponseCase& c = GetParam();
    Core eq;
    Bands bands = AllOff();
    bands[2] = Band(c.mMode, c.mGainDb, c.mCutoffHz, c.mQ);
    EXPECT_NEAR(Response(eq, bands, c.mScale, c.mProbeHz), c.mExpected, c.mExpected * 2e-3) << c.mWhat;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ParamEqResponse,
    ::testing::Values(
        ResponseCase{EqBand::kBell, 20.0f, 1000.0f, 1.0f, 1.0f, 1000.0, 10.0, "bell +20 dB at its cut-off"},
        ResponseCase{EqBand::kBell, 15.0f, 1000.0f, 2.0f, 1.0f, 1000.0, 5.623413, "bell +15 dB (slot range)"},
        ResponseCase{EqBand::kBell, -15.0f, 3000.0f, 0.7f, 1.0f, 3000.0, 0.177828, "bell -15 dB"},
        ResponseCase{EqBand::kBell, 20.0f, 1000.0f, 1.0f, 0.0f, 1000.0, 1.0, "scale 0 is flat"},
        ResponseCase{EqBand::kBell, 20.0f, 1000.0f, 1.0f, 0.5f, 1000.0, 3.162278, "scale halves the dB"},
        ResponseCase{EqBand::kBandPass, 0.0f, 2000.0f, 4.0f, 1.0f, 2000.0, 4.0, "band-pass peaks at Q"},
        ResponseCase{EqBand::kLowShelf, 12.0f, 1000.0f, 0.7071f, 1.0f, 20.0, 3.981072, "low shelf far below"},
        ResponseCase{EqBand::kHighShelf, -12.0f, 500.0f, 0.7071f, 1.0f, 12000.0, 0.251189, "high shelf far above"},
        ResponseCase{EqBand::kLowPass, 0.0f, 1000.0f, 0.7071f, 1.0f, 1000.0, 0.707107, "low-pass -3 dB"},
        ResponseCase{EqBand::kHighPass, 0.0f, 1000.0f, 0.7071f, 1.0f, 1000.0, 0.707107, "high-pass -3 dB"}));

TEST(ParamEqCore, AllBandsOffPassesTheInput)
{
    Core eq;
    EXPECT_NEAR(Response(eq, AllOff(), 1.0f, 1234.0), 1.0, 1e-9);
}

TEST(ParamEqCore, SmoothedControlsSettleOnTheSameResponse)
{
    Core eq;
    Bands bands = AllOff();
    bands[0] = Band(EqBand::kBell, 20.0f, 1000.0f, 1.0f);
    EXPECT_NEAR(Response(eq, bands, 1.0f, 1000.0, true), 10.0, 0.02);
}

TEST(ParamEqCore, ModeChangeAppliesAtOnceFromClearedStates)
{
    // A band switched from low-pass to band-pass (states charged by a DC block) answers an impulse
    // exactly like a band-pass started from cleared states: the mode change cleared the states
    // and applied the new coefficients without a glide.
    auto impulse = [](bool switchMode) {
        Core eq;
        eq.Init(kRate, kBlock);
        eq.Clear();
        Bands bands = AllOff();
        bands[0] = Band(switchMode ? EqBand::kLowPass : EqBand::kBandPass, 0.0f, 1000.0f, 2.0f);
        std::vector<float> in(kBlock, 0.3f), out(kBlock);
        float* inputs[1] = {in.data()};
        float* outputs[1] = {out.data()};
        ProcessContext context;
        context.mInputs = inputs;
        context.mNumInputs = 1;
        context.mOutputs = outputs;
        context.mNumOutputs = 1;
        context.mNumSamples = kBlock;
        eq.Update(1.0f, false, true, bands);
        eq.Process(context);  // leaves states charged
        if (switchMode)
        {
            bands[0].mMode = EqBand::kBandPass;
            bands[0].mOnChanged = false;
            eq.Update(1.0f, false, false, bands);
        }
        in.assign(kBlock, 0.0f);
        in[0] = 1.0f;
        if (!switchMode)
        {
            eq.Clear();
            eq.Update(1.0f, false, false, bands);
        }
        eq.Process(context);
        return out;
    };
    EXPECT_EQ(impulse(true), impulse(false));
}

} // namespace
} // namespace Norvane::dsp
