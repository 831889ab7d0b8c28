#include "engine/tolvan/oscillators/TolvanVCO.h"

#include "engine/dsp/oscillators/OscillatorTestSupport.h"
#include "engine/dsp/oscillators/PolyBlepResidual.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Norvane::Processor {
namespace {

using dsp::testing::ModuleRunner;
using dsp::testing::SignalBuffer;

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 48;
constexpr uint32_t C = TolvanVCO::kNumChildParams;

class TolvanVCOTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine::BuildEngineTables());
        mVco = std::make_unique<TolvanVCO>("", 12345u);
        for (uint32_t k = 0; k < TolvanVCO::kNumInputs; ++k)
        {
            mInputs[k] = SignalBuffer(kBlock);
            mRunner.Connect(k, mInputs[k].data());
        }
        mVco->Prepare(kRate, kBlock);
        mVco->SetNormalizedValue(C + TolvanVCO::kComputeOutput, 1.0f);
    }

    /// Only "Osc1" audible, at full volume, saw.
    void SoloOsc1()
    {
        mVco->SetNormalizedValue(TolvanPolyBLEP::kVolume, 1.0f);
        mVco->SetNormalizedValue(C + TolvanVCO::kOsc1ModulationSource, 1.0f);  // 3: none
    }
    void SetPitch(float frequencyHz, float coarse, float fine)
    {
        mVco->SetPlainValue(C + TolvanVCO::kFreq, frequencyHz);
        mVco->SetPlainValue(C + TolvanVCO::kOsc1Coarse, coarse);
        mVco->SetPlainValue(C + TolvanVCO::kOsc1Fine, fine);
    }
    std::string Name(uint32_t index)
    {
        char text[256];
        dsp::ParamNameBuffer buffer(text, sizeof text, 1);
        mVco->GetParameterName(index, buffer);
        return std::string(buffer.View());
    }

    std::unique_ptr<TolvanVCO> mVco;
    SignalBuffer mInputs[TolvanVCO::kNumInputs];
    ModuleRunner mRunner{TolvanVCO::kNumInputs, TolvanVCO::kNumOutputs, kBlock};
};

TEST_F(TolvanVCOTest, FlatIndexSpaceNamesAndChannelCounts)
{
    static_assert(TolvanVCO::kNumParams == 42);
    EXPECT_EQ(C, 19u);
    EXPECT_EQ(mVco->GetNumInputs(), 18u);
    EXPECT_EQ(mVco->GetNumOutputs(), 1u);
    const std::pair<uint32_t, const char*> expected[] = {
        {0, "Osc1_Waveform"},       {1, "Osc1_Volume"},        {2, "Osc1_ComputeOutput"},
        {5, "Osc1_HW Square Polarity"}, {6, "Osc2_Waveform"},  {11, "Osc2_HW Square Polarity"},
        {12, "SubOsc_Waveform"},    {16, "SubOsc_HW Square Polarity"}, {17, "NoiseGen_NoiseType"},
        {18, "NoiseGen_NoiseColor"}, {19, "Freq"},             {30, "__Osc1PitchDisp"},
        {34, "Sync"},               {36, "SubOsc_MixVolume"},  {37, "ComputeOutput"},
        {38, "PhaseRetrig"},        {41, "HW Square Polarity"},
    };
    for (const auto& [index, name] : expected)
        EXPECT_EQ(Name(index), name) << index;
}

TEST_F(TolvanVCOTest, LinkedParametersWriteTheirChildren)
{
    struct Link
    {
        uint32_t own;
        std::vector<uint32_t> linked;
    };
    for (const Link& link : {Link{TolvanVCO::kSync, {3, 10}}, Link{TolvanVCO::kComputeOutput, {2, 8, 15}},
                             Link{TolvanVCO::kSquarePolarity, {5, 11, 16}}})
    {
        for (const float value : {1.0f, 0.0f})
        {
            mVco->SetNormalizedValue(C + link.own, value);
            for (uint32_t index : link.linked)
                EXPECT_EQ(mVco->GetNormalizedValue(index), value) << "own " << link.own << " -> " << index;
        }
    }
    // Writing a child directly does not write back.
    mVco->SetNormalizedValue(2, 1.0f);
    EXPECT_EQ(mVco->GetNormalizedValue(C + TolvanVCO::kComputeOutput), 0.0f);
}

