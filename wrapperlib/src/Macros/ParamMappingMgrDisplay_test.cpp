// ParamMappingMgr display side: knob titles through mappings, selector texts per mapping index,
// macro names on selectors and titles, and display records.
#include "wrapperlib/src/Macros/testsupport/MappingValuesFixture.h"

#include "wrapperlib/src/Params/ParamIds.h"

#include <gtest/gtest.h>

using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

class ParamMappingDisplayTest : public MappingValuesFixture
{
protected:
    std::string Title(uint32_t id) { return mParams.GetParamInterface(id).GetName(); }
};

TEST_F(ParamMappingDisplayTest, AKnobIsTitledAfterWhatItDrivesWithTheSlotLabel)
{
    Build();
    StartWith(R"(<rootnode><param name="__HW_Mapped__" dest_slot="any" prefix_slot1="Part 1 ">)"
              R"(<dest name="Cutoff"/></param></rootnode>)");
    mParams.SetSlotInstrument(1, mInstrument.GetId());
    const auto cutoff1 = static_cast<int32_t>(MakeVstParamId(1, Id("Cutoff")));

    mManager->SetMapping(SId("HWKnob1"), cutoff1, -1);
    EXPECT_EQ(mManager->GetMappedParamDisplayName(SId("HWKnob1"), true), "Part 1 Cutoff");
    EXPECT_EQ(Title(Id("HWKnob1")), "Part 1 Cutoff");

    mManager->SetMapping(SId("HWKnob1"), -1, -1);
    EXPECT_EQ(mManager->GetMappedParamDisplayName(SId("HWKnob1"), true), "");
    EXPECT_EQ(Title(Id("HWKnob1")), mInstrument.GetDescriptors().GetDescriptor(Id("HWKnob1")).mDisplayName);
}

TEST_F(ParamMappingDisplayTest, ASelectorChangesOnlyWithItsMappingIndex)
{
    Build(3);
    StartWith();
    FakeSelector second;
    second.mMappingIndex = 2;
    FakeSelector first;
    first.mMappingIndex = 0;
    mManager->RecordParamSelector(SId("Macro1"), &second);
    mManager->RecordParamSelector(SId("Macro1"), &first);

    mManager->SetMapping(SId("Macro1"), SId("Cutoff"), 0);
    EXPECT_EQ(second.mText, "shown");
    EXPECT_EQ(first.mText, "Cutoff");

    mManager->SetMapping(SId("Macro1"), SId("Reso"), 2);
    EXPECT_EQ(second.mText, "Reso");
    EXPECT_EQ(first.mText, "Cutoff");
}

TEST_F(ParamMappingDisplayTest, AMacroNameShowsOnItsSelectorsAndOnTheKnobsThatDriveIt)
{
    Build();
    StartWith(R"(<rootnode><param name="__HW_Mapped__" dest_slot="current"><dest name="Cutoff"/></param></rootnode>)");
    FakeSelector whole;
    whole.mMappingIndex = static_cast<uint32_t>(-1);
    mManager->RecordParamSelector(SId("Macro1"), &whole);
    mManager->SetMapping(SId("HWKnob1"), SId("Macro1"), -1);

    const std::string name = "Filter sweep";
    mParams.SetParamValue(kOriginBookkeeping, Id("Macro1_Name"), ParamValue(name.data(), name.size()));
    mManager->OnMacroNameChanged(SId("Macro1_Name"));

    EXPECT_EQ(whole.mText, name);
    EXPECT_EQ(Title(Id("HWKnob1")), name);
}

TEST_F(ParamMappingDisplayTest, AnEmptyDisplayParameterLeavesTheDescriptorName)
{
    Build();
    mInstrument.AddInternal(Data("CutoffLabel", 0, std::string()));
    StartWith();
    ParamMappingInstrumentData& data = const_cast<ParamMappingInstrumentData&>(mManager->GetInstrumentData()[103]);
    data.mDisplayParamNames.push_back({"Cutoff", "CutoffLabel"});
    const std::string descriptorName = mInstrument.GetDescriptors().GetDescriptor(Id("Cutoff")).mDisplayName;

    EXPECT_EQ(mManager->GetMappedParamDisplayName(SId("Cutoff"), false), descriptorName);
    const std::string label = "Brightness";
    mParams.SetParamValue(kOriginBookkeeping, Id("CutoffLabel"), ParamValue(label.data(), label.size()));
    EXPECT_EQ(mManager->GetMappedParamDisplayName(SId("Cutoff"), false), label);
}

} // namespace
