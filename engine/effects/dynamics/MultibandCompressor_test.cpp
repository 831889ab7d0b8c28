#include "engine/effects/dynamics/MultibandCompressor.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/dsp/testsupport/ToneMeasure.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::BlockRunner;
using testing::MeasureTone;
using testing::ToDb;
using M = MultibandCompressor;

constexpr float kSampleRate = 48000.0f;
constexpr uint32_t kBlock = 64;
// Test tones, one inside each band once the crossovers sit at 150 Hz and 3 kHz, each at least
// 1.7 octaves from the nearest crossover and a whole number of periods in the 4800-sample
// measuring window (10 kHz rather than fs/4, whose samples would miss the peaks the envelope
// follows).
// The crossovers sum flat only while the bands have equal gains: a band whose gain differs by g
// dB from its neighbours' shifts their tones by about their leakage, (f / fc)^4 of g, so the
// tests keep gain differences moderate.
constexpr double kBandHz[3] = {40.0, 700.0, 10000.0};
constexpr std::size_t kWindow = 4800;

uint32_t Own(uint32_t param)
{
    return M::kNumChildParams + param;
}

uint32_t BandParam(int band, uint32_t param)
{
    return M::kChildOffsets[1 + band] + param;
}

class MultibandCompressorModule : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(Norvane::engine::BuildEngineTables()); }

    void SetUp() override
    {
        mModule = std::make_unique<M>("MultibandCompressor");
        // Neutral frame: unity input gain (the default input is -24 dB) and full amount.
        mModule->SetPlainValue(Own(M::kInput), 0.0f);
        mModule->SetPlainValue(Own(M::kOutput), 0.0f);
        mModule->SetPlainValue(Own(M::kAmount), 100.0f);
    }

    void SplitIntoThreeBands()
    {
        mModule->SetPlainValue(MultibandSplitter::kLowMidCrossover, 150.0f);
        mModule->SetPlainValue(MultibandSplitter::kMidHighCrossover, 3000.0f);
        mModule->SetPlainValue(Own(M::kLowOnOff), 1.0f);
        mModule->SetPlainValue(Own(M::kHighOnOff), 1.0f);
    }

    /// Runs `seconds` of a stereo signal and returns both outputs.
    std::vector<std::vector<float>> Render(double seconds, const std::function<float(std::size_t)>& signal)
    {
        mModule->Prepare(kSampleRate, static_cast<int>(kBlock));
        const auto blocks = static_cast<std::size_t>(seconds * kSampleRate / kBlock);
        std::vector<std::vector<float>> out;
        mRunner.RunBlocks(*mModule, blocks, {0, 1}, [&signal](uint32_t, std::size_t k) { return signal(k); }, out);
        return out;
    }

    /// Amplitude ratio (dB) of each band's tone, output over input, in the last window of a
    /// 1.5 s render of the three tones at the given amplitude each.
    std::array<double, 3> ToneGainsDb(float amplitude)
    {
        const auto out = Render(1.5, [amplitude](std::size_t k) {
            float x = 0.0f;
            for (const double hz : kBandHz)
                x += amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * k / kSampleRate));
            return x;
        });
        std::array<double, 3> gains{};
        for (int band = 0; band < 3; ++band)
        {
            const float* tail = out[0].data() + out[0].size() - kWindow;
            gains[band] = ToDb(MeasureTone(tail, kWindow, kBandHz[band], kSampleRate).mAmplitude / amplitude);
        }
        return gains;
    }

    /// Settled output over input (dB) of a DC input at levelDb, channel 0.
    double DcGainDb(float levelDb)
    {
        const float level = std::pow(10.0f, levelDb / 20.0f);
        const auto out = Render(1.0, [level](std::size_t) { return level; });
        return ToDb(out[0].back() / level);
    }

    BlockRunner mRunner{10, 2, kBlock};
    std::unique_ptr<M> mModule;
};

