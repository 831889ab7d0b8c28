#include "engine/voices/arpeggiator/ScaleQuantiser.h"

#include <gtest/gtest.h>

#include <array>

namespace Norvane::engine {
namespace {

using Map = std::array<uint32_t, 12>;

struct ScaleCase
{
    int32_t mask;
    Map map;
};

TEST(ScaleQuantiserTest, BuiltInScalesGiveTheirMaps)
{
    const ScaleCase cases[] = {
        {kBuiltInScaleMasks[0], {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {kBuiltInScaleMasks[1], {0, 0, 2, 2, 4, 5, 5, 7, 7, 9, 9, 11}},
        {kBuiltInScaleMasks[2], {0, 0, 2, 3, 3, 5, 5, 7, 8, 8, 10, 10}},
        {kBuiltInScaleMasks[3], {0, 0, 2, 3, 3, 5, 5, 7, 8, 8, 11, 11}},
        {kBuiltInScaleMasks[4], {0, 0, 2, 3, 3, 5, 5, 7, 7, 9, 9, 11}},
        {kBuiltInScaleMasks[5], {0, 0, 2, 2, 4, 4, 6, 7, 7, 9, 9, 11}},
        {kBuiltInScaleMasks[6], {0, 0, 2, 2, 4, 5, 5, 7, 7, 9, 10, 10}},
        {kBuiltInScaleMasks[7], {0, 0, 2, 3, 3, 5, 5, 7, 7, 9, 10, 10}},
        {kBuiltInScaleMasks[8], {0, 1, 1, 3, 3, 5, 5, 7, 8, 8, 10, 10}},
        {kBuiltInScaleMasks[9], {0, 1, 1, 3, 3, 5, 6, 6, 8, 8, 10, 10}},
        {kBuiltInScaleMasks[10], {0, 0, 2, 2, 4, 4, 7, 7, 7, 9, 9, 12}},
        {kBuiltInScaleMasks[11], {0, 0, 3, 3, 3, 5, 5, 7, 7, 10, 10, 10}},
        {kBuiltInScaleMasks[12], {0, 0, 3, 3, 3, 5, 6, 7, 7, 10, 10, 10}},
        {kBuiltInScaleMasks[13], {0, 0, 0, 0, 7, 7, 7, 7, 7, 7, 12, 12}},
    };
    for (const ScaleCase& c : cases)
    {
        ScaleQuantiser scale;
        scale.Build(c.mask);
        EXPECT_EQ(scale.GetMap(), c.map) << "mask " << c.mask;
    }
}

TEST(ScaleQuantiserTest, MajorTiesGoDownAndFifthGoesUpToTheNextRoot)
{
    ScaleQuantiser major;
    major.Build(kBuiltInScaleMasks[1]);
    EXPECT_EQ(major.Lookup(1.0f), 0.0f);
    EXPECT_EQ(major.Lookup(6.0f), 5.0f);

    ScaleQuantiser fifth;
    fifth.Build(kBuiltInScaleMasks[13]);
    EXPECT_EQ(fifth.Lookup(10.0f), 12.0f);
    EXPECT_EQ(fifth.Lookup(11.0f), 12.0f);
}

TEST(ScaleQuantiserTest, LookupFoldsOctavesBothWays)
{
    ScaleQuantiser major;
    major.Build(kBuiltInScaleMasks[1]);
    EXPECT_EQ(major.Lookup(14.0f), 14.0f);
    EXPECT_EQ(major.Lookup(13.0f), 12.0f);
    EXPECT_EQ(major.Lookup(-1.0f), -1.0f);
    EXPECT_EQ(major.Lookup(-6.0f), -7.0f);   // semitone 6 of the octave below maps to 5
    EXPECT_EQ(major.Lookup(-12.0f), -12.0f);
    EXPECT_EQ(major.Lookup(-13.0f), -13.0f);
    EXPECT_EQ(major.Lookup(6.7f), 5.0f);     // fraction dropped
}

TEST(ScaleQuantiserTest, EmptyOrOversizedMaskKeepsOnlyTheRoot)
{
    for (const int32_t mask : {0, 4096, -5})
    {
        ScaleQuantiser scale;
        scale.Build(mask);
        EXPECT_EQ(scale.GetMap(), Map{}) << "mask " << mask;
    }
}

} // namespace
} // namespace Norvane::engine
