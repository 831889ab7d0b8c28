// The MIDI configuration manager: lists and working copies, assignment edits and their
// notifications, the controller-path lookup and the takeover conversion.
#include "jucenorvanelib/src/Midi/MidiConfigManager.h"

#include "basictools/testsupport/AllocationCounter.h"
#include "basictools/testsupport/LogCapture.h"
#include "jucenorvanelib/src/Midi/MidiControllerNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace Norvane::JuceNorvaneLib {
namespace {

constexpr int32_t kP = 42;

struct RecordingListener : MidiConfigManager::IListener
{
    void OnMidiConfigChanged() override { ++configChanges; }
    void OnParamSelectedForAssignment(int32_t, bool) override {}
    void OnMIDICCAssignmentChanged(int32_t paramId, int32_t cc, int32_t channel, float min, float max,
                                   bool fallback) override
    {
        changes.emplace_back(paramId, cc, channel, min, max, fallback);
    }
    void OnMIDICCRangeChanged(int32_t, int32_t, float, float, bool) override { ++rangeChanges; }
    void OnMIDICCRelativeChanged(int32_t, bool) override {}
    void OnFallbackMidiConfigChanged() override { ++fallbackChanges; }
    int configChanges = 0;
    int rangeChanges = 0;
    int fallbackChanges = 0;
    std::vector<std::tuple<int32_t, int32_t, int32_t, float, float, bool>> changes;
};

MidiAssignmentConfig Config(const std::string& name, bool factory)
{
    MidiAssignmentConfig config;
    config.SetName(name);
    config.mFactory = factory;
    return config;
}

TEST(MidiConfigManagerTest, AssigningNotifiesOnceAndRemovesTheParametersExclusiveSlot)
{
    MidiConfigManager manager;
    RecordingListener listener;
    manager.AddListener(&listener);
    ASSERT_TRUE(manager.SetMIDICCAssigned(kP, 10, 0, false, false));
    listener.changes.clear();

    EXPECT_TRUE(manager.SetMIDICCAssigned(kP, 74, 0, false, false));
    EXPECT_EQ(listener.changes, (decltype(listener.changes){{kP, 74, 0, 0.0f, 1.0f, false}}));
    EXPECT_FALSE(manager.GetCurrentMidiConfig(false).HasCCAssignment(10, 0));
    EXPECT_TRUE(manager.GetCurrentMidiConfig(false).mModified);
    EXPECT_EQ(manager.GetAssignedParamId(74, 0), static_cast<uint32_t>(kP));
    EXPECT_EQ(manager.GetAssignedParamId(75, 0), 0xFFFFFFFFu);
    EXPECT_EQ(manager.GetControllersForParam(static_cast<uint32_t>(kP)),
              (std::vector<MidiConfigManager::ControllerAssignment>{{0, 74}}));

    // Controller numbers 128 (aftertouch) and 129 (pitch bend) are slots; 130 and channel 16 are not.
    EXPECT_TRUE(manager.SetMIDICCAssigned(7, 128, 0, false, false));
    EXPECT_TRUE(manager.SetMIDICCAssigned(8, 129, 15, false, false));
    listener.changes.clear();
    EXPECT_FALSE(manager.SetMIDICCAssigned(9, 130, 0, false, false));
    EXPECT_FALSE(manager.SetMIDICCAssigned(9, 0, 16, false, false));
    EXPECT_TRUE(listener.changes.empty());
    EXPECT_EQ(manager.GetCurrentMidiConfig(false).mCCAssignments.size(), 3u);
    manager.RemoveListener(&listener);
}

TEST(MidiConfigManagerTest, UnassigningRemovesOnlyExclusiveSlots)
{
    MidiConfigManager manager;
    RecordingListener listener;
    manager.AddListener(&listener);
    EXPECT_FALSE(manager.SetMIDICCAssigned(kP, -1, -1, false, false));
    EXPECT_TRUE(listener.changes.empty());

    MidiAssignmentConfig& config = manager.GetCurrentMidiConfig(false);
    config.SetCCAssignment(1, 0, kP, false, false);
    config.SetCCNonExclusive(1, 0, true);
    config.SetCCAssignment(2, 0, kP, false, false);
    config.SetCCNonExclusive(2, 0, true);
    config.SetCCAssignment(3, 0, kP, false, false);
    config.SetCCNonExclusive(2, 0, false);
    config.SetCCNonExclusive(3, 0, false);
    ASSERT_EQ(manager.GetControllersForParam(kP, false, false).size(), 3u);
    EXPECT_EQ(manager.GetControllersForParam(kP, false, true), (std::vector<std::pair<int32_t, int32_t>>{{1, 0}}));

    EXPECT_TRUE(manager.SetMIDICCAssigned(kP, -1, -1, false, false));
    EXPECT_EQ(listener.changes, (decltype(listener.changes){{-1, 2, 0, 0.0f, 0.0f, false}, {-1, 3, 0, 0.0f, 0.0f, false}}));
    EXPECT_EQ(manager.GetControllersForParam(kP, false, false), (std::vector<std::pair<int32_t, int32_t>>{{1, 0}}));
    manager.RemoveListener(&listener);
}

TEST(MidiConfigManagerTest, FactoryConfigurationsBecomeUserOnesAtTheirFirstEdit)
{
    MidiConfigManager manager;
    manager.GetConfigs(false) = {Config("Generic", true), Config("Generic", false), Config("Empty", true)};
    manager.SetCurrentMidiConfigName({"Generic", true});
    EXPECT_TRUE(manager.GetCurrentMidiConfig(false).mFactory);
    manager.SetMIDICCAssigned(kP, 7, 0, false, false);
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Generic_1");
    EXPECT_EQ(manager.GetCurrentMidiConfig(false).mName, "Generic_1");
    EXPECT_FALSE(manager.GetCurrentMidiConfig(false).mFactory);

    manager.CommitCurrentMidiConfig(false);
    EXPECT_TRUE(manager.MidiConfigExists({"Generic_1", false}));
    EXPECT_EQ(manager.GetMidiConfig({"Generic_1", false}).GetCCParamId(7, 0), kP);
    EXPECT_EQ(manager.GetMidiConfigNames(false), (std::vector<std::string>{"Generic", "Generic_1"}));

    // Deleting the current user configuration selects the empty one and clears its controller default.
    manager.mControllerDefaultConfigs[3] = "Generic_1";
    manager.DeleteMidiConfig({"Generic_1", false});
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Empty");
    EXPECT_TRUE(manager.GetCurrentMidiConfig(false).mFactory);
    EXPECT_EQ(manager.mControllerDefaultConfigs[3], "");
    manager.mControllerDefaultConfigs[4] = "Generic";
    manager.DeleteMidiConfig({"Generic", true});
    EXPECT_EQ(manager.mControllerDefaultConfigs[4], "Generic");

    // An unknown name is kept, the first entry copied.
    manager.SetCurrentMidiConfigName({"Nowhere", false});
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Nowhere");
    EXPECT_EQ(manager.GetCurrentMidiConfig(false).mName, "Generic");
    EXPECT_EQ(&manager.GetMidiConfig({"Nowhere", false}), &manager.GetMidiConfig({"Elsewhere", true}));
}

TEST(MidiConfigManagerTest, CommittingAnEditedFallbackCopyOverwritesItsEntry)
{
    MidiConfigManager manager;
    RecordingListener listener;
    manager.AddListener(&listener);
    manager.GetConfigs(true) = {Config("Pads", true), Config("Keys", true)};
    manager.SetCurrentFallbackMidiConfigName("Keys");
    EXPECT_EQ(listener.fallbackChanges, 1);
    manager.SetMIDICCAssigned(kP, 20, 1, true, false);
    manager.CommitCurrentMidiConfig(true);
    EXPECT_EQ(manager.GetConfigs(true).size(), 2u);
    EXPECT_EQ(manager.GetConfigs(true)[1].GetCCParamId(20, 1), kP);
    EXPECT_FALSE(manager.GetCurrentMidiConfig(true).mModified);

    manager.SetCurrentFallbackMidiConfigName("Missing");
    EXPECT_EQ(manager.GetCurrentFallbackMidiConfigName(), "");
    EXPECT_FALSE(manager.GetCurrentMidiConfig(true).HasCCAssignment(20, 1));
    EXPECT_TRUE(manager.FallbackMidiConfigExists("Pads"));
    manager.RemoveListener(&listener);
}

TEST(MidiConfigManagerTest, TheControllerPathCombinesTheCurrentAndFallbackConfigurations)
{
    struct Row
    {
        const char* name;
        bool loaded;
        const char* fallbackName;
        bool fallbackReadOnly;
        bool fallbackIgnore;
        const char* currentName;
        MidiCCAssignmentInfo expected;
    };
    // The current configuration assigns CC 1 to 10 (mode 0); the fallback one assigns CC 1 to 20
    // (mode hook). The global mode is scale.
    const MidiCCAssignmentInfo current{10, true, 0.0f, 1.0f, kTakeoverScale, false, false, false};
    const MidiCCAssignmentInfo fallback{20, true, 0.0f, 1.0f, kTakeoverHook, false, false, false};
    MidiCCAssignmentInfo ignored = fallback;
    ignored.mAssigned = false;
    ignored.mIgnore = true;
    const std::vector<Row> rows = {
        {"before loading the fallback answers first", false, "Keys", false, false, "Mine", fallback},
        {"after loading the current assignment wins", true, "Keys", false, false, "Mine", current},
        {"a locked fallback slot answers not assigned", false, "Keys", false, true, "Mine", ignored},
        {"an unnamed fallback defers to the current one", false, "", false, false, "Mine", current},
        {"Default answers for a named current one when read-only", false, "Default", true, false, "Mine", fallback},
        {"Default defers when not read-only", false, "Default", false, false, "Mine", current},
        {"Default answers for an unnamed current one", false, "Default", false, false, "", fallback},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        MidiConfigManager manager;
        manager.SetGlobalTakeoverMode(kTakeoverScale);
        manager.SetConfigsLoaded(row.loaded);
        MidiAssignmentConfig& currentConfig = manager.GetCurrentMidiConfig(false);
        currentConfig.SetName(row.currentName);
        currentConfig.SetCCAssignment(1, 0, 10, false, false);
        MidiAssignmentConfig& fallbackConfig = manager.GetCurrentMidiConfig(true);
        fallbackConfig.SetName(row.fallbackName);
        fallbackConfig.mReadOnly = row.fallbackReadOnly;
        fallbackConfig.SetCCAssignment(1, 0, 20, row.fallbackIgnore, false);
        fallbackConfig.SetCCTakeoverMode(1, 0, kTakeoverHook);
        manager.PublishControllerLookup();
        EXPECT_EQ(manager.GetCCAssignment(1, 0, true), row.expected);
        EXPECT_EQ(manager.GetCCAssignment(1, 0, false), current);
        EXPECT_EQ(manager.GetCCAssignment(130, 0, true), MidiCCAssignmentInfo{});
        EXPECT_EQ(manager.GetCCAssignment(1, -1, true), MidiCCAssignmentInfo{});
    }
}

TEST(MidiConfigManagerTest, TakeoverModesOnBothBanks)
{
    struct Step
    {
        float incoming;
        float current; // the parameter's value on entry
        bool applied;
        float output;
    };
    struct Row
    {
        const char* name;
        int32_t mode;
        std::vector<Step> steps;
    };
    const std::vector<Row> rows = {
        {"hook waits until the controller crosses the value", kTakeoverHook,
         {{0.2f, 0.6f, false, 0.6f}, {0.4f, 0.6f, false, 0.6f}, {0.7f, 0.6f, true, 0.7f}, {0.1f, 0.7f, true, 0.1f},
          // changed elsewhere: wait again
          {0.2f, 0.5f, false, 0.5f}, {0.55f, 0.5f, true, 0.55f}}},
        {"scale moves towards the controller", kTakeoverScale,
         {{0.2f, 0.8f, false, 0.8f}, {0.3f, 0.8f, true, 0.8f + 0.2f / 0.7f * 0.1f * 0.8f}}},
        {"none passes", kTakeoverNone, {{0.2f, 0.8f, true, 0.2f}}},
        {"knob passes", kTakeoverKnob, {{0.2f, 0.8f, true, 0.2f}}},
        {"global uses the global mode (hook)", kTakeoverGlobal, {{0.2f, 0.6f, false, 0.6f}, {0.605f, 0.6f, true, 0.605f}}},
        {"an unknown mode is not applied", 9, {{0.2f, 0.8f, false, 0.8f}}},
        {"legacy relative", kTakeoverLegacyRelative,
         {{0.5f, 0.3f, true, 64.0f / 127.0f}, {0.1f, 0.3f, true, 76.0f / 127.0f}, {1.0f, 0.3f, true, 1.0f / 127.0f}}},
    };
    for (const Row& row : rows)
        for (int32_t bank = 0; bank < 2; ++bank)
        {
            SCOPED_TRACE(std::string(row.name) + " bank " + std::to_string(bank));
            MidiConfigManager manager;
            manager.SetGlobalTakeoverMode(kTakeoverHook);
            for (const Step& step : row.steps)
            {
                float value = step.current;
                EXPECT_EQ(manager.ApplyTakeoverMode(bank, 5, 2, row.mode, step.incoming, value), step.applied)
                    << step.incoming;
                EXPECT_NEAR(value, step.output, 1e-6f);
            }
            // The other bank kept its own state.
            EXPECT_EQ(manager.GetTakeoverState(1 - bank, 5, 2).mLastIncoming, -1.0f);
        }
}

TEST(MidiConfigManagerTest, ScaleIsNotCaughtAndAssigningResetsTheSlotsState)
{
    MidiConfigManager manager;
    float value = 0.8f;
    manager.ApplyTakeoverMode(1, 7, 0, kTakeoverScale, 0.2f, value);
    manager.ApplyTakeoverMode(1, 7, 0, kTakeoverScale, 0.3f, value);
    EXPECT_NEAR(value, 0.8229f, 1e-4f);
    EXPECT_EQ(manager.GetTakeoverState(1, 7, 0).mStatus, 0);
    EXPECT_EQ(manager.GetTakeoverState(1, 7, 0).mLastIncoming, 0.3f);

    manager.SetMIDICCAssigned(kP, 7, 0, false, false);
    EXPECT_EQ(manager.GetTakeoverState(1, 7, 0).mLastIncoming, -1.0f);
    float outside = 0.5f;
    EXPECT_FALSE(manager.ApplyTakeoverMode(0, 130, 0, kTakeoverNone, 0.1f, outside));
    EXPECT_FALSE(manager.ApplyTakeoverMode(2, 1, 0, kTakeoverNone, 0.1f, outside));
    EXPECT_EQ(outside, 0.5f);
}

TEST(MidiConfigManagerTest, ThePlugInObjectsSelectionByNameAndTakeoverSetting)
{
    MidiConfigManager manager;
    RecordingListener listener;
    manager.AddListener(&listener);
    EXPECT_FALSE(manager.IsLoaded());
    EXPECT_FALSE(manager.LoadMIDIConfigs(true));
    EXPECT_TRUE(manager.IsLoaded());
    manager.SelectMIDIConfig("Generic MIDI Controller");
    EXPECT_EQ(manager.GetCurrentMidiConfig(false).mName, "Generic MIDI Controller");
    EXPECT_EQ(listener.configChanges, 1);

    manager.SetMIDICCAssigned(kP, 3, 4, false, false);
    manager.SetControlTakeoverMode(3, 4, kTakeoverKnob);
    EXPECT_EQ(manager.GetCCAssignment(3, 4, true).mTakeoverMode, kTakeoverKnob);
    manager.SetMIDICCRange(0.25f, 0.75f, 3, 4, false);
    EXPECT_EQ(listener.rangeChanges, 1);
    EXPECT_FLOAT_EQ(manager.GetAssignmentMinimum(3, 4), 32.0f / 127.0f);
    manager.RemoveListener(&listener);
}

} // namespace
} // namespace Norvane::JuceNorvaneLib

