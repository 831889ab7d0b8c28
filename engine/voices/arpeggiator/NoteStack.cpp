#include "engine/voices/arpeggiator/NoteStack.h"

#include "basictools/log/CLog.h"

#include <algorithm>

namespace Norvane::engine {

bool NoteStack::Push(const ArpNote& note, bool discard) noexcept
{
    if (mCount >= kCapacity)
    {
        if (!discard)
        {
            CLog::Log("audio_engine", CLog::Error, "NoteStack is full, note could not be push");
            return false;
        }
        std::copy(mNotes + kDiscardCount, mNotes + kCapacity, mNotes);
        std::fill(mNotes + kCapacity - kDiscardCount, mNotes + kCapacity, ArpNote{});
        mCount = kCapacity - kDiscardCount;
        CLog::Log("audio_engine", CLog::Notice, "NoteStack is full, discarding 25% of the queue");
    }
    mNotes[mCount++] = note;
    return true;
}

void NoteStack::RemoveAt(uint32_t index) noexcept
{
    if (index >= mCount)
        return;
    std::copy(mNotes + index + 1, mNotes + mCount, mNotes + index);
    mNotes[--mCount] = ArpNote{};
}

void NoteStack::Clear() noexcept
{
    std::fill(mNotes, mNotes + mCount, ArpNote{});
    mCount = 0;
}

int32_t NoteStack::FindKey(uint8_t note, uint8_t channel) const noexcept
{
    for (uint32_t i = 0; i < mCount; ++i)
        if (mNotes[i].mNote == note && mNotes[i].mChannel == channel)
            return static_cast<int32_t>(i);
    return kNotFound;
}

int32_t NoteStack::FindNote(uint8_t note) const noexcept
{
    for (uint32_t i = 0; i < mCount; ++i)
        if (mNotes[i].mNote == note)
            return static_cast<int32_t>(i);
    return kNotFound;
}

} // namespace Norvane::engine
