#include "engine/effects/reverb/PlateReverbCore.h"

#include "engine/dsp/testsupport/ToneMeasure.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace Norvane::dsp {
namespace {

constexpr uint32_t kBlock = 64;
using Core = PlateReverbCore;

/// Flush-to-zero and denormals-are-zero, as the host sets them on the audio thread; restored on exit.
class ScopedFlushToZero
{
public:
    ScopedFlushToZero() : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | 0x8040); }
    ~ScopedFlushToZero() { _mm_setcsr(mSaved); }

private:
    unsigned mSaved;
};

struct Rendered
{
    std::vector<float> mLeft;
    std::vector<float> mRight;
};

class PlateReverbCoreTest : public ::testing::Test
{
protected:
    void Prepare(float rate, float size = 1.0f, float predelay = 0.0f)
    {
        mTargets.mSize = size;
        mTargets.mPredelaySeconds = predelay;
        mCore.Init(rate, static_cast<int>(kBlock));
        mCore.SetModulationRate(1.0f, 0.02f);
        mCore.SetSmoothTime(0.5f);
        mCore.Clear(predelay, mTargets.mDecay, size, 0.8f);
        mCore.UpdateExcursion(0.8f, true);
    }

    /// Renders whole blocks of input(sample) from sample `offset` on.
    template <typename Source>
    void Render(std::size_t length, Source input, Rendered& out, std::size_t offset = 0)
    {
        std::array<float, kBlock> in{}, left{}, right{};
        for (std::size_t start = 0; start < length; start += kBlock)
        {
            for (uint32_t k = 0; k < kBlock; ++k)
                in[k] = input(offset + start + k);
            mCore.UpdateExcursion(0.8f, false);
            mCore.Process(in.data(), left.data(), right.data(), kBlock, mTargets);
            out.mLeft.insert(out.mLeft.end(), left.begin(), left.end());
            out.mRight.insert(out.mRight.end(), right.begin(), right.end());
        }
    }

    Core mCore;
    PlateReverbTargets mTargets;
    ScopedFlushToZero mFlushToZero;
};

float ImpulseAt0(std::size_t k)
{
    return k == 0 ? 1.0f : 0.0f;
}
float Silence(std::size_t)
{
    return 0.0f;
}

long Onset(const std::vector<float>& x, float threshold = 1e-6f)
{
    for (std::size_t k = 0; k < x.size(); ++k)
        if (std::abs(x[k]) > threshold)
            return static_cast<long>(k);
    return -1;
}

double WindowRms(const std::vector<float>& x, double fromSeconds, double seconds, double rate)
{
    const auto from = static_cast<std::size_t>(fromSeconds * rate);
    return testing::Rms(x.data() + from, static_cast<std::size_t>(seconds * rate));
}

TEST_F(PlateReverbCoreTest, LengthsAreTruncatedSinglePrecisionProducts)
{
    const struct
    {
        float mRate;
        float mSize;
        // 0 entries are not checked.
        std::array<int32_t, 8> mAllpasses;  // input 1 .. 4, modulated A, second A, modulated B, second B
        std::array<int32_t, 4> mTank;       // first A, second A, first B, second B
        std::array<int32_t, 14> mTaps;      // left, then right
    } cases[] = {
        {48000.0f, 1.0f, {229, 656, 611, 446, 1464, 4283, 1083, 2903}, {6801, 5101, 7182, 5999},
         {429, 4796, 3085, 3219, 3209, 301, 1719, 569, 5849, 1980, 4311, 3404, 540, 195}},
        {44100.0f, 1.0f, {210, 603, 561, 410, 1345, 3935, 995, 2667}, {6248, 4686, 6598, 5512}, {}},
        // The fallback rate's factor is 0.99999994: every product lands just below its table value.
        {0.0f, 1.0f, {141, 406, 378, 276, 907, 2655, 671, 1799}, {4216, 3162, 4452, 3719}, {}},
        {48000.0f, 0.1f, {22, 65, 61, 44}, {}, {}},
        {48000.0f, 1.9f, {435, 1247, 1161, 848}, {}, {}},
    };
    for (const auto& c : cases)
    {
        Prepare(c.mRate, c.mSize);
        for (uint32_t i = 0; i < 8 && c.mAllpasses[i] != 0; ++i)
            EXPECT_EQ(mCore.GetAllpassLength(i).mWhole, c.mAllpasses[i]) << c.mRate << " size " << c.mSize << " ap " << i;
        for (uint32_t j = 0; j < 4 && c.mTank[0] != 0; ++j)
            EXPECT_EQ(mCore.GetTankLength(j).mWhole, c.mTank[j]) << c.mRate << " tank " << j;
        for (uint32_t t = 0; t < 14 && c.mTaps[0] != 0; ++t)
            EXPECT_EQ(mCore.GetTapLength(t).mWhole, c.mTaps[t]) << c.mRate << " tap " << t;
    }
}

