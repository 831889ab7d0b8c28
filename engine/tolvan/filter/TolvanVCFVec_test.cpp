#include "engine/tolvan/filter/TolvanVCFVec.h"

#include "engine/dsp/CpuFeatures.h"
#include "engine/dsp/ParamNameBuffer.h"
#include "engine/dsp/testsupport/Fft.h"
#include "engine/tolvan/filter/VcfTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

using namespace Norvane::Processor;
using namespace Norvane::Processor::testing;
using Norvane::dsp::LinInterp1D;
using Norvane::dsp::ModuleParam;

namespace {

constexpr float kFs = 88200.0f; // the filter runs at twice the engine rate
constexpr uint32_t kBlock = 88;

float ExpectedGain(float cutoffHz)
{
    const float fc = std::min(std::max(cutoffHz, 5.0f), 20000.0f);
    return fc * 62.670044f / kFs;
}

/// Power of the filter's response (output over input power) averaged over [lowHz, highHz].
double BandGain(const std::vector<double>& inPower, const std::vector<double>& outPower, double lowHz, double highHz,
                std::size_t fftSize)
{
    double in = 0.0;
    double out = 0.0;
    for (std::size_t k = 0; k < inPower.size(); ++k)
    {
        const double hz = static_cast<double>(k) * kFs / static_cast<double>(fftSize);
        if (hz >= lowHz && hz <= highHz)
        {
            in += inPower[k];
            out += outPower[k];
        }
    }
    return out / in;
}

/// Renders white noise through lane 0 and returns the averaged input and output power spectra.
void RenderNoiseSpectra(VcfHarness& harness, std::vector<double>& inPower, std::vector<double>& outPower)
{
    constexpr std::size_t kFft = 4096;
    constexpr std::size_t kSegments = 24;
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> in;
    std::vector<float> out;
    const std::size_t warmUp = 4 * kBlock * 50;
    while (out.size() < warmUp + kFft * kSegments)
    {
        for (uint32_t i = 0; i < kBlock; ++i)
            harness.mRunner.In(0)[i] = noise(random);
        in.insert(in.end(), harness.mRunner.In(0), harness.mRunner.In(0) + kBlock);
        harness.Run();
        out.insert(out.end(), harness.mRunner.Out(0), harness.mRunner.Out(0) + kBlock);
    }
    inPower.assign(kFft / 2 + 1, 0.0);
    outPower.assign(kFft / 2 + 1, 0.0);
    for (std::size_t s = 0; s < kSegments; ++s)
    {
        const std::size_t start = warmUp + s * kFft;
        const auto pin = Norvane::dsp::testing::PowerSpectrum(in.data() + start, kFft, Norvane::dsp::testing::WindowKind::Hann);
        const auto pout = Norvane::dsp::testing::PowerSpectrum(out.data() + start, kFft, Norvane::dsp::testing::WindowKind::Hann);
        for (std::size_t k = 0; k < pin.size(); ++k)
        {
            inPower[k] += pin[k];
            outPower[k] += pout[k];
        }
    }
}

double Db(double powerRatio)
{
    return 10.0 * std::log10(powerRatio);
}

} // namespace

