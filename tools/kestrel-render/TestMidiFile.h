#pragma once
// Test helper: builds the bytes of small Standard MIDI Files.

#include <cstdint>
#include <vector>

namespace Norvane::render::test {

using Bytes = std::vector<uint8_t>;

inline void AppendBigEndian(Bytes& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void AppendVariableLength(Bytes& out, uint32_t value)
{
    uint8_t groups[4];
    int count = 0;
    do
    {
        groups[count++] = value & 0x7F;
        value >>= 7;
    } while (value != 0);
    while (count-- > 0)
        out.push_back(static_cast<uint8_t>(groups[count] | (count > 0 ? 0x80 : 0)));
}

/// One track event: the delta time in ticks and the event's bytes.
struct TrackEvent
{
    uint32_t mDelta;
    Bytes mBytes;
};

/// A track chunk of the events; appends the end-of-track meta event.
inline Bytes Track(const std::vector<TrackEvent>& events)
{
    Bytes body;
    for (const TrackEvent& event : events)
    {
        AppendVariableLength(body, event.mDelta);
        body.insert(body.end(), event.mBytes.begin(), event.mBytes.end());
    }
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    Bytes chunk = {'M', 'T', 'r', 'k'};
    AppendBigEndian(chunk, static_cast<uint32_t>(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

inline Bytes MidiFile(uint16_t format, uint16_t division, const std::vector<Bytes>& tracks)
{
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    AppendBigEndian(file, format, 2);
    AppendBigEndian(file, static_cast<uint32_t>(tracks.size()), 2);
    AppendBigEndian(file, division, 2);
    for (const Bytes& track : tracks)
        file.insert(file.end(), track.begin(), track.end());
    return file;
}

}  // namespace Norvane::render::test
