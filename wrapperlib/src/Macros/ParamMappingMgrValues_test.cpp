// ParamMappingMgr value arithmetic: contributions through amounts and envelopes, the forward
// computation of the engine side, and the propagation of destination and source edits to bases,
// companions and direct sources.
#include "wrapperlib/src/Macros/testsupport/MappingValuesFixture.h"

#include "basictools/testsupport/AllocationCounter.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include <gtest/gtest.h>

using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

constexpr float kTolerance = 1e-5f;

class ParamMappingValuesTest : public MappingValuesFixture
{
protected:
    // Macro1 entry 1 drives `destination` with the amount, from a macro value.
    void MapMacro(const std::string& destination, float amount, float macro)
    {
        SetMappingValue("Macro1_Mapped1", SId(destination));
        SetFloat("Macro1_Amount1", amount, kOriginBookkeeping);
        SetFloat("Macro1", macro, kOriginBookkeeping);
    }

    // The forward value of `destination` with and without a snapshot of the values: both paths
    // must give the same result.
    float ForwardBothWays(const std::string& source, float value, const std::string& destination)
    {
        const float direct = ValueIn(Forward(source, value), destination);
        mCaches.Clear();
        const MappingValueSnapshot& snapshot = TakeSnapshot();
        const float fromSnapshot = ValueIn(Forward(source, value, &snapshot), destination);
        mCaches.Clear();
        std::vector<std::pair<int32_t, float>> engine;
        mManager->ComputeMappedDestinationsForEngine(SId(source), value, snapshot, engine, mCaches);
        mCaches.Clear();
        EXPECT_NEAR(direct, fromSnapshot, kTolerance);
        EXPECT_NEAR(direct, ValueIn(engine, destination), kTolerance);
        return direct;
    }
};

TEST_F(ParamMappingValuesTest, AMacroAddsItsBipolarAmountToTheBase)
{
    Build();
    StartWith();
    MapMacro("Cutoff", 1.0f, 0.75f);
    mManager->SetBaseValue(SId("Cutoff"), 0.2f);
    EXPECT_NEAR(ForwardBothWays("Macro1", 0.75f, "Cutoff"), 0.95f, kTolerance);

    SetFloat("Macro1_Amount1", 0.25f, kOriginBookkeeping);
    EXPECT_EQ(ForwardBothWays("Macro1", 0.75f, "Cutoff"), 0.0f);
}

struct EnvelopeCase
{
    const char* what;
    std::vector<std::pair<float, float>> points;
    const char* destination;
    float source;
    float expected;
};

TEST_F(ParamMappingValuesTest, EnvelopeSegmentsShapeTheSource)
{
    const EnvelopeCase cases[] = {
        {"inside the segment", {{0.0f, 0.0f}, {0.5f, 1.0f}}, "Cutoff", 0.25f, 0.5f},
        {"beyond the segment", {{0.0f, 0.0f}, {0.5f, 1.0f}}, "Cutoff", 0.7f, 0.7f},
        {"1.0 beyond a segment ending before 1", {{0.0f, 0.0f}, {0.5f, 1.0f}}, "Cutoff", 1.0f, 1.0f},
        {"x0 = x1 never contributes", {{0.3f, 0.9f}, {0.3f, 0.9f}}, "Cutoff", 0.3f, 0.3f},
        {"1.0 takes y1 of a segment ending at 1", {{0.0f, 0.0f}, {1.0f, 0.4f}}, "Cutoff", 1.0f, 0.4f},
        {"two steps take y0", {{0.0f, 0.2f}, {1.0f, 0.8f}}, "Mode", 0.5f, 0.2f},
    };
    Build();
    StartWith();
    for (const EnvelopeCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        MapMacro(c.destination, 1.0f, c.source);
        SetEnvelope(1, 1, c.points);
        mManager->SetBaseValue(SId(c.destination), 0.0f);
        std::vector<MappingTarget> targets;
        mManager->FindMappingEntry(SId(c.destination), targets);
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_NEAR(mManager->GetMappingContribution(targets[0], SId(c.destination)), c.expected, kTolerance);
        EXPECT_NEAR(ForwardBothWays("Macro1", c.source, c.destination), c.expected, kTolerance);
        mManager->SetBaseValue(SId(c.destination), 0.0f);
    }
}

