#include "engine/tolvan/oscillators/LastValueCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Norvane::Processor {
namespace {

TEST(LastValueCache, CallsTheFunctionOnlyWhenTheArgumentsBitsChange)
{
    LastValueCache cache;
    int calls = 0;
    auto reciprocal = [&calls](float x) {
        ++calls;
        return 1.0f / x;
    };
    EXPECT_EQ(cache.Get(4.0f, reciprocal), 0.25f);
    EXPECT_EQ(cache.Get(4.0f, reciprocal), 0.25f);
    EXPECT_EQ(calls, 1);
    // +0 and -0 compare equal as floats but give different results: they are different arguments.
    EXPECT_EQ(cache.Get(0.0f, reciprocal), std::numeric_limits<float>::infinity());
    EXPECT_EQ(cache.Get(-0.0f, reciprocal), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(calls, 3);
    // A NaN never equals itself, yet the same NaN is the same argument.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(cache.Get(nan, reciprocal)));
    EXPECT_TRUE(std::isnan(cache.Get(nan, reciprocal)));
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(cache.Get(4.0f, reciprocal), 0.25f);
    EXPECT_EQ(calls, 5);
}

} // namespace
} // namespace Norvane::Processor
