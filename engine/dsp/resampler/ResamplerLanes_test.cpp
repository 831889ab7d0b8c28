#include "engine/dsp/resampler/Resampler.h"

#include "engine/dsp/CpuFeatures.h"
#include "engine/tables/EngineTables.h"
#include "engine/tables/ResamplerTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Norvane::dsp {
namespace {

class ResamplerLanesTest : public ::testing::TestWithParam<bool>
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(engine::BuildEngineTables()); }

private:
    ScopedAvx2Permission mAvx2{GetParam()};
};

/// A different signal per channel and block: a loud sine with a little noise, sometimes silence,
/// sometimes a step, so that the states see large and tiny values.
float Source(uint32_t channel, uint64_t sample)
{
    const uint64_t block = sample / 37;
    if ((block + channel) % 7 == 3)
        return 0.0f;
    if ((block + channel) % 11 == 5)
        return channel % 2 == 0 ? 1.0f : -0.75f;
    const double phase = 0.013 * (channel + 1) * static_cast<double>(sample);
    const uint32_t hash = static_cast<uint32_t>((sample * 2654435761u) ^ (channel * 40503u));
    return static_cast<float>(0.8 * std::sin(phase) + 1e-3 * (static_cast<double>(hash % 2001) - 1000.0) / 1000.0);
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(float) * a.size()) == 0;
}

/// For every channel count up to eleven, runs the lane calls and each channel's own resampler
/// side by side over blocks of odd lengths; some channels sit out some blocks (their state must
/// stay as it was) and some are reset. Output, the floats around it and the next blocks' output
/// (which carries the states) must match bit for bit.
void CompareWithOwnResamplers(uint32_t factor, bool up)
{
    const uint32_t blockLengths[] = {1, 3, 4, 5, 48, 7, 96, 2, 33, 8, 13};
    constexpr uint32_t kMaxBlock = 96;
    constexpr uint32_t kGuard = 4;
    constexpr float kSentinel = -1234.5f;
    for (uint32_t count = 1; count <= 11; ++count)
    {
        SCOPED_TRACE(::testing::Message() << "factor " << factor << " channels " << count << (up ? " up" : " down"));
        std::vector<Resampler> lanes(count, Resampler(factor, Resampler::kKindIIR, kMaxBlock));
        std::vector<Resampler> own(lanes);
        ASSERT_TRUE(lanes[0].RunsInLanes());
        const uint32_t inLength = (up ? 1 : factor) * kMaxBlock;
        const uint32_t outLength = (up ? factor : 1) * kMaxBlock + kGuard;
        std::vector<std::vector<float>> in(count, std::vector<float>(inLength));
        std::vector<std::vector<float>> outLanes(count, std::vector<float>(outLength));
        std::vector<std::vector<float>> outOwn(count, std::vector<float>(outLength));
        std::vector<uint64_t> position(count, 0);

        for (uint32_t b = 0; b < std::size(blockLengths) * 3; ++b)
        {
            const uint32_t n = blockLengths[b % std::size(blockLengths)];
            const uint32_t samplesIn = (up ? 1 : factor) * n;
            std::vector<Resampler*> resamplers;
            std::vector<const float*> ins;
            std::vector<float*> outs;
            for (uint32_t c = 0; c < count; ++c)
            {
                if (b % 5 == 4 && c % 3 == 1)
                {
                    lanes[c].Reset();
                    own[c].Reset();
                }
                std::fill(outLanes[c].begin(), outLanes[c].end(), kSentinel);
                std::fill(outOwn[c].begin(), outOwn[c].end(), kSentinel);
                if ((b + c) % 4 == 2)
                    continue;  // not run this block
                for (uint32_t k = 0; k < samplesIn; ++k)
                    in[c][k] = Source(c, position[c]++);
                resamplers.push_back(&lanes[c]);
                ins.push_back(in[c].data());
                outs.push_back(outLanes[c].data());
                if (up)
                    own[c].Upsample(in[c].data(), outOwn[c].data(), n);
                else
                    own[c].Downsample(in[c].data(), outOwn[c].data(), n);
            }
            const uint32_t run = static_cast<uint32_t>(resamplers.size());
            if (up)
                Resampler::UpsampleLanes(resamplers.data(), ins.data(), outs.data(), run, n);
            else
                Resampler::DownsampleLanes(resamplers.data(), ins.data(), outs.data(), run, n);
            for (uint32_t c = 0; c < count; ++c)
                ASSERT_TRUE(SameBits(outLanes[c], outOwn[c])) << "block " << b << " channel " << c << " length " << n;
        }
    }
}

TEST_P(ResamplerLanesTest, UpsamplingInLanesEqualsEachChannelsOwnResampler)
{
    for (uint32_t factor : {2u, 4u})
        CompareWithOwnResamplers(factor, true);
}

TEST_P(ResamplerLanesTest, DownsamplingInLanesEqualsEachChannelsOwnResampler)
{
    for (uint32_t factor : {2u, 4u})
        CompareWithOwnResamplers(factor, false);
}

TEST_P(ResamplerLanesTest, FactorSixRunsTheGeneralLoopAlike)
{
    CompareWithOwnResamplers(6, true);
    CompareWithOwnResamplers(6, false);
}

INSTANTIATE_TEST_SUITE_P(Avx2, ResamplerLanesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Allowed" : "Forbidden"; });

TEST(ResamplerLanes, OnlyTheSameEightSectionDesignSharesLanes)
{
    ASSERT_TRUE(engine::BuildEngineTables());
    const Resampler two(2, Resampler::kKindIIR, 48);
    EXPECT_TRUE(two.SharesLanesWith(Resampler(2, Resampler::kKindIIR, 96)));
    EXPECT_FALSE(two.SharesLanesWith(Resampler(4, Resampler::kKindIIR, 48)));
    EXPECT_FALSE(two.SharesLanesWith(Resampler(2, Resampler::kKindFIR, 48)));
    EXPECT_FALSE(Resampler(2, Resampler::kKindFIR, 48).RunsInLanes());

    // Same factor, one coefficient changed in its last bit.
    IIRDesign design = FindResamplerIIRDesign(2);
    const Resampler fromTable(2, design);
    EXPECT_TRUE(two.SharesLanesWith(fromTable));
    design.mDenominatorA[5] = std::nextafter(design.mDenominatorA[5], 2.0f);
    EXPECT_FALSE(two.SharesLanesWith(Resampler(2, design)));
    // A design of fewer sections keeps the one-channel path.
    design.mSectionCount = 4;
    EXPECT_FALSE(Resampler(2, design).RunsInLanes());
}

} // namespace
} // namespace Norvane::dsp
