#include "wrapperlib/src/actions/ParamLinked.h"

#include "basictools/stlutils/CException.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/testsupport/ActionTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

class ParamLinkedTest : public ActionTestFixture
{
protected:
    ParamLinkedTest()
    {
        mA = mInstrument.AddInternalFloat("A", 0.0f);
        mB = mInstrument.AddInternalFloat("B", 0.0f);
        mC = mInstrument.AddInternalFloat("C", 0.0f);
        mLink = mInstrument.AddInternalFloat("Link", 0.0f);
        mHostVisible = mInstrument.AddVstFloat("Visible", 0.0f);
        ParamDescriptor standIn = TestInstrument::MakeFloatDescriptor("StandIn", 0.0f);
        standIn.mTransmission = ParamTransmission::NotTransmitted;
        standIn.mHostFlags = kHostFlagNone;
        mStandInIndex = mInstrument.AddVst(standIn);
        ParamDescriptor automatable = TestInstrument::MakeFloatDescriptor("Automatable", 0.0f);
        automatable.mTransmission = ParamTransmission::NotTransmitted;
        mAutomatableIndex = mInstrument.AddVst(automatable);
        mInstrument.AddInternalData("Data", "xyz");
        UseInstrumentInSlot(0);
        UseInstrumentInSlot(1);
    }

    std::unique_ptr<ParamLinked> Create(const std::string& xml)
    {
        return ParamLinked::Create(Parse(xml), "param_linked", mResolver, mHost, mShared);
    }

    std::string CreateError(const std::string& xml) { return ErrorOf([&] { Create(xml); }); }

    size_t GestureCount() const
    {
        size_t count = 0;
        for (const auto& call : mManager.GetCalls())
            count += call.mName == "BeginEdit" ? 1 : 0;
        return count;
    }

    // Names resolve in slot 0; "Slot1 StandIn" names the stand-in of slot 1.
    ParamIdResolverFunction mResolver = [this](const std::string& name) {
        if (name == "Slot1 StandIn")
            return static_cast<int32_t>(MakeVstParamId(1, mStandInIndex));
        if (name == "Slot1 Visible")
            return static_cast<int32_t>(MakeVstParamId(1, mHostVisible));
        if (name == "Slot1 Automatable")
            return static_cast<int32_t>(MakeVstParamId(1, mAutomatableIndex));
        return SlotResolver()(name);
    };
    uint32_t mA = 0, mB = 0, mC = 0, mLink = 0, mHostVisible = 0, mStandInIndex = 0, mAutomatableIndex = 0;
};

constexpr float kTolerance = 1e-6f;

} // namespace

TEST_F(ParamLinkedTest, AMasterAndAReversedMemberMoveEachOther)
{
    auto linked = Create(R"(<param_linked><param name="A" master="1"/><param name="B" reverse="true"/></param_linked>)");
    ASSERT_TRUE(linked);
    EXPECT_TRUE(linked->IsActive());
    Set(mA, 0.3f);
    EXPECT_NEAR(ValueOf(mB), 0.7f, kTolerance);
    Set(mB, 0.9f);
    EXPECT_NEAR(ValueOf(mA), 0.1f, kTolerance);
    EXPECT_GT(GestureCount(), 0u);
}

TEST_F(ParamLinkedTest, UnidirectionalGroupsAreDrivenByMastersOnly)
{
    auto linked = Create(R"(<param_linked unidirectional="1"><param name="A" master="1"/>)"
                         R"(<param name="B" reverse="1"/></param_linked>)");
    Set(mB, 0.9f);
    EXPECT_EQ(ValueOf(mA), 0.0f);
    Set(mA, 0.2f);
    EXPECT_NEAR(ValueOf(mB), 0.8f, kTolerance);
}

TEST_F(ParamLinkedTest, EachMemberFollowsByItsOwnReverseFlag)
{
    auto linked = Create(R"(<param_linked><param name="A"/><param name="B"/><param name="C" reverse="1"/></param_linked>)");
    Set(mB, 0.25f);
    EXPECT_NEAR(ValueOf(mA), 0.25f, kTolerance);
    EXPECT_NEAR(ValueOf(mC), 0.75f, kTolerance);
    Set(mC, 0.25f);
    EXPECT_NEAR(ValueOf(mA), 0.75f, kTolerance);
    EXPECT_NEAR(ValueOf(mB), 0.75f, kTolerance);
}