TEST_F(ParamMappingValuesTest, EditingADestinationStoresItsBaseAndCompanions)
{
    Build();
    StartWith();
    MapMacro("Cutoff", 0.8f, 0.5f); // contributes 0.5 x (2 x 0.8 - 1) = 0.3
    mManager->ListenToDestination(SId("Cutoff"));

    SetFloat("Cutoff", 0.9f, kOriginHost);

    EXPECT_NEAR(mManager->FindBaseValue(SId("Cutoff")).value_or(-1.0f), 0.6f, kTolerance);
    EXPECT_NEAR(Float("Macro1_Base1"), 0.6f, kTolerance);
    EXPECT_NEAR(Float("Macro1_Min1"), 0.6f, kTolerance);
    EXPECT_NEAR(Float("Macro1_Max1"), 0.6f + 0.6f, kTolerance); // not clamped
    EXPECT_NEAR(Float("Macro1_Total1"), 0.9f, kTolerance);
    EXPECT_NEAR(Float("Cutoff"), 0.9f, kTolerance);
}

TEST_F(ParamMappingValuesTest, ADirectSourceFollowsTheBaseBothWays)
{
    Build();
    StartWith(R"(<rootnode><param name="__HW_Mapped__" dest_slot="current"><dest name="Cutoff"/></param></rootnode>)");
    SetMappingValue("__HW_Mapped__0", SId("Cutoff"));
    mManager->ListenToDestination(SId("Cutoff"));

    // Source to destination: the knob sets the base.
    for (const auto& out : {Forward("HWKnob1", 0.4f), ForwardEngine("HWKnob1", 0.4f)})
    {
        EXPECT_NEAR(ValueIn(out, "Cutoff"), 0.4f, kTolerance);
        EXPECT_NEAR(ValueIn(out, "HWKnob1"), 0.4f, kTolerance);
    }

    // Destination to source: the knob follows an edit of the destination.
    SetFloat("Cutoff", 0.7f, kOriginHost);
    EXPECT_NEAR(Float("HWKnob1"), 0.7f, kTolerance);
    EXPECT_NEAR(mManager->FindBaseValue(SId("Cutoff")).value_or(-1.0f), 0.7f, kTolerance);
}

TEST_F(ParamMappingValuesTest, TheForwardComputationRecursesThroughMappableDestinationsAndWritesNothing)
{
    Build();
    StartWith(R"(<rootnode><param name="__HW_Mapped__" dest_slot="current"><dest name="Macro1"/></param></rootnode>)");
    SetMappingValue("__HW_Mapped__0", SId("Macro1")); // a knob drives the macro
    MapMacro("Cutoff", 1.0f, 0.0f);
    const float cutoffBefore = Float("Cutoff");

    for (const auto& out : {Forward("HWKnob1", 0.6f), ForwardEngine("HWKnob1", 0.6f)})
    {
        EXPECT_EQ(out.size(), 3u);
        EXPECT_NEAR(ValueIn(out, "Macro1"), 0.6f, kTolerance);
        EXPECT_NEAR(ValueIn(out, "HWKnob1"), 0.6f, kTolerance); // the direct source follows the base
        EXPECT_NEAR(ValueIn(out, "Cutoff"), 0.6f, kTolerance);  // the macro's destination, base 0 (its minimum)
    }
    EXPECT_EQ(Float("Macro1"), 0.0f);
    EXPECT_EQ(Float("Cutoff"), cutoffBefore);
    EXPECT_EQ(Float("HWKnob1"), 0.0f);
}

TEST_F(ParamMappingValuesTest, CopyBaseValuesKeepsInsertionOrder)
{
    Build();
    StartWith();
    mManager->SetBaseValue(SId("Reso"), 0.1f);
    mManager->SetBaseValue(SId("Cutoff"), 0.2f);
    mManager->SetBaseValue(SId("Reso"), 0.3f);
    EXPECT_EQ(mManager->GetOrAddBaseValue(SId("Mode"), 0.4f), 0.4f);
    EXPECT_EQ(mManager->GetOrAddBaseValue(SId("Mode"), 0.9f), 0.4f);

    const std::vector<std::pair<int32_t, float>> expected{{SId("Reso"), 0.3f}, {SId("Cutoff"), 0.2f}, {SId("Mode"), 0.4f}};
    std::vector<std::pair<int32_t, float>> out;
    mManager->CopyBaseValues(out);
    EXPECT_EQ(out, expected);
    out.clear();
    mManager->CopyBaseValuesForEngine(out);
    EXPECT_EQ(out, expected);
}

