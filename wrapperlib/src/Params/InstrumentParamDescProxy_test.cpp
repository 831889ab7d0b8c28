#include "wrapperlib/src/Params/InstrumentParamDescProxy.h"

#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include <gtest/gtest.h>

#include <string>

namespace Norvane::WrapperLib {
namespace {

// Ids of the instruments made by these tests; the array only grows.
constexpr int32_t kInstrument = 40201;

class InstrumentParamDescProxyTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InstrumentParamDesc& desc = InstrumentParamDescArray::GetInstance()->CreateInstrument(kInstrument);
        if (!desc.mVstParamDescriptors.empty())
            return;
        for (const std::string name : {"Cutoff", "_SlotXCutoff", "_Slot2Cutoff", "_Slot"})
        {
            ParamDescriptor descriptor;
            descriptor.mName = name;
            desc.AddDescriptor(desc.mVstParamDescriptors, descriptor,
                               static_cast<uint32_t>(desc.mVstParamDescriptors.size()));
        }
        ParamDescriptor internal;
        internal.mName = "Hidden";
        desc.AddDescriptor(desc.mInternalParamDescriptors, internal, 0 | kInternalParamIdBit);
    }

    InstrumentParamDescProxy mProxy;
};

TEST_F(InstrumentParamDescProxyTest, DescriptorOfAGlobalId)
{
    EXPECT_EQ(mProxy.GetDescriptor(2000000, kInstrument).mName, "Cutoff");
    EXPECT_EQ(mProxy.GetDescriptor(MakeInternalParamId(1, 0), kInstrument).mName, "Hidden");
    EXPECT_EQ(mProxy.GetDescriptorOfInstrument(kInstrument, 1).mName, "_SlotXCutoff");
    EXPECT_EQ(&mProxy.GetDescriptorOfInstrument(40299, 0), &mProxy.mDefaultDescriptor);
}

TEST_F(InstrumentParamDescProxyTest, SlotOutOfRangeLogsAndGivesTheDefaultDescriptor)
{
    Norvane::testing::LogCapture log({"internal"});
    mProxy.mSlotNb = 3;
    const ParamDescriptor& descriptor = mProxy.GetDescriptor(3000001, kInstrument);
    EXPECT_EQ(&descriptor, &mProxy.mDefaultDescriptor);
    EXPECT_TRUE(log.Contains("out of range param id 3000001. Deduced slot id :3"));
    EXPECT_TRUE(descriptor.mName.empty());
    EXPECT_EQ(descriptor.mDefaultValue, ParamValue(0.5f));
    EXPECT_EQ(descriptor.mFlags.GetBits(), 0x10003u);

    uint32_t slot = 0;
    EXPECT_TRUE(mProxy.GetSlotIdFromParamId(MakeInternalParamId(2, 4), slot));
    EXPECT_EQ(slot, 2u);
    EXPECT_FALSE(mProxy.GetSlotIdFromParamId(3000000, slot));
    EXPECT_EQ(slot, 3u);
    EXPECT_TRUE(log.Contains("out of range slot id \n[LOG] ## outSlotId = 3\n[LOG] ## mSlotNb = 3"));
}

TEST_F(InstrumentParamDescProxyTest, SlotPrefixedNames)
{
    struct Case
    {
        const char* name;
        std::optional<uint32_t> id;
    };
    for (const Case& c : {
             Case{"Cutoff", 0u},
             Case{"_Slot2_Cutoff", 2000000u},
             Case{"_Slot1_Hidden", MakeInternalParamId(1, 0)},
             Case{"_SlotXCutoff", 1u},    // no number: the whole name, in slot 0
             Case{"_Slot2Cutoff", 2u},    // no "_" after the number: the whole name
             Case{"_Slot", 3u},
             Case{"_Slot2", std::nullopt},
             Case{"_Slot2_", std::nullopt},
             Case{"_Slot2_Missing", std::nullopt},
             Case{"_Slot99999999999_Cutoff", std::nullopt},  // no u32 number: looked up whole
             Case{"_Slot4295_Cutoff", std::nullopt},         // the id would overflow
         })
    {
        EXPECT_EQ(mProxy.GetParamIdFromName(kInstrument, c.name), c.id) << c.name;
    }
}

TEST_F(InstrumentParamDescProxyTest, MakeSlotParamNameRoundTrips)
{
    EXPECT_EQ(InstrumentParamDescProxy::MakeSlotParamName(0, "Cutoff"), "Cutoff");
    EXPECT_EQ(InstrumentParamDescProxy::MakeSlotParamName(1, "Cutoff"), "_Slot1_Cutoff");
    for (uint32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(mProxy.GetParamIdFromName(kInstrument, InstrumentParamDescProxy::MakeSlotParamName(slot, "Cutoff")),
                  MakeVstParamId(slot, 0));
}

} // namespace
} // namespace Norvane::WrapperLib
