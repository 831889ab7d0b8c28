#include "wrapperlib/src/actions/ParamForcer.h"

#include "basictools/stlutils/CException.h"
#include "wrapperlib/src/testsupport/ActionTestFixture.h"
#include "wrapperlib/src/testsupport/RecordingParamListener.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

class ParamForcerTest : public ActionTestFixture
{
protected:
    ParamForcerTest()
    {
        mSync = mInstrument.AddVstFloat("Osc Sync", 0.0f);
        mState = mInstrument.AddInternalFloat("Sync State", 0.0f);
        UseInstrumentInSlot(0);
    }

    std::unique_ptr<ParamForcer> Create(const std::string& xml)
    {
        return ParamForcer::Create(Parse(xml), SlotResolver(), mHost, mShared);
    }

    std::string CreateError(const std::string& xml) { return ErrorOf([&] { Create(xml); }); }

    uint32_t mSync = 0;
    uint32_t mState = 0;
};

} // namespace

TEST_F(ParamForcerTest, ChangesAreWrittenBackToTheForcedValue)
{
    auto forcer = Create(R"(<param_forcer val="0.5"><multiple_params param="Osc Sync"/>)"
                         R"(<other param="Sync State"/><multiple_params param="Sync State"/></param_forcer>)");
    EXPECT_EQ(forcer->GetForcedValue(), 0.5f);
    EXPECT_EQ(forcer->GetParamIds(), (std::vector<uint32_t>{mSync, mState}));
    EXPECT_GE(forcer->GetOrigin(), 13u);

    RecordingParamListener other;
    mManager.AddParamListener(mSync, &other);
    mManager.SetParamValue(kOriginHost, mSync, ParamValue(0.9f));
    EXPECT_EQ(ValueOf(mSync), 0.5f);
    ASSERT_FALSE(other.mCalls.empty());
    EXPECT_EQ(other.mCalls.back().mValue, 0.5f);
    EXPECT_EQ(other.mCalls.back().mOrigin, forcer->GetOrigin());

    // Also during a preset load: the forcer has no quiet gate.
    mHost.mPresetLoading = true;
    mManager.SetParamValue(kOriginBookkeeping, mState, ParamValue(0.1f));
    EXPECT_EQ(ValueOf(mState), 0.5f);
}

TEST_F(ParamForcerTest, ValueTextIsReadAsALeadingDecimalNumber)
{
    EXPECT_EQ(Create(R"(<param_forcer val="abc"/>)")->GetForcedValue(), 0.0f);
    EXPECT_EQ(Create(R"(<param_forcer val="0.25xyz"/>)")->GetForcedValue(), 0.25f);
    EXPECT_EQ(Create(R"(<param_forcer val="1"/>)")->GetForcedValue(), 1.0f);
}

TEST_F(ParamForcerTest, AForcerWithoutParametersNeverActs)
{
    auto forcer = Create(R"(<param_forcer val="0.5"/>)");
    mManager.SetParamValue(kOriginHost, mSync, ParamValue(0.9f));
    EXPECT_EQ(ValueOf(mSync), 0.9f);
}

TEST_F(ParamForcerTest, Errors)
{
    const struct
    {
        const char* xml;
        const char* expected;
    } cases[] = {
        {R"(<param_forcer val="1.5"/>)", "ParamForcer: val attribute's value must be 0 <= x <= 1, but is 1.500000"},
        {R"(<param_forcer val="-0.1"/>)", "ParamForcer: val attribute's value must be 0 <= x <= 1, but is -0.100000"},
        {R"(<param_forcer val="nan"/>)", "ParamForcer: val attribute's value must be 0 <= x <= 1, but is nan"},
        {R"(<param_forcer/>)", "ParamForcer: you must specify a val "},
        {R"(<param_forcer val="0"><multiple_params/></param_forcer>)", "Attribute (param) required not defined"},
        {R"(<param_forcer val="0"><multiple_params param="Nope"/></param_forcer>)", "ParamForcer: unknown param "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreateError(c.xml), c.expected) << c.xml;
}

TEST_F(ParamForcerTest, AnIdThatIsNoParameterFailsAtRegistration)
{
    auto& root = Parse(R"(<param_forcer val="0"><multiple_params param="X"/></param_forcer>)");
    EXPECT_THROW(ParamForcer::Create(root, [](const std::string&) { return 777; }, mHost, mShared),
                 std::out_of_range);
}
