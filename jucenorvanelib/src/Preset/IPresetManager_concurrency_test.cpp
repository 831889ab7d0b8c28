// A notification posted from a worker thread reaches the listeners later, on the message thread.
#include "jucenorvanelib/src/Preset/IPresetManager.h"

#include "jucenorvanelib/src/testsupport/PresetManagerFakes.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <thread>

namespace Norvane::testing {
namespace {

TEST(PresetManagerConcurrencyTest, PostMessageFromAWorkerIsDeliveredLaterOnTheMessageThread)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestPresetManager manager;
    RecordingPresetListener listener;
    manager.AddListener(&listener);
    manager.mSelectedId.mName = "Sel";

    std::thread worker([&manager] {
        manager.PostMessage(0);
        manager.PostMessage(1);
    });
    worker.join();
    EXPECT_TRUE(listener.mSelected.empty());
    EXPECT_EQ(listener.mChanged, 0);

    for (int i = 0; i < 200 && listener.mChanged == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    ASSERT_EQ(listener.mSelected.size(), 1u);
    EXPECT_EQ(listener.mSelected[0].name, "Sel");
    EXPECT_EQ(listener.mChanged, 1);
    manager.RemoveListener(&listener);
}

TEST(PresetManagerConcurrencyTest, AMessageStillQueuedWhenTheManagerDiesIsDropped)
{
    juce::ScopedJuceInitialiser_GUI juce;
    RecordingPresetListener listener;
    {
        TestPresetManager manager;
        manager.AddListener(&listener);
        std::thread worker([&manager] { manager.PostMessage(1); });
        worker.join();
    }
    // The message outlives its manager: delivering it must touch nothing that is gone.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(listener.mChanged, 0);
}

} // namespace
} // namespace Norvane::testing
