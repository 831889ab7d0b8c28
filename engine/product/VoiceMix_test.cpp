#include "engine/product/VoiceMix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Norvane::Processor::OnePoleHighPass;

// Buffers with a DC offset and different tones, so each lane's recursion is distinct.
std::vector<std::vector<float>> MakeBuffers(uint32_t count, uint32_t n)
{
    std::vector<std::vector<float>> buffers(count, std::vector<float>(n));
    for (uint32_t k = 0; k < count; ++k)
        for (uint32_t i = 0; i < n; ++i)
            buffers[k][i] = 0.3f + 0.1f * k + std::sin(0.05f * (k + 1) * static_cast<float>(i));
    return buffers;
}

struct RunBuffersCase
{
    uint32_t count;
    uint32_t n;
    bool twice;
};

class OnePoleHighPassRunBuffers : public testing::TestWithParam<RunBuffersCase>
{
};

TEST_P(OnePoleHighPassRunBuffers, GivesTheBitsOfRunBufferByBuffer)
{
    const RunBuffersCase c = GetParam();
    const OnePoleHighPass hp = OnePoleHighPass::FromAngleDouble(2.0 * 3.14159265358979 * 20.0 / 48000.0);
    auto expected = MakeBuffers(c.count, c.n);
    auto actual = expected;
    std::vector<float> expected1(c.count), expected2(c.count), actual1(c.count), actual2(c.count);
    for (uint32_t k = 0; k < c.count; ++k)
        expected1[k] = actual1[k] = 0.01f * k, expected2[k] = actual2[k] = -0.02f * k;
    std::vector<float*> pointers, states1, states2;
    for (uint32_t k = 0; k < c.count; ++k)
    {
        pointers.push_back(actual[k].data());
        states1.push_back(&actual1[k]);
        states2.push_back(&actual2[k]);
    }
    // Two blocks, so the states carried between them are checked too.
    for (int block = 0; block < 2; ++block)
    {
        for (uint32_t k = 0; k < c.count; ++k)
        {
            hp.Run(expected[k].data(), c.n, expected1[k]);
            if (c.twice)
                hp.Run(expected[k].data(), c.n, expected2[k]);
        }
        hp.RunBuffers(pointers.data(), states1.data(), c.twice ? states2.data() : nullptr, c.count, c.n);
    }
    for (uint32_t k = 0; k < c.count; ++k)
    {
        EXPECT_EQ(std::memcmp(expected[k].data(), actual[k].data(), c.n * sizeof(float)), 0) << "buffer " << k;
        EXPECT_EQ(expected1[k], actual1[k]);
        EXPECT_EQ(expected2[k], actual2[k]);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OnePoleHighPassRunBuffers,
                         testing::Values(RunBuffersCase{8, 48, true}, RunBuffersCase{8, 48, false},
                                         RunBuffersCase{5, 47, true}, RunBuffersCase{3, 48, false},
                                         RunBuffersCase{4, 2, true}, RunBuffersCase{0, 48, true}));

} // namespace
