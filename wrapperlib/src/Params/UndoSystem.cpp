#include "wrapperlib/src/Params/UndoSystem.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/src/Params/PresetUndoableChange.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <exception>
#include <utility>

namespace Norvane::WrapperLib {

namespace {

int64_t SteadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool PostToMessageThread(std::function<void()> task)
{
    return juce::MessageManager::callAsync(std::move(task));
}

bool IsPresetChange(const UndoableChange& change)
{
    return dynamic_cast<const PresetUndoableChange*>(&change) != nullptr;
}

// For an undo walk: the preset load of the transaction at which the walk starts undoing it, with
// the applied count that skips the changes it made irrelevant. Reverse order: the first load, the
// later changes skipped; recording order: the last load, the earlier changes skipped.
bool SeekPresetChangeForUndo(UndoTransaction& transaction)
{
    const size_t count = transaction.GetChangeCount();
    if (transaction.mReverseUndoOrder)
    {
        for (size_t i = 0; i < count; ++i)
            if (IsPresetChange(transaction.GetChange(i)))
            {
                transaction.mApplied = static_cast<int32_t>(i + 1);
                return true;
            }
        return false;
    }
    for (size_t i = count; i-- > 0;)
        if (IsPresetChange(transaction.GetChange(i)))
        {
            transaction.mApplied = static_cast<int32_t>(count - i);
            return true;
        }
    return false;
}

} // namespace

UndoSystem::UndoSystem()
    : UndoSystem(&SteadyNowNs, &PostToMessageThread)
{
}

UndoSystem::UndoSystem(Clock clock, Poster poster)
    : mClock(std::move(clock))
    , mPoster(std::move(poster))
{
}

// mAlive expires here, so a resumption still queued finds the system gone.
UndoSystem::~UndoSystem() = default;

// ----- Recording -----

bool UndoSystem::IsRecordingGateOpen() const
{
    const int64_t now = Now();
    return !mBusy && now - mLastUndoRedoTime >= kMergeWindowNs && mEnabled && now - mClearTime >= kQuietAfterClearNs;
}

void UndoSystem::AddChange(std::unique_ptr<UndoableChange> change)
{
    if (!change || !IsRecordingGateOpen())
        return;

    const int64_t now = Now();
    const bool recent = now - mLastChangeTime < kMergeWindowNs;
    mLastChangeTime = now;

    if (mNextNameSet && now - mNextNameTime < kMergeWindowNs)
    {
        mForceNewTransaction = true;
        mPendingTransactionName = mNextTransactionName;
    }
    mNextNameSet = false;

    const bool joinsLast = CanUndo() && !CanRedo() && !mForceNewTransaction &&
                           (mInTransaction || recent || (!mEditedIds.empty() && !mGestureWithoutChange));
    if (joinsLast)
    {
        mTransactions.back()->AddChange(std::move(change));
    }
    else
    {
        mTransactions.resize(static_cast<size_t>(mCurrentIndex));
        auto transaction = std::make_unique<UndoTransaction>(mPendingTransactionName, true);
        if (mInTransaction)
            transaction->mReverseUndoOrder = mPendingReverseOrder;
        transaction->AddChange(std::move(change));
        mTransactions.push_back(std::move(transaction));
        mCurrentIndex = static_cast<int32_t>(mTransactions.size());
        mForceNewTransaction = false;
        mPendingTransactionName.clear();
    }

    mGestureWithoutChange = false;
    PruneEmptyTransactions();
    NotifyListeners();
}

void UndoSystem::AddLambdaChange(std::function<bool()> redo, std::function<bool()> undo, const std::string& name)
{
    AddChange(std::make_unique<LambdaUndoableChange>(std::move(redo), std::move(undo), name));
}

void UndoSystem::BeginEditGesture(uint32_t paramId)
{
    if (mEditedIds.empty())
        mGestureWithoutChange = true;
    mEditedIds.insert(paramId);
}

void UndoSystem::EndEditGesture(uint32_t paramId)
{
    mEditedIds.erase(paramId);
    if (!mGestureWithoutChange)
        mLastChangeTime = Now();
    PruneEmptyTransactions();
}

void UndoSystem::PruneEmptyTransactions()
{
    if (!mEditedIds.empty())
        return;
    int32_t emptyBeforeCurrent = 0;
    for (int32_t i = 0; i < mCurrentIndex; ++i)
        if (mTransactions[static_cast<size_t>(i)]->IsEmpty())
            ++emptyBeforeCurrent;
    const size_t countBefore = mTransactions.size();
    std::erase_if(mTransactions, [](const std::unique_ptr<UndoTransaction>& t) { return t->IsEmpty(); });
    mCurrentIndex -= emptyBeforeCurrent;
    if (mTransactions.size() != countBefore)
        NotifyListeners();
}

// ----- Transactions -----

void UndoSystem::BeginTransaction(const std::string& name, bool reverseUndoOrder)
{
    mInTransaction = true;
    mForceNewTransaction = true;
    mPendingReverseOrder = reverseUndoOrder;
    mPendingTransactionName = name;
    mNextNameSet = false;
}

void UndoSystem::EndTransaction(bool allowMerge)
{
    mInTransaction = false;
    mForceNewTransaction = !allowMerge;
    mPendingTransactionName.clear();
}

void UndoSystem::SetNextTransactionName(const std::string& name)
{
    if (mInTransaction)
        return;
    mNextTransactionName = name;
    mNextNameTime = Now();
    mNextNameSet = true;
}

bool UndoSystem::HasPendingTransactionName() const
{
    return mNextNameSet && Now() - mNextNameTime < kMergeWindowNs;
}

bool UndoSystem::WillStartNewTransaction() const
{
    if (!IsRecordingGateOpen())
        return false;
    if (!CanUndo() || CanRedo() || mForceNewTransaction)
        return true;
    if (mInTransaction)
        return false;
    if (Now() - mLastChangeTime < kMergeWindowNs)
        return false;
    return mEditedIds.empty() || mGestureWithoutChange;
}

void UndoSystem::SetReverseUndoOrder(bool reverse)
{
    if (!IsRecordingGateOpen())
        return;
    if (mForceNewTransaction)
        mPendingReverseOrder = reverse;
    else if (!mTransactions.empty())
        mTransactions.back()->mReverseUndoOrder = reverse;
}

// ----- History -----

std::string UndoSystem::GetTransactionName(uint64_t index) const
{
    if (index == 0)
        return "Initial State";
    if (index > mTransactions.size())
        return {};
    const UndoTransaction& transaction = *mTransactions[index - 1];
    if (!transaction.mName.empty())
        return transaction.mName;
    if (transaction.IsEmpty())
        return "<Empty Transaction>";
    std::string name;
    for (size_t i = 0; i < transaction.GetChangeCount(); ++i)
    {
        if (!name.empty())
            name += " | ";
        name += transaction.GetChange(i).GetName();
    }
    return name;
}

void UndoSystem::Undo()
{
    if (CanUndo())
        GoTo(static_cast<uint32_t>(mCurrentIndex - 1));
}

void UndoSystem::Redo()
{
    if (CanRedo())
        GoTo(static_cast<uint32_t>(mCurrentIndex + 1));
}

void UndoSystem::Clear()
{
    mBusy = true;
    // A walk suspended on a refusing change must never resume on the destroyed transactions.
    ++mWalkGeneration;
    mRefusingSince = -1;
    mTransactions.clear();
    mCurrentIndex = 0;
    mTargetIndex = 0;
    mClearTime = Now();
    mBusy = false;
    NotifyListeners();
}

void UndoSystem::GoTo(uint32_t index)
{
    if (index > mTransactions.size() || mBusy)
        return;
    mTargetIndex = static_cast<int32_t>(index);
    mBusy = true;
    mRefusingSince = -1;
    SkipAcrossPresetLoads();
    RunToTarget();
}

void UndoSystem::SkipAcrossPresetLoads()
{
    if (mCurrentIndex > mTargetIndex)
    {
        // The earliest load on the way back restores everything recorded after it.
        for (int32_t j = mTargetIndex; j < mCurrentIndex; ++j)
        {
            if (!SeekPresetChangeForUndo(*mTransactions[static_cast<size_t>(j)]))
                continue;
            for (int32_t k = j + 1; k < mCurrentIndex; ++k)
                mTransactions[static_cast<size_t>(k)]->mApplied = 0;
            mCurrentIndex = j + 1;
            return;
        }
    }
    else if (mCurrentIndex < mTargetIndex)
    {
        // The latest load on the way forward sets everything recorded before it.
        for (int32_t j = mTargetIndex - 1; j >= mCurrentIndex; --j)
        {
            UndoTransaction& transaction = *mTransactions[static_cast<size_t>(j)];
            for (size_t i = transaction.GetChangeCount(); i-- > 0;)
            {
                if (!IsPresetChange(transaction.GetChange(i)))
                    continue;
                transaction.mApplied = static_cast<int32_t>(i);
                for (int32_t k = mCurrentIndex; k < j; ++k)
                {
                    UndoTransaction& skipped = *mTransactions[static_cast<size_t>(k)];
                    skipped.mApplied = static_cast<int32_t>(skipped.GetChangeCount());
                }
                mCurrentIndex = j;
                return;
            }
        }
    }
}

void UndoSystem::RunToTarget()
{
    bool completed = false;
    try
    {
        completed = StepTowardsTarget();
    }
    catch (const std::exception& error)
    {
        AbandonWalk(error.what());
        return;
    }
    catch (...)
    {
        AbandonWalk("unknown exception");
        return;
    }
    if (completed)
        EndWalk();
    else
        OnChangeRefused();
}

bool UndoSystem::StepTowardsTarget()
{
    while (mCurrentIndex > mTargetIndex)
    {
        UndoTransaction& transaction = *mTransactions[static_cast<size_t>(mCurrentIndex - 1)];
        bool refused = false;
        while (transaction.mApplied > 0)
        {
            const size_t index = transaction.mReverseUndoOrder
                                     ? static_cast<size_t>(transaction.mApplied - 1)
                                     : transaction.GetChangeCount() - static_cast<size_t>(transaction.mApplied);
            if (!transaction.GetChange(index).Undo())
            {
                refused = true;
                break;
            }
            --transaction.mApplied;
            mRefusingSince = -1;
        }
        mLastUndoRedoTime = Now();
        if (refused)
            return false;
        --mCurrentIndex;
    }
    while (mCurrentIndex < mTargetIndex)
    {
        UndoTransaction& transaction = *mTransactions[static_cast<size_t>(mCurrentIndex)];
        bool refused = false;
        while (static_cast<size_t>(transaction.mApplied) < transaction.GetChangeCount())
        {
            if (!transaction.GetChange(static_cast<size_t>(transaction.mApplied)).Redo())
            {
                refused = true;
                break;
            }
            ++transaction.mApplied;
            mRefusingSince = -1;
        }
        mLastUndoRedoTime = Now();
        if (refused)
            return false;
        ++mCurrentIndex;
    }
    return true;
}

void UndoSystem::OnChangeRefused()
{
    const int64_t now = Now();
    if (mRefusingSince < 0)
        mRefusingSince = now;
    else if (now - mRefusingSince >= kRefusalLimitNs)
    {
        AbandonWalk("a change kept refusing for 10 s");
        return;
    }
    ScheduleRun();
}

void UndoSystem::ScheduleRun()
{
    const std::weak_ptr<bool> alive = mAlive;
    const uint64_t generation = mWalkGeneration;
    const bool posted = mPoster && mPoster([this, alive, generation] {
        if (alive.expired() || generation != mWalkGeneration || !mBusy)
            return;
        RunToTarget();
    });
    if (!posted)
        AbandonWalk("the walk could not be resumed on the message thread");
}

void UndoSystem::AbandonWalk(const std::string& reason)
{
    mLastUndoRedoTime = Now();
    NORVANE_LOG_LOC("undo", CLog::Error, "Undo walk abandoned at position ", mCurrentIndex, " (target ", mTargetIndex,
                    "): ", reason);
    mTargetIndex = mCurrentIndex;
    EndWalk();
}

void UndoSystem::EndWalk()
{
    mRefusingSince = -1;
    mBusy = false;
    NotifyListeners();
}

} // namespace Norvane::WrapperLib
