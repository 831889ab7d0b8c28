// The holder's conversions (clamping, flipping, ranges, absolute curves) and its value semantics.
#include "basictools/math/mapping/PotardMappingFactory.h"
#include "basictools/math/mapping/PotardMappingHolder.h"
#include "basictools/math/mapping/TablePotardMapping.h"
#include "basictools/stlutils/CException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace Norvane::MappingTools {
namespace {

constexpr unsigned kLinearType = 1;
constexpr unsigned kExpType = 4;
constexpr unsigned kHarmonicType = 12;
constexpr unsigned kStToFreqType = 16;

TEST(PotardMappingHolder, DefaultIsLinearOverUnitRange)
{
    const PotardMappingHolder holder;
    EXPECT_EQ(holder.GetKind(), kLinearMappingKind);
    EXPECT_EQ(holder.GetMin(), 0.0f);
    EXPECT_EQ(holder.GetMax(), 1.0f);
    EXPECT_EQ(holder.GetPrecision(), -1);
    EXPECT_EQ(holder.GetPrecisionFineTune(), -1);
    EXPECT_FALSE(holder.IsFlipped());
    EXPECT_FALSE(holder.IsAbsolute());
    EXPECT_EQ(holder.MapForward(0.3f), 0.3f);
}

TEST(PotardMappingHolder, TypeZeroForcesTheUnitRange)
{
    const PotardMappingHolder holder(20.0f, 500.0f, 0, 3.0f);
    EXPECT_EQ(holder.GetKind(), kLinearMappingKind);
    EXPECT_EQ(holder.GetMin(), 0.0f);
    EXPECT_EQ(holder.GetMax(), 1.0f);

    const PotardMappingHolder linear(20.0f, 500.0f, kLinearType, 3.0f);
    EXPECT_EQ(linear.GetMin(), 20.0f);
    EXPECT_EQ(linear.MapForward(0.5f), 260.0f);
}

TEST(PotardMappingHolder, ForwardClampsItsInput)
{
    const PotardMappingHolder holder(20.0f, 20000.0f, kExpType, 3.0f);
    EXPECT_EQ(holder.MapForward(1.5f), 20000.0f);
    EXPECT_EQ(holder.MapForward(1.5f), holder.MapForward(1.0f));
    EXPECT_EQ(holder.MapForward(-0.2f), 20.0f);
    EXPECT_EQ(holder.MapForward(NAN), 20.0f);
}

TEST(PotardMappingHolder, InverseClampsAndHandlesNaN)
{
    const PotardMappingHolder holder(20.0f, 20000.0f, kExpType, 3.0f);
    EXPECT_EQ(holder.MapInverse(5.0f), 0.0f);
    EXPECT_NEAR(holder.MapInverse(1e9f), 1.0f, 1e-6f);
    EXPECT_EQ(holder.MapInverse(NAN), 0.0f);
    for (float x : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f})
        EXPECT_NEAR(holder.MapInverse(holder.MapForward(x)), x, 1e-5f) << x;
}

TEST(PotardMappingHolder, FlippedLinear)
{
    PotardMappingHolder holder(0.0f, 10.0f, kLinearType, 1.0f);
    holder.SetFlipped(true);
    EXPECT_EQ(holder.MapForward(0.25f), 7.5f);
    EXPECT_EQ(holder.MapInverse(7.5f), 0.25f);
    EXPECT_EQ(holder.MapForward(0.0f), 10.0f);
    EXPECT_EQ(holder.MapForward(-3.0f), 10.0f); // flipped first, then clamped
}

TEST(PotardMappingHolder, EmptyRangeInvertsToUnmapOfZero)
{
    const PotardMappingHolder linear(3.0f, 3.0f, kLinearType, 1.0f);
    EXPECT_EQ(linear.MapInverse(3.0f), 0.0f);
    EXPECT_EQ(linear.MapInverse(100.0f), 0.0f);

    PotardMappingHolder reversed(3.0f, 3.0f, kLinearType, 1.0f);
    CreatePotardMapping(reversed, "reverse");
    EXPECT_EQ(reversed.MapInverse(-7.0f), 1.0f);
}