namespace Norvane::JuceNorvaneLib {
namespace {

TEST(MidiConfigManagerTest, ControllerLayoutsSelectTheirDefaultOrTheirFamilysFactoryConfiguration)
{
    EXPECT_EQ(MidiConfigManager::GetMidiControllerIndex("Generic 9 Knobs + 9 Faders"), 2);
    EXPECT_EQ(MidiConfigManager::GetMidiControllerIndex("Factory"), 14);
    EXPECT_EQ(MidiConfigManager::GetMidiControllerIndex("Palisade mk3"), 9);
    EXPECT_EQ(MidiConfigManager::GetMidiControllerIndex("Palisade Essential mk3"), 10);
    {
        testing::LogCapture log;
        EXPECT_EQ(MidiConfigManager::GetMidiControllerIndex("Theremin"), 0);
        EXPECT_TRUE(log.Contains("Unknown midi controller name required Theremin"));
    }
    // Every hardware model belongs to a family of its own (not the generic one).
    for (size_t index = 3; index < MidiControllerNameTable.size(); ++index)
    {
        if (index != 14)
        {
            EXPECT_NE(MidiConfigManager::GetMidiControllerFamily(std::string(MidiControllerNameTable[index])), 0)
                << MidiControllerNameTable[index];
        }
    }
    EXPECT_EQ(MidiConfigManager::GetMidiControllerFamily("Generic 9 Knobs"), 0);
    EXPECT_EQ(MidiConfigManager::GetMidiControllerFamily("Theremin"), 0);

    MidiConfigManager manager;
    RecordingListener listener;
    manager.AddListener(&listener);
    manager.GetConfigs(false) = {Config("Generic", true), Config("Palisade", true), Config("Mine", false)};
    manager.SelectMidiConfigForController("Palisade mk3");
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Palisade");
    EXPECT_TRUE(manager.GetCurrentMidiConfig(false).mFactory);
    manager.mControllerDefaultConfigs[9] = "Mine";
    manager.SelectMidiConfigForController("Palisade mk3");
    EXPECT_EQ(manager.GetCurrentMidiConfig(false).mName, "Mine");
    EXPECT_FALSE(manager.GetCurrentMidiConfig(false).mFactory);
    EXPECT_EQ(listener.configChanges, 2);
    manager.RemoveListener(&listener);
}

} // namespace
} // namespace Norvane::JuceNorvaneLib

