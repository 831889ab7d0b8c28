#include "jucenorvanelib/src/Preview/RewindableInputStream.h"

#include <algorithm>
#include <cstring>

namespace Norvane {

namespace {
constexpr size_t kReadChunkBytes = 8 * 1024;
}

RewindableInputStream::RewindableInputStream(std::unique_ptr<juce::InputStream> source, size_t maxBytes)
    : mSource(std::move(source))
    , mMaxBytes(maxBytes)
{
}

juce::int64 RewindableInputStream::getTotalLength()
{
    return mSource->getTotalLength();
}

bool RewindableInputStream::isExhausted()
{
    return mPosition >= mData.size() && (mSourceEnded || mSource->isExhausted());
}

void RewindableInputStream::FillTo(size_t end)
{
    end = std::min(end, mMaxBytes);
    while (mData.size() < end && !mSourceEnded)
    {
        const size_t kept = mData.size();
        const size_t wanted = std::min(std::max(end - kept, kReadChunkBytes), mMaxBytes - kept);
        mData.resize(kept + wanted);
        const int got = mSource->read(mData.data() + kept, static_cast<int>(wanted));
        mData.resize(kept + static_cast<size_t>(std::max(got, 0)));
        // the source blocks until it has data, so nothing read means its end (or an error)
        if (got <= 0)
            mSourceEnded = true;
    }
    if (mData.size() >= mMaxBytes)
        mSourceEnded = true;
}

int RewindableInputStream::read(void* destBuffer, int maxBytesToRead)
{
    if (maxBytesToRead <= 0)
        return 0;
    FillTo(mPosition + static_cast<size_t>(maxBytesToRead));
    const size_t available = mData.size() > mPosition ? mData.size() - mPosition : 0;
    const size_t count = std::min(available, static_cast<size_t>(maxBytesToRead));
    std::memcpy(destBuffer, mData.data() + mPosition, count);
    mPosition += count;
    return static_cast<int>(count);
}

bool RewindableInputStream::setPosition(juce::int64 newPosition)
{
    if (newPosition < 0)
        return false;
    const auto wanted = static_cast<size_t>(newPosition);
    FillTo(wanted);
    mPosition = std::min(wanted, mData.size());
    return mPosition == wanted;
}

} // namespace Norvane
