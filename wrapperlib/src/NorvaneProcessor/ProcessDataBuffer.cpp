#include "wrapperlib/src/NorvaneProcessor/ProcessDataBuffer.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace Norvane::WrapperLib {

ProcessDataBuffer::ProcessDataBuffer(ProcessDataBuffer&& other) noexcept
    : mQueue(std::move(other.mQueue))
{
}

ProcessDataBuffer& ProcessDataBuffer::operator=(ProcessDataBuffer&& other) noexcept
{
    mQueue = std::move(other.mQueue);
    mSpinLock.store(0, std::memory_order_release);
    mSampleRate = 0.0f;
    return *this;
}

void ProcessDataBuffer::SetSampleRate(float rate)
{
    if (std::isnan(rate) || rate == mSampleRate)
        return;
    mSampleRate = rate;
    // 0.2 seconds of samples, truncated; a negative rate gives an empty stream.
    const double samples = std::floor(static_cast<double>(rate) * 0.2);
    auto queue = std::make_unique<SampleQueue>(samples > 0.0 ? static_cast<size_t>(samples) : 0);
    Lock();
    mQueue.swap(queue);
    Unlock();
}

void ProcessDataBuffer::Lock()
{
    while (mSpinLock.exchange(1, std::memory_order_acquire) == 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool ProcessDataBuffer::TryLock()
{
    return mSpinLock.exchange(1, std::memory_order_acquire) == 0;
}

void ProcessDataBuffer::Unlock()
{
    mSpinLock.store(0, std::memory_order_release);
}

} // namespace Norvane::WrapperLib
