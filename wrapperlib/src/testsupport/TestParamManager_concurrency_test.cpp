// Writes from threads other than the message thread: posted, then applied on the message thread.
#include "wrapperlib/src/testsupport/TestParamManager.h"

#include "wrapperlib/src/testsupport/RecordingParamListener.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

using Listener = RecordingParamListener;

} // namespace

TEST(TestParamManager, WritesFromOtherThreadsArePostedToTheMessageThread)
{
    TestInstrument instrument;
    const uint32_t a = instrument.AddVstFloat("A", 0.0f);
    TestParamManager manager;
    manager.SetSlotInstrument(0, instrument.GetId());
    Listener listener;
    manager.AddParamListener(a, &listener);

    bool accepted = false;
    std::thread([&] { accepted = manager.SetParamValue(kOriginEngine, a, ParamValue(0.5f)); }).join();
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(listener.mCalls.empty());
    EXPECT_EQ(manager.GetParamInterface(a).GetValue(), ParamValue(0.0f));

    EXPECT_EQ(manager.RunPendingMessages(), 1u);
    ASSERT_EQ(listener.mCalls.size(), 1u);
    EXPECT_EQ(listener.mCalls[0].mOrigin, static_cast<uint32_t>(kOriginEngine));
    EXPECT_EQ(manager.GetParamInterface(a).GetValue(), ParamValue(0.5f));
}

TEST(TestParamManager, AnInjectedPosterReceivesTheWrites)
{
    TestInstrument instrument;
    const uint32_t a = instrument.AddVstFloat("A", 0.0f);
    ManualMessageQueue queue;
    TestParamManager manager([&queue](std::function<void()> task) { queue.Post(std::move(task)); });
    manager.SetSlotInstrument(0, instrument.GetId());
    std::thread([&] { manager.SetParamValue(kOriginEngine, a, ParamValue(0.5f)); }).join();
    EXPECT_EQ(manager.RunPendingMessages(), 0u);
    EXPECT_EQ(queue.RunPending(), 1u);
    EXPECT_EQ(manager.GetParamInterface(a).GetValue(), ParamValue(0.5f));
}

TEST(TestParamManager, ManyThreadsWriteWhileTheMessageThreadApplies)
{
    TestInstrument instrument;
    const uint32_t a = instrument.AddVstFloat("A", 0.0f);
    TestParamManager manager;
    manager.SetSlotInstrument(0, instrument.GetId());
    Listener listener;
    manager.AddParamListener(a, &listener);

    constexpr int kThreads = 4;
    constexpr int kWrites = 500;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            for (int i = 1; i <= kWrites; ++i)
                manager.SetParamValue(kFirstPrivateOrigin + t, a, ParamValue(static_cast<float>(t * kWrites + i)));
            --running;
        });
    // The message thread applies what arrives while the writers run, then the rest.
    while (running > 0)
        manager.RunPendingMessages();
    for (std::thread& writer : writers)
        writer.join();
    manager.RunPendingMessages();

    // Every write was applied once, on this thread, and each distinct value was notified.
    EXPECT_EQ(manager.GetAppliedEdits().size(), static_cast<size_t>(kThreads * kWrites));
    EXPECT_EQ(listener.mCalls.size(), static_cast<size_t>(kThreads * kWrites));
}