TEST(TolvanVCFVec, ParametersInputsAndOutputs)
{
    UseEngineResources();
    Vcf filter("Filter");
    ASSERT_EQ(filter.GetNumParams(), 24u);
    EXPECT_EQ(Vcf::kNumParams, 24u);
    EXPECT_EQ(filter.GetNumInputs(), 44u);
    EXPECT_EQ(filter.GetNumOutputs(), 4u);

    const char* names[24] = {"K", "Res", "Mix", "FiltType", "ModSource", "ModAmount", "Overdrive", "KeyboardAmount",
                             "Disp_FilterDriveTrim", "Disp_KAmt", "Disp_ResAmt", "Disp_FilterDriveAmt",
                             "Disp_ConfK0", "Disp_ConfK1", "Disp_ConfK2", "Disp_ConfK3", "Disp_ConfRes0",
                             "Disp_ConfRes1", "Disp_ConfRes2", "Disp_ConfRes3", "Disp_ConfFilterDrive0",
                             "Disp_ConfFilterDrive1", "Disp_ConfFilterDrive2", "Disp_ConfFilterDrive3"};
    for (uint32_t i = 0; i < 24; ++i)
        EXPECT_EQ(filter.GetParam(i).mName, names[i]) << i;

    // Initial values: the range minimum, except the plain zeros of the bipolar dispersion settings.
    EXPECT_FLOAT_EQ(filter.GetPlainValue(Vcf::kCutoff), 8.0f);
    EXPECT_FLOAT_EQ(filter.GetPlainValue(Vcf::kModAmount), -1.0f);
    EXPECT_FLOAT_EQ(filter.GetPlainValue(Vcf::kOverdrive), -30.0f);
    EXPECT_NEAR(filter.GetNormalizedValue(Vcf::kDispDriveTrim), 0.5f, 1e-6f);
    EXPECT_NEAR(filter.GetNormalizedValue(Vcf::kDispConfCutoff0 + 3), 0.5f, 1e-6f);
    // The cutoff's exponential mapping: 8 + (14000 - 8) (e^(6x) - 1) / (e^6 - 1).
    const double expected = 8.0 + (14000.0 - 8.0) * std::expm1(3.0) / std::expm1(6.0);
    EXPECT_NEAR(filter.GetParam(Vcf::kCutoff).NormalizedToPlain(0.5f), expected, expected * 1e-4);
}

TEST(TolvanVCFVec, FindsItsBufferTables)
{
    UseEngineResources();
    Vcf filter("Filter");
    EXPECT_TRUE(filter.HasBufferTablesFromFiles());
    EXPECT_TRUE(filter.mTableJ0.IsValid());
    EXPECT_TRUE(filter.mTableJ1.IsValid());
    // The second integrator's rest value holds the first integrator still: 31500 J0(-0.68211) = -0.65.
    EXPECT_NEAR(31500.0f * filter.mTableJ0.Lookup(-0.68211f), -0.65f, 1e-4f);
}

struct CutoffCase
{
    float cutoffHz;
    float keyboardAmount;
    float key;
    float dispersionAmount;
    float laneDispersion;
    float expectedHz;
};

class TolvanVCFVecCutoff : public ::testing::TestWithParam<CutoffCase>
{
};

TEST_P(TolvanVCFVecCutoff, UnmodulatedBufferIsTheClampedCutoffTimesTheIntegratorConstant)
{
    const CutoffCase c = GetParam();
    VcfHarness h(kFs, kBlock);
    h.SetPlain(Vcf::kCutoff, c.cutoffHz);
    h.SetPlain(Vcf::kModSource, 3.0f);
    h.SetPlain(Vcf::kKeyboardAmount, c.keyboardAmount);
    h.SetPlain(Vcf::kDispCutoffAmount, c.dispersionAmount);
    for (uint32_t lane = 0; lane < 4; ++lane)
    {
        h.SetPlain(Vcf::kDispConfCutoff0 + lane, c.laneDispersion);
        h.mRunner.Fill(Vcf::kKeyTrackInput + lane, c.key);
    }
    h.Run();
    for (uint32_t lane = 0; lane < 4; ++lane)
        for (uint32_t i = 0; i < kBlock; ++i)
            ASSERT_NEAR(h.mFilter->mCutoffBuffer[lane][i], ExpectedGain(c.expectedHz), ExpectedGain(c.expectedHz) * 2e-3f)
                << "lane " << lane << " sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, TolvanVCFVecCutoff,
                         ::testing::Values(CutoffCase{1000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1000.0f},
                                           CutoffCase{8.0f, 0.0f, 0.0f, 0.0f, 0.0f, 8.0f},
                                           // keyboard amount 1 with a tracking value of 0.2 doubles the cutoff
                                           CutoffCase{1000.0f, 1.0f, 0.2f, 0.0f, 0.0f, 2000.0f},
                                           CutoffCase{14000.0f, 2.0f, 1.0f, 0.0f, 0.0f, 20000.0f},
                                           CutoffCase{8.0f, 2.0f, -1.0f, 0.0f, 0.0f, 5.0f},
                                           // dispersion amount 1 with the lane setting -1: factor 0.75
                                           CutoffCase{1000.0f, 0.0f, 0.0f, 1.0f, -1.0f, 750.0f}));