TEST(PotardMappingHolder, DescendingRange)
{
    const PotardMappingHolder holder(10.0f, 0.0f, kLinearType, 1.0f);
    EXPECT_EQ(holder.MapForward(0.0f), 10.0f);
    EXPECT_EQ(holder.MapForward(1.0f), 0.0f);
    EXPECT_EQ(holder.MapInverse(12.0f), 0.0f); // clamped to 10
    EXPECT_EQ(holder.MapInverse(-5.0f), 1.0f); // clamped to 0
    EXPECT_EQ(holder.MapInverse(2.5f), 0.75f);
}

TEST(PotardMappingHolder, AbsoluteCurvesIgnoreTheRange)
{
    const PotardMappingHolder notes(100.0f, 200.0f, kStToFreqType, 8.1758f, 128.0f);
    EXPECT_TRUE(notes.IsAbsolute());
    EXPECT_EQ(notes.MapForward(0.0f), 8.1758f);
    EXPECT_NEAR(notes.MapForward(1.0f), 8.1758f * std::exp2(127.0f / 12.0f), 1e-2f);
    EXPECT_NEAR(notes.MapInverse(440.0f), 69.0f / 127.0f, 1e-6f);

    const PotardMappingHolder harmonic(0.0f, 1.0f, kHarmonicType, 8.0f);
    EXPECT_EQ(harmonic.MapForward(0.0f), 0.125f);
    EXPECT_EQ(harmonic.MapForward(1.0f), 8.0f);
    EXPECT_EQ(harmonic.MapInverse(1.0f), 0.5f);
}

TEST(PotardMappingHolder, CopyKeepsEverythingAndIsIndependent)
{
    PotardMappingHolder source(20.0f, 20000.0f, kExpType, 3.0f);
    source.SetFlipped(true);
    source.SetPrecision(2);
    source.SetPrecisionFineTune(4);

    PotardMappingHolder copy(source);
    EXPECT_EQ(copy.GetKind(), kExponentialMappingKind);
    EXPECT_EQ(copy.GetMapping().GetCurve(), 3.0f);
    EXPECT_EQ(&copy.GetMapping() == &source.GetMapping(), false); // points into its own storage
    EXPECT_EQ(copy.GetMin(), 20.0f);
    EXPECT_EQ(copy.GetMax(), 20000.0f);
    EXPECT_TRUE(copy.IsFlipped());
    EXPECT_EQ(copy.GetPrecision(), 2);
    EXPECT_EQ(copy.GetPrecisionFineTune(), 4);
    EXPECT_EQ(copy.MapForward(0.3f), source.MapForward(0.3f));

    PotardMappingHolder assigned;
    assigned = source;
    EXPECT_EQ(assigned.MapForward(0.3f), source.MapForward(0.3f));
    EXPECT_EQ(source.GetKind(), kExponentialMappingKind); // copying leaves the source alone
}

TEST(PotardMappingHolder, MoveLeavesTheSourceLinearWithItsRange)
{
    PotardMappingHolder source(20.0f, 20000.0f, kExpType, 3.0f);
    source.SetFlipped(true);
    const float expected = source.MapForward(0.3f);

    PotardMappingHolder moved(std::move(source));
    EXPECT_EQ(moved.GetKind(), kExponentialMappingKind);
    EXPECT_EQ(moved.MapForward(0.3f), expected);

    EXPECT_EQ(source.GetKind(), kLinearMappingKind);
    EXPECT_EQ(source.GetMin(), 20.0f);
    EXPECT_EQ(source.GetMax(), 20000.0f);
    EXPECT_TRUE(source.IsFlipped());
    EXPECT_EQ(source.MapForward(1.0f), 20.0f); // linear, flipped
}