// The must-show, with the slot's own settings (RMS on, compensated input -13.5 dB) and
// framing gains that "Amount" 0 must cancel: the output is the input, sample by sample.
TEST_F(MultibandCompressorModule, AmountZeroPassesInputWhileBandSwitchesAreOff)
{
    mModule->SetPlainValue(Own(M::kRMS), 1.0f);
    mModule->SetPlainValue(Own(M::kConfInGainCompensated), -13.5f);
    mModule->SetPlainValue(Own(M::kAmount), 0.0f);
    mModule->SetPlainValue(Own(M::kOutput), 12.0f);
    mModule->SetPlainValue(Own(M::kInput), -12.0f);
    for (int band = 0; band < 3; ++band)
    {
        mModule->SetPlainValue(BandParam(band, CompressorUpDown::kRatioAbove), 101.0f);
        mModule->SetPlainValue(BandParam(band, CompressorUpDown::kRatioBelow), 0.25f);
    }
    auto signal = [](std::size_t k) {
        return 0.5f * static_cast<float>(std::sin(0.013 * k) + 0.4 * std::sin(0.71 * k + 1.0) +
                                         0.2 * std::sin(2.3 * k));
    };
    const auto out = Render(0.25, signal);
    double worst = 0.0;
    for (std::size_t k = 0; k < out[0].size(); ++k)
    {
        worst = std::max(worst, static_cast<double>(std::fabs(out[0][k] - signal(k))));
        worst = std::max(worst, static_cast<double>(std::fabs(out[1][k] - signal(k))));
    }
    EXPECT_LT(worst, 2e-5);
}

TEST_F(MultibandCompressorModule, EachBandGainReachesOnlyItsOwnBand)
{
    SplitIntoThreeBands();
    struct Case
    {
        int band;
        bool viaModulation;  // the band's "OutputGain" modulation input instead of the parameter
    };
    const Case cases[] = {{0, false}, {1, false}, {2, false}, {0, true}, {1, true}, {2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "band " << c.band << (c.viaModulation ? " modulated" : ""));
        SetUp();
        SplitIntoThreeBands();
        for (uint32_t input = M::kFirstBandGainModInput; input < M::kFirstBandGainModInput + 3; ++input)
            mRunner.Disconnect(input);
        if (c.viaModulation)
            mRunner.Connect(M::kFirstBandGainModInput + c.band, 0.125f);  // 0.5 + 0.125 of -24 .. 24 dB
        else
            mModule->SetPlainValue(BandParam(c.band, CompressorUpDown::kOutputGain), 6.0f);
        const auto gains = ToneGainsDb(0.1f);
        for (int band = 0; band < 3; ++band)
            EXPECT_NEAR(gains[band], band == c.band ? 6.0 : 0.0, 0.1) << "tone of band " << band;
    }
    for (uint32_t input = M::kFirstBandGainModInput; input < M::kFirstBandGainModInput + 3; ++input)
        mRunner.Disconnect(input);
}

// Downward compression above "ThresholdAbove" with ratio 2 (hard knee, peak envelope): a tone
// 10 dB over the threshold is reduced by 5 dB, and 10 dB more input gives 5 dB more output in the
// compressed band while the other bands stay linear.
TEST_F(MultibandCompressorModule, EachBandCompressesOnlyItsOwnBand)
{
    for (int compressed = 0; compressed < 3; ++compressed)
    {
        SCOPED_TRACE(::testing::Message() << "compressed band " << compressed);
        std::array<double, 3> gains[2];
        for (int step = 0; step < 2; ++step)
        {
            SetUp();
            SplitIntoThreeBands();
            mModule->SetPlainValue(Own(M::kKneeWidth), 0.0f);
            mModule->SetPlainValue(Own(M::kRelease), 20.0f);
            mModule->SetPlainValue(BandParam(compressed, CompressorUpDown::kThresholdAbove), -40.0f);
            mModule->SetPlainValue(BandParam(compressed, CompressorUpDown::kRatioAbove), 2.0f);
            gains[step] = ToneGainsDb(step == 0 ? 0.031623f : 0.1f);  // -30 dB, then -20 dB
        }
        for (int band = 0; band < 3; ++band)
        {
            const double outputRiseDb = 10.0 + gains[1][band] - gains[0][band];
            EXPECT_NEAR(outputRiseDb, band == compressed ? 5.0 : 10.0, 0.15) << "tone of band " << band;
            EXPECT_NEAR(gains[0][band], band == compressed ? -5.0 : 0.0, 0.15) << "tone of band " << band;
        }
    }
}

