// ParamMappingMgr: slot states built from descriptors (families, owners, envelopes), the mapping
// parameter encoding, the slot selection by "MapControllerTab" and the hardware slot buttons, and
// the reaction to mapping parameter changes.
#include "wrapperlib/src/Macros/testsupport/MappingFixture.h"

#include "wrapperlib/src/Params/ParamIds.h"

#include <gtest/gtest.h>

using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

const char* const kEmptyMapping = "<rootnode/>";

class ParamMappingMgrTest : public MappingFixture
{
protected:
    // Two macros with 8 entries each: Macro1_Mapped1..2 and Macro2_Mapped1, Macro2_Mapped5; one
    // generic and one hardware mapping parameter; two destinations.
    void BuildTwoMacros(uint64_t macro2Entries = 8)
    {
        AddMappingReserved(2);
        AddMacro("Macro1", "Macro1_Mapped1", 8);
        AddMacro("Macro2", "Macro2_Mapped1", macro2Entries);
        AddMacroName("Macro1_Name");
        AddMacroName("Macro2_Name");
        AddMappingParam("Macro1_Mapped1");
        AddMappingParam("Macro1_Mapped2");
        AddMappingParam("Macro2_Mapped1");
        AddMappingParam("Macro2_Mapped5");
        mInstrument.AddVstFloat("Cutoff", 0.5f);
        mInstrument.AddVstFloat("Reso", 0.5f);
    }

    const MappingFamily& Family(const std::string& name, uint32_t slot = 0)
    {
        const auto& families = mManager->GetCurrentState(slot).mFamilies;
        const auto it = families.find(name);
        EXPECT_NE(it, families.end()) << name;
        static const MappingFamily kNone;
        return it != families.end() ? it->second : kNone;
    }
};

TEST_F(ParamMappingMgrTest, MacroEntriesBelongToTheMacroWhoseRangeHoldsTheirNumber)
{
    BuildTwoMacros(8);
    Start(kEmptyMapping);

    const MappingFamily& macro2 = Family("Macro2_Mapped");
    ASSERT_EQ(macro2.mMappingParamIds.size(), 2u);
    EXPECT_EQ(macro2.mMappingParamIds[1], SId("Macro2_Mapped5"));
    EXPECT_EQ(macro2.mSourceIds, (std::vector<int32_t>{SId("Macro2"), SId("Macro2")}));
    EXPECT_EQ(Family("Macro1_Mapped").mSourceIds, (std::vector<int32_t>{SId("Macro1"), SId("Macro1")}));
    EXPECT_EQ(Family("__Mapped__").mKind, kFamilyFixed);
    EXPECT_EQ(Family("Macro1_Mapped").mKind, kFamilyOnePage);
    // The fixed families have no reverse index entries.
    const auto& reverse = mManager->GetCurrentState(0).mReverseIndex;
    EXPECT_EQ(reverse.count(SId("__Mapped__0")), 0u);
    EXPECT_EQ(reverse.at(SId("Macro2_Mapped5")).mIndex, 1u);
    EXPECT_EQ(mManager->GetCurrentState(0).mMacroIds, (std::vector<int32_t>{SId("Macro1"), SId("Macro2")}));
}

TEST_F(ParamMappingMgrTest, AnEntryBeyondTheMacroRangeHasNoSource)
{
    BuildTwoMacros(4);
    Start(kEmptyMapping);

    EXPECT_EQ(Family("Macro2_Mapped").mSourceIds, (std::vector<int32_t>{SId("Macro2"), -1}));
}

TEST_F(ParamMappingMgrTest, SlotZeroWithoutInstrumentBuildsTheProduct)
{
    BuildTwoMacros();
    Start(kEmptyMapping, 0);
    mLookedUp.clear();

    EXPECT_TRUE(mManager->InitializeSlot(0, 0, {}));
    EXPECT_EQ(mManager->GetLoadingState(0).mInstrumentId, 103u);
    EXPECT_EQ(mLookedUp, (std::vector<int32_t>{103}));
    // Another slot with no instrument stays empty.
    EXPECT_TRUE(mManager->InitializeSlot(1, 0, {}));
    EXPECT_TRUE(mManager->GetLoadingState(1).mFamilies.empty());
    EXPECT_FALSE(mManager->InitializeSlot(3, 103, {}));
}

