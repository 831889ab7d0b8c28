// Parameter queries of the plug-in object: by id (host and parameters-modifier faces, neutral
// answers for unknown ids) and descriptor flags by name.
#include "wrapperlib/src/VST3/BaseController.h"

#include "wrapperlib/src/Params/ParamDescriptor.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include "wrapperlib/src/testsupport/TestBaseController.h"
#include "wrapperlib/src/testsupport/TestHostApplication.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"

#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Norvane::WrapperLib {
namespace {

using testing::TestBaseController;
using testing::TestInstrument;

class BaseControllerQueriesTest : public ::testing::Test
{
protected:
    BaseControllerQueriesTest()
    {
        mCutoff = mInstrument.AddVstFloat("Cutoff", 0.25f);
        ParamDescriptor both = TestInstrument::MakeFloatDescriptor("Both", 0.0f);
        both.mFlags = ParamFlags::FromBits(0x8002);
        mInstrument.AddVst(both);
        ParamDescriptor only = TestInstrument::MakeFloatDescriptor("Only", 0.0f);
        only.mFlags = ParamFlags::FromBits(0x0502);
        mInstrument.AddVst(only);
        mState = mInstrument.AddInternalFloat("State", 0.0f);
        mInstrument.AddReservedParams();
    }

    void SetUp() override { ASSERT_EQ(mController.initialize(&mHost), Steinberg::kResultOk); }
    void TearDown() override { mController.terminate(); }

    Norvane::testing::TempFolder mFolder;
    TestInstrument mInstrument;
    uint32_t mCutoff = 0;
    uint32_t mState = 0;
    Norvane::testing::TestHostApplication mHost{"Kestrel Test Host"};
    TestBaseController mController{mInstrument.GetId(), mFolder / "resources"};
};

TEST_F(BaseControllerQueriesTest, HostReadsValuesAndGetsZeroForUnknownIdsWithoutLog)
{
    Norvane::testing::LogCapture log({"internal"});
    EXPECT_DOUBLE_EQ(mController.getParamNormalized(mCutoff), 0.25);
    EXPECT_DOUBLE_EQ(mController.getParamNormalized(kNoParamId), 0.0);
    EXPECT_DOUBLE_EQ(mController.getParamNormalized(999999), 0.0);
    EXPECT_DOUBLE_EQ(mController.getParamNormalized(2 * kParamIdSlotStride + 5), 0.0);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(BaseControllerQueriesTest, InternalIdPastTheVectorGivesMinusOneAfterTheLog)
{
    Norvane::testing::LogCapture log({"internal"});
    bool changed = true;
    EXPECT_FLOAT_EQ(mController.GetParamValueAndChanged(mState + 5000, changed), -1.0f);
    EXPECT_FALSE(changed);
    EXPECT_TRUE(log.Contains("Param not found (wrong id) ")) << log.Text();
}

TEST_F(BaseControllerQueriesTest, DataOfAFloatIsItsFourBytes)
{
    uint64_t size = 0;
    const uint8_t* data = nullptr;
    bool changed = true;
    mController.GetParamDataAndChanged(mCutoff, size, data, changed);
    ASSERT_EQ(size, 4u);
    ASSERT_NE(data, nullptr);
    float value = 0.0f;
    std::memcpy(&value, data, sizeof(value));
    EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(BaseControllerQueriesTest, FlagQueriesByName)
{
    EXPECT_TRUE(mController.HasParam("Cutoff"));
    EXPECT_FALSE(mController.HasParam("Nothing"));
    EXPECT_FALSE(mController.ParamHasFlag0x02Only("Both"));
    EXPECT_TRUE(mController.ParamHasFlag0x02Only("Only"));
    EXPECT_TRUE(mController.ParamHasFlag0x400("Only"));
    EXPECT_TRUE(mController.ParamHasFlag0x100("Only"));
    EXPECT_FALSE(mController.ParamHasFlag0x01("Only"));
    EXPECT_FALSE(mController.ParamHasFlag0x400("Nothing"));
}

} // namespace
} // namespace Norvane::WrapperLib