TEST(TolvanVCFVec, EnvelopeModulationRaisesTheCutoffPerSample)
{
    VcfHarness h(kFs, kBlock);
    h.SetPlain(Vcf::kCutoff, 50.0f);
    h.SetPlain(Vcf::kModSource, 1.0f);
    h.SetPlain(Vcf::kModAmount, 1.0f);
    for (uint32_t lane = 0; lane < 4; ++lane)
    {
        h.mRunner.Connect(Vcf::kEnv1Input + lane, 0.0f);
        for (uint32_t i = 0; i < kBlock; ++i)
            h.mRunner.In(Vcf::kEnv1Input + lane)[i] = i < kBlock / 2 ? 0.0f : 1.0f;
    }
    h.Run();
    // e^(10.8 / 1.95464301): about 7.97 octaves above 50 Hz.
    const float raised = 50.0f * std::exp(10.8f / 1.95464301f);
    EXPECT_NEAR(h.mFilter->mCutoffBuffer[1][0], ExpectedGain(50.0f), ExpectedGain(50.0f) * 2e-3f);
    EXPECT_NEAR(h.mFilter->mCutoffBuffer[1][kBlock - 1], ExpectedGain(raised), ExpectedGain(raised) * 2e-3f);
    EXPECT_NEAR(std::log2(raised / 50.0f), 7.97f, 0.01f);
}

TEST(TolvanVCFVec, ResonanceIsCompensatedAboveTwoKilohertz)
{
    struct Case
    {
        float cutoffHz;
        float factor;
    };
    for (const Case c : {Case{10000.0f, 0.98456f}, Case{2000.0f, 1.0f}, Case{500.0f, 1.0f}})
    {
        VcfHarness h(kFs, kBlock);
        h.SetPlain(Vcf::kCutoff, c.cutoffHz);
        h.SetPlain(Vcf::kModSource, 3.0f);
        h.SetPlain(Vcf::kResonance, 0.5f);
        for (int block = 0; block < 400; ++block) // the resonance smoother steps once per block
            h.Run();
        EXPECT_NEAR(h.mFilter->mResonance[0] / 0.5f, c.factor, 2e-5f) << c.cutoffHz;
    }
}

TEST(TolvanVCFVec, MakeUpGainFollowsTheDriveCurve)
{
    EXPECT_NEAR(20.0f * std::log10(Vcf::MakeUp(1.0f)), 10.07f, 0.01f);
    EXPECT_NEAR(20.0f * std::log10(Vcf::MakeUp(std::pow(10.0f, -1.5f))), 30.0f, 0.05f);
    EXPECT_NEAR(Vcf::MakeUp(1.0f), 3.19f, 0.01f);
}

TEST(TolvanVCFVec, QuietSignalsPassAtAboutUnityWithMinimumDrive)
{
    // -30 dB drive scales the input by 0.0316 and the make-up restores +30 dB: a 200 Hz tone far
    // below a 5 kHz cutoff leaves with the circuit's pass-band gain, the input resistor ratio 5/11
    // (-6.85 dB), the drive section adding nothing.
    VcfHarness h(kFs, kBlock);
    h.SetPlain(Vcf::kCutoff, 5000.0f);
    h.SetPlain(Vcf::kModSource, 3.0f);
    std::vector<std::vector<float>> out;
    h.mRunner.RunBlocks(*h.mFilter, 400, {0}, [](uint32_t, std::size_t k) {
        return 0.1f * static_cast<float>(std::sin(2.0 * M_PI * 200.0 * static_cast<double>(k) / kFs));
    }, out);
    // The circuit's nodes rest at a few volts (the low-pass node near 2.6 V); only the tone counts.
    const std::size_t start = out[0].size() / 2;
    const std::size_t count = out[0].size() - start;
    double mean = 0.0;
    for (std::size_t k = start; k < out[0].size(); ++k)
        mean += out[0][k];
    mean /= static_cast<double>(count);
    double sum = 0.0;
    for (std::size_t k = start; k < out[0].size(); ++k)
        sum += (out[0][k] - mean) * (out[0][k] - mean);
    const double rms = std::sqrt(sum / static_cast<double>(count));
    EXPECT_NEAR(20.0 * std::log10(rms / (0.1 / std::sqrt(2.0))), 20.0 * std::log10(5.0 / 11.0), 0.5);
}