TEST_F(PlateReverbCoreTest, LinesHoldTheLargestSizeAndExcursion)
{
    Prepare(48000.0f);
    // Input all-pass 1: M = trunc(1.9 x 1.612849 x 142) = 435, line trunc(435 x 1.9) + 5.
    EXPECT_EQ(mCore.GetAllpassLineLength(Core::kInput1), 831);
    // Modulated all-pass A: M = 2782; plus twice the largest excursion (48 samples).
    EXPECT_EQ(mCore.GetAllpassLineLength(Core::kModulatedA), static_cast<int32_t>(2782 * 1.9f) + 5 + 96);
    EXPECT_EQ(mCore.GetTankLineLength(Core::kFirstA), static_cast<int32_t>(6801 * 1.9f) + 5);
}

TEST_F(PlateReverbCoreTest, FirstEchoComesFromTheEarliestTaps)
{
    // The diffusers and the modulated all-passes pass part of an impulse at once; the first output
    // comes from the shortest tap on each side's first delay, which is read after its write.
    const struct
    {
        float mRate;
        float mSize;
        float mPredelay;
        long mLeft;
        long mRight;
    } cases[] = {
        {48000.0f, 1.0f, 0.0f, 429 - 1, 569 - 1},
        {48000.0f, 1.0f, 0.1f, 4800 + 429 - 1, 4800 + 569 - 1},
        {44100.0f, 0.5f, 0.0f, static_cast<long>(0.5f * 44100.0f * Core::kReferencePeriod * 266.0f) - 1,
         static_cast<long>(0.5f * 44100.0f * Core::kReferencePeriod * 353.0f) - 1},
    };
    for (const auto& c : cases)
    {
        Prepare(c.mRate, c.mSize, c.mPredelay);
        Rendered out;
        Render(6400, ImpulseAt0, out);
        EXPECT_EQ(Onset(out.mLeft), c.mLeft) << c.mRate << " " << c.mSize << " " << c.mPredelay;
        EXPECT_EQ(Onset(out.mRight), c.mRight) << c.mRate << " " << c.mSize << " " << c.mPredelay;
    }
}

TEST_F(PlateReverbCoreTest, SizeChangeGlidesToTheNewLengths)
{
    Prepare(48000.0f);
    mCore.SetSmoothTime(0.0f);  // only the one-block ramp remains
    mTargets.mSize = 0.5f;
    Rendered out;
    Render(4 * kBlock, Silence, out);
    EXPECT_EQ(mCore.GetSize(), 0.5f);
    EXPECT_EQ(mCore.GetAllpassLength(Core::kInput1).mWhole, 114);  // trunc(0.5 x 1.612849 x 142)

    Rendered echo;
    Render(1024, ImpulseAt0, echo);
    EXPECT_EQ(Onset(echo.mLeft), 214 - 1);
}

TEST_F(PlateReverbCoreTest, TailDecaysWithDecay)
{
    // One trip round the figure of eight passes the decay gain twice and takes the summed lengths of
    // both halves (34816 samples at 48 kHz, size 1); over that time the tail falls by decay^2.
    const double rate = 48000.0;
    const double loopSeconds = (1464 + 6801 + 4283 + 5101 + 1083 + 7182 + 2903 + 5999) / rate;
    for (const float decay : {0.5f, 0.7f, 0.85f})
    {
        mTargets.mDecay = decay;
        mTargets.mDamping = 0.0f;
        Prepare(static_cast<float>(rate));
        Rendered out;
        Render(static_cast<std::size_t>(4.0 * rate), [](std::size_t k) { return k < 480 ? 1.0f : 0.0f; }, out);
        const double early = WindowRms(out.mLeft, 1.0, loopSeconds, rate);
        const double late = WindowRms(out.mLeft, 1.0 + loopSeconds, loopSeconds, rate);
        const double perLoopDb = 20.0 * std::log10(late / early);
        EXPECT_NEAR(perLoopDb, 40.0 * std::log10(decay), 1.0) << decay;
    }
}