TEST_F(TolvanVCOTest, Osc1RunsAtTheBaseFrequencyTransposedByCoarseAndFine)
{
    SoloOsc1();
    struct Case
    {
        float frequencyHz, coarse, fine;
    };
    for (const Case c : {Case{220.0f, 7.0f, 0.3f}, Case{440.0f, -12.0f, -0.5f}, Case{100.0f, 24.0f, 1.0f}})
    {
        SetPitch(c.frequencyHz, c.coarse, c.fine);
        const std::vector<float> samples = mRunner.Render(*mVco, 48000);
        const double expected = c.frequencyHz * std::exp2((c.coarse + c.fine) / 12.0);
        EXPECT_NEAR(dsp::testing::ZeroCrossingFrequency(samples, kRate, 480) / expected, 1.0, 2e-5)
            << c.frequencyHz << " Hz " << c.coarse << " + " << c.fine;
    }
}

TEST_F(TolvanVCOTest, PitchDeviationPresetBendsByCentsPerOctaveFromTheReference)
{
    SoloOsc1();
    mVco->SetNormalizedValue(C + TolvanVCO::kOscPitchDevPreset, 0.5f);  // preset 1: 1.12 cents/oct from +15.5
    struct Case
    {
        float frequencyHz;
        double deviationSemitones;
    };
    for (const Case c : {Case{130.81278f, 0.0}, Case{261.62556f, 0.0112}})
    {
        SetPitch(c.frequencyHz, 15.0f, 0.5f);
        const std::vector<float> samples = mRunner.Render(*mVco, 96000);
        const double expected = c.frequencyHz * std::exp2((15.5 + c.deviationSemitones) / 12.0);
        const double measured = dsp::testing::ZeroCrossingFrequency(samples, kRate, 480);
        EXPECT_NEAR(1200.0 * std::log2(measured / expected), 0.0, 0.05) << c.frequencyHz;
    }
}

TEST_F(TolvanVCOTest, VolumeZeroIsSilenceAndTheNoiseEntersAtNineTimesItsLevel)
{
    mVco->SetNormalizedValue(C + TolvanVCO::kSubOscMix, 1.0f);
    SetPitch(300.0f, 0.0f, 0.0f);
    for (float sample : mRunner.Render(*mVco, 4800))
        ASSERT_EQ(sample, 0.0f);

    // Connected modulation of value 0: -60 dB, so the noise peaks near 9 x 0.001.
    mInputs[15].SetModulated(true);
    std::vector<float> quiet = mRunner.Render(*mVco, 48000);
    EXPECT_LE(dsp::testing::PeakLevel(quiet.data(), quiet.size()), 0.009 + 1e-6);
    EXPECT_GT(dsp::testing::PeakLevel(quiet.data(), quiet.size()), 0.0085);
    mInputs[15].SetModulated(false);

    mVco->SetNormalizedValue(C + TolvanVCO::kSubOscMixVolume, 1.0f);
    std::vector<float> loud = mRunner.Render(*mVco, 48000);
    EXPECT_LE(dsp::testing::PeakLevel(loud.data(), loud.size()), 9.0 + 1e-4);
    EXPECT_GT(dsp::testing::PeakLevel(loud.data(), loud.size()), 8.5);
    EXPECT_NEAR(dsp::testing::RmsLevel(loud.data(), loud.size()), 9.0 / std::sqrt(3.0), 0.1);  // white
}