TEST(TolvanVCFVec, LowPassAtOneKilohertzAttenuatesEightKilohertzOnWhiteNoise)
{
    VcfHarness h(kFs, kBlock, {1, 2, 3});
    h.SetPlain(Vcf::kCutoff, 1000.0f);
    h.SetPlain(Vcf::kModSource, 3.0f);
    std::vector<double> in;
    std::vector<double> out;
    RenderNoiseSpectra(h, in, out);
    const double passband = Db(BandGain(in, out, 60.0, 150.0, 4096));
    const double eightK = Db(BandGain(in, out, 7500.0, 8500.0, 4096));
    std::printf("low-pass 1 kHz: pass band %.2f dB, 8 kHz %.2f dB\n", passband, eightK);
    EXPECT_LE(eightK - passband, -20.0) << "passband " << passband << " dB, 8 kHz " << eightK << " dB";
    // Pass band: the input resistor ratio 5/11 (-6.85 dB) and the heavy damping at resonance 0.
    EXPECT_NEAR(passband, 20.0 * std::log10(5.0 / 11.0), 2.0);
}

TEST(TolvanVCFVec, MixOneGivesTheHighPassAndFilterTypeOneTheBandPass)
{
    std::vector<double> in;
    std::vector<double> high;
    std::vector<double> band;
    {
        VcfHarness h(kFs, kBlock, {1, 2, 3});
        h.SetPlain(Vcf::kCutoff, 1000.0f);
        h.SetPlain(Vcf::kModSource, 3.0f);
        h.SetPlain(Vcf::kMix, 1.0f);
        RenderNoiseSpectra(h, in, high);
    }
    {
        VcfHarness h(kFs, kBlock, {1, 2, 3});
        h.SetPlain(Vcf::kCutoff, 1000.0f);
        h.SetPlain(Vcf::kModSource, 3.0f);
        h.SetPlain(Vcf::kFilterType, 1.0f);
        RenderNoiseSpectra(h, in, band);
    }
    EXPECT_LE(Db(BandGain(in, high, 100.0, 150.0, 4096)) - Db(BandGain(in, high, 7500.0, 8500.0, 4096)), -20.0);
    const double centre = Db(BandGain(in, band, 900.0, 1100.0, 4096));
    const double lowDb = Db(BandGain(in, band, 80.0, 120.0, 4096)) - centre;
    const double highDb = Db(BandGain(in, band, 9000.0, 11000.0, 4096)) - centre;
    std::printf("band-pass 1 kHz: 100 Hz %.2f dB, 10 kHz %.2f dB against the centre\n", lowDb, highDb);
    EXPECT_LE(lowDb, -9.0);
    EXPECT_LE(highDb, -9.0);
}

