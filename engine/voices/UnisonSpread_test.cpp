#include "engine/voices/UnisonSpread.h"

#include <gtest/gtest.h>

namespace Norvane::engine {
namespace {

TEST(UnisonSpread, EvenGroupsTakeTheTableFromItsStart)
{
    float offsets[8];
    UnisonSpread(0.7f, 8, 8, offsets);
    const float expected[8] = {-0.3f, 0.3f, -0.5f, 0.5f, -0.1f, 0.1f, -0.7f, 0.7f};
    for (int j = 0; j < 8; ++j)
        EXPECT_NEAR(offsets[j], expected[j], 1e-6f) << j;
}

TEST(UnisonSpread, OddGroupsKeepTheFirstVoiceOnTheNote)
{
    float offsets[8];
    for (float& offset : offsets)
        offset = 9.0f;
    UnisonSpread(1.0f, 3, 3, offsets);
    EXPECT_EQ(offsets[0], 0.0f);
    EXPECT_FLOAT_EQ(offsets[1], -3.0f / 7.0f);
    EXPECT_FLOAT_EQ(offsets[2], 3.0f / 7.0f);
    for (int j = 3; j < 8; ++j)
        EXPECT_EQ(offsets[j], 0.0f) << "cleared first";
}

TEST(UnisonSpread, EveryGroupOfTheVoiceCountIsSpread)
{
    float offsets[8];
    UnisonSpread(2.0f, 8, 2, offsets);
    for (int g = 0; g < 8; g += 2)
    {
        EXPECT_FLOAT_EQ(offsets[g], -6.0f / 7.0f);
        EXPECT_FLOAT_EQ(offsets[g + 1], 6.0f / 7.0f);
    }
}

} // namespace
} // namespace Norvane::engine
