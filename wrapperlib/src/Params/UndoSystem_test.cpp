#include "wrapperlib/src/Params/UndoSystem.h"

#include "basictools/testsupport/LogCapture.h"
#include "jucenorvanelib/src/Preset/IPresetManager.h"
#include "jucenorvanelib/src/Preset/PresetData.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/Params/ParameterUndoableChange.h"
#include "wrapperlib/src/Params/PresetUndoableChange.h"
#include "wrapperlib/src/testsupport/ManualMessageQueue.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"
#include "wrapperlib/src/testsupport/TestParamManager.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;
using Norvane::JuceNorvaneLib::IPresetManager;
using Norvane::JuceNorvaneLib::IUndoSystem;
using Norvane::JuceNorvaneLib::PresetBrowserController;
using Norvane::JuceNorvaneLib::PresetData;
using Norvane::JuceNorvaneLib::PresetDataId;

namespace {

constexpr int64_t kMs = 1'000'000;

struct CountingListener : IUndoSystem::Listener
{
    void OnUndoSystemChanged() override { ++mCount; }
    int mCount = 0;
};

struct BrowserLoad
{
    int mAsynchronous;
    int mPart;
    std::string mPath;
    int mFlags;
    bool mFromUndo;
    bool mManagerFlag;
};

class FakePresetManager;

class FakeBrowserController : public PresetBrowserController
{
public:
    explicit FakeBrowserController(FakePresetManager& manager)
        : mManager(manager)
    {
    }
    inline bool LoadPresetFromPath(int asynchronous, int part, const std::string& path, int flags,
                                   bool fromUndo) override;

private:
    FakePresetManager& mManager;
};

// Writes "temporary files" into memory: the path names the preset, the written preset is kept.
class FakePresetManager : public IPresetManager
{
public:
    void InstallBrowser() { SetPresetBrowserController(std::make_unique<FakeBrowserController>(*this)); }

    void SelectPreset(int32_t ignored, uint32_t part, int32_t subIndex) override
    {
        mSelections.push_back({ignored, static_cast<int32_t>(part), subIndex});
    }
    bool WritePresetToTempFile(std::string& path, const PresetData& preset) override
    {
        if (mFailWrites)
            return false;
        path = "/presets/tmp/" + preset.mId.mName + ".preset";
        mWritten.push_back(preset.mId.mName);
        return true;
    }
    void RemoveTemporaryFolder() override { ++mTemporaryFolderRemovals; }

    std::vector<std::vector<int32_t>> mSelections;
    std::vector<std::string> mWritten;
    std::vector<BrowserLoad> mLoads;
    int mTemporaryFolderRemovals = 0;
    bool mFailWrites = false;
};

bool FakeBrowserController::LoadPresetFromPath(int asynchronous, int part, const std::string& path, int flags,
                                               bool fromUndo)
{
    mManager.mLoads.push_back({asynchronous, part, path, flags, fromUndo, mManager.IsLoadingFromUndo()});
    return true;
}

PresetData MakePreset(const std::string& name, const std::vector<std::string>& slotNames = {})
{
    PresetData preset;
    preset.mId.mName = name;
    for (const std::string& slotName : slotNames)
    {
        PresetDataId child;
        child.mName = slotName;
        preset.mChildren.push_back(child);
    }
    return preset;
}

// A history over a small instrument, with a fake clock that starts well past the quiet time of a
// clear at 0, and the message queue of the test manager.
struct Fixture
{
    Fixture()
    {
        level = MakeInternalParamId(0, instrument.AddInternalFloat("Level", 0.1f) & ~kInternalParamIdBit);
        mode = instrument.AddVstList("Mode", {"Saw", "Square", "Noise"});
        cutoff = instrument.AddVstFloat("Cutoff", 0.5f);
        sample = MakeInternalParamId(0, instrument.AddInternalData("Sample", "abc") & ~kInternalParamIdBit);
        ParamDescriptor gain = TestInstrument::MakeFloatDescriptor("Gain", 0.5f);
        gain.mUnit = "dB";
        gain.mMapping = Norvane::MappingTools::MappedRange(-24.0f, 24.0f, 1, 1.0f);
        this->gain = instrument.AddVst(gain);
        params.SetSlotInstrument(0, instrument.GetId());
        undo.AddListener(&listener);
    }
    ~Fixture() { undo.RemoveListener(&listener); }

