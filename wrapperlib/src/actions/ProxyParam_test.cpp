#include "wrapperlib/src/actions/ProxyParam.h"

#include "basictools/stlutils/CException.h"
#include "wrapperlib/src/testsupport/ActionTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

class ProxyParamTest : public ActionTestFixture
{
protected:
    ProxyParamTest()
    {
        mA = mInstrument.AddVstFloat("A", 0.0f);
        mOtherVst = mInstrument.AddVstFloat("A2", 0.0f);
        mB = mInstrument.AddInternalFloat("B", 0.0f);
        mC = mInstrument.AddInternalFloat("C", 0.0f);
        UseInstrumentInSlot(0);
        mShared.SetSyntaxVersion(2);
        mShared.AddStringConstant("Second", "B", false);
    }

    std::unique_ptr<ProxyParam> Create(const std::string& xml)
    {
        return ProxyParam::Create(Parse(xml), "proxy_param", SlotResolver(), mHost, mShared);
    }

    // The writes that reached the parameters, as (id, value) pairs.
    std::vector<std::pair<uint32_t, float>> Writes() const
    {
        std::vector<std::pair<uint32_t, float>> writes;
        for (const auto& edit : mManager.GetAppliedEdits())
            writes.emplace_back(edit.mParamId, edit.mValue.GetFloat());
        return writes;
    }

    uint32_t mA = 0, mOtherVst = 0, mB = 0, mC = 0;
};

} // namespace

TEST_F(ProxyParamTest, AChangeWritesEveryOtherMemberOnceWithoutEchoes)
{
    auto proxy = Create(R"(<proxy_param><multiple_params param="A"/><multiple_params param="${Second}"/>)"
                        R"(<multiple_params param="C"/></proxy_param>)");
    EXPECT_EQ(proxy->GetParamIds(), (std::vector<uint32_t>{mA, mB, mC}));

    mManager.SetParamValue(kOriginBookkeeping, mB, ParamValue(0.3f));
    const std::vector<std::pair<uint32_t, float>> expected{{mB, 0.3f}, {mA, 0.3f}, {mC, 0.3f}};
    EXPECT_EQ(Writes(), expected);
    EXPECT_EQ(mManager.GetAppliedEdits()[1].mOrigin, proxy->GetOrigin());
    EXPECT_EQ(ValueOf(mA), 0.3f);
    EXPECT_EQ(ValueOf(mC), 0.3f);
}

TEST_F(ProxyParamTest, AMemberThatAlreadyHoldsTheValueIsNotWritten)
{
    auto proxy = Create(R"(<proxy_param><multiple_params param="A"/><multiple_params param="B"/>)"
                        R"(<multiple_params param="C"/></proxy_param>)");
    mManager.SetParamValue(proxy->GetOrigin(), mC, ParamValue(0.3f)); // the proxy ignores its own origin
    mManager.ClearRecords();

    mManager.SetParamValue(kOriginHost, mA, ParamValue(0.3f));
    const std::vector<std::pair<uint32_t, float>> expected{{mA, 0.3f}, {mB, 0.3f}};
    EXPECT_EQ(Writes(), expected);
}

TEST_F(ProxyParamTest, OnlyOneHostVisibleMember)
{
    EXPECT_NO_THROW(Create(R"(<proxy_param><multiple_params param="B"/><multiple_params param="A"/>)"
                           R"(<multiple_params param="C"/></proxy_param>)"));
    try
    {
        Create(R"(<proxy_param><multiple_params param="A"/><multiple_params param="B"/>)"
               R"(<multiple_params param="A2"/></proxy_param>)");
        FAIL() << "no exception";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(WithoutSourceLocation(error.what()), "ParamForcer: Only one param should be vst(usualy the param used "
                                                   "by engine) , others should be internal ");
    }
    // The failed proxy is gone with its registrations: changes reach no one.
    mManager.ClearRecords();
    mManager.SetParamValue(kOriginHost, mA, ParamValue(0.7f));
    EXPECT_EQ(Writes().size(), 1u);
}

TEST_F(ProxyParamTest, UnknownNameFailsWithTheForcersText)
{
    try
    {
        Create(R"(<proxy_param><multiple_params param="Z"/></proxy_param>)");
        FAIL() << "no exception";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("ParamForcer: unknown param (", 0), 0u) << error.what();
    }
}

TEST(ParamIdResolver, SlotOffsetInternalFlagAndUnknownNames)
{
    TestInstrument instrument;
    const uint32_t vst = instrument.AddVstFloat("Cutoff", 0.0f);
    const uint32_t internal = instrument.AddInternalFloat("Hidden", 0.0f);
    const ParamIdResolver slot2(2, instrument.GetId());
    EXPECT_EQ(slot2("Cutoff"), static_cast<int32_t>(vst + 2000000));
    EXPECT_EQ(slot2("Hidden"), static_cast<int32_t>(internal + 2000000));
    EXPECT_LT(slot2("Hidden"), 0);
    EXPECT_EQ(slot2("Nothing"), -1);
    EXPECT_EQ(ParamIdResolver(0, 0)("Cutoff"), -1); // an instrument without descriptors
}