// The band settings of the up/down compressor, reached through the module: "RatioBelow" 4 with the
// multiband lower-threshold polynomial (fb = 0.25) opens a 48.24 dB range under "ThresholdBelow";
// 10 dB under it the upward gain is 7.5 dB, 60 dB under the level is held at the lower threshold.
// DC through the mid band alone (both band switches off) gives exact settled envelopes.
TEST_F(MultibandCompressorModule, RatioBelowFourLiftsTheLowerRangeThroughTheModule)
{
    struct Case
    {
        float levelDb;
        double gainDb;
    };
    const Case cases[] = {{-40.0f, 7.5}, {-90.0f, 0.75 * 48.2375}, {-25.0f, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.levelDb);
        SetUp();
        mModule->SetPlainValue(Own(M::kRMS), 1.0f);
        mModule->SetPlainValue(Own(M::kKneeWidth), 0.0f);
        mModule->SetPlainValue(Own(M::kMode), 0.0f);
        mModule->SetPlainValue(BandParam(1, CompressorUpDown::kThresholdBelow), -30.0f);
        mModule->SetPlainValue(BandParam(1, CompressorUpDown::kThresholdAbove), 0.0f);
        mModule->SetPlainValue(BandParam(1, CompressorUpDown::kRatioBelow), 4.0f);
        EXPECT_NEAR(DcGainDb(c.levelDb), c.gainDb, 0.03);
    }
}

// "Mode" 1 switches the upward range off in every band.
TEST_F(MultibandCompressorModule, ModeOneDisablesTheUpwardRange)
{
    mModule->SetPlainValue(Own(M::kKneeWidth), 0.0f);
    mModule->SetPlainValue(Own(M::kMode), 1.0f);
    mModule->SetPlainValue(BandParam(1, CompressorUpDown::kThresholdBelow), -30.0f);
    mModule->SetPlainValue(BandParam(1, CompressorUpDown::kRatioBelow), 4.0f);
    EXPECT_NEAR(DcGainDb(-40.0f), 0.0, 0.01);
}

// The compensated input gain raises what the bands see and is taken out of the sum: unity bands
// give the input back; a band holding its level at -20 dB gives -20 dB minus the compensation.
TEST_F(MultibandCompressorModule, CompensatedInputGainRaisesTheBandLevelAndLowersTheSum)
{
    struct Case
    {
        float compensationDb;
        bool limiting;
        double outputDb;
    };
    const Case cases[] = {{6.0f, false, -10.0}, {0.0f, true, -20.0}, {6.0f, true, -26.0}, {-6.0f, true, -14.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.compensationDb << " dB, limiting " << c.limiting);
        SetUp();
        mModule->SetPlainValue(Own(M::kKneeWidth), 0.0f);
        mModule->SetPlainValue(Own(M::kConfInGainCompensated), c.compensationDb);
        if (c.limiting)
        {
            mModule->SetPlainValue(BandParam(1, CompressorUpDown::kThresholdAbove), -20.0f);
            mModule->SetPlainValue(BandParam(1, CompressorUpDown::kRatioAbove), 101.0f);
        }
        EXPECT_NEAR(DcGainDb(-10.0f) - 10.0, c.outputDb, 0.05);
    }
}

// "Input" and "Output" frame the bands, scaled by "Amount": at 50 % they count half.
TEST_F(MultibandCompressorModule, InputAndOutputGainsScaleWithAmount)
{
    mModule->SetPlainValue(Own(M::kAmount), 50.0f);
    mModule->SetPlainValue(Own(M::kInput), -12.0f);
    mModule->SetPlainValue(Own(M::kOutput), 20.0f);
    EXPECT_NEAR(DcGainDb(-30.0f), 0.5 * (20.0 - 12.0), 0.01);
}

TEST_F(MultibandCompressorModule, MonoProcessesChannelZeroAndLeavesOutputOneAlone)
{
    mModule->SetPlainValue(Own(M::kStereo), 0.0f);
    mModule->SetPlainValue(Own(M::kOutput), 6.0f);
    mModule->Prepare(kSampleRate, static_cast<int>(kBlock));
    for (uint32_t k = 0; k < kBlock; ++k)
    {
        mRunner.In(0)[k] = 0.25f;
        mRunner.In(1)[k] = 0.5f;
        mRunner.Out(1)[k] = -7.0f;
    }
    ASSERT_TRUE(mRunner.Run(*mModule));
    for (uint32_t k = 0; k < kBlock; ++k)
    {
        EXPECT_NEAR(mRunner.Out(0)[k], 0.25f * std::pow(10.0f, 6.0f / 20.0f), 1e-5f);
        EXPECT_EQ(mRunner.Out(1)[k], -7.0f);
    }
}

} // namespace
} // namespace Norvane::dsp
