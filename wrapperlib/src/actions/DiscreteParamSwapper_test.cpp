#include "wrapperlib/src/actions/DiscreteParamSwapper.h"

#include "basictools/stlutils/CException.h"
#include "wrapperlib/src/testsupport/ActionTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

class DiscreteParamSwapperTest : public ActionTestFixture
{
protected:
    DiscreteParamSwapperTest()
    {
        mSelector = mInstrument.AddVstList("Env Select", {"Env1", "Env2", "Env3"});
        mTarget = mInstrument.AddVstFloat("Attack", 0.0f);
        for (const char* name : {"Attack1", "Attack2", "Attack3"})
            mProxies.push_back(mInstrument.AddInternalFloat(name, 0.0f));
        UseInstrumentInSlot(0);
    }

    std::unique_ptr<DiscreteParamSwapper> Create(const std::string& xml)
    {
        return DiscreteParamSwapper::Create(Parse(xml), "discrete_param_swapper", SlotResolver(), mHost, mShared);
    }

    std::string CreateError(const std::string& xml) { return ErrorOf([&] { Create(xml); }); }

    static constexpr const char* kThreeProxies =
        R"(<discrete_param_swapper selector_param="Env Select" target_param="Attack">)"
        R"(<proxy_param title="Attack1"/><proxy_param title="Attack2"/><proxy_param title="Attack3"/>)"
        R"(</discrete_param_swapper>)";

    uint32_t mSelector = 0, mTarget = 0;
    std::vector<uint32_t> mProxies;
};

} // namespace

TEST_F(DiscreteParamSwapperTest, OnlyTheCurrentProxyIsConnected)
{
    auto swapper = Create(kThreeProxies);
    EXPECT_EQ(swapper->GetCurrentIndex(), 0);
    Set(mTarget, 0.3f);
    EXPECT_EQ(ValueOf(mProxies[0]), 0.3f);

    Set(mSelector, 0.5f);
    EXPECT_EQ(swapper->GetCurrentIndex(), 1);
    EXPECT_EQ(ValueOf(mProxies[1]), 0.3f);

    Set(mProxies[1], 0.6f);
    EXPECT_EQ(ValueOf(mTarget), 0.6f);
    Set(mProxies[0], 0.9f);
    EXPECT_EQ(ValueOf(mTarget), 0.6f);

    Set(mTarget, 0.2f);
    EXPECT_EQ(ValueOf(mProxies[1]), 0.2f);
    EXPECT_EQ(ValueOf(mProxies[0]), 0.9f);
    EXPECT_EQ(ValueOf(mProxies[2]), 0.0f);

    // Its own writes come back with its origin and change nothing.
    mManager.SetParamValue(swapper->GetOrigin(), mProxies[1], ParamValue(0.8f));
    EXPECT_EQ(ValueOf(mTarget), 0.2f);

    Set(mSelector, 1.0f);
    EXPECT_EQ(swapper->GetCurrentIndex(), 2);
}

TEST_F(DiscreteParamSwapperTest, Errors)
{
    const struct
    {
        const char* xml;
        const char* expected;
    } cases[] = {
        {R"(<discrete_param_swapper selector_param="Env Select" target_param="Attack">)"
         R"(<proxy_param title="Attack1"/><proxy_param title="Attack2"/></discrete_param_swapper>)",
         "[DISCRETE PARAM SWAPPER] You should specify as much proxy_param (2) as items number in selector_param (3)"},
        {R"(<discrete_param_swapper selector_param="Env Select" target_param="Attack">)"
         R"(<proxy_param title="Attack1"/><proxy_param title="Attack"/><proxy_param title="Attack3"/>)"
         R"(</discrete_param_swapper>)",
         "ParamForcer (discrete_param_swapper) : Only one param should be vst (usualy the param used by engine), "
         "others should be internal"},
        {R"(<discrete_param_swapper selector_param="Nope" target_param="Attack"/>)",
         "[DISCRETE PARAM SWAPPER] Selector: Unknown Param ID: Nope"},
        {R"(<discrete_param_swapper selector_param="Env Select" target_param="Nope"/>)",
         "[DISCRETE PARAM SWAPPER] Target: Unknown Param ID: "},
        {R"(<discrete_param_swapper selector_param="Env Select" target_param="Attack"><proxy_param title="X"/>)"
         R"(</discrete_param_swapper>)",
         "[DISCRETE PARAM SWAPPER]  One of the Proxy Params ID undefined"},
        {R"(<discrete_param_swapper target_param="Attack"/>)", "Attribute (selector_param) required not defined"},
        {R"(<discrete_param_swapper selector_param="Env Select"/>)", "Attribute (target_param) required not defined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreateError(c.xml), c.expected) << c.xml;
}