TEST_F(ParamLinkedTest, TheLinkParameterSwitchesTheCoupling)
{
    auto linked = Create(R"(<param_linked link="Link"><param name="A"/><param name="B"/></param_linked>)");
    EXPECT_FALSE(linked->IsActive());
    Set(mA, 0.4f);
    EXPECT_EQ(ValueOf(mB), 0.0f);

    mManager.ClearRecords();
    Set(mLink, 1.0f);
    EXPECT_TRUE(linked->IsActive());
    EXPECT_NEAR(ValueOf(mB), 0.4f, kTolerance);
    // Every member, the first included, gets its own gesture.
    EXPECT_EQ(GestureCount(), 2u);

    Set(mA, 0.6f);
    EXPECT_NEAR(ValueOf(mB), 0.6f, kTolerance);

    mManager.ClearRecords();
    Set(mLink, 0.0f);
    EXPECT_FALSE(linked->IsActive());
    EXPECT_TRUE(mManager.GetAppliedEdits().size() == 1u);  // the link parameter's own edit
    Set(mA, 0.1f);
    EXPECT_NEAR(ValueOf(mB), 0.6f, kTolerance);
}

TEST_F(ParamLinkedTest, DuringAPresetLoadOnlyMastersPropagateWithoutGestures)
{
    auto linked = Create(R"(<param_linked><param name="A" master="1"/><param name="B"/></param_linked>)");
    mHost.mPresetLoading = true;
    Set(mB, 0.5f);
    EXPECT_EQ(ValueOf(mA), 0.0f);
    mManager.ClearRecords();
    Set(mA, 0.3f);
    EXPECT_NEAR(ValueOf(mB), 0.3f, kTolerance);
    EXPECT_EQ(GestureCount(), 0u);
}

TEST_F(ParamLinkedTest, QuietOriginsPropagateWithoutGestures)
{
    auto linked = Create(R"(<param_linked><param name="A"/><param name="B"/></param_linked>)");
    float value = 0.1f;
    for (const uint32_t origin : {kOriginPluginQuiet, kOriginPresetLock, kOriginMappingDerived})
    {
        mManager.ClearRecords();
        value += 0.2f;
        // The manager does not notify quiet writes: hand the change over as the notifier would.
        linked->ParamChangedNotification(mA, ParamValue(value), origin);
        EXPECT_NEAR(ValueOf(mB), value, kTolerance) << origin;
        EXPECT_EQ(GestureCount(), 0u) << origin;
    }
}

TEST_F(ParamLinkedTest, OrreryAndBooleanReading)
{
    EXPECT_EQ(Create(R"(<param_linked orrery="true"><param name="A"/></param_linked>)"), nullptr);
    EXPECT_NE(Create(R"(<param_linked orrery="0"><param name="A"/></param_linked>)"), nullptr);
    EXPECT_EQ(CreateError(R"(<param_linked orrery="yes"><param name="A"/></param_linked>)"),
              "Invalid argument for attribute orrery in node param_linked: required one of 0, false, 1, true instead of "
              ": yes");
}

TEST_F(ParamLinkedTest, AReversedStandInRecordsItsMaster)
{
    const std::string standIn = R"(<param name="Slot1 StandIn" reverse="1"/>)";
    EXPECT_EQ(CreateError("<param_linked>" + standIn + R"(<param name="A" master="1"/></param_linked>)"),
              "Reversed ParamLinked must be associated with a master parameter");

    auto linked = Create(R"(<param_linked><param name="B"/><param name="A" master="1"/>)" + standIn + "</param_linked>");
    ASSERT_TRUE(linked);
    const ParamDescriptor& descriptor = mManager.GetDescriptor(MakeVstParamId(1, mStandInIndex));
    EXPECT_EQ(descriptor.mInverseParamId, static_cast<int32_t>(mA));
}

TEST_F(ParamLinkedTest, Errors)
{
    const struct
    {
        const char* xml;
        const char* expected;
    } cases[] = {
        {R"(<param_linked/>)", "[ParamLinked] Found no parameters to link "},
        {R"(<param_linked><member name="A"/></param_linked>)", "[ParamLinked] Unknown node member"},
        {R"(<param_linked><param/></param_linked>)", "Attribute (name) required not defined"},
        {R"(<param_linked><param name="Visible"/></param_linked>)",
         "ParamLinked must be used with internal parameters only"},
        {R"(<param_linked link="Link"><param name="A"/><param name="B" reverse="1"/></param_linked>)",
         "[ParamLinked] reverse and link_param does not work well together"},
        {R"(<param_linked link="Data"><param name="A"/></param_linked>)", "[ParamLinked] Link param must be a float param"},
        {R"(<param_linked><param name="A" master="1"/><param name="Slot1 Visible" reverse="1"/></param_linked>)",
         "Reversed ParamLinked must be used with vst non transmitted to processor only"},
        {R"(<param_linked><param name="A" master="1"/><param name="Slot1 Automatable" reverse="1"/></param_linked>)",
         "Reversed ParamLinked must be used with vst non automatable only"},
        {R"(<param_linked><param name="A" master="yes"/></param_linked>)",
         "Invalid argument for attribute master in node param: required one of 0, false, 1, true instead of : yes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreateError(c.xml), c.expected) << c.xml;
}
