// The test host context (TestHostApplication) as the plug-in object's code reads it.
#include "wrapperlib/src/VST3/HostIdentification.h"
#include "wrapperlib/src/testsupport/TestHostApplication.h"

#include <gtest/gtest.h>

namespace Norvane::WrapperLib {
namespace {

using namespace Steinberg;

TEST(TestHostApplicationTest, TheHostNameAndTheOptionalRunLoopReachThePlugin)
{
    Norvane::testing::TestHostApplication host("VST2 Wrapper");
    EXPECT_EQ(HostIdentification::ReadHostName(&host), "VST2 Wrapper");
    host.SetName("Standalone Norvane");
    EXPECT_EQ(HostIdentification::ReadHostName(&host), "Standalone Norvane");

    Linux::IRunLoop* runLoop = nullptr;
    EXPECT_NE(host.queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&runLoop)), kResultOk);
    EXPECT_EQ(runLoop, nullptr);

    Norvane::testing::RecordingRunLoop recording;
    host.SetRunLoop(&recording);
    ASSERT_EQ(host.queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&runLoop)), kResultOk);
    EXPECT_EQ(runLoop, &recording);
    runLoop->registerTimer(nullptr, 20);
    EXPECT_EQ(recording.TimerCount(), 1u);
    runLoop->unregisterTimer(nullptr);
    EXPECT_EQ(recording.TimerCount(), 0u);
    runLoop->release();
}

} // namespace
} // namespace Norvane::WrapperLib