TEST(TolvanVCFVec, LoudBandPassStaysWithinTheClamp)
{
    VcfHarness h(kFs, kBlock, {1, 2, 3});
    h.SetPlain(Vcf::kCutoff, 300.0f);
    h.SetPlain(Vcf::kModSource, 3.0f);
    h.SetPlain(Vcf::kFilterType, 1.0f);
    h.SetPlain(Vcf::kDispDriveTrim, -5.0f); // rail at 17.3 V
    float largest = 0.0f;
    for (int block = 0; block < 100; ++block)
    {
        for (uint32_t i = 0; i < kBlock; ++i)
            h.mRunner.In(0)[i] = (block * kBlock + i) % 300 < 150 ? 60.0f : -60.0f;
        h.Run();
        largest = std::max(largest, std::fabs(h.mFilter->mBandNode[0]));
    }
    EXPECT_LE(largest, 15.0f);
    EXPECT_GE(largest, 5.0f); // the diodes hold the band node near +-10 V; the core test drives the clamp
    for (uint32_t i = 0; i < kBlock; ++i)
        ASSERT_TRUE(std::isfinite(h.mRunner.Out(0)[i]));
}

TEST(TolvanVCFVec, InactiveLanesCopyTheFirstActiveLane)
{
    VcfHarness h(kFs, kBlock, {0, 1, 3});
    h.SetPlain(Vcf::kCutoff, 2000.0f);
    for (int block = 0; block < 5; ++block)
    {
        for (uint32_t i = 0; i < kBlock; ++i)
            h.mRunner.In(2)[i] = std::sin(0.05f * static_cast<float>(block * kBlock + i));
        h.Run();
    }
    ASSERT_EQ(h.mFilter->mNumActiveLanes, 1u);
    EXPECT_EQ(h.mFilter->mActiveLanes[0], 2u);
    double energy = 0.0;
    for (uint32_t i = 0; i < kBlock; ++i)
    {
        energy += std::fabs(h.mRunner.Out(2)[i]);
        for (const uint32_t lane : {0u, 1u, 3u})
            ASSERT_EQ(h.mRunner.Out(lane)[i], h.mRunner.Out(2)[i]);
    }
    EXPECT_GT(energy, 0.0);
}

TEST(TolvanVCFVec, DispersionOfEveryLaneIsApplied)
{
    VcfHarness h(kFs, kBlock);
    h.SetPlain(Vcf::kDispCutoffAmount, 1.0f);
    h.SetPlain(Vcf::kDispConfCutoff0 + 2, -1.0f);
    h.SetPlain(Vcf::kDispResonanceAmount, 1.0f);
    h.SetPlain(Vcf::kDispConfResonance0 + 1, 1.0f);
    h.SetPlain(Vcf::kDispDriveAmount, 1.0f);
    h.SetPlain(Vcf::kDispConfDrive0 + 3, 0.5f);
    h.SetPlain(Vcf::kDispDriveTrim, 1.0f);
    h.Run();
    EXPECT_FLOAT_EQ(h.mFilter->mCutoffDispersion[2], 0.75f);
    EXPECT_FLOAT_EQ(h.mFilter->mCutoffDispersion[0], 1.0f);
    EXPECT_FLOAT_EQ(h.mFilter->mResonanceDispersion[1], 1.5f);
    EXPECT_FLOAT_EQ(h.mFilter->mRailOffset[3], 1.5f);
    EXPECT_FLOAT_EQ(h.mFilter->mRailOffset[0], -1.0f);

    // A later change of one lane's own setting alone still reaches that lane.
    h.SetPlain(Vcf::kDispConfCutoff0 + 3, 1.0f);
    h.Run();
    EXPECT_FLOAT_EQ(h.mFilter->mCutoffDispersion[3], 1.25f);
}

