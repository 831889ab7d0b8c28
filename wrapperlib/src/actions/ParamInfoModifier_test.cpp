#include "wrapperlib/src/actions/ParamInfoModifier.h"

#include "basictools/stlutils/CException.h"
#include "wrapperlib/src/testsupport/ActionTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

class ParamInfoModifierTest : public ActionTestFixture
{
protected:
    ParamInfoModifierTest()
    {
        mSource = mInstrument.AddVstList("Sync", {"Free", "Tempo", "Key"});
        ParamDescriptor rate = TestInstrument::MakeFloatDescriptor("Rate", 0.0f);
        rate.mUnit = "Hz";
        mRate = mInstrument.AddVst(rate);
        UseInstrumentInSlot(0);
    }

    std::unique_ptr<ParamInfoModifier> Create(const std::string& xml)
    {
        return ParamInfoModifier::Create(Parse(xml), SlotResolver(), mHost, mShared);
    }

    std::string CreateError(const std::string& xml) { return ErrorOf([&] { Create(xml); }); }

    const ParamInterface& Rate() const { return mManager.GetParamInterface(mRate); }

    uint32_t mSource = 0, mRate = 0;
};

} // namespace

TEST_F(ParamInfoModifierTest, TheSourceValueSelectsTheVariantByTruncation)
{
    auto modifier = Create(R"(<param_info_modifier src="Sync" dest="Rate"><child name="A"/><child name="B"/>)"
                           R"(<child name="C"/></param_info_modifier>)");
    const struct
    {
        float source;
        const char* title;
    } cases[] = {{1.0f, "C"}, {0.0f, "A"}, {0.5f, "B"}, {0.49f, "A"}};
    for (const auto& c : cases)
    {
        Set(mSource, c.source);
        EXPECT_EQ(Rate().GetName(), c.title) << c.source;
    }
}

TEST_F(ParamInfoModifierTest, VariantsSetMappingUnitAndDefault)
{
    auto modifier = Create(R"(<param_info_modifier src="Sync" dest="Rate">)"
                           R"(<child name="Hz" mapping="linear" mapping-min="20" mapping-max="20000")"
                           R"( defaultvalmapped="440" unit="Hz!" reset_on_change="0"/>)"
                           R"(<child name="" defaultvalnorm="0.25"/>)"
                           R"(<child name="Key"/></param_info_modifier>)");
    Set(mSource, 1.0f);
    EXPECT_EQ(Rate().GetName(), "Key");
    EXPECT_EQ(mManager.GetDescriptor(mRate).mUnit, "Hz");
    Set(mSource, 0.0f);
    const float expected = (440.0f - 20.0f) / (20000.0f - 20.0f);
    EXPECT_NEAR(Rate().GetDefaultNormalizedValue(), expected, 1e-6f);
    EXPECT_NEAR(Rate().GetValue().GetFloat(), expected, 1e-6f);  // "0" still resets: presence counts
    EXPECT_EQ(mManager.GetDescriptor(mRate).mUnit, "Hz!");
    EXPECT_FLOAT_EQ(mManager.GetDescriptor(mRate).mMapping.MapForward(0.5f), 10010.0f);

    // No unit and no reset: the unit stays; the empty title brings the descriptor's back.
    Set(mSource, 0.5f);
    EXPECT_EQ(Rate().GetName(), "Rate");
    EXPECT_EQ(mManager.GetDescriptor(mRate).mUnit, "Hz!");
    EXPECT_EQ(Rate().GetDefaultNormalizedValue(), 0.25f);
    EXPECT_NEAR(Rate().GetValue().GetFloat(), expected, 1e-6f);
}

TEST_F(ParamInfoModifierTest, ValuesWithoutAVariantChangeNothing)
{
    auto modifier = Create(R"(<param_info_modifier src="Sync" dest="Rate"><child name="A"/></param_info_modifier>)");
    Set(mSource, 0.5f);
    EXPECT_EQ(Rate().GetName(), "Rate");
    Set(mSource, 0.0f);
    Set(mSource, 1.0f);
    EXPECT_EQ(Rate().GetName(), "A");
}

TEST_F(ParamInfoModifierTest, Errors)
{
    const struct
    {
        const char* xml;
        const char* expected;
    } cases[] = {
        {R"(<param_info_modifier dest="Rate"/>)", "Attribute (src) required not defined"},
        {R"(<param_info_modifier src="Sync"/>)", "Attribute (dest) required not defined"},
        {R"(<param_info_modifier src="Sync" dest="Rate"><variant/></param_info_modifier>)",
         "[DISCRETE PARAM CONVERTER] Unknown node variant"},
        {R"(<param_info_modifier src="Sync" dest="Rate"><child/></param_info_modifier>)",
         "Attribute (name) required not defined"},
        {R"(<param_info_modifier src="Sync" dest="Rate"><child name="X" defaultvalmapped="1"/></param_info_modifier>)",
         "Param X: can't defaultvalmapped without a mapping."},
        {R"(<param_info_modifier src="Sync" dest="Rate"><child name="X" defaultvalnorm="0" defaultvalmapped="1")"
         R"( mapping="linear" mapping-min="0" mapping-max="2"/></param_info_modifier>)",
         "Param X: can't have both defaultvalnorm and defaultvalmapped."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreateError(c.xml), c.expected) << c.xml;
}