TEST_F(ParamMappingMgrTest, MacroCountMismatchIsLoggedAndFailsInit)
{
    AddMappingReserved(3);
    AddMacro("Macro1", "Macro1_Mapped1", 8);
    AddMacroName("Macro1_Name");
    AddMacroName("Macro1_Extra");
    WriteMappingFile(kEmptyMapping);
    CreateManager();

    ASSERT_TRUE(mManager->Init(&mPresetManager, 103));
    EXPECT_FALSE(mManager->InitMacros(0, 103, 3, mManager->GetLoadingState(0)));
    EXPECT_TRUE(mLog.Contains("There is 1 macro parameters, but there is 2 parameters to give the name of these "
                              "macros. These numbers should be equal."));
    EXPECT_TRUE(mLog.Contains("The parameter Macro Edited has 3 macros, but there are actually 1 macro parameters "
                              "defined in the XML.\n[LOG] ## (A macro is a param with mappable=\"1\" and "
                              "nb_mapping=\"X\", X > 1)"));
    EXPECT_EQ(mManager->GetLoadingState(0).mMacroNameIds.size(), 1u);
}

// ----- Envelopes -----

class ParamMappingEnvelopeTest : public ParamMappingMgrTest
{
protected:
    // One macro with two entries, an amount and an envelope of N points per entry.
    void BuildEnvelopes(size_t points, size_t envelopes, size_t amounts)
    {
        AddMappingReserved(1);
        AddMacro("Macro1", "Macro1_Mapped1", 2);
        AddMacroName("Macro1_Name");
        AddMappingParam("Macro1_Mapped1");
        AddMappingParam("Macro1_Mapped2");
        for (size_t a = 0; a < amounts; ++a)
            AddCompanion("Macro1_Amount" + std::to_string(a + 1), kMappingFlagAmount, "Macro1");
        for (size_t e = 0; e < envelopes; ++e)
            for (size_t p = 0; p < 2 * points + 1; ++p)
                AddCompanion("Macro1_Env" + std::to_string(e + 1) + "_" + std::to_string(p), kMappingFlagAmountEnv,
                             "Macro1", points);
    }
};

TEST_F(ParamMappingEnvelopeTest, EachEnvelopeTakesCountThenNxThenNy)
{
    BuildEnvelopes(3, 2, 2);
    Start(kEmptyMapping);

    const MappingFamily& family = Family("Macro1_Mapped");
    EXPECT_EQ(family.mEnvelopePoints, 3u);
    ASSERT_EQ(family.mEnvelopes.size(), 2u);
    const MappingEnvelope& second = family.mEnvelopes[1];
    EXPECT_EQ(second.mPointCountParamId, SId("Macro1_Env2_0"));
    EXPECT_EQ(second.mXPointCount, 3u);
    EXPECT_EQ(second.mYPointCount, 3u);
    EXPECT_EQ(second.mXPointIds[0], SId("Macro1_Env2_1"));
    EXPECT_EQ(second.mYPointIds[2], SId("Macro1_Env2_6"));
    EXPECT_EQ(family.mAmountParamIds, (std::vector<int32_t>{SId("Macro1_Amount1"), SId("Macro1_Amount2")}));
    EXPECT_EQ(family.mBaseValueParamIds, (std::vector<int32_t>{-1, -1}));
}

TEST_F(ParamMappingEnvelopeTest, AmountAndEnvelopeCountsMustAgree)
{
    BuildEnvelopes(2, 1, 2);
    WriteMappingFile(kEmptyMapping);
    CreateManager();
    ASSERT_TRUE(mManager->Init(&mPresetManager, 103));

    try
    {
        mManager->InitializeSlot(0, 103, {});
        FAIL() << "no exception";
    }
    catch (const std::exception& error)
    {
        EXPECT_NE(std::string(error.what()).find("Inconsistency between macro amount and envelopes size"),
                  std::string::npos);
    }
}

TEST_F(ParamMappingEnvelopeTest, A33rdPointIsAConfigurationError)
{
    BuildEnvelopes(33, 1, 1);
    WriteMappingFile(kEmptyMapping);
    CreateManager();
    ASSERT_TRUE(mManager->Init(&mPresetManager, 103));

    EXPECT_THROW(mManager->InitializeSlot(0, 103, {}), std::exception);
}

TEST_F(ParamMappingMgrTest, AFamilyListedNowhereFails)
{
    AddMappingReserved(0);
    AddMappingParam("Orphan_Mapped3");
    WriteMappingFile(kEmptyMapping);
    CreateManager();
    ASSERT_TRUE(mManager->Init(&mPresetManager, 103));

    try
    {
        mManager->InitializeSlot(0, 103, {});
        FAIL() << "no exception";
    }
    catch (const std::exception& error)
    {
        EXPECT_NE(std::string(error.what()).find("Can't find mapping family Orphan_Mapped"), std::string::npos);
    }
}