TEST_F(TolvanVCOTest, ComputeOutputOffLeavesTheOutputWhileThePhasesAdvance)
{
    SoloOsc1();
    SetPitch(1000.0f, 0.0f, 0.0f);
    mRunner.Render(*mVco, kBlock);
    mVco->SetNormalizedValue(C + TolvanVCO::kComputeOutput, 0.0f);
    std::fill_n(mRunner.Output(0), kBlock, 5.0f);
    mRunner.Run(*mVco);
    for (uint32_t k = 0; k < kBlock; ++k)
        ASSERT_EQ(mRunner.Output(0)[k], 5.0f);
    const float phaseBefore = mVco->GetOsc1().GetPhaseGen().GetPhase();
    mRunner.Run(*mVco);
    const float advance = dsp::WrapPhase(mVco->GetOsc1().GetPhaseGen().GetPhase() - phaseBefore);
    EXPECT_LT(std::min(advance, 1.0f - advance), 1e-4f);  // 48 samples = one whole cycle
    EXPECT_NE(mVco->GetOsc1().GetPhaseGen().GetPhase(), 0.0f);
}

TEST_F(TolvanVCOTest, SyncRestartsOsc2OnEveryWrapOfOsc1)
{
    // Osc1 silent at 480 Hz (a period of exactly 100 samples), Osc2 audible a fifth above.
    mVco->SetNormalizedValue(6 + TolvanPolyBLEP::kVolume, 1.0f);
    for (uint32_t own : {TolvanVCO::kOsc1ModulationSource, TolvanVCO::kOsc2ModulationSource})
        mVco->SetNormalizedValue(C + own, 1.0f);
    SetPitch(480.0f, 0.0f, 0.0f);
    mVco->SetPlainValue(C + TolvanVCO::kOsc2Coarse, 7.0f);
    mVco->SetPlainValue(C + TolvanVCO::kOsc2Fine, 0.0f);
    auto periodicError = [this] {
        const std::vector<float> samples = mRunner.Render(*mVco, 4800);
        double worst = 0.0;
        for (std::size_t k = 2400; k + 100 < samples.size(); ++k)
            worst = std::max(worst, static_cast<double>(std::fabs(samples[k] - samples[k + 100])));
        return worst;
    };
    EXPECT_GT(periodicError(), 1.0);
    mVco->SetNormalizedValue(C + TolvanVCO::kSync, 1.0f);
    EXPECT_LT(periodicError(), 0.05);
}

TEST_F(TolvanVCOTest, EnvelopeModulatesPitchOrPulseWidthByTheDestinationSign)
{
    SoloOsc1();
    SetPitch(200.0f, 0.0f, 0.0f);
    mVco->SetNormalizedValue(C + TolvanVCO::kOsc1ModulationSource, 1.0f / 3.0f);  // "Env1"
    mInputs[1].Fill(1.0f);
    mVco->SetNormalizedValue(C + TolvanVCO::kOsc1ModulationDest, 0.0f);  // -1: pitch
    const std::vector<float> raised = mRunner.Render(*mVco, 48000);
    EXPECT_NEAR(dsp::testing::ZeroCrossingFrequency(raised, kRate, 24000) / (200.0 * std::exp2(6.46 / 12.0)), 1.0, 1e-4);

    // +1: the pulse-width input drops by 1.0 and clamps at 0, so the pulse stays low: a constant.
    mVco->SetNormalizedValue(TolvanPolyBLEP::kWaveform, 1.0f);
    mVco->SetNormalizedValue(C + TolvanVCO::kOsc1ModulationDest, 1.0f);
    const std::vector<float> flat = mRunner.Render(*mVco, 48000);
    for (std::size_t k = 24000; k < flat.size(); ++k)
        ASSERT_NEAR(flat[k], 4.425f, 1e-3f) << k;

    // Source 3 ("none") modulates nothing.
    mVco->SetNormalizedValue(C + TolvanVCO::kOsc1ModulationSource, 1.0f);
    const std::vector<float> plain = mRunner.Render(*mVco, 48000);
    EXPECT_NEAR(dsp::testing::ZeroCrossingFrequency(plain, kRate, 24000), 200.0, 0.02);
}

