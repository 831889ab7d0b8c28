// The message queue of the plug-in's JUCE copy serviced by the host: through the host's Linux run
// loop when the host context offers one, else at the next host call on the message thread; work
// posted from another thread runs only then, on the message thread.
#include "wrapperlib/src/VST3/BaseController.h"

#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/VST3/MessageThreadBridge.h"

#include "wrapperlib/src/testsupport/TestBaseController.h"
#include "wrapperlib/src/testsupport/TestHostApplication.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"

#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace Norvane::WrapperLib {
namespace {

using testing::TestBaseController;
using testing::TestInstrument;

class TimerCountingController : public TestBaseController
{
public:
    using TestBaseController::TestBaseController;
    void HandleTimer(int32_t timerId) override
    {
        ++mTimerCalls;
        GetMessageListener()->stopTimer(timerId);
    }
    std::atomic<int> mTimerCalls{0};
};

class MessageServicingTest : public ::testing::Test
{
protected:
    MessageServicingTest()
    {
        mCutoff = mInstrument.AddVstFloat("Cutoff", 0.5f);
        mInstrument.AddReservedParams();
    }

    void PostFromAnotherThread(float value)
    {
        std::thread sender([&] { mController.SetParamValue(2, mCutoff, ParamValue(value)); });
        sender.join();
    }

    Norvane::testing::TempFolder mFolder;
    TestInstrument mInstrument;
    uint32_t mCutoff = 0;
    TimerCountingController mController{mInstrument.GetId(), mFolder / "resources"};
};

TEST_F(MessageServicingTest, HostRunLoopAppliesAChangeFromAnotherThreadWhenItTurns)
{
    Norvane::testing::RecordingRunLoop runLoop;
    Norvane::testing::TestHostApplication host("Kestrel Test Host", &runLoop);
    ASSERT_EQ(mController.initialize(&host), Steinberg::kResultOk);
    EXPECT_GT(runLoop.EventHandlerCount(), 0u);
    EXPECT_EQ(runLoop.TimerCount(), 1u);

    PostFromAnotherThread(0.125f);
    // A host call does not poll while the host's loop services the queue.
    EXPECT_DOUBLE_EQ(mController.getParamNormalized(mCutoff), 0.5);
    EXPECT_GT(runLoop.Turn(), 0u);
    EXPECT_DOUBLE_EQ(mController.getParamNormalized(mCutoff), 0.125);

    mController.terminate();
    EXPECT_EQ(runLoop.EventHandlerCount(), 0u);
    EXPECT_EQ(runLoop.TimerCount(), 0u);
}

TEST_F(MessageServicingTest, WithoutARunLoopTheNextHostCallAppliesTheChange)
{
    Norvane::testing::TestHostApplication host;
    ASSERT_EQ(mController.initialize(&host), Steinberg::kResultOk);

    PostFromAnotherThread(0.875f);
    EXPECT_FLOAT_EQ(mController.GetParamFloatValue(mCutoff), 0.5f);
    EXPECT_DOUBLE_EQ(mController.getParamNormalized(mCutoff), 0.875);
    mController.terminate();
}

TEST_F(MessageServicingTest, ListenerTimerFiresWhileTheHostServicesTheQueue)
{
    Norvane::testing::RecordingRunLoop runLoop;
    Norvane::testing::TestHostApplication host("Kestrel Test Host", &runLoop);
    ASSERT_EQ(mController.initialize(&host), Steinberg::kResultOk);

    mController.GetMessageListener()->startTimer(2, 5);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (mController.mTimerCalls.load() == 0 && std::chrono::steady_clock::now() < deadline)
    {
        runLoop.Turn();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(mController.mTimerCalls.load(), 1);
    mController.terminate();
}

TEST_F(MessageServicingTest, NestedHostCallsDoNotServiceTheQueue)
{
    Norvane::testing::TestHostApplication host;
    ASSERT_EQ(mController.initialize(&host), Steinberg::kResultOk);
    PostFromAnotherThread(0.375f);
    {
        const MessageThreadBridge::ScopedHostCall outer(nullptr);
        EXPECT_DOUBLE_EQ(mController.getParamNormalized(mCutoff), 0.375);
        PostFromAnotherThread(0.625f);
        // Inside a host call (the host answering the object's own call) nothing is serviced.
        EXPECT_DOUBLE_EQ(mController.getParamNormalized(mCutoff), 0.375);
    }
    EXPECT_DOUBLE_EQ(mController.getParamNormalized(mCutoff), 0.625);
    mController.terminate();
}

} // namespace
} // namespace Norvane::WrapperLib