    void Advance(int64_t ms) { now += ms * kMs; }

    // Edits the parameter the way the plug-in object does and records the edit.
    void Edit(uint32_t id, float value)
    {
        ParamValue before = params.GetParamInterface(id).GetValue();
        params.SetParamValue(kOriginHost, id, ParamValue(value));
        undo.AddChange(std::make_unique<ParameterUndoableChange>(id, before, ParamValue(value), params, &presets));
    }

    float Value(uint32_t id) { return params.GetParamInterface(id).GetValue().GetFloat(); }

    void AddLambda(const std::string& name, std::function<bool()> redo = [] { return true; },
                   std::function<bool()> undoFunction = [] { return true; })
    {
        undo.AddLambdaChange(std::move(redo), std::move(undoFunction), name);
    }

    TestInstrument instrument;
    uint32_t level = 0;
    uint32_t mode = 0;
    uint32_t cutoff = 0;
    uint32_t sample = 0;
    uint32_t gain = 0;
    TestParamManager params;
    FakePresetManager presets;
    ManualMessageQueue queue;
    int64_t now = 10'000 * kMs;
    UndoSystem undo{[this] { return now; },
                    [this](std::function<void()> task) {
                        queue.Post(std::move(task));
                        return true;
                    }};
    CountingListener listener;
};

TEST(UndoSystem, ANewHistoryIsAtItsInitialState)
{
    Fixture f;
    EXPECT_EQ(f.undo.GetTransactionName(0), "Initial State");
    EXPECT_EQ(f.undo.GetTransactionCount(), 0u);
    EXPECT_EQ(f.undo.GetCurrentIndex(), 0);
    EXPECT_FALSE(f.undo.CanUndo());
    EXPECT_FALSE(f.undo.CanRedo());
    EXPECT_FALSE(f.undo.IsBusy());
    EXPECT_TRUE(f.undo.IsEnabled());
}

TEST(UndoSystem, EditsOfOneParameterWithin120MsMergeIntoOneNamedChange)
{
    Fixture f;
    f.Edit(f.level, 0.2f);
    f.Advance(50);
    f.Edit(f.level, 0.3f);
    f.Advance(50);
    f.Edit(f.level, 0.5f);
    ASSERT_EQ(f.undo.GetTransactionCount(), 1u);
    EXPECT_EQ(f.undo.GetTransactionName(1), "Level : 0.100 > 0.500");
    EXPECT_EQ(f.listener.mCount, 3);

    f.Advance(200);
    f.Edit(f.level, 0.6f);
    ASSERT_EQ(f.undo.GetTransactionCount(), 2u);
    EXPECT_EQ(f.undo.GetTransactionName(2), "Level : 0.500 > 0.600");

    f.undo.Undo();
    f.undo.Undo();
    EXPECT_EQ(f.undo.GetCurrentIndex(), 0);
    EXPECT_FLOAT_EQ(f.Value(f.level), 0.1f);
    f.Advance(200);
    f.undo.GoTo(2);
    EXPECT_FLOAT_EQ(f.Value(f.level), 0.6f);
}

TEST(UndoSystem, ChangeNamesShowValueNamesHostTextsAndBlocks)
{
    Fixture f;
    f.Edit(f.mode, 0.0f);
    f.Advance(20);
    f.Edit(f.mode, 0.9f);
    f.Advance(200);
    f.Edit(f.cutoff, 0.25f);
    f.Advance(200);
    const ParamValue before = f.params.GetParamInterface(f.sample).GetValue();
    f.undo.AddChange(std::make_unique<ParameterUndoableChange>(f.sample, before, ParamValue("xyz", 3), f.params,
                                                               &f.presets));
    f.Advance(200);
    f.Edit(f.gain, 0.75f);
    ASSERT_EQ(f.undo.GetTransactionCount(), 4u);
    EXPECT_EQ(f.undo.GetTransactionName(4), "Gain : 0.000 dB > 12.0 dB");
    EXPECT_EQ(f.undo.GetTransactionName(1), "Mode : Saw > Noise");
    EXPECT_EQ(f.undo.GetTransactionName(2), "Cutoff : 0.500 > 0.250");
    EXPECT_EQ(f.undo.GetTransactionName(3), "Sample modified");
}

TEST(UndoSystem, UndoAndRedoWriteBackAsAGestureWithOrigin2AndMarkThePresetModified)
{
    Fixture f;
    f.Edit(f.cutoff, 0.8f);
    f.params.ClearRecords();
    f.undo.Undo();
    ASSERT_EQ(f.params.GetAppliedEdits().size(), 1u);
    EXPECT_EQ(f.params.GetAppliedEdits()[0].mOrigin, kOriginBookkeeping);
    EXPECT_FLOAT_EQ(f.Value(f.cutoff), 0.5f);
    ASSERT_EQ(f.params.GetCalls().size(), 2u);
    EXPECT_EQ(f.params.GetCalls()[0].mName, "BeginEdit");
    EXPECT_EQ(f.params.GetCalls()[0].mOrigin, kOriginBookkeeping);
    EXPECT_EQ(f.params.GetCalls()[1].mName, "EndEdit");
    EXPECT_EQ(f.presets.mSelections, (std::vector<std::vector<int32_t>>{{-1, 0, -1}}));

    f.Advance(200);
    f.undo.Redo();
    EXPECT_FLOAT_EQ(f.Value(f.cutoff), 0.8f);
    EXPECT_EQ(f.presets.mSelections.size(), 2u);
}

TEST(UndoSystem, SlowEditsInsideAGestureJoinOneTransaction)
{
    Fixture f;
    f.Edit(f.level, 0.9f); // an earlier, separate entry
    f.Advance(500);
    f.undo.BeginEditGesture(f.cutoff);
    f.Edit(f.cutoff, 0.6f);
    f.Advance(400);
    f.Edit(f.cutoff, 0.7f);
    f.Advance(400);
    f.Edit(f.cutoff, 0.8f);
    f.undo.EndEditGesture(f.cutoff);
    ASSERT_EQ(f.undo.GetTransactionCount(), 2u);
    EXPECT_EQ(f.undo.GetTransactionName(2), "Cutoff : 0.500 > 0.800");
}

TEST(UndoSystem, AKnobMovedAwayAndBackIsPrunedAtTheEndOfTheGesture)
{
    Fixture f;
    f.Edit(f.level, 0.9f);
    f.Advance(500);
    f.undo.BeginEditGesture(f.cutoff);
    f.Edit(f.cutoff, 0.7f);
    f.Advance(300);
    f.Edit(f.cutoff, 0.5f); // back to the start value: the change has no effect and is removed
    ASSERT_EQ(f.undo.GetTransactionCount(), 2u);
    EXPECT_EQ(f.undo.GetTransactionName(2), "<Empty Transaction>");
    EXPECT_EQ(f.undo.GetCurrentIndex(), 2);

    const int before = f.listener.mCount;
    f.undo.EndEditGesture(f.cutoff);
    EXPECT_EQ(f.undo.GetTransactionCount(), 1u);
    EXPECT_EQ(f.undo.GetCurrentIndex(), 1);
    EXPECT_EQ(f.listener.mCount, before + 1);
    EXPECT_EQ(f.undo.GetTransactionName(1), "Level : 0.100 > 0.900");
}

TEST(UndoSystem, PruningBelowTheCurrentPositionCorrectsTheIndex)
{
    Fixture f;
    // An empty transaction left behind an open gesture of another parameter.
    f.undo.BeginEditGesture(f.cutoff);
    f.Edit(f.cutoff, 0.7f);
    f.Advance(300);
    f.Edit(f.cutoff, 0.5f);
    f.undo.BeginEditGesture(f.level);
    f.undo.EndEditGesture(f.cutoff);
    f.Advance(300);
    f.undo.BeginTransaction("Other", true);
    f.AddLambda("x");
    f.undo.EndTransaction(false);
    EXPECT_EQ(f.undo.GetTransactionCount(), 2u);
    EXPECT_EQ(f.undo.GetCurrentIndex(), 2);
    f.undo.EndEditGesture(f.level);
    EXPECT_EQ(f.undo.GetTransactionCount(), 1u);
    EXPECT_EQ(f.undo.GetCurrentIndex(), 1);
    EXPECT_EQ(f.undo.GetTransactionName(1), "Other");
}

TEST(UndoSystem, ANewChangeAfterUndosDestroysTheRedoHistory)
{
    Fixture f;
    for (const float value : {0.2f, 0.3f, 0.4f})
    {
        f.Edit(f.level, value);
        f.Advance(200);
    }
    f.undo.Undo();
    f.Advance(200);
    f.undo.Undo();
    f.Advance(200);
    EXPECT_EQ(f.undo.GetCurrentIndex(), 1);
    EXPECT_TRUE(f.undo.CanRedo());
    f.Edit(f.cutoff, 0.9f);
    EXPECT_EQ(f.undo.GetTransactionCount(), 2u);
    EXPECT_EQ(f.undo.GetCurrentIndex(), 2);
    EXPECT_FALSE(f.undo.CanRedo());
    EXPECT_EQ(f.undo.GetTransactionName(2), "Cutoff : 0.500 > 0.900");
}

TEST(UndoSystem, TheRecordingGateDropsChanges)
{
    struct Case
    {
        const char* mName;
        std::function<void(Fixture&)> mBefore;
    };
    const std::vector<Case> cases = {
        {"within 120 ms after an undo step",
         [](Fixture& f) {
             f.undo.Undo();
             f.Advance(100);
         }},
        {"within 3 s after Clear",
         [](Fixture& f) {
             f.undo.Clear();
             f.Advance(2900);
         }},
        {"while disabled", [](Fixture& f) { f.undo.SetEnabled(false); }},
        {"while busy",
         [](Fixture& f) {
             f.AddLambda("refuses", [] { return true; }, [] { return false; });
             f.Advance(200);
             f.undo.Undo();
             ASSERT_TRUE(f.undo.IsBusy());
             f.Advance(200);
         }},
    };
    for (const Case& c : cases)
    {
        Fixture f;
        f.Edit(f.level, 0.3f);
        f.Advance(200);
        c.mBefore(f);
        const uint64_t count = f.undo.GetTransactionCount();
        const int32_t index = f.undo.GetCurrentIndex();
        const int notified = f.listener.mCount;
        f.AddLambda("dropped");
        EXPECT_EQ(f.undo.GetTransactionCount(), count) << c.mName;
        EXPECT_EQ(f.undo.GetCurrentIndex(), index) << c.mName;
        EXPECT_EQ(f.listener.mCount, notified) << c.mName;
    }
    // Past the windows the gate opens again.
    Fixture f;
    f.undo.Clear();
    f.Advance(3000);
    f.AddLambda("accepted");
    EXPECT_EQ(f.undo.GetTransactionCount(), 1u);
}

TEST(UndoSystem, TransactionNamesFromChangesAndFromTheNextName)
{
    Fixture f;
    f.AddLambda("A");
    f.Advance(50);
    f.AddLambda("B");
    EXPECT_EQ(f.undo.GetTransactionName(1), "A | B");

    f.Advance(200);
    f.undo.SetNextTransactionName("Named");
    EXPECT_TRUE(f.undo.HasPendingTransactionName());
    f.Advance(50);
    f.AddLambda("C");
    EXPECT_EQ(f.undo.GetTransactionCount(), 2u);
    EXPECT_EQ(f.undo.GetTransactionName(2), "Named");

    f.Advance(200);
    f.undo.SetNextTransactionName("Dropped");
    f.Advance(200);
    EXPECT_FALSE(f.undo.HasPendingTransactionName());
    f.AddLambda("D");
    EXPECT_EQ(f.undo.GetTransactionCount(), 3u);
    EXPECT_EQ(f.undo.GetTransactionName(3), "D");
    f.Advance(50);
    f.AddLambda("E"); // the dropped name does not come back
    EXPECT_EQ(f.undo.GetTransactionName(3), "D | E");
}

TEST(UndoSystem, ExplicitTransactionsGroupAndOrderTheirChanges)
{
    Fixture f;
    std::vector<std::string> calls;
    const auto record = [&](const std::string& name) {
        f.AddLambda(
            name, [&calls, name] { calls.push_back("redo " + name); return true; },
            [&calls, name] { calls.push_back("undo " + name); return true; });
    };
    f.undo.BeginTransaction("Recording order", false);
    EXPECT_TRUE(f.undo.IsInTransaction());
    EXPECT_TRUE(f.undo.WillStartNewTransaction());
    record("a");
    f.Advance(1000);
    EXPECT_FALSE(f.undo.WillStartNewTransaction());
    record("b");
    f.undo.EndTransaction(false);
    EXPECT_TRUE(f.undo.WillStartNewTransaction());
    f.Advance(50);
    record("c"); // merge not allowed: a transaction of its own
    ASSERT_EQ(f.undo.GetTransactionCount(), 2u);
    EXPECT_EQ(f.undo.GetTransactionName(1), "Recording order");

    f.undo.GoTo(0);
    f.Advance(200);
    f.undo.GoTo(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"undo c", "undo a", "undo b", "redo a", "redo b", "redo c"}));

    // ContinueLastTransaction lets a late change join the last entry.
    f.Advance(1000);
    f.undo.ContinueLastTransaction();
    record("d");
    EXPECT_EQ(f.undo.GetTransactionCount(), 2u);
    EXPECT_EQ(f.undo.GetTransactionName(2), "c | d");
}