TEST(TolvanVCOSeeds, VoicesBuiltInOneLoopStartAtDifferentPhasesWithDifferentNoise)
{
    ASSERT_TRUE(engine::BuildEngineTables());
    std::array<std::unique_ptr<TolvanVCO>, 8> voices;
    for (auto& voice : voices)
        voice = std::make_unique<TolvanVCO>("");
    std::set<float> phases;
    std::set<uint32_t> noiseSeeds;
    for (auto& voice : voices)
    {
        phases.insert(voice->GetOsc1().GetPhaseGen().GetNormalizedValue(dsp::PolyBlepPhaseGenBase<1>::kPhase0));
        phases.insert(voice->GetOsc2().GetPhaseGen().GetNormalizedValue(dsp::PolyBlepPhaseGenBase<1>::kPhase0));
        noiseSeeds.insert(voice->GetNoiseGen().GetRandomState());
        EXPECT_NE(voice->GetNoiseGen().GetRandomState(), 0u);
    }
    EXPECT_EQ(phases.size(), 16u);
    EXPECT_EQ(noiseSeeds.size(), 8u);

    // An injected seed makes the start phases reproducible.
    TolvanVCO a("", 777u);
    TolvanVCO b("", 777u);
    EXPECT_EQ(a.GetOsc1().GetPhaseGen().GetNormalizedValue(2), b.GetOsc1().GetPhaseGen().GetNormalizedValue(2));
}

TEST_F(TolvanVCOTest, PhaseRetrigSwitchedOffDrawsNewPhasesAndClearsTheWrapCount)
{
    auto phase0 = [this](TolvanPolyBLEP& osc) { return osc.GetPhaseGen().GetNormalizedValue(2); };
    const float before1 = phase0(mVco->GetOsc1());
    const float before2 = phase0(mVco->GetOsc2());
    mVco->SetNormalizedValue(C + TolvanVCO::kPhaseRetrig, 1.0f);
    mRunner.Run(*mVco);
    EXPECT_EQ(phase0(mVco->GetOsc1()), before1);
    mVco->SetNormalizedValue(12 + TolvanSubOsc::kRange, 1.0f);
    mVco->SetPlainValue(C + TolvanVCO::kFreq, 3000.0f);
    mRunner.Render(*mVco, 960);
    mVco->SetNormalizedValue(C + TolvanVCO::kPhaseRetrig, 0.0f);
    mRunner.Run(*mVco);
    EXPECT_NE(phase0(mVco->GetOsc1()), before1);
    EXPECT_NE(phase0(mVco->GetOsc2()), before2);
    EXPECT_LE(mVco->GetSubOsc().GetWrapCount(), 1u);
}