TEST(PotardMappingHolder, AssignMovesIntoAnExistingHolder)
{
    PotardMappingHolder source(0.0f, 1.0f, kHarmonicType, 8.0f);
    PotardMappingHolder destination(5.0f, 6.0f, kExpType, 2.0f);
    Assign(destination, source);
    EXPECT_EQ(destination.GetKind(), kHarmonicMappingKind);
    EXPECT_TRUE(destination.IsAbsolute());
    EXPECT_EQ(destination.MapForward(1.0f), 8.0f);
    EXPECT_EQ(source.GetKind(), kLinearMappingKind);
    EXPECT_FALSE(source.IsAbsolute());

    Assign(destination, destination);
    EXPECT_EQ(destination.MapForward(1.0f), 8.0f);

    PotardMappingHolder other;
    other = std::move(destination);
    EXPECT_EQ(other.MapForward(1.0f), 8.0f);
    EXPECT_EQ(destination.GetKind(), kLinearMappingKind);
}

TEST(PotardMappingHolder, CustomMappingIsSharedByReference)
{
    const TablePotardMapping table(std::vector<float>{1.0f, 2.0f, 4.0f});
    PotardMappingHolder holder(table);
    EXPECT_EQ(holder.GetKind(), kCustomMappingKind);
    EXPECT_EQ(&holder.GetMapping(), &table);
    EXPECT_TRUE(holder.IsAbsolute());
    EXPECT_EQ(holder.GetMin(), 1.0f);
    EXPECT_EQ(holder.GetMax(), 4.0f);
    EXPECT_EQ(holder.MapForward(0.75f), 3.0f);
    EXPECT_EQ(holder.MapInverse(3.0f), 0.75f);
    EXPECT_EQ(holder.MapInverse(5.0f), 1.0f);
    EXPECT_EQ(holder.MapInverse(0.5f), 0.0f);

    const PotardMappingHolder copy(holder);
    EXPECT_EQ(&copy.GetMapping(), &table);

    PotardMappingHolder later(0.0f, 10.0f, kLinearType, 1.0f);
    later.SetCustomMapping(table);
    EXPECT_EQ(later.GetMin(), 0.0f); // range kept
    EXPECT_EQ(later.MapForward(1.0f), 4.0f);
}

TEST(PotardMappingHolder, CopyFromEveryKindPointsIntoOwnStorage)
{
    // Each built-in kind survives a copy and a move with identical results.
    for (unsigned type = 0; type <= 16; ++type)
    {
        const float order = type == 15 ? 2.0f : (type == 16 ? 20.0f : 2.0f);
        const float center = type == 15 ? 40.0f : (type == 16 ? 100.0f : 0.4f);
        PotardMappingHolder original(1.0f, 3.0f, type, order, center);
        const PotardMappingHolder copy(original);
        EXPECT_EQ(copy.GetKind(), original.GetKind()) << type;
        EXPECT_NE(&copy.GetMapping(), &original.GetMapping()) << type;
        EXPECT_EQ(copy.IsAbsolute(), original.IsAbsolute()) << type;
        for (float x : {0.1f, 0.6f})
            EXPECT_EQ(copy.MapForward(x), original.MapForward(x)) << type;
        const float before = original.MapForward(0.6f);
        const PotardMappingHolder moved(std::move(original));
        EXPECT_EQ(moved.MapForward(0.6f), before) << type;
    }
}

TEST(PotardMappingHolder, FailedFactoryCallLeavesTheHolderAlone)
{
    PotardMappingHolder holder(20.0f, 20000.0f, kExpType, 3.0f);
    const float before = holder.MapForward(0.4f);
    EXPECT_THROW(CreatePotardMappingOfType(holder, 15, -1.0f, 1.0f), CException);
    EXPECT_THROW(CreatePotardMappingOfType(holder, 17, 1.0f, 0.5f), CException);
    EXPECT_THROW(CreatePotardMapping(holder, "Exp(abc)"), CException);
    EXPECT_EQ(holder.GetKind(), kExponentialMappingKind);
    EXPECT_EQ(holder.MapForward(0.4f), before);
}

} // namespace
} // namespace Norvane::MappingTools