TEST(TolvanVCFVec, StartValuesComeFromTheRestTable)
{
    VcfHarness h(kFs, kBlock);
    Vcf& filter = *h.mFilter;
    filter.SetNormalizedValue(Vcf::kCutoff, 0.5f);
    filter.SetPlainValue(Vcf::kResonance, 0.0f);
    EXPECT_NEAR(filter.LaneStartValue(0.0f, 0.0f, 0), 2.71796f, 1e-5f);
    filter.SetPlainValue(Vcf::kResonance, 1.0f);
    EXPECT_NEAR(filter.LaneStartValue(0.0f, 0.0f, 0), 0.68643f, 1e-5f);
    // Modulation moves the cutoff to the top row; the table is bilinear in between.
    EXPECT_NEAR(filter.LaneStartValue(0.5f, 0.0f, 0), 0.7434f, 1e-5f);
    filter.SetNormalizedValue(Vcf::kCutoff, 0.125f);
    EXPECT_NEAR(filter.LaneStartValue(0.0f, 0.0f, 0), 0.5f * (0.96627f + 0.69563f), 1e-5f);

    // Resonance 1.5 (dispersion) reads the last column; the first block sets s1 of every lane.
    filter.SetNormalizedValue(Vcf::kCutoff, 0.5f);
    h.SetPlain(Vcf::kDispResonanceAmount, 1.0f);
    h.SetPlain(Vcf::kDispConfResonance0, 1.0f);
    filter.ResetModule(true);
    h.Run();
    EXPECT_FLOAT_EQ(filter.mResonanceDispersion[0], 1.5f);
    EXPECT_NEAR(filter.LaneStartValue(0.0f, 0.0f, 0), 0.68643f, 1e-5f);
}

TEST(TolvanVCFVec, RestStartIsQuiet)
{
    // With the generated buffer tables a lane started from its start value stays near rest: the
    // first integrator barely moves and the output has no start-up thump.
    for (const float resonance : {0.0f, 0.5f, 1.0f})
    {
        VcfHarness h(kFs, kBlock);
        h.SetNormalized(Vcf::kCutoff, 0.5f);
        h.SetPlain(Vcf::kModSource, 3.0f);
        h.SetPlain(Vcf::kResonance, resonance);
        h.Run();
        const float start = h.mFilter->mIntegrator1[0];
        float peak = 0.0f;
        for (int block = 0; block < 200; ++block)
        {
            h.Run();
            for (uint32_t i = 0; i < kBlock; ++i)
                peak = std::max(peak, std::fabs(h.mRunner.Out(0)[i] - h.mRunner.Out(0)[0]));
        }
        EXPECT_NEAR(h.mFilter->mIntegrator1[0], start, 0.01f) << resonance;
        EXPECT_NEAR(h.mFilter->mIntegrator2[0], -0.682f, 0.01f) << resonance;
        EXPECT_LT(peak, 0.05f) << resonance;
    }
}

TEST(TolvanVCFVec, VoiceStartResetsOneLane)
{
    VcfHarness h(kFs, kBlock);
    h.SetPlain(Vcf::kCutoff, 3000.0f);
    for (uint32_t i = 0; i < kBlock; ++i)
        for (uint32_t lane = 0; lane < 4; ++lane)
            h.mRunner.In(lane)[i] = 3.0f;
    h.Run();
    Vcf& filter = *h.mFilter;
    filter.ResetLane(1);
    EXPECT_FLOAT_EQ(filter.mIntegrator2[1], -0.68211f);
    EXPECT_FLOAT_EQ(filter.mIntegrator2Prev[1], -0.68201f);
    EXPECT_EQ(filter.mFeedbackState[1], 0.0f);
    EXPECT_EQ(filter.mDrivePrev[1], 0.0);
    EXPECT_EQ(filter.mPreShelf.mState1[1], 0.0f);
    EXPECT_NE(filter.mIntegrator2[0], -0.68211f); // other lanes keep playing
}

TEST(TolvanVCFVec, StaysFiniteUnderExtremeSettings)
{
    VcfHarness h(kFs, kBlock);
    h.SetPlain(Vcf::kCutoff, 14000.0f);
    h.SetPlain(Vcf::kResonance, 1.0f);
    h.SetPlain(Vcf::kOverdrive, 5.0f);
    h.SetPlain(Vcf::kDispDriveAmount, 1.0f);
    h.SetPlain(Vcf::kDispResonanceAmount, 1.0f);
    for (uint32_t lane = 0; lane < 4; ++lane)
    {
        h.SetPlain(Vcf::kDispConfDrive0 + lane, lane < 2 ? -1.0f : 1.0f);
        h.SetPlain(Vcf::kDispConfResonance0 + lane, 1.0f);
    }
    for (int block = 0; block < 300; ++block)
    {
        for (uint32_t lane = 0; lane < 4; ++lane)
            for (uint32_t i = 0; i < kBlock; ++i)
                h.mRunner.In(lane)[i] = ((block * kBlock + i) / (40 + 7 * lane)) % 2 ? 40.0f : -40.0f;
        h.Run();
        for (uint32_t lane = 0; lane < 4; ++lane)
            for (uint32_t i = 0; i < kBlock; ++i)
                ASSERT_TRUE(std::isfinite(h.mRunner.Out(lane)[i])) << "block " << block << " lane " << lane;
    }
}

