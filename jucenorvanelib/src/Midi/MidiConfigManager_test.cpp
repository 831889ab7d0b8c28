// The in-memory MIDI configuration: assignments, their lookups and edits, selection, renaming on
// change and the controller-state tables.
#include "jucenorvanelib/src/Midi/MidiConfigManager.h"

#include <gtest/gtest.h>

namespace Norvane::JuceNorvaneLib {
namespace {

struct RecordingListener : MidiConfigManager::IListener
{
    void OnMidiConfigChanged() override { ++configChanges; }
    void OnMidiAssignmentChanged(uint32_t paramId, int32_t controller, int32_t channel) override
    {
        changes.push_back({static_cast<int32_t>(paramId), controller, channel});
    }
    int configChanges = 0;
    std::vector<std::array<int32_t, 3>> changes;
};

TEST(MidiConfigManagerTest, AssignmentsAreKeyedByControllerAndChannel)
{
    MidiConfigManager manager;
    RecordingListener listener;
    manager.AddListener(&listener);

    EXPECT_TRUE(manager.SetMIDICCAssigned(42, 7, 0, false));
    EXPECT_FALSE(manager.SetMIDICCAssigned(42, 7, 0, false)); // nothing changed
    EXPECT_TRUE(manager.SetMIDICCAssigned(42, 129, 15, false));
    EXPECT_FALSE(manager.SetMIDICCAssigned(42, 130, 0, false)); // outside the 130 controllers

    EXPECT_EQ(manager.GetAssignedParamId(7, 0), 42u);
    EXPECT_EQ(manager.GetAssignedParamId(7, 1), 0xFFFFFFFFu);
    EXPECT_TRUE(manager.GetCurrentMIDIConfig(false).mTables[0].contains(7 + 0 * 130));
    EXPECT_TRUE(manager.GetCurrentMIDIConfig(false).mTables[0].contains(129 + 15 * 130));
    EXPECT_EQ(manager.GetControllersForParam(42),
              (std::vector<MidiConfigManager::ControllerAssignment>{{0, 7}, {15, 129}}));
    EXPECT_TRUE(manager.GetCurrentMIDIConfig(false).mModified);

    manager.SetAssignmentRange(7, 0, 0.25f, 0.5f);
    EXPECT_FLOAT_EQ(manager.GetAssignmentMinimum(7, 0), 32.0f / 127.0f); // 31.75 rounds to 32
    EXPECT_FLOAT_EQ(manager.GetAssignmentMaximum(7, 0), 64.0f / 127.0f); // 63.5 rounds away from zero
    EXPECT_EQ(manager.GetAssignmentMaximum(8, 0), 1.0f);

    EXPECT_TRUE(manager.SetMIDICCAssigned(42, -1, -1, false));
    EXPECT_TRUE(manager.GetControllersForParam(42).empty());
    EXPECT_EQ(listener.changes.size(), 3u);
    manager.RemoveListener(&listener);
}

TEST(MidiConfigManagerTest, SelectingAnotherConfigurationResetsTheControllerStates)
{
    MidiConfigManager manager;
    manager.GetControllerStates(0)[5].mLastValue = 0.5f;
    manager.SelectMIDIConfig("");
    EXPECT_EQ(manager.GetControllerStates(0)[5].mLastValue, 0.5f);
    manager.SetMIDICCAssigned(3, 1, 0, false);
    manager.SelectMIDIConfig("Generic MIDI Controller");
    EXPECT_EQ(manager.GetControllerStates(0)[5].mLastValue, -1.0f);
    EXPECT_EQ(manager.GetCurrentMIDIConfig(false).mName, "Generic MIDI Controller");
    EXPECT_FALSE(manager.HasAssignment(1, 0));
    EXPECT_EQ(manager.GetControllerStates(1).size(), 2080u);
}

TEST(MidiConfigManagerTest, FilesAreNotReadYetButTheManagerIsMarkedLoaded)
{
    MidiConfigManager manager;
    EXPECT_FALSE(manager.IsLoaded());
    EXPECT_FALSE(manager.LoadMIDIConfigs(true));
    EXPECT_TRUE(manager.IsLoaded());
    EXPECT_EQ(manager.ApplyTakeoverMode(7, 0, 2, 0.75f, 0.1f), std::make_pair(true, 0.75f));
}

} // namespace
} // namespace Norvane::JuceNorvaneLib