TEST_F(PlateReverbCoreTest, DampingDarkensTheTail)
{
    const double rate = 48000.0;
    double highShare[2] = {};
    const float dampings[2] = {0.0f, 0.7f};
    for (int d = 0; d < 2; ++d)
    {
        mTargets.mDecay = 0.7f;
        mTargets.mDamping = dampings[d];
        Prepare(static_cast<float>(rate));
        Rendered out;
        Render(static_cast<std::size_t>(1.0 * rate), ImpulseAt0, out);
        // Energy of the first difference against the signal's: a rough measure of the highs.
        double energy = 0.0;
        double difference = 0.0;
        for (std::size_t k = 24000; k < out.mLeft.size(); ++k)
        {
            energy += out.mLeft[k] * out.mLeft[k];
            const double step = out.mLeft[k] - out.mLeft[k - 1];
            difference += step * step;
        }
        highShare[d] = difference / energy;
    }
    EXPECT_LT(highShare[1], 0.5 * highShare[0]);
}

TEST_F(PlateReverbCoreTest, FreezeHoldsTheTailAndIgnoresInput)
{
    const double rate = 48000.0;
    const auto burst = [](std::size_t k) { return k < 4800 ? 0.5f : 0.0f; };
    const auto loud = [](std::size_t k) { return static_cast<float>(k % 97) * 0.01f - 0.5f; };
    const auto run = [&](bool loudWhileFrozen, Rendered& frozen, Rendered& after) {
        mTargets.mDecay = 0.5f;
        Prepare(static_cast<float>(rate));
        Rendered before;
        Render(static_cast<std::size_t>(0.5 * rate), burst, before);
        mCore.SetFreeze(true);
        if (loudWhileFrozen)
            Render(static_cast<std::size_t>(8.0 * rate), loud, frozen);
        else
            Render(static_cast<std::size_t>(8.0 * rate), Silence, frozen);
        mCore.SetFreeze(false);
        Render(static_cast<std::size_t>(2.0 * rate), Silence, after);
    };
    Rendered frozen, after, quietFrozen, quietAfter;
    run(true, frozen, after);
    run(false, quietFrozen, quietAfter);

    // The frozen tank does not hear its input.
    EXPECT_EQ(frozen.mLeft, quietFrozen.mLeft);
    EXPECT_EQ(frozen.mRight, quietFrozen.mRight);

    // After the decay's 50 ms glide to 1 the level stands still. The frozen pattern's level wanders
    // by some 15 % from one half second to the next, so the windows span two round trips.
    const double first = WindowRms(frozen.mLeft, 0.5, 1.5, rate);
    const double last = WindowRms(frozen.mLeft, 6.5, 1.5, rate);
    EXPECT_GT(first, 0.1);
    EXPECT_NEAR(last / first, 1.0, 0.06);
    EXPECT_NEAR(WindowRms(frozen.mRight, 6.5, 1.5, rate) / WindowRms(frozen.mRight, 0.5, 1.5, rate), 1.0, 0.06);

    // Unfrozen, the tail decays again.
    EXPECT_LT(WindowRms(after.mLeft, 1.5, 0.5, rate), 0.1 * last);
}

TEST_F(PlateReverbCoreTest, TailReachesZeroWithoutSubnormals)
{
    // With flush-to-zero set, a dying tail ends in exact zeros instead of lingering subnormals.
    mTargets.mDecay = 0.2f;
    Prepare(48000.0f);
    Rendered out;
    Render(48000 * 40, ImpulseAt0, out);
    for (const auto* channel : {&out.mLeft, &out.mRight})
    {
        for (float x : *channel)
            ASSERT_NE(std::fpclassify(x), FP_SUBNORMAL);
        EXPECT_EQ(channel->back(), 0.0f);
    }
}

TEST_F(PlateReverbCoreTest, ClearSilencesEveryLine)
{
    mTargets.mDecay = 0.9f;
    Prepare(48000.0f);
    Rendered out;
    Render(48000, [](std::size_t k) { return k < 2400 ? 1.0f : 0.0f; }, out);
    mCore.Clear(0.0f, 0.9f, 1.0f, 0.8f);
    Rendered after;
    Render(48000, Silence, after);
    EXPECT_EQ(Onset(after.mLeft, 0.0f), -1);
    EXPECT_EQ(Onset(after.mRight, 0.0f), -1);
}

