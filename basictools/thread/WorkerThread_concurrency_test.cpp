#include "basictools/thread/WorkerThread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Counts its runs and lets a test hold a run inside Execute until released.
class CountingWorker : public Norvane::WorkerThread<CountingWorker>
{
public:
    ~CountingWorker() override { Stop(); }

    void HoldNextRun()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mHold = true;
    }

    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mHold = false;
        }
        mChanged.notify_all();
    }

    // Waits until Execute has run `count` times (or is held inside run `count`); false on timeout.
    bool WaitForRuns(int count, bool held = false)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, 5s, [&] { return mRuns >= count && (!held || mHeld); });
    }

    int Runs() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRuns;
    }

    std::vector<bool> StopSeen() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mStopSeen;
    }

    std::string mThreadName;
    std::thread::id mThreadId;
    std::function<void()> mOnRun;

private:
    friend class Norvane::WorkerThread<CountingWorker>;

    void Execute()
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        std::unique_lock<std::mutex> lock(mMutex);
        mThreadName = name;
        mThreadId = std::this_thread::get_id();
        ++mRuns;
        mStopSeen.push_back(IsStopRequested());
        mHeld = mHold;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return !mHold; });
        mHeld = false;
        lock.unlock();
        if (mOnRun)
            mOnRun();
    }

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    int mRuns = 0;
    bool mHold = false;
    bool mHeld = false;
    std::vector<bool> mStopSeen;
};

TEST(WorkerThread, WorkRunsOnTheNamedThreadOncePerSignal)
{
    CountingWorker worker;
    worker.Start("AsyncPresetLoaderThread");
    for (int i = 1; i <= 5; ++i)
    {
        worker.Signal();
        ASSERT_TRUE(worker.WaitForRuns(i));
    }
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(worker.Runs(), 5);
    EXPECT_EQ(worker.mThreadName, "AsyncPresetLoad");
    EXPECT_EQ(worker.mThreadName.size(), 15u);
    EXPECT_NE(worker.mThreadId, std::this_thread::get_id());
}

TEST(WorkerThread, SignalsGivenWhileTheWorkRunsMakeOneMoreRun)
{
    CountingWorker worker;
    worker.Start("Coalesce");
    worker.HoldNextRun();
    worker.Signal();
    ASSERT_TRUE(worker.WaitForRuns(1, true));
    worker.Signal();
    worker.Signal();
    worker.Signal();
    worker.Release();
    ASSERT_TRUE(worker.WaitForRuns(2));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(worker.Runs(), 2);
}

TEST(WorkerThread, StopWakesAWaitingThreadOnceAndASecondStopDoesNothing)
{
    CountingWorker worker;
    worker.Start("Stopper");
    worker.Signal();
    ASSERT_TRUE(worker.WaitForRuns(1));
    // Let the thread go back to its wait.
    std::this_thread::sleep_for(50ms);
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.StopSeen(), (std::vector<bool>{false, true}));
    worker.Stop();
    EXPECT_EQ(worker.Runs(), 2);
}

TEST(WorkerThread, StopFromTheWorkFunctionThrowsResourceDeadlock)
{
    CountingWorker worker;
    std::error_code caught;
    bool threw = false;
    worker.mOnRun = [&] {
        if (threw)
            return;
        try
        {
            worker.Stop();
        }
        catch (const std::system_error& error)
        {
            threw = true;
            caught = error.code();
        }
    };
    worker.Start("SelfStop");
    worker.Signal();
    ASSERT_TRUE(worker.WaitForRuns(1));
    // The refused Stop changed nothing: the thread still answers signals.
    worker.Signal();
    ASSERT_TRUE(worker.WaitForRuns(2));
    EXPECT_TRUE(worker.IsRunning());
    worker.Stop(); // joins, so the handler above has finished
    EXPECT_TRUE(threw);
    EXPECT_EQ(caught, std::make_error_code(std::errc::resource_deadlock_would_occur));
}

TEST(WorkerThread, StartAgainStopsTheOldThreadFirst)
{
    CountingWorker worker;
    worker.Start("First");
    std::this_thread::sleep_for(10ms);
    worker.Start("Second");
    // A thread that was waiting when Stop came ran Execute once more, with the stop flag set.
    const int runsAfterRestart = worker.Runs();
    EXPECT_LE(runsAfterRestart, 1);
    worker.Signal();
    ASSERT_TRUE(worker.WaitForRuns(runsAfterRestart + 1));
    EXPECT_EQ(worker.mThreadName, "Second");
    EXPECT_FALSE(worker.StopSeen().back());
}

TEST(WorkerThread, DestructorOfAForgottenStopEndsTheThreadWithoutCallingTheOwner)
{
    // Owner that (wrongly) does not stop in its destructor: the base ends the thread quietly.
    struct Careless : Norvane::WorkerThread<Careless>
    {
        std::atomic<int>* runs = nullptr;
        void Execute() { runs->fetch_add(1); }
    };
    std::atomic<int> runs{0};
    {
        Careless worker;
        worker.runs = &runs;
        worker.Start("Careless");
        worker.Signal();
        for (int i = 0; i < 500 && runs.load() == 0; ++i)
            std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(runs.load(), 1);
}

TEST(WorkerThread, StartSignalStopLoopsFromSeveralSignallers)
{
    CountingWorker worker;
    for (int round = 0; round < 20; ++round)
    {
        worker.Start("Loop");
        std::vector<std::thread> signallers;
        for (int t = 0; t < 3; ++t)
            signallers.emplace_back([&worker] {
                for (int i = 0; i < 50; ++i)
                    worker.Signal();
            });
        for (std::thread& signaller : signallers)
            signaller.join();
        worker.Stop();
    }
    EXPECT_GE(worker.Runs(), 20);
    EXPECT_FALSE(worker.IsRunning());
}

} // namespace
