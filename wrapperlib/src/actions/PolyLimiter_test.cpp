#include "wrapperlib/src/actions/PolyLimiter.h"

#include "basictools/stlutils/CException.h"
#include "basictools/testsupport/LogCapture.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "wrapperlib/src/testsupport/ActionTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;
namespace InstrumentTable = Norvane::JuceNorvaneLib::InstrumentTable;

namespace {

// Instrument-table rows used as limit entries; the parameters always come from the test
// instrument in the slot.
constexpr uint32_t kEntry = 103;
constexpr uint32_t kOtherEntry = 1;

uint32_t AddInternalList(TestInstrument& instrument, const std::string& name, const std::vector<std::string>& names)
{
    ParamDescriptor descriptor = TestInstrument::MakeFloatDescriptor(name, 0.0f);
    ItemList& list = instrument.GetDescriptors().AttachNewValueList(descriptor);
    list.mNames = names;
    for (size_t i = 0; i < names.size(); ++i)
        list.mValues.push_back(static_cast<int32_t>(i));
    return instrument.AddInternal(std::move(descriptor));
}

class PolyLimiterTest : public ActionTestFixture
{
protected:
    PolyLimiterTest()
    {
        mInstrument.AddReservedParams();
        mPoly = AddInternalList(mInstrument, "Poly", {"Legato", "Poly 2", "Poly 4", "Poly 6", "Poly 8"});
        mUnison = AddInternalList(mInstrument, "Unison", {"1", "2", "4", "8"});
        mWideUnison = AddInternalList(mInstrument, "Wide Unison", {"16 voices", "32 voices"});
        mUnisonOn = mInstrument.AddInternalFloat("Unison On", 1.0f);
        mDisplay = AddInternalList(mInstrument, "Voices Display", {"MONO", "2", "4", "8", "16"});
        mPlainFloat = mInstrument.AddInternalFloat("Plain", 0.0f);
        mHostPoly = mInstrument.AddVstList("Host Poly", {"1", "2"});
        mInstrument.AddVstFloat("Cutoff", 0.0f);
        UseInstrumentInSlot(0);
        mPolyLimiterId = *mManager.GetReservedInternalParamId(ReservedInternalParam::kPolyLimiter, 0);
        mBudgetId = *mManager.GetReservedInternalParamId(ReservedInternalParam::kPolyBudget, 0);
        mCpuId = *mManager.GetReservedInternalParamId(ReservedInternalParam::kPolyMaxAllowedCPU, 0);
    }

    std::unique_ptr<PolyLimiter> Create(const std::string& instrumentXml, const std::string& limiterAttributes = "")
    {
        std::string xml = "<poly_limiter " + limiterAttributes;
        xml += ">";
        xml += instrumentXml;
        xml += "</poly_limiter>";
        return PolyLimiter::Create(Parse(xml), 0, mHost, mShared);
    }

    std::string CreateError(const std::string& instrumentXml) { return ErrorOf([&] { Create(instrumentXml); }); }

    static std::string Name(uint32_t entry) { return InstrumentTable::GetDisplayName(entry, true); }

    uint32_t mPoly = 0, mUnison = 0, mWideUnison = 0, mUnisonOn = 0, mDisplay = 0, mPlainFloat = 0, mHostPoly = 0;
    uint32_t mPolyLimiterId = 0, mBudgetId = 0, mCpuId = 0;
};

} // namespace

TEST_F(PolyLimiterTest, NoMaximumLeavesTheUsersValues)
{
    auto limiter = Create(R"(<instrument name=")" + Name(kEntry) +
                          R"(" poly_param="Poly" unison_param="Unison" unison_on_param="Unison On" max_voices="0"/>)");
    Set(mPoly, 0.75f);
    Set(mUnison, 1.0f);
    limiter->SetInstrument(kEntry, false);
    EXPECT_EQ(limiter->GetLimitedValue(mPoly), 0.75f);
    EXPECT_EQ(limiter->GetLimitedValue(mUnison), 1.0f);
    EXPECT_EQ(limiter->GetLimitedValue(mUnisonOn), 1.0f);
    EXPECT_EQ(limiter->GetLimitedValue(mPlainFloat), std::nullopt);

    // Without a poly parameter "PolyLimiter" receives max / 512, here 0.
    Set(mPolyLimiterId, 0.5f);
    auto withoutPoly = Create(R"(<instrument name=")" + Name(kEntry) + R"(" max_voices="0"/>)");
    withoutPoly->SetInstrument(kEntry, false);
    EXPECT_EQ(ValueOf(mPolyLimiterId), 0.0f);
}