// ----- Encoding -----

TEST_F(ParamMappingMgrTest, MappedDestinationIdsDecodePerSlot)
{
    BuildTwoMacros();
    Start(kEmptyMapping);

    SetMappingValue("Macro1_Mapped1", 17);
    EXPECT_EQ(mManager->GetMappedDestId(SId("Macro1_Mapped1"), 2), 2000017);
    EXPECT_EQ(mManager->GetMappedDestId(SId("Macro1_Mapped1"), -2), 17);
    EXPECT_EQ(mManager->GetMappedDestId(SId("Macro1_Mapped1"), 0), 17);
    SetMappingValue("Macro1_Mapped1", -1);
    EXPECT_EQ(mManager->GetMappedDestId(SId("Macro1_Mapped1"), 2), -1);
}

TEST_F(ParamMappingMgrTest, WritingAMappingStoresFourLittleEndianBytes)
{
    BuildTwoMacros();
    Start(kEmptyMapping);
    mParams.ClearRecords();
    ASSERT_FALSE(mManager->TestAndClearMappingChanged());

    const int32_t cutoff = SId("Cutoff");
    mManager->WriteMappingParam(SId("Macro1_Mapped2"), 0, cutoff, "Macro1_Mapped");

    ASSERT_EQ(mParams.GetAppliedEdits().size(), 1u);
    const auto& edit = mParams.GetAppliedEdits()[0];
    EXPECT_EQ(edit.mOrigin, kOriginBookkeeping);
    EXPECT_EQ(edit.mParamId, Id("Macro1_Mapped2"));
    ASSERT_EQ(edit.mValue.GetSize(), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(edit.mValue.GetData()), 4), Int32Bytes(cutoff));
    EXPECT_EQ(Family("Macro1_Mapped").mDestinationIds[1], cutoff);
    EXPECT_TRUE(mManager->TestAndClearMappingChanged());
    EXPECT_FALSE(mManager->TestAndClearMappingChanged());

    // A slot-2 destination written in slot 2 is stored as its local index.
    mManager->WriteMappingParam(SId("Macro1_Mapped1"), 2, 2000005, "Macro1_Mapped", 0);
    EXPECT_EQ(mManager->GetMappedDestId(SId("Macro1_Mapped1"), -2), 5);
}

TEST_F(ParamMappingMgrTest, ADestinationOutsideTheSlotIsRefused)
{
    BuildTwoMacros();
    Start(kEmptyMapping);
    mParams.ClearRecords();

    mManager->WriteMappingParam(SId("Macro1_Mapped1"), 2, 1000005, "Macro1_Mapped");

    EXPECT_TRUE(mLog.Contains("Can't set mapping: paramid 1000005 doesn't belong to slot 2"));
    EXPECT_TRUE(mParams.GetAppliedEdits().empty());
    EXPECT_EQ(mManager->GetMappedDestId(SId("Macro1_Mapped1"), -2), -1);
}

// ----- Slot selection -----

TEST_F(ParamMappingMgrTest, MapControllerTabSelectsThirdsOfTheRange)
{
    BuildTwoMacros();
    Start(kEmptyMapping);
    mPresetManager.InstallBrowser();

    struct Case
    {
        float value;
        uint32_t slot;
    };
    for (const Case& c : {Case{0.34f, 1}, Case{0.0f, 0}, Case{0.5f, 1}, Case{0.67f, 2}, Case{0.0f, 0}, Case{1.0f, 2}})
    {
        SetFloat("MapControllerTab", c.value, kOriginHost);
        EXPECT_EQ(mManager->GetCurrentSlot(), c.slot) << c.value;
        EXPECT_EQ(mManager->GetWorkingSlot(), c.slot) << c.value;
    }
    EXPECT_EQ(mManager->mLoadedSlots.size(), 6u);
    EXPECT_EQ(mManager->mLoadedSlots.back(), std::make_pair(uint32_t{2}, uint32_t{2}));
}

