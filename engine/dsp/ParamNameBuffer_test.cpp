#include "engine/dsp/ParamNameBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace Norvane::dsp {
namespace {

TEST(ParamNameBufferTest, PathJoinsWithUnderscoreAndSkipsEmptyPrefix)
{
    char text[256];
    ParamNameBuffer buffer(text, sizeof(text), 1);
    buffer.AppendPath("Voices", "");
    buffer.AppendPath("", "Env1");
    buffer.AppendSeparator();
    buffer.AppendPath("", "Attack");
    EXPECT_EQ(std::string(text), "Voices_Env1_Attack");
    EXPECT_EQ(buffer.mLength, 18u);
    EXPECT_EQ(buffer.mTotalLength, 19u);  // started at 1 for the terminating zero
}

struct TruncationCase
{
    uint64_t capacity;
    const char* expected;
};

TEST(ParamNameBufferTest, TextIsCutAtCapacityWhileTotalCountsEverything)
{
    // "Modulator1" + "_" + "Attack" is 17 characters.
    const TruncationCase cases[] = {
        {1, ""}, {2, "M"}, {10, "Modulator"}, {11, "Modulator1"}, {12, "Modulator1_"}, {17, "Modulator1_Attac"},
        {18, "Modulator1_Attack"}, {64, "Modulator1_Attack"},
    };
    for (const TruncationCase& c : cases)
    {
        char text[64];
        std::fill(std::begin(text), std::end(text), 'x');
        ParamNameBuffer buffer(text, c.capacity, 1);
        buffer.AppendPath("Modulator1", "Attack");
        EXPECT_EQ(std::string(text), c.expected) << "capacity " << c.capacity;
        EXPECT_EQ(buffer.mLength, std::string(c.expected).size());
        EXPECT_EQ(buffer.mTotalLength, 18u) << "capacity " << c.capacity;
    }
}

TEST(ParamNameBufferTest, ZeroCapacityWritesNothingButCounts)
{
    char sentinel = 'x';
    ParamNameBuffer buffer(&sentinel, 0, 0);
    buffer.Append("abc");
    EXPECT_EQ(sentinel, 'x');
    EXPECT_EQ(buffer.mLength, 0u);
    EXPECT_EQ(buffer.mTotalLength, 3u);
}

} // namespace
} // namespace Norvane::dsp
