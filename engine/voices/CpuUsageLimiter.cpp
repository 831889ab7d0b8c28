#include "engine/voices/CpuUsageLimiter.h"

#include <algorithm>

namespace Norvane::engine {

void CpuUsageLimiter::Ring::Push(int64_t value) noexcept
{
    mValues[mNext] = value;
    mNext = (mNext + 1) % 3;
    if (mCount < 3)
        ++mCount;
}

int64_t CpuUsageLimiter::Ring::Max() const noexcept
{
    if (mCount == 0)
        return 0;
    int64_t largest = mValues[0];
    for (uint32_t k = 1; k < mCount; ++k)
        largest = std::max(largest, mValues[k]);
    return largest;
}

int64_t CpuUsageLimiter::Ring::Latest() const noexcept
{
    if (mCount == 0)
        return 0;
    return mValues[(mNext + 2) % 3];
}

void CpuUsageLimiter::Configure(float limitPercent) noexcept
{
    mLimit = limitPercent;
    mEnabled = limitPercent > 0.0f;
}

void CpuUsageLimiter::SetTiming(float sampleRate, uint32_t blockSize) noexcept
{
    mFactor = blockSize > 0 ? sampleRate / static_cast<float>(blockSize) * 1e-9f : 0.0f;
}

void CpuUsageLimiter::BeginBlock() noexcept
{
    mVoiceStarts = 0;
    mCountingStarts = true;
}

void CpuUsageLimiter::CountVoiceStart() noexcept
{
    if (mCountingStarts)
        ++mVoiceStarts;
}

void CpuUsageLimiter::RecordMeasure(Column column, int64_t durationNs) noexcept
{
    if (!mEnabled)
        return;
    mRings[column].Push(durationNs);
    if (column == kVoicesProcess)
    {
        const uint32_t active = mTarget ? mTarget->GetActiveVoiceCount() : 0;
        if (active > 0)
            mRings[kOneVoiceRing].Push(durationNs / static_cast<int64_t>(active));
    }
    else if (column == kFullProcess)
    {
        mCountingStarts = false;
        const int64_t startCost = mRings[kStartVoice].mCount > 0 ? mVoiceStarts * mRings[kStartVoice].Max() : 0;
        mRings[kOutsideVoicesRing].Push(durationNs - startCost - mRings[kVoicesProcess].Latest());
    }
}

void CpuUsageLimiter::ClearMeasures() noexcept
{
    for (Ring& ring : mRings)
        ring.Clear();
    mVoiceStarts = 0;
}

uint32_t CpuUsageLimiter::Decide(bool retry) const noexcept
{
    if (!mEnabled || (retry && mVoiceStarts == 0) || mTarget == nullptr)
        return 0;
    const double outside = static_cast<double>(mRings[kOutsideVoicesRing].Max());
    const double perVoice = static_cast<double>(mRings[kOneVoiceRing].Max());
    const double perStart = static_cast<double>(mRings[kStartVoice].Max());

    const uint32_t running = mTarget->GetRunningVoiceCount();
    if (running == 0)
        return 0;
    if (perVoice == 0.0)
        return 2;
    const int64_t counted = retry ? static_cast<int64_t>(running)
                                  : static_cast<int64_t>(running) + mTarget->GetWaitingNoteCount() -
                                        mTarget->GetFadingVoiceCount();

    const double percent = static_cast<double>(mFactor) * 100.0;
    const double load = (static_cast<double>(counted) * perVoice + outside) * percent;
    const double oneVoice = perVoice * percent;
    const double oneStart = perStart * percent;
    const double startsSoFar = static_cast<double>(mVoiceStarts) * perStart * percent;

    if (startsSoFar + load + oneStart + oneVoice < mLimit)
        return 0;
    if (load + oneVoice + oneStart < mLimit)
        return 2;
    if (load + oneVoice < mLimit && load + oneStart < mLimit)
        return 1;
    return 3;
}

} // namespace Norvane::engine