TEST_F(ParamMappingMgrTest, ASlotSwitchEndsMapAssignModeAndTellsTheBrowser)
{
    BuildTwoMacros();
    Start(kEmptyMapping);
    FakeBrowserController& browser = mPresetManager.InstallBrowser();

    SetFloat("MapAssignModeOn", 1.0f, kOriginHost);
    ASSERT_TRUE(mManager->IsMapAssignMode());
    SetFloat("MapControllerTab", 0.5f, kOriginHost);

    EXPECT_FALSE(mManager->IsMapAssignMode());
    EXPECT_EQ(Float("MapAssignModeOn"), 0.0f);
    EXPECT_EQ(browser.mNotifiedSlots, (std::vector<int>{1}));

    // Origin 4 and ignored tab changes do not switch.
    SetFloat("MapControllerTab", 1.0f, kOriginPresetLock);
    EXPECT_EQ(mManager->GetCurrentSlot(), 1u);
    mManager->SetSlotTabChangeIgnored(true);
    SetFloat("MapControllerTab", 0.9f, kOriginHost);
    EXPECT_EQ(mManager->GetCurrentSlot(), 1u);
}

TEST_F(ParamMappingMgrTest, ASlotSwitchWithoutBrowserIsLoggedNotThrown)
{
    BuildTwoMacros();
    Start(kEmptyMapping);

    EXPECT_NO_THROW(SetFloat("MapControllerTab", 1.0f, kOriginHost));
    EXPECT_EQ(mManager->GetCurrentSlot(), 2u);
    EXPECT_TRUE(mLog.Contains("No preset browser controller"));
}

TEST_F(ParamMappingMgrTest, HeldSlotButtonsTogetherSelectNothing)
{
    BuildTwoMacros();
    Start(kEmptyMapping);
    FakeBrowserController& browser = mPresetManager.InstallBrowser();

    SetFloat("ControllerTabSelect2", 1.0f, kOriginHost);
    EXPECT_EQ(Float("SplitPointMode"), 1.0f);
    SetFloat("ControllerTabSelect3", 1.0f, kOriginHost);
    SetFloat("ControllerTabSelect2", 0.0f, kOriginHost);
    SetFloat("ControllerTabSelect3", 0.0f, kOriginHost);

    EXPECT_TRUE(browser.mRequests.empty());
    EXPECT_EQ(Float("SplitPointMode"), 0.0f);
    EXPECT_EQ(mManager->GetCurrentSlot(), 0u);
}

