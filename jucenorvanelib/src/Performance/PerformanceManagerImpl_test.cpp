#include "jucenorvanelib/src/Performance/PerformanceManagerImpl.h"

#include <gtest/gtest.h>

namespace Norvane::JuceNorvaneLib::Performance {
namespace {

TEST(PerformanceManagerImplTest, KeepsTheLatestValueAndUnitOfEachName)
{
    PerformanceManagerImpl manager;
    IPerformanceManager& sink = manager;
    sink.AddNamedDataPoint("Boot first message", "s", 1.5f);
    sink.AddNamedDataPoint("Audio Engine Creation", "ms", 12.0f);
    sink.AddNamedDataPoint("Boot first message", "s", 0.25f);

    const char* unit = nullptr;
    float value = 0.0f;
    ASSERT_TRUE(sink.GetNamedDataPoint("Boot first message", &unit, &value));
    EXPECT_STREQ(unit, "s");
    EXPECT_EQ(value, 0.25f);
    EXPECT_EQ(manager.GetUpdateCount("Boot first message"), 2);
    ASSERT_TRUE(sink.GetNamedDataPoint("Audio Engine Creation", &unit, &value));
    EXPECT_STREQ(unit, "ms");
    EXPECT_FALSE(sink.GetNamedDataPoint("never recorded", &unit, &value));

    sink.ClearNamedDataPoints();
    EXPECT_FALSE(sink.GetNamedDataPoint("Boot first message", &unit, &value));
}

TEST(PerformanceManagerImplTest, UnitKeepsTwoCharactersAndTheCountStopsAtItsMaximum)
{
    PerformanceManagerImpl manager;
    for (int i = 0; i < 70000; ++i)
        manager.AddNamedDataPoint("blocks", "usec", static_cast<float>(i));
    const char* unit = nullptr;
    float value = 0.0f;
    ASSERT_TRUE(manager.GetNamedDataPoint("blocks", &unit, &value));
    EXPECT_STREQ(unit, "us");
    EXPECT_EQ(value, 69999.0f);
    EXPECT_EQ(manager.GetUpdateCount("blocks"), 65535);
}

} // namespace
} // namespace Norvane::JuceNorvaneLib::Performance
