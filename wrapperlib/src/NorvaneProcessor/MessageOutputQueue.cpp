#include "wrapperlib/src/NorvaneProcessor/MessageOutputQueue.h"

#include <cstring>
#include <stdexcept>

namespace Norvane::WrapperLib {

uint8_t* MessageOutputQueue::AllocateInPool(size_t size)
{
    if (size > kMaxPooledSize)
        return nullptr;
    const size_t write = mAllocatePosition;
    const size_t release = mReleasePosition.load(std::memory_order_acquire);
    if (write < release)
    {
        // The allocator has wrapped and trails the releaser: the free room is [write, release).
        // The block must end strictly before the release point so that equal positions always
        // mean an empty pool.
        if (write <= kLastBlockStart && write + size < release)
        {
            mAllocatePosition = write + size;
            return mPool + write;
        }
        return nullptr;
    }
    if (write <= kLastBlockStart)
    {
        mAllocatePosition = write + size;
        return mPool + write;
    }
    if (size < release)
    {
        mAllocatePosition = size;
        return mPool;
    }
    return nullptr;
}

size_t MessageOutputQueue::ExpectedReleasePoint(size_t releasePosition) const
{
    // No block starts after kLastBlockStart, so a release position past it means the next block
    // to come back is the one the allocator wrapped to.
    return releasePosition > kLastBlockStart ? 0 : releasePosition;
}

bool MessageOutputQueue::Pop(Record& record)
{
    if (!mRing.pop(record))
        return false;
    if (record.mPooled)
    {
        const size_t expected = ExpectedReleasePoint(mReleasePosition.load(std::memory_order_relaxed));
        if (static_cast<const uint8_t*>(record.mPacket.mData) != mPool + expected)
            throw std::logic_error("forgot to free");
    }
    return true;
}

void MessageOutputQueue::Release(Record& record)
{
    if (record.mPacket.mData == nullptr)
        throw std::logic_error("invalid free");
    if (record.mPooled)
    {
        const size_t expected = ExpectedReleasePoint(mReleasePosition.load(std::memory_order_relaxed));
        if (static_cast<const uint8_t*>(record.mPacket.mData) != mPool + expected)
            throw std::logic_error("double free");
        mReleasePosition.store(expected + static_cast<size_t>(record.mPacket.mSize), std::memory_order_release);
    }
    else
    {
        delete[] static_cast<const uint8_t*>(record.mPacket.mData);
    }
    record = Record{};
    record.mPacket.mIndex = 0;
}

} // namespace Norvane::WrapperLib
