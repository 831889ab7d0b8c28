// Norvane::WorkerThread<T>: one named thread that sleeps until it is signalled and then calls its
// owner's work function `Execute`. The owner derives from WorkerThread<Owner> (CRTP) and defines
//     void Execute();
// (private is fine when it befriends WorkerThread<Owner>).
//
// Behaviour:
// - Start(name) stops a running thread first, then creates the thread, which names itself through
//   the platform layer (the system keeps 15 characters) and waits.
// - Signal() wakes the thread: it calls Execute once. Signals given while Execute runs, or before the
//   thread got round to waiting, collapse into one further call.
// - Stop() sets the stop flag, wakes the thread once more (a waiting thread calls Execute one last
//   time; Execute should look at IsStopRequested() and return at once), joins it and forgets it.
//   Without a thread it does nothing, so a second Stop is harmless. Called from the worker thread
//   itself (from Execute) it throws std::system_error (resource deadlock would occur) and changes
//   nothing.
//
// Lifetime: a class derived from WorkerThread<T> calls Stop() in its own destructor, before its
// members are destroyed, because Execute uses them. The destructor here only catches a forgotten
// Stop: it ends the thread without calling Execute again (the owner is already gone by then).
//
// Threading: Start, Stop and the destructor belong to the owner's thread (never called
// concurrently); Signal and IsStopRequested may be called from any thread. The mutex guards only the
// wait; the flags are atomic. Not for the audio thread (Signal takes a mutex).
#pragma once

#include "basictools/platform/Platform.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace Norvane {

template <typename T>
class WorkerThread
{
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    virtual ~WorkerThread()
    {
        if (!mThread.joinable())
            return;
        mOwnerGone.store(true);
        Stop();
    }

    // Throws std::system_error (resource unavailable) when the thread cannot be created.
    void Start(const std::string& name)
    {
        Stop();
        mStop.store(false);
        mOwnerGone.store(false);
        mThread = std::thread(&WorkerThread::ThreadProcedure, this, name);
    }

    void Signal()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSignalled.store(true);
        mCondition.notify_one();
    }

    void Stop()
    {
        if (!mThread.joinable())
            return;
        if (mThread.get_id() == std::this_thread::get_id())
            throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                                    "WorkerThread::Stop called from its own thread");
        mStop.store(true);
        Signal();
        mThread.join();
        mThread = std::thread();
    }

    bool IsStopRequested() const { return mStop.load(); }
    bool IsRunning() const { return mThread.joinable(); }

private:
    void ThreadProcedure(std::string name)
    {
        platform::SetCurrentThreadName(name);
        std::unique_lock<std::mutex> lock(mMutex);
        while (!mStop.load())
        {
            mCondition.wait(lock, [this] { return mSignalled.load(); });
            mSignalled.store(false);
            lock.unlock();
            if (!mOwnerGone.load())
                static_cast<T*>(this)->Execute();
            lock.lock();
        }
    }

    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::mutex mMutex;
    std::condition_variable mCondition;
    std::atomic<bool> mSignalled{false};
    // Set by the destructor when the derived object is already destroyed.
    std::atomic<bool> mOwnerGone{false};
};

} // namespace Norvane