TEST(UndoSystem, UndoingAcrossAPresetLoadSkipsLaterTransactionsAndReloadsTheBeforePreset)
{
    Fixture f;
    f.presets.InstallBrowser();
    f.Edit(f.level, 0.2f);
    f.Advance(200);
    f.undo.AddChange(std::make_unique<PresetUndoableChange>(f.presets, true, MakePreset("Before"),
                                                            MakePreset("After"), 0, "", "", "", false));
    f.Advance(200);
    f.undo.AddChange(std::make_unique<PresetUndoableChange>(
        f.presets, false, MakePreset("After"), MakePreset("Multi", {"Left", "Right"}), 2, "", "", "", false));
    f.Advance(200);
    f.Edit(f.cutoff, 0.9f);
    f.Advance(200);
    int lambdaUndos = 0;
    f.AddLambda("late", [] { return true; }, [&] { ++lambdaUndos; return true; });
    f.Advance(200);
    ASSERT_EQ(f.undo.GetTransactionCount(), 5u);
    EXPECT_EQ(f.undo.GetTransactionName(2), "Preset Load : After");
    EXPECT_EQ(f.undo.GetTransactionName(3), "Preset Load (Part 2) : Right");

    f.params.ClearRecords();
    const int notified = f.listener.mCount;
    f.undo.GoTo(1);
    EXPECT_FALSE(f.undo.IsBusy());
    EXPECT_EQ(f.undo.GetCurrentIndex(), 1);
    EXPECT_EQ(lambdaUndos, 0);
    EXPECT_TRUE(f.params.GetAppliedEdits().empty()); // the cutoff edit is not undone one by one
    EXPECT_EQ(f.presets.mWritten, (std::vector<std::string>{"Before"}));
    ASSERT_EQ(f.presets.mLoads.size(), 1u);
    const BrowserLoad& load = f.presets.mLoads[0];
    EXPECT_EQ(load.mAsynchronous, 0);
    EXPECT_EQ(load.mPart, 0);
    EXPECT_EQ(load.mPath, "/presets/tmp/Before.preset");
    EXPECT_EQ(load.mFlags, 3);
    EXPECT_TRUE(load.mFromUndo);
    EXPECT_TRUE(load.mManagerFlag);
    EXPECT_FALSE(f.presets.IsLoadingFromUndo());
    EXPECT_EQ(f.presets.mTemporaryFolderRemovals, 1);
    // The load was marked modified before, so the undone load restores the mark.
    EXPECT_EQ(f.presets.mSelections, (std::vector<std::vector<int32_t>>{{-1, 0, -1}}));
    EXPECT_EQ(f.listener.mCount, notified + 1);

    // Redoing jumps to the last load on the way and redoes what follows it, one by one.
    f.Advance(200);
    f.params.ClearRecords();
    f.undo.GoTo(4);
    EXPECT_EQ(f.undo.GetCurrentIndex(), 4);
    EXPECT_EQ(f.presets.mWritten, (std::vector<std::string>{"Before", "Multi"}));
    ASSERT_EQ(f.params.GetAppliedEdits().size(), 1u);
    EXPECT_EQ(f.params.GetAppliedEdits()[0].mParamId, f.cutoff);
    EXPECT_FLOAT_EQ(f.Value(f.cutoff), 0.9f);
}