TEST_F(ParamMappingValuesTest, AMinimumEditMovesBaseAndAmount)
{
    Build();
    StartWith();
    MapMacro("Cutoff", 1.0f, 0.0f);
    mManager->ListenToDestination(SId("Cutoff"));
    SetFloat("Macro1_Min1", 0.2f, kOriginBookkeeping);
    SetFloat("Macro1_Max1", 0.8f, kOriginBookkeeping);

    mManager->OnMappingAttributeEdited(kOriginMappingUserEdit, SId("Macro1_Min1"));

    EXPECT_NEAR(Float("Macro1_Amount1"), 0.8f, kTolerance); // (0.8 - 0.2 + 1) / 2
    EXPECT_NEAR(Float("Macro1_Base1"), 0.2f, kTolerance);
    EXPECT_NEAR(mManager->FindBaseValue(SId("Cutoff")).value_or(-1.0f), 0.2f, kTolerance);
    EXPECT_NEAR(Float("Cutoff"), 0.2f, kTolerance); // macro at 0: base only
}

TEST_F(ParamMappingValuesTest, FittingLeavesTheMacroWhenNoSegmentReachesTheValue)
{
    Build();
    StartWith();
    MapMacro("Cutoff", 1.0f, 0.3f);
    SetFloat("Macro1_Total1", 0.9f, kOriginBookkeeping);
    SetFloat("Macro1_Min1", 0.0f, kOriginBookkeeping);
    SetFloat("Macro1_Max1", 1.0f, kOriginBookkeeping);
    // One segment from (0, 0) to (1, 0.5): the shaped value never reaches 0.9.
    SetEnvelope(1, 1, {{0.0f, 0.0f}, {1.0f, 0.5f}});

    mManager->FitMacroToCurrentValues(0, 0);
    EXPECT_EQ(Float("Macro1"), 0.3f);

    // With a reachable value the macro moves to where the segment gives it (the total was
    // rewritten by the fit above).
    SetFloat("Macro1_Total1", 0.9f, kOriginBookkeeping);
    SetEnvelope(1, 1, {{0.0f, 0.0f}, {1.0f, 1.0f}});
    mManager->FitMacroToCurrentValues(0, 0);
    EXPECT_NEAR(Float("Macro1"), 0.9f, kTolerance);
}

TEST_F(ParamMappingValuesTest, AKnobEditRecordsUndoAndAppliesToItsDestination)
{
    Build();
    StartWith(R"(<rootnode><param name="__HW_Mapped__" dest_slot="current"><dest name="Cutoff"/></param></rootnode>)");
    SetMappingValue("__HW_Mapped__0", SId("Cutoff"));

    mManager->PropagateSourceEdit(kOriginMappingUserEdit, SId("HWKnob1"), 0.35f);

    ASSERT_EQ(mHost.mUndoRecords.size(), 1u);
    EXPECT_EQ(std::get<1>(mHost.mUndoRecords[0]), Id("Cutoff"));
    EXPECT_NEAR(Float("Cutoff"), 0.35f, kTolerance);
    EXPECT_NEAR(mManager->FindBaseValue(SId("Cutoff")).value_or(-1.0f), 0.35f, kTolerance);
}

} // namespace

namespace {

TEST_F(ParamMappingValuesTest, TheWarmEngineComputationAllocatesNothing)
{
    // One macro driving 8 destinations through 4 active envelope segments each.
    Build(8, 5);
    for (size_t d = 1; d <= 8; ++d)
        mInstrument.AddVstFloat(Name("Dest", d), 0.5f);
    StartWith();
    for (size_t e = 1; e <= 8; ++e)
    {
        SetMappingValue(Name("Macro1_Mapped", e), SId(Name("Dest", e)));
        SetFloat(Name("Macro1_Amount", e), 0.75f, kOriginBookkeeping);
        SetFloat(EnvName(e, 0), 4.0f / 5.0f, kOriginBookkeeping);
        for (size_t p = 0; p < 5; ++p)
        {
            SetFloat(EnvName(e, 1 + p), static_cast<float>(p) / 4.0f, kOriginBookkeeping);
            SetFloat(EnvName(e, 6 + p), static_cast<float>(p % 2), kOriginBookkeeping);
        }
    }
    const MappingValueSnapshot& snapshot = TakeSnapshot();
    std::vector<std::pair<int32_t, float>> out;
    out.reserve(64);
    mManager->ComputeMappedDestinationsForEngine(SId("Macro1"), 0.3f, snapshot, out, mCaches);
    ASSERT_EQ(out.size(), 8u);
    // Source 0.3 lies on the segment (0.25, 1) - (0.5, 0): shaped 0.8, times the bipolar 0.5.
    EXPECT_NEAR(ValueIn(out, "Dest1"), 0.0f + 0.4f, kTolerance);

    Norvane::testing::AllocationCounter counter;
    for (int i = 0; i < 100; ++i)
    {
        out.clear();
        mManager->ComputeMappedDestinationsForEngine(SId("Macro1"), 0.3f, snapshot, out, mCaches);
    }
    EXPECT_EQ(counter.Count(), 0);
}

} // namespace