// The tank rendered in one pass per block gives the bits of the sample-by-sample tank: block
// lengths that change from block to block, size glides that settle inside a block, decay,
// damping, predelay and excursion changes, freeze and a clear on the way.
TEST(PlateReverbCoreBlockTank, BlockPassMatchesTheSampleBySampleTank)
{
    ScopedFlushToZero flushToZero;
    constexpr uint32_t kLengths[] = {48, 4, 64, 20, 44, 8, 36};
    for (const float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        Core block;
        Core reference;
        reference.SetBlockTankRender(false);
        for (Core* core : {&block, &reference})
        {
            core->Init(rate, static_cast<int>(kBlock));
            core->SetModulationRate(1.3f, 0.03f);
            core->SetSmoothTime(0.05f);
            core->Clear(0.01f, 0.6f, 0.8f, 0.7f);
        }
        PlateReverbTargets targets;
        targets.mDecay = 0.85f;
        targets.mDamping = 0.3f;
        targets.mSize = 0.8f;
        targets.mPredelaySeconds = 0.01f;
        float excursionMs = 0.7f;
        uint32_t seed = 11;
        std::array<float, kBlock> in{}, left{}, right{}, expectedLeft{}, expectedRight{};
        const uint32_t blocks = static_cast<uint32_t>(rate * 1.6f) / 36;
        for (uint32_t b = 0; b < blocks; ++b)
        {
            const uint32_t n = kLengths[b % std::size(kLengths)];
            for (uint32_t k = 0; k < n; ++k)
            {
                seed = seed * 1664525u + 1013904223u;
                in[k] = b % 300 < 150 ? static_cast<float>(seed >> 8) / 16777216.0f - 0.5f : 0.0f;
            }
            bool excursionChanged = false;
            if (b == 100 || b == blocks - 300)
                targets.mSize = targets.mSize < 1.0f ? 1.37f : 0.45f;
            if (b % 97 == 50)
            {
                targets.mDecay = targets.mDecay > 0.5f ? 0.4f : 0.92f;
                targets.mDamping = targets.mDamping > 0.2f ? 0.05f : 0.6f;
                targets.mPredelaySeconds = targets.mPredelaySeconds > 0.02f ? 0.005f : 0.04f;
            }
            if (b % 173 == 90)
            {
                excursionMs = excursionMs > 0.5f ? 0.2f : 0.95f;
                excursionChanged = true;
            }
            const bool frozen = b % 400 >= 330 && b % 400 < 360;
            if (b == blocks / 2)
            {
                block.Clear(0.0f, 0.5f, 1.2f, 0.3f);
                reference.Clear(0.0f, 0.5f, 1.2f, 0.3f);
            }
            for (Core* core : {&block, &reference})
            {
                core->SetFreeze(frozen);
                core->UpdateExcursion(excursionMs, excursionChanged);
            }
            block.Process(in.data(), left.data(), right.data(), n, targets);
            reference.Process(in.data(), expectedLeft.data(), expectedRight.data(), n, targets);
            for (uint32_t k = 0; k < n; ++k)
            {
                ASSERT_EQ(left[k], expectedLeft[k]) << "rate " << rate << " block " << b << " sample " << k;
                ASSERT_EQ(right[k], expectedRight[k]) << "rate " << rate << " block " << b << " sample " << k;
            }
        }
        // The comparison is worth something only if the tank has carried sound.
        EXPECT_NE(expectedLeft[0], 0.0f);
    }
}

// Sizes and excursions past their ranges make the lines' reads wrap more than once; the block
// pass wraps them as the lines do.
TEST(PlateReverbCoreBlockTank, OutOfRangeLengthsWrapAsTheLinesDo)
{
    ScopedFlushToZero flushToZero;
    Core block;
    Core reference;
    reference.SetBlockTankRender(false);
    PlateReverbTargets targets;
    targets.mDecay = 0.9f;
    targets.mSize = 2.2f;
    for (Core* core : {&block, &reference})
    {
        core->Init(48000.0f, static_cast<int>(kBlock));
        core->SetModulationRate(2.0f, 0.1f);
        core->SetSmoothTime(0.0f);
        core->Clear(0.0f, 0.9f, 2.2f, 6.0f);
        core->UpdateExcursion(6.0f, true);
    }
    std::array<float, kBlock> in{}, left{}, right{}, expectedLeft{}, expectedRight{};
    uint32_t seed = 17;
    for (uint32_t b = 0; b < 700; ++b)
    {
        for (float& x : in)
        {
            seed = seed * 1664525u + 1013904223u;
            x = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        }
        for (Core* core : {&block, &reference})
            core->UpdateExcursion(6.0f, false);
        block.Process(in.data(), left.data(), right.data(), kBlock, targets);
        reference.Process(in.data(), expectedLeft.data(), expectedRight.data(), kBlock, targets);
        for (uint32_t k = 0; k < kBlock; ++k)
        {
            ASSERT_EQ(left[k], expectedLeft[k]) << "block " << b << " sample " << k;
            ASSERT_EQ(right[k], expectedRight[k]) << "block " << b << " sample " << k;
        }
    }
}

} // namespace
} // namespace Norvane::dsp