TEST(UndoSystem, AWalkWithoutBrowserControllerIsAbandonedAtThatChange)
{
    Norvane::testing::LogCapture log({"undo"});
    Fixture f;
    f.Edit(f.level, 0.2f);
    f.Advance(200);
    f.undo.AddChange(std::make_unique<PresetUndoableChange>(f.presets, false, MakePreset("Before"),
                                                            MakePreset("After"), 0, "", "", "", false));
    f.Advance(200);
    const int notified = f.listener.mCount;
    f.undo.GoTo(0);
    EXPECT_FALSE(f.undo.IsBusy());
    EXPECT_EQ(f.undo.GetCurrentIndex(), 2); // the load is still applied
    EXPECT_EQ(f.listener.mCount, notified + 1);
    EXPECT_TRUE(log.Contains("The preset Browser Controller hasn't been created yet"));
    EXPECT_FALSE(f.presets.IsLoadingFromUndo());
    EXPECT_FLOAT_EQ(f.Value(f.level), 0.2f);

    // A temporary file that cannot be written stops the walk too, before anything is loaded.
    f.presets.InstallBrowser();
    f.presets.mFailWrites = true;
    f.Advance(200);
    f.undo.GoTo(0);
    EXPECT_FALSE(f.undo.IsBusy());
    EXPECT_EQ(f.undo.GetCurrentIndex(), 2);
    EXPECT_TRUE(f.presets.mLoads.empty());
    EXPECT_TRUE(log.Contains("The temporary preset file of \"Before\" could not be written"));

    // Once both work the same walk completes.
    f.presets.mFailWrites = false;
    f.Advance(200);
    f.undo.GoTo(0);
    EXPECT_EQ(f.undo.GetCurrentIndex(), 0);
    EXPECT_FLOAT_EQ(f.Value(f.level), 0.1f);
}

