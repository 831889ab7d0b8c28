#include "wrapperlib/src/NorvaneProcessor/ProcessorDescriptors.h"

#include "basictools/testsupport/LogCapture.h"

#include <gtest/gtest.h>

using namespace Norvane::WrapperLib;

namespace {

class ProcessorDescriptorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProcessorDescriptors::DestroyInstance();
        mRegistry = ProcessorDescriptors::GetInstance();
    }
    void TearDown() override { ProcessorDescriptors::DestroyInstance(); }

    Norvane::testing::LogCapture mLog{"description"};
    ProcessorDescriptors* mRegistry = nullptr;
};

TEST_F(ProcessorDescriptorsTest, IdsArePositionsAndLookupsFallBackToTheDefault)
{
    ASSERT_TRUE(mRegistry->AddDescriptor("e\\a.dll", "A", false));
    ASSERT_TRUE(mRegistry->AddDescriptor("e\\b.dll", "B", true));
    EXPECT_EQ(mRegistry->GetDescriptor(1).mProcessorInstanceName, "B");
    EXPECT_EQ(mRegistry->GetDescriptor(1).mProcessorId, 1);
    EXPECT_EQ(&mRegistry->FindDescriptor("A"), &mRegistry->GetDescriptor(0));
    EXPECT_EQ(&mRegistry->GetMainDescriptor(), &mRegistry->GetDescriptor(1));

    for (int32_t index : {-1, 2})
    {
        EXPECT_EQ(&mRegistry->GetDescriptor(index), &mRegistry->GetDefaultDescriptor());
        EXPECT_EQ(mRegistry->GetDescriptor(index).mProcessorId, -1);
    }
    EXPECT_TRUE(mLog.Contains("parameter not found"));
    EXPECT_EQ(mRegistry->FindDescriptor("a").mProcessorId, -1); // byte-wise
    EXPECT_TRUE(mLog.Contains("ProcessorDescriptors: processor not found: a")) << mLog.Text();
}

TEST_F(ProcessorDescriptorsTest, EmptyTypeOrNameIsRefused)
{
    EXPECT_FALSE(mRegistry->AddDescriptor("", "A", true));
    EXPECT_FALSE(mRegistry->AddDescriptor("e\\a.dll", "", true));
    EXPECT_EQ(mRegistry->GetCount(), 0u);
    EXPECT_TRUE(mLog.Contains("empty id or type of descriptor"));
    EXPECT_EQ(mRegistry->GetMainDescriptor().mProcessorInstanceName, "");
    EXPECT_TRUE(mLog.Contains("ProcessorDescriptors: main processor not found."));
}

TEST_F(ProcessorDescriptorsTest, ToStringHasOneLinePerDescriptor)
{
    EXPECT_EQ(mRegistry->ToString(), "");
    mRegistry->AddDescriptor("e\\a.dll", "A", true);
    mRegistry->AddDescriptor("e\\b.dll", "B", false);
    EXPECT_EQ(mRegistry->ToString(), "ProcessorDescriptor idx0 Type:e\\a.dll Name:A Id:0\n"
                                    "ProcessorDescriptor idx1 Type:e\\b.dll Name:B Id:1\n");
}

} // namespace
