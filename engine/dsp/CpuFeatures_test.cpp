#include "engine/dsp/CpuFeatures.h"

#include <gtest/gtest.h>

namespace {

TEST(CpuFeatures, ForbiddingTheWidePathsTurnsThemOffAndBack)
{
    const bool before = Norvane::dsp::UseAvx2();
    EXPECT_TRUE(Norvane::dsp::AllowAvx2(false));
    EXPECT_FALSE(Norvane::dsp::UseAvx2());
    EXPECT_FALSE(Norvane::dsp::AllowAvx2(true));
    EXPECT_EQ(Norvane::dsp::UseAvx2(), before);
}

} // namespace