TEST(UndoSystem, ARefusedUndoKeepsTheSystemBusyUntilTheWalkResumes)
{
    Fixture f;
    f.Edit(f.level, 0.2f);
    f.Advance(200);
    int attempts = 0;
    f.AddLambda("slow", [] { return true; }, [&] { return ++attempts >= 3; });
    f.Advance(200);
    const int notified = f.listener.mCount;
    f.undo.GoTo(0);
    EXPECT_TRUE(f.undo.IsBusy());
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(f.listener.mCount, notified);
    f.undo.GoTo(2); // refused while busy
    EXPECT_EQ(f.queue.RunPending(), 2u);
    EXPECT_EQ(attempts, 3);
    EXPECT_FALSE(f.undo.IsBusy());
    EXPECT_EQ(f.undo.GetCurrentIndex(), 0);
    EXPECT_FLOAT_EQ(f.Value(f.level), 0.1f);
    EXPECT_EQ(f.listener.mCount, notified + 1);
}

TEST(UndoSystem, AChangeThatKeepsRefusingIsGivenUpAfter10Seconds)
{
    Norvane::testing::LogCapture log({"undo"});
    Fixture f;
    int attempts = 0;
    f.AddLambda("stuck", [] { return true; }, [&] {
        ++attempts;
        f.Advance(1000);
        return false;
    });
    f.Advance(200);
    f.undo.Undo();
    f.queue.RunPending();
    EXPECT_FALSE(f.undo.IsBusy());
    EXPECT_EQ(f.undo.GetCurrentIndex(), 1);
    EXPECT_EQ(attempts, 11);
    EXPECT_TRUE(log.Contains("Undo walk abandoned"));
}