TEST_F(ParamMappingMgrTest, OneSlotButtonAsksTheBrowserForItsSlot)
{
    BuildTwoMacros();
    Start(kEmptyMapping);
    FakeBrowserController& browser = mPresetManager.InstallBrowser();

    // This system's browser refuses: nothing changes.
    SetFloat("ControllerTabSelect3", 1.0f, kOriginHost);
    SetFloat("ControllerTabSelect3", 0.0f, kOriginHost);
    ASSERT_EQ(browser.mRequests, (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_EQ(Float("MapControllerTab"), 0.0f);

    browser.mAccept = true;
    SetFloat("ControllerTabSelect3", 1.0f, kOriginHost);
    SetFloat("ControllerTabSelect3", 0.0f, kOriginHost);
    EXPECT_EQ(Float("MapControllerTab"), 1.0f);
    EXPECT_EQ(mManager->GetCurrentSlot(), 2u);
    EXPECT_TRUE(mLog.Contains("Process hw event to select slot - idx = 2"));
    EXPECT_FALSE(mManager->IsHardwareSlotSelectionInProgress());
}

TEST_F(ParamMappingMgrTest, SlotButtonsAreRefusedWhileMapping)
{
    BuildTwoMacros();
    Start(kEmptyMapping);
    FakeBrowserController& browser = mPresetManager.InstallBrowser();
    browser.mAccept = true;

    SetFloat("MapAssignModeOn", 1.0f, kOriginHost);
    SetFloat("ControllerTabSelect2", 1.0f, kOriginHost);
    SetFloat("ControllerTabSelect2", 0.0f, kOriginHost);

    EXPECT_TRUE(mLog.Contains("Cannot process hw event to select slot : mapping in progress"));
    EXPECT_TRUE(browser.mRequests.empty());
    EXPECT_EQ(mManager->GetCurrentSlot(), 0u);
}

// ----- Notifications -----

TEST_F(ParamMappingMgrTest, MacroMappingChangesUpdateTheFamilyAtOnce)
{
    BuildTwoMacros();
    Start(kEmptyMapping);

    SetMappingValue("Macro2_Mapped5", SId("Reso"), kOriginHost);
    EXPECT_EQ(Family("Macro2_Mapped").mDestinationIds[1], SId("Reso"));

    // The fixed families are not listened to.
    SetMappingValue("__Mapped__0", SId("Reso"), kOriginHost);
    SetMappingValue("__HW_Mapped__0", SId("Reso"), kOriginHost);
    EXPECT_EQ(Family("__Mapped__").mDestinationIds[0], -1);
    EXPECT_EQ(Family("__HW_Mapped__").mDestinationIds[0], -1);

    int32_t destination = -1;
    EXPECT_TRUE(mManager->GetMappingOfParamAt(SId("Macro2"), destination, 1));
    EXPECT_EQ(destination, SId("Reso"));
    EXPECT_FALSE(mManager->GetMappingOfParam(SId("Macro2"), destination));
    EXPECT_EQ(mManager->GetSourcesMappedTo(SId("Reso")), (std::vector<int32_t>{SId("Macro2")}));
    EXPECT_TRUE(mManager->HasMappedParam(1));
    EXPECT_FALSE(mManager->HasMappedParam(0));
}

TEST_F(ParamMappingMgrTest, OriginsSixAndEightAreIgnoredAndHostEditsRebaseDestinations)
{
    BuildTwoMacros();
    Start(kEmptyMapping);
    mManager->ListenToDestination(SId("Cutoff"));

    SetFloat("Cutoff", 0.1f, kOriginControllerPosition);
    SetFloat("Cutoff", 0.2f, kOriginMappingDerived);
    SetFloat("Cutoff", 0.3f, kOriginMappingDestination);
    EXPECT_TRUE(mManager->mBaseUpdates.empty());
    SetFloat("Cutoff", 0.4f, kOriginHost);
    EXPECT_EQ(mManager->mBaseUpdates, (std::vector<std::pair<uint32_t, uint32_t>>{{kOriginHost, Id("Cutoff")}}));
}

TEST_F(ParamMappingMgrTest, MapAssignModeEndsMidiLearnAndSignalsSelectors)
{
    BuildTwoMacros();
    Start(kEmptyMapping);
    FakeSelector selector;
    mManager->GetCurrentState(0).mSelectors[SId("Macro1")].push_back(&selector);
    mParams.GetMidiAssignmentManager()->SetMidiAssignMode(true);

    SetFloat("MapAssignModeOn", 1.0f, kOriginHost);

    EXPECT_FALSE(mParams.GetMidiAssignmentManager()->IsMidiAssignMode());
    EXPECT_EQ(mManager->GetMapAssignTarget(), -1);
    ASSERT_FALSE(selector.mSignals.empty());
    EXPECT_EQ(selector.mSignals.back(), std::make_pair(std::string("SetParamDefined"), 1));

    // MIDI learn turning on ends map-assign mode.
    mParams.GetMidiAssignmentManager()->SetMidiAssignMode(true);
    EXPECT_FALSE(mManager->IsMapAssignMode());
    EXPECT_EQ(selector.mSignals.back(), std::make_pair(std::string("SetParamDefined"), 0));
}

TEST_F(ParamMappingMgrTest, ClearingASlotUnmapsItsDestinationsAndSelectors)
{
    BuildTwoMacros();
    Start(kEmptyMapping);
    FakeSelector selector;
    mManager->GetCurrentState(0).mSelectors[SId("Macro1")].push_back(&selector);
    SetMappingValue("Macro1_Mapped1", SId("Cutoff"), kOriginHost);

    EXPECT_TRUE(mManager->ClearSlot(0, false));

    EXPECT_EQ(selector.mText, "");
    EXPECT_EQ(selector.mRepaints, 1);
    EXPECT_TRUE(mManager->GetCurrentState(0).mFamilies.empty());
    EXPECT_TRUE(mManager->GetCurrentState(0).mReverseIndex.empty());
    // No longer listened: a change no longer reaches the (cleared) state.
    SetMappingValue("Macro1_Mapped1", SId("Reso"), kOriginHost);
    EXPECT_TRUE(mManager->GetCurrentState(0).mFamilies.empty());
}

TEST_F(ParamMappingMgrTest, OtherSlotsBuildTheirOwnFamiliesAndShareTheHardwareTotals)
{
    BuildTwoMacros();
    AddMacro("HWKnob1", "__HW_Mapped__0", 1);
    AddCompanion("HWKnob1_Total", kMappingFlagTotalValue, "HWKnob1");
    Start(R"(<rootnode><param name="__HW_Mapped__" dest_slot="current"><dest name="Cutoff"/></param></rootnode>)");
    ASSERT_EQ(Family("__HW_Mapped__").mTotalValueParamIds, (std::vector<int32_t>{SId("HWKnob1_Total")}));
    EXPECT_EQ(Family("__HW_Mapped__").mSourceIds, (std::vector<int32_t>{SId("HWKnob1")}));
    mParams.SetSlotInstrument(1, mInstrument.GetId());

    EXPECT_TRUE(mManager->InitializeSlot(1, 103, {}));
    mManager->SwapSlotStates(1);

    const int32_t slot1 = 1000000;
    const MappingFamily& macro1 = Family("Macro1_Mapped", 1);
    EXPECT_EQ(macro1.mMappingParamIds[0], static_cast<int32_t>(MakeVstParamId(1, Id("Macro1_Mapped1"))));
    EXPECT_EQ(macro1.mSourceIds[0], SId("Macro1") + slot1);
    EXPECT_EQ(mManager->GetCurrentState(1).mSources.at(SId("Macro1") + slot1).mMappedSlot, 1);
    // The hardware knobs of slot 1 are those of slot 0.
    EXPECT_EQ(Family("__HW_Mapped__", 1).mTotalValueParamIds, (std::vector<int32_t>{SId("HWKnob1_Total")}));

    // Macro families reach any slot: their mapping parameters hold full ids.
    mParams.SetParamValue(kOriginHost, MakeVstParamId(1, Id("Macro1_Mapped1")),
                          ParamValue(Int32Bytes(slot1 + 7).data(), 4));
    EXPECT_EQ(Family("Macro1_Mapped", 1).mDestinationIds[0], slot1 + 7);
    EXPECT_EQ(mManager->GetCurrentState(1).mReverseIndex.at(static_cast<int32_t>(MakeVstParamId(1, Id("Macro1_Mapped1")))).mDecodeSlot,
              kMappingSlotAny);
}

TEST_F(ParamMappingMgrTest, ClearingWithRebaseUnmapsTheMainMacrosAndRebasesTheirDestinations)
{
    BuildTwoMacros();
    Start(kEmptyMapping);
    SetMappingValue("Macro1_Mapped1", SId("Cutoff"), kOriginHost);
    SetMappingValue("__Mapped__0", SId("Reso"), kOriginHost);
    mManager->mBaseUpdates.clear();

    // Clearing slot 1 without rebasing leaves slot-0 destinations alone.
    mManager->ClearSlot(1, false);
    EXPECT_EQ(mManager->GetMappedDestId(SId("Macro1_Mapped1"), -2), SId("Cutoff"));

    mManager->ClearSlot(1, true);
    EXPECT_EQ(mManager->GetMappedDestId(SId("Macro1_Mapped1"), -2), -1);
    EXPECT_EQ(mManager->GetMappedDestId(SId("__Mapped__0"), -2), SId("Reso"));
    EXPECT_EQ(mManager->mBaseUpdates, (std::vector<std::pair<uint32_t, uint32_t>>{{kOriginBookkeeping, Id("Cutoff")}}));
}

TEST_F(ParamMappingMgrTest, ReservedWritersUseOriginTwo)
{
    BuildTwoMacros();
    Start(kEmptyMapping);
    mParams.ClearRecords();

    mManager->SetCurrentMapAssignTarget(-1);
    mManager->NotifyMacroAssignedParamIdChanged(0x01020304, 1);

    ASSERT_EQ(mParams.GetAppliedEdits().size(), 2u);
    EXPECT_EQ(mParams.GetAppliedEdits()[0].mValue.GetFloat(), -1.0f);
    const ParamValue& changed = mParams.GetAppliedEdits()[1].mValue;
    ASSERT_EQ(changed.GetSize(), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(changed.GetData()), 8),
              std::string("\x04\x03\x02\x01\x01\x00\x00\x00", 8));
    for (const auto& edit : mParams.GetAppliedEdits())
        EXPECT_EQ(edit.mOrigin, kOriginBookkeeping);
}

TEST_F(ParamMappingMgrTest, UnsetFlagsReadAsNeverSet)
{
    BuildTwoMacros();
    Start(kEmptyMapping);

    mManager->SetPageFlags(true, true, true);
    mManager->SetBuildingGui(true);
    mManager->SetPartTransferMode(2);
    mManager->SetPartSettingsChanged(true);
    EXPECT_FALSE(mManager->IsMacroPageShown() || mManager->IsMappingPageShown() || mManager->IsHardwarePageShown());
    EXPECT_FALSE(mManager->IsBuildingGui());
    EXPECT_EQ(mManager->GetPartTransferMode(), 0);
    EXPECT_FALSE(mManager->IsPartSettingsChanged());
}

} // namespace
