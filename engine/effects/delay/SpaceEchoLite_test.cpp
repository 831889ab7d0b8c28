// Tests of the tape echo effect module: the echo times its parameters and modulation inputs set,
// the host tempo for synced times, the dry/wet law, the saturation indicator, and the tape echo
// selected in an effect slot. Everything is measured on the rendered audio.
#include "engine/effects/delay/SpaceEchoLite.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/effects/section/FXVariant.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

constexpr uint32_t kBlock = 64;
constexpr float kRate = 48000.0f;

std::size_t PeakIndex(const std::vector<float>& x, std::size_t from)
{
    std::size_t best = from;
    for (std::size_t k = from; k < x.size(); ++k)
        if (std::abs(x[k]) > std::abs(x[best]))
            best = k;
    return best;
}

double PeakLevel(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double peak = 0.0;
    for (std::size_t k = from; k < to && k < x.size(); ++k)
        peak = std::max(peak, static_cast<double>(std::abs(x[k])));
    return peak;
}

class SpaceEchoLiteTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(Norvane::engine::BuildEngineTables()); }

    SpaceEchoLiteTest() : mEcho("TapeEcho"), mRunner(10, 2, kBlock)
    {
        // Wet only, unity input volume, no fine offset.
        mEcho.SetPlainValue(SpaceEchoLite::kDryWet, 1.0f);
        mEcho.SetPlainValue(SpaceEchoLite::kInputVolume, 0.0f);
        mEcho.SetPlainValue(SpaceEchoLite::kDelayTimeFine, 0.0f);
    }

    void Prepare(float tempo = 120.0f)
    {
        mEcho.GetCore().SetRandomSeed(987654321u);
        mEcho.Prepare(kRate, static_cast<int>(kBlock));
        mRunner.Context().mTempo = tempo;
        mOut.clear();
        mPosition = 0;
    }

    /// Renders `seconds` of the source on both audio inputs (appending to mOut).
    void Render(double seconds, const std::function<float(std::size_t)>& source)
    {
        const auto blocks = static_cast<std::size_t>(std::ceil(seconds * kRate / kBlock));
        mRunner.RunBlocks(mEcho, blocks, {0, 1},
                          [&](uint32_t, std::size_t k) { return source(mPosition + k); }, mOut);
        mPosition += blocks * kBlock;
    }

    /// Prepares, plays an impulse and returns the seconds at which the left echo peaks.
    double EchoSeconds(double renderSeconds, float tempo = 120.0f)
    {
        Prepare(tempo);
        Render(renderSeconds, Impulse);
        return static_cast<double>(PeakIndex(mOut[0], 1000)) / kRate;
    }

    static float Impulse(std::size_t k) { return k == 0 ? 0.5f : 0.0f; }

    SpaceEchoLite mEcho;
    testing::BlockRunner mRunner;
    std::vector<std::vector<float>> mOut;
    std::size_t mPosition = 0;
};

TEST_F(SpaceEchoLiteTest, DelayTimeAndFineGiveTheMeasuredEcho)
{
    mEcho.SetPlainValue(SpaceEchoLite::kDelayTime, 1000.0f);
    mEcho.SetPlainValue(SpaceEchoLite::kDelayTimeFine, 50.0f);
    EXPECT_NEAR(EchoSeconds(1.2), 1.05, 0.0015);
    EXPECT_NEAR(static_cast<double>(PeakIndex(mOut[1], 1000)) / kRate, 1.05, 0.0015);
    // Wet only: nothing comes out before the echo.
    EXPECT_LT(PeakLevel(mOut[0], 0, static_cast<std::size_t>(1.0 * kRate)), 1e-6);
    EXPECT_GT(PeakLevel(mOut[0], static_cast<std::size_t>(1.0 * kRate), mOut[0].size()), 0.01);
}

TEST_F(SpaceEchoLiteTest, SyncedTimesFollowTheHostTempo)
{
    struct Case
    {
        float type;   // "DelayTimeType": 1 straight, 2 triplet, 3 dotted
        float entry;  // "DelayTimeSynced": 3 a quarter note, 8 eight bars
        float tempo;
        double seconds;
    };
    const Case cases[] = {
        {1.0f, 3.0f, 120.0f, 0.5},       {1.0f, 3.0f, 90.0f, 2.0 / 3.0}, {2.0f, 3.0f, 120.0f, 1.0 / 3.0},
        {3.0f, 3.0f, 120.0f, 0.75},      {3.0f, 8.0f, 120.0f, 4.0},  // 16 s clamped, x 1.5, clamped again
    };
    for (const Case& c : cases)
    {
        mEcho.SetPlainValue(SpaceEchoLite::kDelayTimeType, c.type);
        mEcho.SetPlainValue(SpaceEchoLite::kDelayTimeSynced, c.entry);
        EXPECT_NEAR(EchoSeconds(c.seconds + 0.1, c.tempo), c.seconds, 0.0015)
            << "type " << c.type << " entry " << c.entry << " tempo " << c.tempo;
    }
}