TEST(UndoSystem, ClearAndDestructionCancelAPendingWalk)
{
    int undos = 0;
    {
        Fixture f;
        f.AddLambda("refuses once", [] { return true; }, [&] { return ++undos > 1; });
        f.Advance(200);
        f.undo.Undo();
        ASSERT_TRUE(f.undo.IsBusy());
        f.undo.Clear();
        EXPECT_FALSE(f.undo.IsBusy());
        EXPECT_EQ(f.queue.RunPending(), 1u);
        EXPECT_EQ(undos, 1);
    }
    ManualMessageQueue queue;
    {
        int64_t now = 10'000 * kMs;
        UndoSystem undo([&] { return now; }, [&](std::function<void()> task) {
            queue.Post(std::move(task));
            return true;
        });
        undo.AddLambdaChange([] { return true; }, [&] { return ++undos > 2; }, "refuses");
        now += 200 * kMs;
        undo.Undo();
        ASSERT_TRUE(undo.IsBusy());
    }
    EXPECT_EQ(queue.RunPending(), 1u); // runs on a destroyed system: nothing happens
    EXPECT_EQ(undos, 2);
}

TEST(UndoSystem, ListenersAreToldOnlyAfterWhatChangesTheHistory)
{
    Fixture f;
    CountingListener second;
    f.undo.AddListener(&second);
    f.undo.AddListener(&second);
    f.AddLambda("a");
    EXPECT_EQ(second.mCount, 1);
    f.undo.SetEnabled(false);
    f.undo.BeginTransaction("t", true);
    f.undo.EndTransaction(true);
    f.undo.SetEnabled(true);
    EXPECT_EQ(second.mCount, 1);
    f.undo.RemoveListener(&second);
    f.undo.Clear();
    EXPECT_EQ(second.mCount, 1);
    EXPECT_EQ(f.listener.mCount, 2);
}

