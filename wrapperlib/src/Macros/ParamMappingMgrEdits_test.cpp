// ParamMappingMgr mapping and macro edits: SetMapping with its undo step and the eviction of other
// macros' entries, assignment to the current macro, the macro selection, the selectable
// destinations and the capacity and kind errors.
#include "wrapperlib/src/Macros/testsupport/MappingValuesFixture.h"

#include "wrapperlib/src/Params/ParamIds.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

class ParamMappingEditsTest : public MappingValuesFixture
{
protected:
    int32_t Mapped(const std::string& mappingParam) { return mManager->GetMappedDestId(SId(mappingParam), kMappingSlotAny); }
};

TEST_F(ParamMappingEditsTest, MappingTheSameDestinationRecordsNoUndoButRewritesTheCompanions)
{
    Build();
    StartWith();
    SetMappingValue("Macro1_Mapped1", SId("Cutoff"));
    SetFloat("Macro1_Amount1", 0.3f, kOriginBookkeeping);
    SetFloat("Macro1_Max1", 0.2f, kOriginBookkeeping);

    mManager->SetMapping(SId("Macro1"), SId("Cutoff"), 0);

    EXPECT_EQ(mHost.mUndo.GetTransactionCount(), 0u);
    EXPECT_EQ(Mapped("Macro1_Mapped1"), SId("Cutoff"));
    EXPECT_EQ(Float("Macro1_Amount1"), 1.0f);
    EXPECT_EQ(Float("Macro1_Max1"), 1.0f);
    EXPECT_EQ(Float("Macro1_Min1"), 0.0f);
}

TEST_F(ParamMappingEditsTest, MappingAnotherDestinationIsOneNamedUndoStep)
{
    Build();
    StartWith();
    SetMappingValue("Macro1_Mapped1", SId("Cutoff"));

    mManager->SetMapping(SId("Macro1"), SId("Reso"), 0);

    EXPECT_EQ(Mapped("Macro1_Mapped1"), SId("Reso"));
    ASSERT_EQ(mHost.mUndo.GetTransactionCount(), 1u);
    EXPECT_EQ(mHost.mUndo.GetTransactionName(1), "Macro1 : Cutoff --> Reso");
    mHost.mUndo.Undo();
    EXPECT_EQ(Mapped("Macro1_Mapped1"), SId("Cutoff"));
    mHost.mUndo.Redo();
    EXPECT_EQ(Mapped("Macro1_Mapped1"), SId("Reso"));
}

TEST_F(ParamMappingEditsTest, ADestinationDrivenByAnotherMacroIsUnmappedThereFirst)
{
    Build(2, 3, 2);
    StartWith();
    SetMappingValue("Macro2_Mapped1", SId("Reso"));
    SetMappingValue("Macro2_Mapped2", SId("Cutoff"));

    mManager->SetMapping(SId("Macro1"), SId("Cutoff"), 0);

    EXPECT_EQ(Mapped("Macro1_Mapped1"), SId("Cutoff"));
    EXPECT_EQ(Mapped("Macro2_Mapped2"), -1);
    EXPECT_EQ(Mapped("Macro2_Mapped1"), SId("Reso"));
    std::vector<MappingTarget> targets;
    mManager->FindMappingEntry(SId("Cutoff"), targets);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].mSourceId, SId("Macro1"));

    // One undo step gives the destination back to the other macro.
    ASSERT_EQ(mHost.mUndo.GetTransactionCount(), 1u);
    mHost.mUndo.Undo();
    EXPECT_EQ(Mapped("Macro2_Mapped2"), SId("Cutoff"));
    EXPECT_EQ(Mapped("Macro1_Mapped1"), -1);
}

TEST_F(ParamMappingEditsTest, AssigningToTheCurrentMacroNeedsItsLastIndexFree)
{
    Build();
    StartWith();
    SetMappingValue("Macro1_Mapped2", SId("Reso"));

    mManager->AssignToCurrentMacro(SId("Cutoff"));
    EXPECT_EQ(Mapped("Macro1_Mapped1"), -1); // index 0 is free, but the last one is used

    SetMappingValue("Macro1_Mapped2", -1);
    mManager->AssignToCurrentMacro(SId("Cutoff"));
    EXPECT_EQ(Mapped("Macro1_Mapped1"), SId("Cutoff"));
    EXPECT_EQ(Mapped("Macro1_Mapped2"), -1);
}

