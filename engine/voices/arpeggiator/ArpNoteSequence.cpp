#include "engine/voices/arpeggiator/ArpNoteSequence.h"

#include "engine/tables/NoteOrderRegistry.h"

#include <algorithm>
#include <cmath>

namespace Norvane::engine {

namespace {

SequenceEntry OctaveCopy(SequenceEntry entry, uint32_t octave) noexcept
{
    entry.mNote = static_cast<uint8_t>(std::min<uint32_t>(entry.mNote + 12u * octave, 127u));
    entry.mOctaveIndex = static_cast<uint8_t>(octave);
    return entry;
}

// Stable by construction and allocation-free: equal note numbers keep their order.
void SortByNoteNumber(std::vector<SequenceEntry>& list) noexcept
{
    for (std::size_t i = 1; i < list.size(); ++i)
    {
        const SequenceEntry moving = list[i];
        std::size_t j = i;
        while (j > 0 && list[j - 1].mNote > moving.mNote)
        {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = moving;
    }
}

} // namespace

ArpNoteSequence::ArpNoteSequence()
{
    mIndexList.reserve(kReservedEntries);
    mWorkList.reserve(kReservedEntries);
    mSequence.reserve(kReservedEntries);
}

void ArpNoteSequence::SetStartOffset(uint32_t offset)
{
    mStartOffset = offset;
    mOffset = offset / mRepeatCount;
}

void ArpNoteSequence::SetPatterns(const std::vector<int32_t>& ids)
{
    mPatterns.clear();
    mPatternIds.clear();
    mPatterns.reserve(ids.size());
    mPatternIds.reserve(ids.size());
    for (const int32_t id : ids)
    {
        mPatterns.push_back(NoteOrderFunction(id));
        mPatternIds.push_back(id);
    }
    if (!mPatterns.empty())
        mCurrentPattern = mPatterns.front();
}

void ArpNoteSequence::SelectPattern(std::size_t index) noexcept
{
    mCurrentPattern = mPatterns[index];
    mCurrentPatternId = mPatternIds[index];
}

void ArpNoteSequence::ExpandOctaves(uint32_t octaves, uint32_t extra, uint32_t n, std::vector<SequenceEntry>& list)
{
    for (uint32_t k = 1; k < octaves; ++k)
        for (uint32_t i = 0; i < n; ++i)
            list.push_back(OctaveCopy(list[i], k));
    for (uint32_t i = 0; i < extra; ++i)
        list.push_back(OctaveCopy(list[i], octaves));
}

void ArpNoteSequence::Build(uint32_t count, const ArpNote* notes, std::vector<SequenceEntry>& out, float spread)
{
    if (count == 0)
        return;
    const float fraction = spread - std::floor(spread);
    const uint32_t octaves = static_cast<uint32_t>(spread);
    const uint32_t extra = static_cast<uint32_t>(std::roundf(static_cast<float>(count) * fraction));

    mWorkList.clear();
    for (uint32_t i = 0; i < count; ++i)
        mWorkList.push_back(SequenceEntry{notes[i].mNote, notes[i].mVelocity, notes[i].mChannel, 0});

    if (mOctaveMode == kOctavesBeforeOrdering)
        ExpandOctaves(octaves, extra, count, mWorkList);

    if (mOrderMode == kOrderByNote)
        SortByNoteNumber(mWorkList);
    else if (mOrderMode == kOrderReversed)
        std::reverse(mWorkList.begin(), mWorkList.end());

    if (mOctaveMode == kOctavesAfterOrdering)
        ExpandOctaves(octaves, extra, count, mWorkList);

    mIndexList.clear();
    if (mCurrentPattern != nullptr)
        mCurrentPattern(static_cast<unsigned short>(mWorkList.size()), mIndexList);

    for (const unsigned short index : mIndexList)
        out.push_back(mWorkList[index]);

    if (mOctaveMode == kOctavesOfWholePattern)
    {
        const uint32_t lastExtra =
            static_cast<uint8_t>(std::roundf(static_cast<float>(mWorkList.size()) * fraction));
        for (uint32_t k = 1; k < octaves; ++k)
            for (const unsigned short index : mIndexList)
                out.push_back(OctaveCopy(mWorkList[index], k));
        for (uint32_t i = 0; i < lastExtra && i < mIndexList.size(); ++i)
            out.push_back(OctaveCopy(mWorkList[mIndexList[i]], octaves));
    }
}

uint32_t ArpNoteSequence::NextIndex() noexcept
{
    if (mLength == 0)
        return 0;
    const int32_t length = static_cast<int32_t>(mLength);
    const int32_t offset = static_cast<int32_t>(mOffset % mLength);
    if (mPosition == -1)
    {
        const bool startsLow = mProgressMode == kProgressUp || mProgressMode == kProgressUpDown;
        mPosition = startsLow ? 0 : length - 1;
        return static_cast<uint32_t>((offset + mPosition) % length);
    }

    // The up-and-down modes turn at the ends, so each end note is played once per turn.
    if (mProgressMode == kProgressUpDown || mProgressMode == kProgressDownUp)
    {
        const int32_t entry = (offset + mPosition) % length;
        if (!mAscending && entry == 0)
        {
            mAscending = true;
            mStep = 1;
        }
        else if (mAscending && entry == length - 1)
        {
            mAscending = false;
            mStep = -1;
        }
    }

    mPosition = ((mPosition + mStep) % length + length) % length;

    const int32_t p = mPosition % length;
    const bool completed = (p == 0 && (mProgressMode == kProgressDown || (mProgressMode == kProgressUpDown && !mAscending))) ||
                           (p == length - 1 && (mProgressMode == kProgressUp || (mProgressMode == kProgressDownUp && mAscending)));
    if (completed)
        ++mCycleCount;
    mCycleCompleted = completed;
    return static_cast<uint32_t>((offset + mPosition) % length);
}

void ArpNoteSequence::RebuildKeepPosition(bool keep)
{
    mSequence.clear();
    Build(mHeldNotes.Size(), mHeldNotes.Data(), mSequence, mSpread);
    mLength = static_cast<uint32_t>(mSequence.size());
    if (!keep || !mHasCurrent || mLength < 2)
        return;

    const int32_t length = static_cast<int32_t>(mLength);
    for (int32_t k = 0; k < length; ++k)
    {
        if (mSequence[k].IsSameNote(mCurrentEntry))
        {
            mPosition = k;
            return;
        }
    }

    if (mProgressMode == kProgressUpDown || mProgressMode == kProgressDownUp)
    {
        if (mPosition == length)
        {
            mAscending = true;
            mPosition = length - 2;
            mStep = 1;
            return;
        }
        if (mPosition == 0)
        {
            mAscending = false;
            mPosition = 1;
            mStep = -1;
            return;
        }
    }

    // The next step then plays the note that moved into the removed note's place.
    if (mAscending)
        mPosition = mPosition < length ? (mPosition - 1 + length) % length : length - 1;
}

void ArpNoteSequence::Reset() noexcept
{
    mHeldNotes.Clear();
    mSequence.clear();
    mLength = 0;
    mPosition = -1;
    mAscending = mProgressMode == kProgressUp || mProgressMode == kProgressUpDown;
    mStep = mAscending ? 1 : -1;
    mCycleCount = 0;
    mCycleCompleted = false;
    mHasCurrent = false;
    mRepeatIndex = mStartOffset % mRepeatCount;
}

} // namespace Norvane::engine
