// UndoSystem: the editing history of one plug-in instance (IUndoSystem): parameter edits, preset
// loads and the edits that components describe with two callables.
//
// The plug-in object owns exactly one, records every undoable edit into it after carrying it out
// and hands it out through IUndoSystemGetter:
//
//     UndoSystem undo;                                  // product: steady clock, message-thread posts
//     undo.BeginEditGesture(id);                        // from the parameter's begin-edit
//     undo.AddChange(std::make_unique<ParameterUndoableChange>(id, before, after, params, presets));
//     undo.EndEditGesture(id);
//     undo.GoTo(0);                                     // back to the initial state
//
// Merging: a change joins the last transaction when it comes within 120 ms of the previous one,
// while a transaction is open (BeginTransaction, ContinueLastTransaction) or inside an edit gesture
// that already recorded a change; otherwise it opens a new transaction and the redo history is lost.
// Changes of one parameter inside one transaction merge into one.
//
// Recording gate: a change is accepted only when no walk runs, at least 120 ms after the last undo
// or redo step, at least 3 s after Clear, and while enabled; a refused change is destroyed silently.
//
// Walks (Undo, Redo, GoTo) undo or redo whole transactions. A change that answers false suspends
// the walk: the system stays busy and the walk resumes from that change on the message thread
// (the injected poster), for at most 10 s of refusals by the same change; then, and when a change
// throws, the walk is abandoned at that change (busy cleared, listeners told, logged in category
// "undo"). Clear and destruction cancel a pending resumption.
//
// Time comes from the injected monotonic clock in nanoseconds.
//
// Threading: message thread only; no locking.
#pragma once

#include "jucenorvanelib/src/Undo/IUndoSystem.h"
#include "wrapperlib/src/Params/UndoTransaction.h"
#include "wrapperlib/src/Params/UndoableChange.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Norvane::WrapperLib {

class UndoSystem : public JuceNorvaneLib::IUndoSystem
{
public:
    // Monotonic time in nanoseconds.
    using Clock = std::function<int64_t()>;
    // Queues a task on the message thread; false when it could not be queued.
    using Poster = std::function<bool(std::function<void()>)>;

    static constexpr int64_t kMergeWindowNs = 120'000'000;
    static constexpr int64_t kQuietAfterClearNs = 3'000'000'000;
    // How long one change may keep answering false before its walk is abandoned.
    static constexpr int64_t kRefusalLimitNs = 10'000'000'000;

    // The product's: std::chrono::steady_clock and juce::MessageManager::callAsync.
    UndoSystem();
    UndoSystem(Clock clock, Poster poster);
    ~UndoSystem() override;

    UndoSystem(const UndoSystem&) = delete;
    UndoSystem& operator=(const UndoSystem&) = delete;

    // Records a change already carried out (never executes it); takes ownership, and destroys it
    // when it is refused or merged.
    void AddChange(std::unique_ptr<UndoableChange> change);
    // Bracket every recordable parameter gesture.
    void BeginEditGesture(uint32_t paramId);
    void EndEditGesture(uint32_t paramId);

    // ----- JuceNorvaneLib::IUndoSystem -----
    void AddLambdaChange(std::function<bool()> redo, std::function<bool()> undo, const std::string& name) override;
    bool IsEnabled() const override { return mEnabled; }
    void SetEnabled(bool enabled) override { mEnabled = enabled; }
    int32_t GetCurrentIndex() const override { return mCurrentIndex; }
    uint64_t GetTransactionCount() const override { return mTransactions.size(); }
    std::string GetTransactionName(uint64_t index) const override;
    void Undo() override;
    bool CanUndo() const override { return mCurrentIndex > 0; }
    void Redo() override;
    bool CanRedo() const override { return static_cast<uint64_t>(mCurrentIndex) < mTransactions.size(); }
    bool IsBusy() const override { return mBusy; }
    void Clear() override;
    void GoTo(uint32_t index) override;
    void BeginTransaction(const std::string& name, bool reverseUndoOrder) override;
    void EndTransaction(bool allowMerge) override;
    void SetNextTransactionName(const std::string& name) override;
    void ContinueLastTransaction() override { mInTransaction = true; }
    void TouchLastChangeTime() override { mLastChangeTime = Now(); }
    bool IsInTransaction() const override { return mInTransaction; }
    bool HasPendingTransactionName() const override;
    bool WillStartNewTransaction() const override;
    void SetReverseUndoOrder(bool reverse) override;

private:
    int64_t Now() const { return mClock(); }
    bool IsRecordingGateOpen() const;
    void PruneEmptyTransactions();
    // Steps 1 and 2 of a walk: skips the transactions that a preset load makes irrelevant.
    void SkipAcrossPresetLoads();
    // Undoes or redoes transactions until the target or a refusal; ends the walk when done.
    void RunToTarget();
    // False when a change refused; throws what a change throws.
    bool StepTowardsTarget();
    void OnChangeRefused();
    void ScheduleRun();
    void AbandonWalk(const std::string& reason);
    void EndWalk();

    int32_t mCurrentIndex = 0;
    int32_t mTargetIndex = 0;
    std::vector<std::unique_ptr<UndoTransaction>> mTransactions;
    bool mBusy = false;
    bool mInTransaction = false;
    bool mPendingReverseOrder = true;
    bool mForceNewTransaction = false;
    bool mEnabled = true;
    std::string mPendingTransactionName;
    std::set<uint32_t> mEditedIds;
    bool mGestureWithoutChange = false;
    int64_t mLastChangeTime = 0;
    int64_t mLastUndoRedoTime = 0;
    std::string mNextTransactionName;
    bool mNextNameSet = false;
    int64_t mNextNameTime = 0;
    int64_t mClearTime = 0;

    Clock mClock;
    Poster mPoster;
    // Since when the change that suspends the walk keeps refusing; -1 when none does.
    int64_t mRefusingSince = -1;
    // Bumped by Clear: a resumption posted before it does nothing.
    uint64_t mWalkGeneration = 0;
    // Expires with the system: a resumption posted before does nothing.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Norvane::WrapperLib