TEST(UndoSystem, ListenersRemovedDuringANotificationAreNotCalledAfterwards)
{
    // The set is ordered by address: the listeners of one array are told in index order.
    struct Listener : IUndoSystem::Listener
    {
        void OnUndoSystemChanged() override
        {
            ++mCount;
            for (Listener* other : mToRemove)
                mUndo->RemoveListener(other);
        }
        IUndoSystem* mUndo = nullptr;
        std::vector<Listener*> mToRemove;
        int mCount = 0;
    };
    Fixture f;
    std::vector<Listener> listeners(7);
    for (Listener& listener : listeners)
    {
        listener.mUndo = &f.undo;
        f.undo.AddListener(&listener);
        if (&listener != &listeners[3])
            listeners[3].mToRemove.push_back(&listener);
    }
    f.AddLambda("a");
    std::vector<int> counts;
    for (const Listener& listener : listeners)
        counts.push_back(listener.mCount);
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 1, 0, 0, 0}));
    f.undo.RemoveListener(&listeners[3]);
}

TEST(UndoSystem, GoToBeyondTheHistoryIsIgnored)
{
    Fixture f;
    f.AddLambda("a");
    const int notified = f.listener.mCount;
    f.undo.GoTo(2);
    EXPECT_EQ(f.undo.GetCurrentIndex(), 1);
    EXPECT_EQ(f.listener.mCount, notified);
    EXPECT_FALSE(f.undo.IsBusy());
}

} // namespace

namespace {

// The product's system: the steady clock, and the JUCE message queue, which refuses tasks while no
// message manager exists; a walk that cannot be resumed is abandoned rather than left busy.
TEST(UndoSystemProduct, AWalkThatCannotBeResumedIsAbandoned)
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        GTEST_SKIP() << "another test left a message manager";
    UndoSystem undo;
    undo.AddLambdaChange([] { return true; }, [] { return false; }, "refuses");
    ASSERT_EQ(undo.GetTransactionCount(), 1u);
    undo.Undo();
    EXPECT_FALSE(undo.IsBusy());
    EXPECT_EQ(undo.GetCurrentIndex(), 1);
}

} // namespace