TEST(TolvanVCFVec, MissingTableIsLoggedAndReplacedByALinearBuffer)
{
    Norvane::testing::TempFolder folder;
    UseEngineResources();
    LogCapture log;
    LinInterp1D<float> table;
    EXPECT_FALSE(Vcf::LoadBufferTable(table, "tables/jfetbuffer_missing.bin"));
    EXPECT_FALSE(table.IsValid());
    bool notFoundFirst = false;
    for (const std::string& line : log.Lines())
    {
        const std::size_t at = line.find("[CONF] File not found");
        notFoundFirst |= at != std::string::npos && line.find("tables/jfetbuffer_missing.bin", at) != std::string::npos;
    }
    EXPECT_TRUE(notFoundFirst);
    EXPECT_TRUE(log.Contains("tables/jfetbuffer_missing.bin could not be loaded; using a linear buffer"));

    const LinInterp1D<float> line = Vcf::LinearBufferTable(-0.68211f, -0.65f, 1.0f, 31500.0f);
    ASSERT_TRUE(line.IsValid());
    EXPECT_NEAR(31500.0f * line.Lookup(-0.68211f), -0.65f, 1e-5f);
    EXPECT_NEAR(31500.0f * line.Lookup(3.0f), 3.03211f, 1e-4f);
}

TEST(TolvanVCFVec, MalformedTableFilesAreNeverUsed)
{
    Norvane::testing::TempFolder resources;
    // Counts larger than the file: 1000 points announced, four floats present.
    const float truncated[6] = {1000.0f, 2.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    std::string bytes(reinterpret_cast<const char*>(truncated), sizeof(truncated));
    resources.Write("tables/jfetbuffer_J0.bin", bytes);
    resources.Write("tables/jfetbuffer_J1.bin", ""); // empty
    CSingleton<Norvane::Resources>::GetInstance()->SetResourcesFolder(resources.Path().string());
    std::unique_ptr<Vcf> filter;
    {
        LogCapture log;
        filter = std::make_unique<Vcf>("Filter");
        EXPECT_TRUE(log.Contains("tables/jfetbuffer_J0.bin is malformed"));
        EXPECT_TRUE(log.Contains("tables/jfetbuffer_J1.bin is malformed"));
    }
    UseEngineResources();
    EXPECT_FALSE(filter->HasBufferTablesFromFiles());
    EXPECT_TRUE(filter->mTableJ0.IsValid()); // the linear fallbacks
    EXPECT_TRUE(filter->mTableJ1.IsValid());

    Norvane::dsp::testing::BlockRunner runner(Vcf::kNumInputs, Vcf::kNumOutputs, kBlock);
    filter->SetPlainValue(Vcf::kCutoff, 1000.0f);
    filter->Prepare(kFs, kBlock);
    for (int block = 0; block < 50; ++block)
    {
        for (uint32_t i = 0; i < kBlock; ++i)
            runner.In(0)[i] = std::sin(0.03f * static_cast<float>(block * kBlock + i));
        runner.Run(*filter);
        for (uint32_t i = 0; i < kBlock; ++i)
            ASSERT_TRUE(std::isfinite(runner.Out(0)[i]));
    }
}

TEST(TolvanVCFVec, DriveSectionGivesTheSameBitsOnAvx2AndSse2)
{
    // The same filter twice, once with the AVX2 drive and once with the SSE2 one: loud and driven
    // (large steps), then nearly still at the lowest cutoff (steps below 1e-5 take the tanh of the
    // midpoint), over odd block lengths.
    const bool before = Norvane::dsp::AllowAvx2(true);
    VcfHarness wide(kFs, kBlock);
    VcfHarness baseline(kFs, kBlock);
    baseline.mFilter->mRandomState = wide.mFilter->mRandomState;
    for (VcfHarness* h : {&wide, &baseline})
    {
        h->SetPlain(Vcf::kOverdrive, 5.0f);
        h->SetPlain(Vcf::kModSource, 3.0f);
    }
    const uint32_t lengths[] = {kBlock, 1, 37, 3, kBlock, 64, 2};
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int block = 0; block < 70; ++block)
    {
        const bool still = block >= 35;
        if (block == 35)
            for (VcfHarness* h : {&wide, &baseline})
                h->SetPlain(Vcf::kCutoff, 8.0f);
        const uint32_t n = lengths[block % std::size(lengths)];
        for (uint32_t lane = 0; lane < 4; ++lane)
            for (uint32_t i = 0; i < n; ++i)
            {
                const float x = still ? 0.0f : 4.0f * noise(random);
                wide.mRunner.In(lane)[i] = x;
                baseline.mRunner.In(lane)[i] = x;
            }
        wide.mRunner.Context().mNumSamples = n;
        baseline.mRunner.Context().mNumSamples = n;
        Norvane::dsp::AllowAvx2(true);
        wide.Run();
        Norvane::dsp::AllowAvx2(false);
        baseline.Run();
        for (uint32_t lane = 0; lane < 4; ++lane)
            ASSERT_EQ(std::memcmp(wide.mRunner.Out(lane), baseline.mRunner.Out(lane), n * sizeof(float)), 0)
                << "block " << block << " lane " << lane;
    }
    Norvane::dsp::AllowAvx2(before);
}

