#include "engine/tolvan/oscillators/TolvanPolyBLEP.h"

#include "engine/dsp/oscillators/OscillatorTestSupport.h"
#include "engine/dsp/oscillators/PolyBlepResidual.h"
#include "engine/dsp/testsupport/Fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Norvane::Processor {
namespace {

using dsp::testing::ModuleRunner;
using dsp::testing::SignalBuffer;

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 48;

class TolvanPolyBLEPTest : public ::testing::Test
{
protected:
    TolvanPolyBLEPTest()
    {
        for (uint32_t k = 0; k < TolvanPolyBLEP::kNumInputs; ++k)
            mInputs[k] = SignalBuffer(kBlock, k == 3 || k == 4 ? dsp::kNoDiscontinuity : 0.0f);
        mRunner.Connect(5, mInputs[5].data());
        mRunner.Connect(6, mInputs[6].data());
        mInputs[6].Fill(0.5f);
        mOsc.Prepare(kRate, kBlock);
    }

    void SetFrequency(float hz) { mInputs[5].Fill(hz); }

    TolvanPolyBLEP mOsc{"Osc1"};
    SignalBuffer mInputs[TolvanPolyBLEP::kNumInputs];
    ModuleRunner mRunner{TolvanPolyBLEP::kNumInputs, TolvanPolyBLEP::kNumOutputs, kBlock};
};

// The typical pulse level of a window: the median of |x|, which ignores the filter's ringing at
// the edges.
double PulseLevel(const float* x, std::size_t n)
{
    std::vector<double> magnitudes(x, x + n);
    for (double& m : magnitudes)
        m = std::fabs(m);
    std::nth_element(magnitudes.begin(), magnitudes.begin() + static_cast<std::ptrdiff_t>(n / 2), magnitudes.end());
    return magnitudes[n / 2];
}

// The same phase through a saw and a pulse core and the post filter, mixed by hand.
std::vector<float> ReferenceMix(float frequencyHz, float wave, std::size_t count)
{
    dsp::PolyBlepPhaseGenBase<1> gen("g");
    dsp::PolyBlepSawBase<1> saw("s");
    dsp::PolyBlepSquareBase<1> square("q");
    dsp::PolyBlepPostFilter filter("f");
    for (dsp::Module* module : std::initializer_list<dsp::Module*>{&gen, &saw, &square, &filter})
        module->Prepare(kRate, kBlock);
    // Frequency from the input, as the oscillator drives its phase generator.
    gen.SetNormalizedValue(0, 1.0f);
    gen.SetNormalizedValue(6, 1.0f);
    gen.SetPlainValue(1, 0.0f);
    saw.SetNormalizedValue(0, 1.0f);
    saw.SetNormalizedValue(3, 1.0f);
    square.SetNormalizedValue(0, 1.0f);
    square.SetNormalizedValue(3, 1.0f);
    square.SetNormalizedValue(4, 0.5f);
    filter.SetNormalizedValue(0, 1.0f);
    ModuleRunner genRunner(4, 5, kBlock), sawRunner(5, 1, kBlock), squareRunner(6, 1, kBlock), filterRunner(1, 1, kBlock);
    for (uint32_t k = 0; k < 5; ++k)
    {
        sawRunner.Connect(k, genRunner.Output(k));
        squareRunner.Connect(k, genRunner.Output(k));
    }
    SignalBuffer frequency(kBlock, frequencyHz);
    genRunner.Connect(3, frequency.data());
    SignalBuffer mixed(kBlock);
    filterRunner.Connect(0, mixed.data());
    std::vector<float> result;
    while (result.size() < count)
    {
        genRunner.Run(gen);
        sawRunner.Run(saw);
        squareRunner.Run(square);
        for (uint32_t i = 0; i < kBlock; ++i)
        {
            const float s = 5.475f * sawRunner.Output(0)[i];
            const float q = -4.425f * squareRunner.Output(0)[i];
            mixed[i] = s + (q - s) * wave;
        }
        filterRunner.Run(filter);
        result.insert(result.end(), filterRunner.Output(0), filterRunner.Output(0) + kBlock);
    }
    result.resize(count);
    return result;
}

TEST_F(TolvanPolyBLEPTest, VolumeZeroIsExactSilenceAndModulatedZeroIsMinus60dB)
{
    SetFrequency(440.0f);
    for (float sample : mRunner.Render(mOsc, 960))
        ASSERT_EQ(sample, 0.0f);

    TolvanPolyBLEP loud("Osc1");
    TolvanPolyBLEP modulated("Osc1");
    ModuleRunner loudRunner(TolvanPolyBLEP::kNumInputs, TolvanPolyBLEP::kNumOutputs, kBlock);
    ModuleRunner modulatedRunner(TolvanPolyBLEP::kNumInputs, TolvanPolyBLEP::kNumOutputs, kBlock);
    SignalBuffer volumeModulation(kBlock, 0.0f);
    volumeModulation.SetModulated(true);
    for (ModuleRunner* runner : {&loudRunner, &modulatedRunner})
    {
        runner->Connect(5, mInputs[5].data());
        runner->Connect(6, mInputs[6].data());
    }
    modulatedRunner.Connect(0, volumeModulation.data());
    loud.Prepare(kRate, kBlock);
    modulated.Prepare(kRate, kBlock);
    loud.SetNormalizedValue(TolvanPolyBLEP::kVolume, 1.0f);
    const std::vector<float> reference = loudRunner.Render(loud, 960);
    const std::vector<float> quiet = modulatedRunner.Render(modulated, 960);
    for (std::size_t k = 0; k < reference.size(); ++k)
        ASSERT_NEAR(quiet[k], 0.001f * reference[k], 1e-5f);
    EXPECT_GT(dsp::testing::RmsLevel(reference.data(), reference.size()), 2.0);
}

TEST_F(TolvanPolyBLEPTest, MixesTheCoresAtTheFixedLevelsBeforeThePostFilter)
{
    // The oscillator's block loops do the hand-built chain's operations in the same order: equal
    // bit for bit, with the square rendered (waveform above 0) or left out (waveform 0).
    for (const float wave : {0.0f, 0.5f, 1.0f})
    {
        TolvanPolyBLEP osc("Osc1");
        ModuleRunner runner(TolvanPolyBLEP::kNumInputs, TolvanPolyBLEP::kNumOutputs, kBlock);
        runner.Connect(5, mInputs[5].data());
        runner.Connect(6, mInputs[6].data());
        SetFrequency(523.0f);
        osc.Prepare(kRate, kBlock);
        osc.SetNormalizedValue(TolvanPolyBLEP::kVolume, 1.0f);
        osc.SetNormalizedValue(TolvanPolyBLEP::kWaveform, wave);
        const std::vector<float> rendered = runner.Render(osc, 2400);
        const std::vector<float> expected = ReferenceMix(523.0f, wave, 2400);
        for (std::size_t k = 0; k < rendered.size(); ++k)
            ASSERT_EQ(std::bit_cast<uint32_t>(rendered[k]), std::bit_cast<uint32_t>(expected[k]))
                << "waveform " << wave << " sample " << k;
    }
}

TEST_F(TolvanPolyBLEPTest, SquarePolarityTurnsThePulseUpsideDown)
{
    SetFrequency(100.0f);
    mOsc.SetNormalizedValue(TolvanPolyBLEP::kVolume, 1.0f);
    mOsc.SetNormalizedValue(TolvanPolyBLEP::kWaveform, 1.0f);
    mInputs[6].Fill(0.25f);
    const std::vector<float> low = mRunner.Render(mOsc, 480);
    EXPECT_NEAR(low[50], -4.425f, 1e-4f);   // phase below the width
    EXPECT_NEAR(low[300], 4.425f, 1e-4f);
    mOsc.SetNormalizedValue(TolvanPolyBLEP::kSquarePolarity, 1.0f);
    const std::vector<float> flipped = mRunner.Render(mOsc, 480);
    EXPECT_NEAR(flipped[50], 4.425f, 1e-4f);
    EXPECT_NEAR(flipped[300], -4.425f, 1e-4f);
}

TEST_F(TolvanPolyBLEPTest, ComputeOutputOffLeavesTheAudioButKeepsThePhaseBundle)
{
    SetFrequency(1000.0f);
    mOsc.SetNormalizedValue(TolvanPolyBLEP::kVolume, 1.0f);
    mOsc.SetNormalizedValue(TolvanPolyBLEP::kComputeOutput, 0.0f);
    std::fill_n(mRunner.Output(0), kBlock, 7.0f);
    mRunner.Run(mOsc);
    const float firstPhase = mRunner.Output(1)[kBlock - 1];
    mRunner.Run(mOsc);
    for (uint32_t k = 0; k < kBlock; ++k)
        EXPECT_EQ(mRunner.Output(0)[k], 7.0f);
    EXPECT_NEAR(dsp::WrapPhase(mRunner.Output(1)[kBlock - 1] - firstPhase), kBlock * 1000.0f / kRate, 1e-4f);
    // Without sync the bundle reports no discontinuity.
    EXPECT_EQ(mRunner.Output(3)[0], 0.0f);
    EXPECT_EQ(mRunner.Output(4)[0], dsp::kNoDiscontinuity);
    EXPECT_EQ(mRunner.Output(5)[0], dsp::kNoDiscontinuity);
}

TEST_F(TolvanPolyBLEPTest, SlaveRepeatsTheMastersDataAndRestartsOnItsWraps)
{
    for (uint32_t k = 2; k <= 4; ++k)
        mRunner.Connect(k, mInputs[k].data());
    SetFrequency(480.0f);  // increment 0.01
    mOsc.SetNormalizedValue(TolvanPolyBLEP::kSlaveSync, 1.0f);
    mInputs[2][20] = 1.0f;
    mInputs[4][20] = 0.5f;
    mRunner.Run(mOsc);
    EXPECT_NEAR(mRunner.Output(1)[20], 0.005f, 1e-6f);
    EXPECT_EQ(mRunner.Output(3)[20], 1.0f);
    EXPECT_EQ(mRunner.Output(5)[20], 0.5f);
    EXPECT_EQ(mRunner.Output(4)[20], dsp::kNoDiscontinuity);
}

TEST_F(TolvanPolyBLEPTest, VolumeJumpsAfterAResetAndGlidesLater)
{
    SetFrequency(1000.0f);
    mOsc.SetNormalizedValue(TolvanPolyBLEP::kWaveform, 1.0f);  // pulse: the level is visible per sample
    mOsc.SetNormalizedValue(TolvanPolyBLEP::kVolume, 1.0f);
    const std::vector<float> first = mRunner.Render(mOsc, kBlock);
    EXPECT_NEAR(PulseLevel(first.data(), first.size()), 4.425, 0.01);
    mOsc.SetNormalizedValue(TolvanPolyBLEP::kVolume, 0.5f);  // about -10.95 dB
    const std::vector<float> gliding = mRunner.Render(mOsc, 480);
    const double target = 4.425 * std::pow(10.0, -10.95 / 20.0);
    EXPECT_GT(PulseLevel(gliding.data(), 48), target * 1.3);                 // still well above in the first 1 ms
    EXPECT_NEAR(PulseLevel(gliding.data() + 384, 96), target, 0.02 * target);  // settled after 8 ms
}

TEST(TolvanPolyBLEP, AliasingOfA5kHzSawIsAtLeast10dBBelowTheNaiveSaw)
{
    TolvanPolyBLEP osc("Osc1");
    ModuleRunner runner(TolvanPolyBLEP::kNumInputs, TolvanPolyBLEP::kNumOutputs, kBlock);
    SignalBuffer frequency(kBlock, 5000.0f);
    runner.Connect(5, frequency.data());
    osc.Prepare(kRate, kBlock);
    osc.SetNormalizedValue(TolvanPolyBLEP::kVolume, 1.0f);
    constexpr std::size_t kSize = 8192;
    runner.Render(osc, 960);
    const std::vector<float> rendered = runner.Render(osc, kSize);
    const std::vector<float> naive = dsp::testing::NaiveSaw(5000.0, kRate, kSize, TolvanPolyBLEP::kSawLevel);
    using dsp::testing::OffHarmonicEnergy;
    using dsp::testing::PowerSpectrum;
    using dsp::testing::WindowKind;
    const double renderedAliases =
        OffHarmonicEnergy(PowerSpectrum(rendered.data(), kSize, WindowKind::BlackmanHarris), 5000.0, kRate, 8);
    const double naiveAliases =
        OffHarmonicEnergy(PowerSpectrum(naive.data(), kSize, WindowKind::BlackmanHarris), 5000.0, kRate, 8);
    const double improvementDb = 10.0 * std::log10(naiveAliases / renderedAliases);
    RecordProperty("AliasImprovementDb", std::to_string(improvementDb));
    EXPECT_GE(improvementDb, 10.0);
}

} // namespace
} // namespace Norvane::Processor