namespace Norvane::JuceNorvaneLib {
namespace {

TEST(MidiConfigManagerTest, TheControllerPathAllocatesNothing)
{
    MidiConfigManager manager;
    manager.SetConfigsLoaded(true);
    manager.SetMIDICCAssigned(kP, 7, 0, false, false);
    manager.GetCurrentMidiConfig(true).SetName("Keys");
    manager.GetCurrentMidiConfig(true).SetCCAssignment(8, 0, 5, false, false);
    manager.PublishControllerLookup();
    float value = 0.5f;
    int applied = 0;
    testing::AllocationCounter counter;
    for (int32_t mode : {kTakeoverNone, kTakeoverHook, kTakeoverScale, kTakeoverLegacyRelative, kTakeoverGlobal})
        for (int32_t cc : {7, 8, 9, 130})
        {
            const MidiCCAssignmentInfo info = manager.GetCCAssignment(cc, 0, true);
            applied += manager.ApplyTakeoverMode(1, cc, 0, mode, 0.3f, value) ? 1 : 0;
            applied += info.mAssigned ? 1 : 0;
        }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_GT(applied, 0);
}

// The caught check compares exactly: a parameter that quantises the value it is given (here to
// steps of 1/10) no longer holds the manager's last output, so the next controller value waits again
// unless it lands within 1/128 of the parameter.
TEST(MidiConfigManagerTest, AQuantisingParameterMakesTheControllerCatchItAgain)
{
    MidiConfigManager manager;
    float parameter = 0.6f;
    auto send = [&](float incoming) {
        float value = parameter;
        const bool applied = manager.ApplyTakeoverMode(0, 1, 0, kTakeoverHook, incoming, value);
        if (applied)
            parameter = std::round(value * 10.0f) / 10.0f;
        return applied;
    };
    EXPECT_TRUE(send(0.601f)); // within 1/128: caught, and the parameter keeps 0.6
    EXPECT_FLOAT_EQ(parameter, 0.6f);
    EXPECT_EQ(manager.GetTakeoverState(0, 1, 0).mStatus, 1);
    EXPECT_FALSE(send(0.66f)); // 0.6 != 0.601: the state starts over and waits
    EXPECT_EQ(manager.GetTakeoverState(0, 1, 0).mStatus, 0);
    EXPECT_TRUE(send(0.595f)); // applied again only within 1/128
    EXPECT_FLOAT_EQ(parameter, 0.6f);
}

} // namespace
} // namespace Norvane::JuceNorvaneLib