TEST(TolvanVCFVec, NoiseFloorDrawsLaneAfterLaneFromOneGenerator)
{
    // The active lanes' draws, lane after lane and sample after sample, as one generator gives
    // them one at a time; the generator's state afterwards too. Odd block lengths, gaps in the lanes.
    const std::vector<std::vector<uint32_t>> inactiveSets = {{}, {1, 3}, {0, 1, 2}, {2}, {0, 1, 2, 3}};
    for (const std::vector<uint32_t>& inactive : inactiveSets)
    {
        VcfHarness h(kFs, kBlock, inactive);
        h.mFilter->mRandomState = 0x9E3779B9u;
        std::mt19937 random(11);
        std::uniform_real_distribution<float> signal(-2.0f, 2.0f);
        for (const uint32_t n : {kBlock, 1u, 3u, 4u, 5u, 37u, kBlock, 2u})
        {
            Norvane::dsp::ProcessContext& context = h.mRunner.Context();
            context.mNumSamples = n;
            for (uint32_t lane = 0; lane < 4; ++lane)
                if (h.mRunner.In(lane) != nullptr)
                    for (uint32_t i = 0; i < n; ++i)
                        h.mRunner.In(lane)[i] = signal(random);
            uint32_t state = h.mFilter->mRandomState;
            ASSERT_TRUE(h.mFilter->UpdateParameters(context));
            h.mFilter->BeginBlock(context);
            for (uint32_t lane = 0; lane < 4; ++lane)
            {
                if (h.mRunner.In(lane) == nullptr)
                    continue;
                for (uint32_t i = 0; i < n; ++i)
                {
                    const uint32_t s = Norvane::dsp::XorshiftNext(state);
                    const float expected = h.mRunner.In(lane)[i] + 0.001f * (static_cast<float>(s) * 4.65661287e-10f - 1.0f);
                    ASSERT_EQ(std::memcmp(&expected, &h.mFilter->mLaneBuffer[lane][i], sizeof expected), 0)
                        << "lane " << lane << " sample " << i << " of " << n << ", " << inactive.size() << " inactive";
                }
            }
            EXPECT_EQ(h.mFilter->mRandomState, state);
            h.mFilter->EndBlock(context);
        }
    }
}