TEST_F(SpaceEchoLiteTest, ModulationInputsMoveTheDelayAndTheFineOffset)
{
    // "DelayTime" at normalised 0.5 is 10 + 990 x 0.5^3 = 133.75 ms; input 3 adds 0.3 to the
    // normalised value: 10 + 990 x 0.8^3 = 516.88 ms. Input 4 moves "DelayTimeFine" from its
    // centre (0 ms) to normalised 0.75: 50 x 0.5^3 = 6.25 ms.
    mEcho.SetNormalizedValue(SpaceEchoLite::kDelayTime, 0.5f);
    EXPECT_NEAR(EchoSeconds(0.3), 0.13375, 0.0015);
    mRunner.Connect(SpaceEchoLite::kModDelayTime, 0.3f);
    EXPECT_NEAR(EchoSeconds(0.7), 0.51688, 0.0015);
    mRunner.Connect(SpaceEchoLite::kModDelayTimeFine, 0.25f);
    EXPECT_NEAR(EchoSeconds(0.7), 0.51688 + 0.00625, 0.0015);
}

TEST_F(SpaceEchoLiteTest, DryWetMiddleGivesFullDryAndFullWet)
{
    mEcho.SetPlainValue(SpaceEchoLite::kDelayTime, 200.0f);
    EchoSeconds(0.3);
    const std::vector<float> wetOnly = mOut[0];
    mEcho.SetNormalizedValue(SpaceEchoLite::kDryWet, 0.5f);
    EchoSeconds(0.3);
    EXPECT_FLOAT_EQ(mOut[0][0], 0.5f);  // the dry impulse at unity
    const std::size_t echo = PeakIndex(wetOnly, 1000);
    EXPECT_NEAR(mOut[0][echo], wetOnly[echo], 1e-3 * std::abs(wetOnly[echo]));
}

TEST_F(SpaceEchoLiteTest, MissingRightInputFeedsBothChannels)
{
    mEcho.SetPlainValue(SpaceEchoLite::kDelayTime, 100.0f);
    Prepare();
    mRunner.Context().mInputs[SpaceEchoLite::kInRight] = nullptr;
    std::vector<std::vector<float>> out;
    mRunner.RunBlocks(mEcho, 100, {0}, [](uint32_t, std::size_t k) { return Impulse(k); }, out);
    EXPECT_NEAR(static_cast<double>(PeakIndex(out[1], 1000)) / kRate, 0.1, 0.0015);
    EXPECT_GT(PeakLevel(out[1], 0, out[1].size()), 0.01);
}

TEST_F(SpaceEchoLiteTest, PeakMeterReportsADrivenTape)
{
    // The tape sits 20 dB above the input ("ConfInGainCompensated" 0): a 0.2 sine drives it to 2,
    // far above the indicator's 0.4; a 0.01 sine stays below it.
    struct Case
    {
        float amplitude;
        float expected;
    };
    for (const Case& c : {Case{0.2f, 1.0f}, Case{0.01f, 0.0f}})
    {
        Prepare();
        Render(0.2, [&c](std::size_t k) {
            return c.amplitude * std::sin(2.0f * std::numbers::pi_v<float> * 1000.0f * static_cast<float>(k) / kRate);
        });
        EXPECT_EQ(mEcho.GetPlainValue(SpaceEchoLite::kPeakMeter), c.expected) << "amplitude " << c.amplitude;
    }
    // The follower releases over 0.5 s: after a few seconds of silence the indicator is off.
    Render(3.0, [](std::size_t) { return 0.0f; });
    EXPECT_EQ(mEcho.GetPlainValue(SpaceEchoLite::kPeakMeter), 0.0f);
}

TEST_F(SpaceEchoLiteTest, TapeEchoSelectedInAnEffectSlotEchoesItsInput)
{
    using Norvane::Processor::FXVariant;
    FXVariant slot("FX1");
    const uint32_t first = FXVariant::FirstId(FXVariant::kTapeEcho);
    slot.SetPlainValue(FXVariant::OwnId(FXVariant::kModuleType), FXVariant::kTapeEcho);
    slot.SetPlainValue(FXVariant::OwnId(FXVariant::kDryWet), 1.0f);  // linked to the echo's "DryWet"
    slot.SetPlainValue(first + SpaceEchoLite::kDelayTime, 300.0f);
    slot.SetPlainValue(first + SpaceEchoLite::kDelayTimeFine, 0.0f);
    slot.SetPlainValue(first + SpaceEchoLite::kInputVolume, 0.0f);
    slot.Prepare(kRate, static_cast<int>(kBlock));

    testing::BlockRunner runner(FXVariant::kNumInputs, 2, kBlock);
    runner.Context().mTempo = 120.0f;
    // The impulse comes once the slot's fade-in after preparing is over.
    const std::size_t impulseAt = 200 * kBlock;
    std::vector<std::vector<float>> out;
    runner.RunBlocks(slot, 200 + static_cast<std::size_t>(0.4 * kRate / kBlock), {0, 1},
                     [&](uint32_t, std::size_t k) { return k == impulseAt ? 0.5f : 0.0f; }, out);
    EXPECT_LT(PeakLevel(out[0], impulseAt, impulseAt + static_cast<std::size_t>(0.27 * kRate)), 1e-6);
    EXPECT_NEAR(static_cast<double>(PeakIndex(out[0], impulseAt) - impulseAt) / kRate, 0.3, 0.0015);
    EXPECT_GT(PeakLevel(out[1], impulseAt, out[1].size()), 0.01);
}

} // namespace
} // namespace Norvane::dsp
