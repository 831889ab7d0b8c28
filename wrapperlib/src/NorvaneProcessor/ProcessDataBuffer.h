// ProcessDataBuffer: one feedback stream of a slot - the engine's feedback audio of one channel,
// handed from the thread that processes the slot to the editor component that shows it.
//
// The stream is a single-producer single-consumer queue of float samples holding 0.2 seconds at
// the buffer's sample rate (floor(rate * 0.2) samples). SetSampleRate replaces the queue under the
// buffer's spin lock; the editor's reader holds the same lock while it reads, and the audio-thread
// writer only try-locks it and skips the block when the lock is taken.
//
// Threading: SetSampleRate and construction on the message thread; TryLock/Unlock and the queue
// from the writer (audio or slot thread) and the reader (message thread). TryLock, Unlock and the
// queue's push never allocate, block or throw.
#pragma once

#include <boost/lockfree/spsc_queue.hpp>

#include <atomic>
#include <memory>

namespace Norvane::WrapperLib {

class ProcessDataBuffer
{
public:
    using SampleQueue = boost::lockfree::spsc_queue<float>;

    ProcessDataBuffer() = default;
    /// Takes the other buffer's queue; lock and rate start at 0 (the other's rate stays behind).
    ProcessDataBuffer(ProcessDataBuffer&& other) noexcept;
    ProcessDataBuffer& operator=(ProcessDataBuffer&& other) noexcept;
    ProcessDataBuffer(const ProcessDataBuffer&) = delete;
    ProcessDataBuffer& operator=(const ProcessDataBuffer&) = delete;

    /// A new queue of floor(rate * 0.2) samples, made under the spin lock. The same rate again
    /// (or a rate that is not a number) keeps the queue and its content.
    void SetSampleRate(float rate);
    float GetSampleRate() const { return mSampleRate; }

    /// Takes the spin lock, sleeping 1 ms between attempts (message thread only).
    void Lock();
    /// One attempt at the spin lock; true when taken (audio-thread safe).
    bool TryLock();
    void Unlock();

    /// The stream; null until a sample rate was set. Read or write it only while holding the lock.
    SampleQueue* Queue() { return mQueue.get(); }

private:
    std::atomic<int> mSpinLock{0};  ///< 0 free, 1 held
    std::unique_ptr<SampleQueue> mQueue;
    float mSampleRate = 0.0f;       ///< 0: none yet
};

} // namespace Norvane::WrapperLib
