// ManualMessageQueue: a stand-in for the message thread's queue in tests. Any thread may post a
// task; the test runs the queued tasks on its own thread with RunPending, as the message thread
// would.
//
//     ManualMessageQueue queue;
//     std::thread([&] { queue.Post([] { ... }); }).join();
//     queue.RunPending();            // runs the task here
//
// Test support only; never linked into a module.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace Norvane::WrapperLib::testing {

class ManualMessageQueue
{
public:
    using Task = std::function<void()>;

    void Post(Task task)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mTasks.push_back(std::move(task));
    }

    // Runs the tasks queued so far and those they post, in order; returns how many ran.
    size_t RunPending()
    {
        size_t count = 0;
        for (;;)
        {
            Task task;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                if (mTasks.empty())
                    return count;
                task = std::move(mTasks.front());
                mTasks.pop_front();
            }
            task();
            ++count;
        }
    }

    size_t GetPendingCount() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mTasks.size();
    }

private:
    mutable std::mutex mMutex;
    std::deque<Task> mTasks;
};

} // namespace Norvane::WrapperLib::testing
