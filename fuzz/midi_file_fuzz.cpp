// Fuzz target of the render tool's MIDI file reader: the bytes as a Standard MIDI File. A
// malformed file must be refused with std::runtime_error; what is accepted comes sorted by time,
// with finite, non-negative times.
#include "tools/kestrel-render/MidiFileReader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    std::vector<Norvane::render::TimedMidiEvent> events;
    try
    {
        events = Norvane::render::MidiFileReader::Parse(bytes);
    }
    catch (const std::runtime_error&)
    {
        return 0;
    }
    for (size_t i = 0; i < events.size(); ++i)
    {
        const double time = events[i].mSeconds;
        if (!std::isfinite(time) || time < 0.0 || (i > 0 && time < events[i - 1].mSeconds) ||
            events[i].mStatus < 0x80)
            std::abort();
    }
    return 0;
}