TEST(TolvanVCOUnheardUnits, SkippingUnitsMixedInAtZeroChangesNoBitOfTheOutput)
{
    // Two oscillator sections with the same seeds, one rendering every unit, one moving the
    // sub-oscillator and the noise on without rendering them while they are mixed in at 0. The
    // script switches the mix, its volume (knob and modulation) and the units' settings between
    // blocks, silences the main oscillators for a while (all-zero sums keep their sign only through
    // the full path) and varies the block length; outputs must agree bit for bit, and so must the
    // noise's random state and the sub-oscillator's wrap count after every block.
    ASSERT_TRUE(engine::BuildEngineTables());
    TolvanVCO full("", 4242u);
    TolvanVCO skipping("", 4242u);
    full.SetSkipUnheardUnits(false);
    std::vector<SignalBuffer> inputs(TolvanVCO::kNumInputs, SignalBuffer(kBlock));
    ModuleRunner a(TolvanVCO::kNumInputs, TolvanVCO::kNumOutputs, kBlock);
    ModuleRunner b(TolvanVCO::kNumInputs, TolvanVCO::kNumOutputs, kBlock);
    for (uint32_t k = 0; k < TolvanVCO::kNumInputs; ++k)
    {
        a.Connect(k, inputs[k].data());
        b.Connect(k, inputs[k].data());
    }
    for (uint32_t k = 0; k < kBlock; ++k)
        inputs[1][k] = 0.4f + 0.01f * static_cast<float>(k);
    auto set = [&](uint32_t index, float normalized) {
        full.SetNormalizedValue(index, normalized);
        skipping.SetNormalizedValue(index, normalized);
    };
    for (TolvanVCO* vco : {&full, &skipping})
    {
        vco->Prepare(kRate, kBlock);
        vco->GetNoiseGen().SetRandomSeed(97531u);
        vco->SetPlainValue(C + TolvanVCO::kFreq, 190.0f);
    }
    set(C + TolvanVCO::kComputeOutput, 1.0f);
    set(TolvanPolyBLEP::kVolume, 1.0f);
    set(6 + TolvanPolyBLEP::kVolume, 0.9f);
    set(C + TolvanVCO::kOsc2Fine, 0.53f);
    set(C + TolvanVCO::kOsc1ModulationSource, 1.0f / 3.0f);  // "Env1" on input 1
    set(C + TolvanVCO::kOsc1ModulationDest, 0.2f);           // pitch: the sub's increments vary
    set(C + TolvanVCO::kOsc2ModulationSource, 1.0f);

    for (uint32_t block = 0; block < 400; ++block)
    {
        const uint32_t phase = block % 100;
        switch (block)
        {
        case 0: set(C + TolvanVCO::kSubOscMix, 0.0f); set(C + TolvanVCO::kSubOscMixVolume, 0.5f); break;
        case 30: set(C + TolvanVCO::kSubOscMix, 1.0f); break;                   // sub silent, noise heard
        case 60: set(C + TolvanVCO::kSubOscMixVolume, 0.0f); break;             // both silent
        case 100: set(12 + TolvanSubOsc::kWaveform, 0.5f); set(12 + TolvanSubOsc::kRange, 0.5f); break;
        case 110: set(C + TolvanVCO::kSubOscMixVolume, 0.7f); set(C + TolvanVCO::kSubOscMix, 0.0f); break;
        case 140: set(17 + dsp::NoiseGenerator::kNoiseType, 0.5f); set(C + TolvanVCO::kSubOscMix, 0.3f); break;
        case 150: set(C + TolvanVCO::kSubOscMix, 0.0f); break;                  // pink noise silent
        case 170: set(C + TolvanVCO::kSubOscMix, 0.3f); break;
        case 200: set(12 + TolvanSubOsc::kWaveform, 0.8f); set(12 + TolvanSubOsc::kRange, 0.9f); break;
        // The main oscillators' own switches off: they are mixed in at 0 (their last blocks x 0).
        case 210: set(TolvanPolyBLEP::kComputeOutput, 0.0f); set(6 + TolvanPolyBLEP::kComputeOutput, 0.0f); break;
        case 240: set(C + TolvanVCO::kSubOscMixVolume, 0.0f); break;            // everything silent
        case 260:
            set(TolvanPolyBLEP::kComputeOutput, 1.0f);
            set(6 + TolvanPolyBLEP::kComputeOutput, 1.0f);
            set(17 + dsp::NoiseGenerator::kNoiseType, 0.2f);
            break;
        case 290: set(C + TolvanVCO::kComputeOutput, 0.0f); break;
        case 295: set(C + TolvanVCO::kComputeOutput, 1.0f); set(C + TolvanVCO::kSubOscMixVolume, 0.6f); break;
        default: break;
        }
        // From block 300 on, the mix comes from its modulation input (its first sample per block):
        // 0 - the noise silent - for a while, then rising, then 1 - the sub silent.
        inputs[17].SetModulated(block >= 300);
        inputs[17].Fill(block < 330 ? -1.0f : block < 360 ? static_cast<float>(block - 330) / 30.0f : 1.0f);
        // Volume modulation connected with value 0 (-60 dB) for a stretch.
        inputs[15].SetModulated(block >= 380);
        const uint32_t n = phase % 9 == 4 ? 4 * (1 + phase % 5) : kBlock;
        a.Run(full, n);
        b.Run(skipping, n);
        ASSERT_EQ(full.GetNoiseGen().GetRandomState(), skipping.GetNoiseGen().GetRandomState()) << block;
        ASSERT_EQ(full.GetSubOsc().GetWrapCount(), skipping.GetSubOsc().GetWrapCount()) << block;
        for (uint32_t k = 0; k < n; ++k)
            ASSERT_EQ(std::bit_cast<uint32_t>(a.Output(0)[k]), std::bit_cast<uint32_t>(b.Output(0)[k]))
                << "block " << block << " sample " << k << ": " << a.Output(0)[k] << " vs " << b.Output(0)[k];
    }
}

} // namespace
} // namespace Norvane::Processor
