#include "engine/voices/CpuUsageLimiter.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Norvane::engine {

CpuUsageLimiter::CpuUsageLimiter(Target* target)
    : mTarget(target),
      mMeasureSet(PerfLogger::CreateMeasureSet(std::vector<std::string>(std::begin(kColumnNames), std::end(kColumnNames))))
{
}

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
        const int64_t startCost = static_cast<int64_t>(mVoiceStarts) * mRings[kStartVoice].Max();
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
    const int64_t outside = mRings[kOutsideVoicesRing].Max();
    const int64_t perVoice = mRings[kOneVoiceRing].Max();
    const int64_t perStart = mRings[kStartVoice].Max();

    const uint32_t running = mTarget->GetRunningVoiceCount();
    if (running == 0)
        return 0;
    if (perVoice == 0)
        return 2;
    // Notes already waiting will take voices too; voices fading out are about to free theirs. A
    // retried note is one of the waiting ones, so only the voices in use count for it.
    const int64_t counted = retry ? static_cast<int64_t>(running)
                                  : static_cast<int64_t>(running) + mTarget->GetWaitingNoteCount() -
                                        mTarget->GetFadingVoiceCount();

    // Nanoseconds summed in integers, then taken to percent of a block period.
    const float percentPerNs = mFactor * 100.0f;
    const float load = static_cast<float>(counted * perVoice + outside) * percentPerNs;
    const float oneVoice = static_cast<float>(perVoice) * percentPerNs;
    const float oneStart = static_cast<float>(perStart) * percentPerNs;
    const float startsSoFar = static_cast<float>(static_cast<int64_t>(mVoiceStarts) * perStart) * percentPerNs;

    if (startsSoFar + load + oneStart + oneVoice < mLimit)
        return 0;
    if (load + oneVoice + oneStart < mLimit)
        return 2;
    if (load + oneVoice < mLimit && load + oneStart < mLimit)
        return 1;
    return 3;
}

} // namespace Norvane::engine