TEST_F(ParamMappingEditsTest, AMainParameterIsNotAssignedToAMacroOfAPart)
{
    Build();
    StartWith();
    mParams.SetSlotInstrument(1, mInstrument.GetId());
    ASSERT_TRUE(mManager->InitializeSlot(1, 103, {}));
    mManager->SwapSlotStates(1);
    SetFloat("MapControllerTab", 0.5f, kOriginHost);
    ASSERT_EQ(mManager->GetCurrentSlot(), 1u);

    mManager->AssignToCurrentMacro(SId("Cutoff"));

    EXPECT_NE(mLog.Text().find("Cannot assign main parameter on a macro of a part."), std::string::npos) << mLog.Text();
    EXPECT_EQ(mManager->GetMappedDestId(static_cast<int32_t>(MakeVstParamId(1, Id("Macro1_Mapped1"))), kMappingSlotAny), -1);
}

TEST_F(ParamMappingEditsTest, TheCurrentMacroIndexTruncatesTheEditedMacroValue)
{
    Build(2, 3, 4);
    StartWith();
    const std::pair<float, int32_t> cases[] = {{1.0f, 3}, {0.0f, 0}, {0.3f, 1}, {0.74f, 2}};
    for (const auto& [value, expected] : cases)
    {
        SetFloat("Macro Edited", value, kOriginBookkeeping);
        EXPECT_EQ(mManager->GetCurrentMacroIndex(), expected) << value;
    }
    mManager->SelectMacro(2);
    EXPECT_EQ(mManager->GetCurrentMacroIndex(), 2);
}

TEST_F(ParamMappingEditsTest, AnUnknownFamilyKindIsLoggedAndThrown)
{
    Build();
    StartWith();
    EXPECT_EQ(mManager->GetCurrentMappingPage(kFamilyPerSlot), 0u);
    try
    {
        mManager->GetCurrentMappingPage(3);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("unknown param mapping type", 0), 0u) << error.what();
    }
    EXPECT_NE(mLog.Text().find("unknown param mapping type3"), std::string::npos) << mLog.Text();
}

TEST_F(ParamMappingEditsTest, A37thTargetOfOneDestinationFails)
{
    Build(37, 1);
    StartWith();
    for (size_t e = 1; e <= 36; ++e)
        SetMappingValue(Name("Macro1_Mapped", e), SId("Cutoff"));
    std::vector<MappingTarget> targets;
    mManager->FindMappingEntry(SId("Cutoff"), targets);
    EXPECT_EQ(targets.size(), 36u);

    SetMappingValue("Macro1_Mapped37", SId("Cutoff"));
    targets.clear();
    EXPECT_THROW(mManager->FindMappingEntry(SId("Cutoff"), targets), std::length_error);
}

TEST_F(ParamMappingEditsTest, DashesAndMacrosAreNeverOffered)
{
    Build();
    StartWith(R"(<rootnode><param name="__HW_Mapped__" dest_slot="current">)"
              R"(<dest name="Cutoff"/><dest name="-"/><dest name="Macro1"/><dest name="Reso"/></param></rootnode>)");

    std::vector<std::string> names;
    for (const SelectableDestination& destination : mManager->GetSelectableDestinations("HWKnob1", false))
        names.push_back(destination.mName);
    EXPECT_EQ(names, (std::vector<std::string>{"Cutoff", "Reso"}));
}

TEST_F(ParamMappingEditsTest, MappingByNameFollowsKnobChains)
{
    Build();
    StartWith(R"(<rootnode><param name="__HW_Mapped__" dest_slot="current"><dest name="Cutoff"/></param></rootnode>)");

    EXPECT_TRUE(mManager->SetMappingByName("HWKnob1", "Reso", -1, 0));
    EXPECT_EQ(Mapped("__HW_Mapped__0"), SId("Reso"));
    EXPECT_FALSE(mManager->SetMappingByName("HWKnob1", "NoSuchParam", -1, 0));
    EXPECT_EQ(Mapped("__HW_Mapped__0"), -1);
    EXPECT_EQ(mHost.mModified, 2);
}

} // namespace

namespace {

TEST_F(ParamMappingEditsTest, TheMapAssignTargetOfAKnobIsWhatItDrives)
{
    Build();
    StartWith(R"(<rootnode><param name="__HW_Mapped__" dest_slot="current"><dest name="Cutoff"/></param></rootnode>)");
    SetMappingValue("__HW_Mapped__0", SId("Cutoff"));

    EXPECT_EQ(mManager->SelectMapAssignTarget(SId("HWKnob1")), SId("Cutoff"));
    EXPECT_EQ(mManager->GetMapAssignTarget(), SId("Cutoff"));
    // A macro (more than one mapping) is no map-assign target.
    EXPECT_EQ(mManager->SelectMapAssignTarget(SId("Macro1")), -1);
    EXPECT_TRUE(mManager->IsMappableParam(SId("HWKnob1")));
    EXPECT_FALSE(mManager->IsMacroParam(SId("HWKnob1")));
}

} // namespace