TEST_F(PolyLimiterTest, UnisonShrinksTheAllowedPolyphonyWhileTheHostKeepsTheUsersValue)
{
    auto limiter = Create(R"(<instrument name=")" + Name(kEntry) +
                          R"(" poly_param="Poly" unison_param="Unison" unison_on_param="Unison On" max_voices="8"/>)");
    Set(mPoly, 0.5f);   // "Poly 4"
    Set(mUnison, 0.7f); // "4"
    Set(mUnisonOn, 1.0f);
    limiter->SetInstrument(kEntry, false);
    // 8 / 4 = 2 voices allowed: "Poly 2", index 1 of 5.
    EXPECT_EQ(limiter->GetLimitedValue(mPoly), 0.25f);
    EXPECT_EQ(ValueOf(mPoly), 0.5f);
    EXPECT_EQ(limiter->GetLimitedValue(mUnison), 0.7f);

    // The poly parameter was resent with the limiter's origin so the engine forwarding picks up
    // the limited value.
    bool resent = false;
    for (const auto& edit : mManager.GetAppliedEdits())
        resent |= edit.mParamId == mPoly && edit.mOrigin == limiter->GetOrigin();
    EXPECT_TRUE(resent);

    // Unison off: one voice per note, 4 voices fit.
    Set(mUnisonOn, 0.0f);
    EXPECT_EQ(limiter->GetLimitedValue(mPoly), 0.5f);
    EXPECT_EQ(limiter->GetLimitedValue(mUnisonOn), 0.0f);
}

TEST_F(PolyLimiterTest, AUnisonTooLargeForTheMaximumIsSwitchedOff)
{
    auto limiter = Create(R"(<instrument name=")" + Name(kEntry) +
                          R"(" poly_param="Poly" unison_param="Wide Unison" unison_on_param="Unison On" max_voices="8"/>)");
    Set(mPoly, 1.0f); // "Poly 8"
    Set(mWideUnison, 0.0f);
    Set(mUnisonOn, 1.0f);
    limiter->SetInstrument(kEntry, false);
    EXPECT_EQ(limiter->GetLimitedValue(mUnisonOn), 0.0f);
    EXPECT_EQ(ValueOf(mUnisonOn), 1.0f);
    // Counted with one voice per note: 8 voices stay allowed.
    EXPECT_EQ(limiter->GetLimitedValue(mPoly), 1.0f);
}

TEST_F(PolyLimiterTest, ValueNamesGiveVoiceCounts)
{
    // Display shows the effective voices: "Legato" counts 1 -> "MONO", "Poly 6" counts 6 -> "4".
    auto limiter = Create(R"(<instrument name=")" + Name(kEntry) + R"(" poly_param="Poly" max_voices="0"/>)",
                          R"(poly_display_param="Voices Display")");
    Set(mDisplay, 1.0f);
    Set(mPoly, 0.0f);
    limiter->SetInstrument(kEntry, false);
    EXPECT_EQ(ValueOf(mDisplay), 0.0f);
    Set(mPoly, 0.75f);
    EXPECT_EQ(ValueOf(mDisplay), 0.5f);
    Set(mPoly, 1.0f);
    EXPECT_EQ(ValueOf(mDisplay), 0.75f);
}

TEST_F(PolyLimiterTest, ItsOwnWritesDoNotTriggerIt)
{
    auto limiter = Create(R"(<instrument name=")" + Name(kEntry) + R"(" poly_param="Poly" max_voices="2"/>)");
    Set(mPoly, 1.0f);
    limiter->SetInstrument(kEntry, false);
    EXPECT_EQ(limiter->GetLimitedValue(mPoly), 0.25f);
    mManager.ClearRecords();
    // A change carrying the limiter's origin is ignored: no resend follows it.
    mManager.SetParamValue(limiter->GetOrigin(), mPoly, ParamValue(0.0f));
    EXPECT_EQ(mManager.GetAppliedEdits().size(), 1u);
    EXPECT_EQ(limiter->GetLimitedValue(mPoly), 0.25f);
}

