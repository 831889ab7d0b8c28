#include "engine/voices/arpeggiator/NoteEventList.h"

#include <algorithm>

namespace Norvane::engine {

bool IsNoteOffEvent(const dsp::EngineEvent& event) noexcept
{
    if (event.mKind != Norvane::Processor::kEngineEventMidi)
        return false;
    const uint8_t type = event.mStatus & 0xF0;
    return type == kMidiNoteOff || (type == kMidiNoteOn && event.mData2 == 0);
}

bool IsNoteOnEvent(const dsp::EngineEvent& event) noexcept
{
    return event.mKind == Norvane::Processor::kEngineEventMidi && (event.mStatus & 0xF0) == kMidiNoteOn &&
           event.mData2 != 0;
}

bool AppendNoteEvent(dsp::EventList& list, const dsp::EngineEvent& event) noexcept
{
    if (list.Push(event))
        return true;
    if (!IsNoteOffEvent(event))
        return false;
    for (uint32_t i = list.mCount; i-- > 0;)
    {
        if (IsNoteOnEvent(list.mEvents[i]))
        {
            std::copy(list.mEvents + i + 1, list.mEvents + list.mCount, list.mEvents + i);
            list.mEvents[list.mCount - 1] = event;
            return true;
        }
    }
    return false;
}

bool AppendNoteEvent(dsp::EventList& list, uint8_t status, uint8_t note, uint8_t velocity) noexcept
{
    dsp::EngineEvent event;
    event.mKind = Norvane::Processor::kEngineEventMidi;
    event.mSampleOffset = 0;
    event.mStatus = status;
    event.mData1 = note & 0x7F;
    event.mData2 = velocity & 0x7F;
    return AppendNoteEvent(list, event);
}

void MergeNoteEvents(dsp::EventList& destination, const dsp::EventList& source) noexcept
{
    for (const dsp::EngineEvent& event : source)
        AppendNoteEvent(destination, event);
}

} // namespace Norvane::engine
