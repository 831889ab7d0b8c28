#pragma once
// MidiFileReader: reads the channel messages of a Standard MIDI File (formats 0 and 1) with
// their times in seconds, following the file's tempo map (default 120 beats per minute) or its
// SMPTE time base. Meta events other than tempo and system-exclusive messages are skipped.
//
// The file is outside data: every length is checked against the bytes present; a malformed
// file throws std::runtime_error naming what is wrong and where (Read: InputError, with the path).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kestrel-render/TimedMidiEvent.h"

namespace Norvane::render {

class MidiFileReader
{
public:
    /// Largest file Read accepts (Standard MIDI Files of real music are far smaller).
    static constexpr size_t kMaxFileBytes = 16u * 1024u * 1024u;

    /// Reads the file; the events come sorted by time.
    static std::vector<TimedMidiEvent> Read(const std::string& path);
    /// Parses the bytes of a file.
    static std::vector<TimedMidiEvent> Parse(const std::vector<uint8_t>& bytes);
};

}  // namespace Norvane::render
