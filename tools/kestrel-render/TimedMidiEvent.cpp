#include "tools/kestrel-render/TimedMidiEvent.h"

#include <algorithm>

namespace Norvane::render {

void SortTimedEvents(std::vector<TimedMidiEvent>& events)
{
    std::stable_sort(events.begin(), events.end(), [](const TimedMidiEvent& a, const TimedMidiEvent& b) {
        if (a.mSeconds != b.mSeconds)
            return a.mSeconds < b.mSeconds;
        return a.IsNoteOff() && !b.IsNoteOff();
    });
}

}  // namespace Norvane::render
