#include "engine/tables/BasicWaveformTable.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Norvane::dsp {
namespace {

TEST(BasicWaveformTable, CyclesHoldTheirSamples)
{
    ASSERT_TRUE(engine::BuildEngineTables());
    const std::vector<float>& t = BasicWaveformTable;
    ASSERT_EQ(t.size(), 6144u);
    const struct
    {
        std::size_t index;
        float value;
    } cases[] = {
        {0, -1.0f},          {1, -0.9999953f},       {2, -0.99998116f},     {128, -0.9238795f},
        {256, -0.70710677f}, {511, -0.0030679568f},  {512, 0.0f},           {513, 0.0030679568f},
        {768, 0.70710677f},  {1023, 0.9999953f},     {1024, 1.0f},          {1536, 1.2246469e-16f},
        {1537, -0.0030679568f}, {2047, -0.9999953f}, {2048, -1.0f},         {2049, -0.998046875f},
        {2560, 0.0f},        {3072, 1.0f},           {3584, 0.0f},          {4095, -0.998046875f},
        {4096, 1.0f},        {5119, 1.0f},           {5120, -1.0f},         {6143, -1.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t[c.index], c.value) << c.index;
    EXPECT_FALSE(std::signbit(t[512]));
    for (std::size_t n = 1; n < 2048; ++n)
    {
        if (n != 512 && n != 1536)
        {
            ASSERT_EQ(t[n], t[2048 - n]) << n;
        }
    }
}

} // namespace
} // namespace Norvane::dsp
