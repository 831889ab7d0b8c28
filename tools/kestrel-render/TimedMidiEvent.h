#pragma once
// TimedMidiEvent: one MIDI channel message at a time in seconds from the start of a render.

#include <cstdint>
#include <vector>

namespace Norvane::render {

struct TimedMidiEvent
{
    double mSeconds = 0.0;
    uint8_t mStatus = 0;
    uint8_t mData1 = 0;
    uint8_t mData2 = 0;

    bool IsNoteOff() const { return (mStatus & 0xF0) == 0x80 || ((mStatus & 0xF0) == 0x90 && mData2 == 0); }
};

/// Orders events by time; at equal times note-offs come first, so a note repeated at the same
/// instant ends before it starts again. Otherwise the given order is kept.
void SortTimedEvents(std::vector<TimedMidiEvent>& events);

}  // namespace Norvane::render
