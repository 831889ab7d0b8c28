// The controller path on the processing thread while the message thread edits assignments, selects
// configurations and resets takeover states: every answer is one the edits published.
#include "jucenorvanelib/src/Midi/MidiConfigManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Norvane::JuceNorvaneLib {
namespace {

TEST(MidiConfigManagerConcurrencyTest, LookupsDuringEditsSeeOnlyPublishedAnswers)
{
    MidiConfigManager manager;
    manager.SetConfigsLoaded(true);
    std::atomic<bool> done{false};
    std::atomic<int> unexpected{0};
    std::atomic<int> assignedSeen{0};

    std::thread processing([&] {
        float parameter = 0.5f;
        for (int i = 0; i < 1000000; ++i)
        {
            const int32_t cc = i % 130;
            const MidiCCAssignmentInfo info = manager.GetCCAssignment(cc, 0, true);
            if (info.mAssigned)
            {
                assignedSeen.fetch_add(1, std::memory_order_relaxed);
                if (info.mParamId != 1000 + cc || info.mMin != 0.0f || info.mMax != 1.0f)
                    unexpected.fetch_add(1, std::memory_order_relaxed);
                float value = parameter;
                if (manager.ApplyTakeoverMode(1, cc, 0, info.mTakeoverMode, static_cast<float>(i % 128) / 127.0f, value))
                    parameter = value;
            }
        }
        done = true;
    });

    int round = 0;
    while (!done)
    {
        const int32_t cc = round % 130;
        manager.SetMIDICCAssigned(1000 + cc, cc, 0, false, false);
        manager.SetControlTakeoverMode(cc, 0, round % 2 == 0 ? kTakeoverHook : kTakeoverScale);
        if (round % 7 == 0)
            manager.SetMIDICCAssigned(1000 + cc, -1, -1, false, false);
        if (round % 50 == 0)
            manager.SelectMIDIConfig(round % 100 == 0 ? "A" : "B");
        ++round;
    }
    processing.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_GT(assignedSeen.load(), 0);
    EXPECT_GT(round, 1);
}

} // namespace
} // namespace Norvane::JuceNorvaneLib