TEST_F(PolyLimiterTest, SingleAndMultiPartLimitsAndReservedWrites)
{
    auto limiter = Create(R"(<instrument name=")" + Name(kEntry) +
                          R"(" poly_param="Poly" max_voices_single="8" max_voices_multi="2" budget="4000")"
                          R"( max_allowed_cpu_single="250" max_allowed_cpu_multi="40">)"
                          R"(<param name="Plain" scaled_value="0.25"/><param name="Unison" scaled_value="2.9"/>)"
                          R"(</instrument>)");
    Set(mPoly, 1.0f);
    limiter->SetInstrument(kEntry, false);
    EXPECT_EQ(limiter->GetMaxVoices(), 8);
    EXPECT_EQ(limiter->GetLimitedValue(mPoly), 1.0f);
    EXPECT_FLOAT_EQ(ValueOf(mBudgetId), 4.0f);
    EXPECT_FLOAT_EQ(ValueOf(mCpuId), 1.0f);
    EXPECT_FLOAT_EQ(ValueOf(mPlainFloat), 0.25f);
    EXPECT_FLOAT_EQ(ValueOf(mUnison), 2.0f / 3.0f);

    limiter->SetInstrument(kEntry, true);
    EXPECT_EQ(limiter->GetMaxVoices(), 2);
    EXPECT_EQ(limiter->GetLimitedValue(mPoly), 0.25f);
    EXPECT_FLOAT_EQ(ValueOf(mCpuId), 0.4f);

    // Index 0 releases: nothing is limited any more.
    limiter->SetInstrument(0, false);
    EXPECT_EQ(limiter->GetLimitedValue(mPoly), std::nullopt);
}

TEST_F(PolyLimiterTest, AnInstrumentWithoutEntryKeepsThePreviousMaximum)
{
    auto limiter = Create(R"(<instrument name=")" + Name(kEntry) + R"(" max_voices="64"/>)");
    limiter->SetInstrument(kEntry, false);
    EXPECT_EQ(ValueOf(mPolyLimiterId), 64.0f / 512.0f);
    Set(mPolyLimiterId, 0.0f);
    limiter->SetInstrument(kOtherEntry, false);
    EXPECT_EQ(limiter->GetMaxVoices(), 64);
    EXPECT_EQ(ValueOf(mPolyLimiterId), 64.0f / 512.0f);
}

TEST_F(PolyLimiterTest, AVoiceParameterWithoutValuesCountsAsAbsent)
{
    Norvane::testing::LogCapture log;
    AddInternalList(mInstrument, "Empty Poly", {});
    UseInstrumentInSlot(0);
    auto limiter = Create(R"(<instrument name=")" + Name(kEntry) + R"(" poly_param="Empty Poly" max_voices="4"/>)"
                          R"(<instrument name=")" + Name(kOtherEntry) + R"(" poly_param="Plain" max_voices="4"/>)");
    limiter->SetInstrument(kEntry, false);
    limiter->SetInstrument(kOtherEntry, false);
    EXPECT_NE(log.Text().find("PolyLimiter : parameter Empty Poly in slot 0 should be discrete"), std::string::npos);
    EXPECT_NE(log.Text().find("PolyLimiter : parameter Plain in slot 0 should be discrete"), std::string::npos);
    EXPECT_EQ(ValueOf(mPolyLimiterId), 4.0f / 512.0f);
}

TEST_F(PolyLimiterTest, Errors)
{
    const std::string name = Name(kEntry);
    const struct
    {
        std::string xml;
        std::string expected;
    } cases[] = {
        {R"(<instrument name=")" + name + R"(" max_voices_single="4"/>)",
         "PolyLimiter: " + name + ": max_voices_multi required if you have max_voices_single"},
        {R"(<instrument name=")" + name + R"(" budget_multi="4"/>)",
         "PolyLimiter: " + name + ": budget_single required if you have budget_multi"},
        {R"(<instrument name="No Such Synth"/>)", "poly_limiter: Unknown instrument \"No Such Synth\"."},
        {R"(<instrument/>)", "poly_limiter: Attribute (name) required not defined"},
        {R"(<instrument name=")" + name + R"("><param name="Plain"/></instrument>)",
         "poly_limiter: Attribute (scaled_value) required not defined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreateError(c.xml), c.expected) << c.xml;

    EXPECT_THROW(PolyLimiter::Create(Parse(R"(<poly_limiter slot_id="3"/>)"), 0, mHost, mShared), CException);
}

TEST_F(PolyLimiterTest, AHostVisiblePolyParameterOfSlotZeroFails)
{
    auto limiter = Create(R"(<instrument name=")" + Name(kEntry) + R"(" poly_param="Host Poly" max_voices="4"/>)");
    try
    {
        limiter->SetInstrument(kEntry, false);
        FAIL() << "no exception";
    }
    catch (const CException& error)
    {
        EXPECT_NE(std::string(error.what()).find("PolyLimiter must be used with internal parameters only param:Host Poly"),
                  std::string::npos);
    }
}
