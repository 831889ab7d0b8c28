#include "tools/kestrel-render/MidiFileReader.h"
#include "tools/kestrel-render/RenderErrors.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Norvane::render {

namespace {

class ByteReader
{
public:
    ByteReader(const uint8_t* data, size_t size, size_t offset) : mData(data), mSize(size), mPosition(offset) {}

    bool AtEnd() const { return mPosition >= mSize; }
    size_t Position() const { return mPosition; }

    uint8_t Byte()
    {
        Need(1);
        return mData[mPosition++];
    }
    uint32_t BigEndian(int bytes)
    {
        Need(bytes);
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | mData[mPosition++];
        return value;
    }
    /// A variable-length quantity: at most four bytes of seven bits.
    uint32_t VariableLength()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
        {
            const uint8_t byte = Byte();
            value = (value << 7) | (byte & 0x7F);
            if ((byte & 0x80) == 0)
                return value;
        }
        throw Error("variable-length number longer than four bytes");
    }
    void Skip(size_t bytes)
    {
        Need(bytes);
        mPosition += bytes;
    }
    std::runtime_error Error(const std::string& what) const
    {
        return std::runtime_error("MIDI file: " + what + " at byte " + std::to_string(mPosition));
    }

private:
    void Need(size_t bytes) const
    {
        if (bytes > mSize - std::min(mPosition, mSize))
            throw Error("unexpected end of data");
    }

    const uint8_t* mData;
    size_t mSize;
    size_t mPosition;
};

struct TickEvent
{
    uint64_t mTick;
    TimedMidiEvent mEvent;
};

struct TempoChange
{
    uint64_t mTick;
    uint32_t mMicrosecondsPerQuarter;
};

int DataBytesOf(uint8_t status)
{
    const uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

void ReadTrack(ByteReader& reader, size_t trackEnd, std::vector<TickEvent>& events, std::vector<TempoChange>& tempos)
{
    uint64_t tick = 0;
    uint8_t runningStatus = 0;
    while (reader.Position() < trackEnd)
    {
        tick += reader.VariableLength();
        uint8_t status = reader.Byte();
        if (status == 0xFF)
        {
            const uint8_t type = reader.Byte();
            const uint32_t length = reader.VariableLength();
            if (type == 0x51 && length == 3)
                tempos.push_back({tick, reader.BigEndian(3)});
            else
                reader.Skip(length);
            if (type == 0x2F)
                break;  // end of track
            continue;
        }
        if (status == 0xF0 || status == 0xF7)
        {
            reader.Skip(reader.VariableLength());
            runningStatus = 0;
            continue;
        }
        uint8_t data1 = 0;
        if (status < 0x80)
        {
            if (runningStatus == 0)
                throw reader.Error("data byte without a running status");
            data1 = status;
            status = runningStatus;
        }
        else
        {
            if (status >= 0xF0)
                throw reader.Error("unsupported system message");
            data1 = reader.Byte();
        }
        runningStatus = status;
        const uint8_t data2 = DataBytesOf(status) == 2 ? reader.Byte() : 0;
        if (data1 > 0x7F || data2 > 0x7F)
            throw reader.Error("data byte above 127");
        events.push_back({tick, {0.0, status, data1, data2}});
    }
    if (reader.Position() > trackEnd)
        throw reader.Error("event runs past the end of its track");
}

}  // namespace

std::vector<TimedMidiEvent> MidiFileReader::Read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw InputError("cannot open MIDI file " + path);
    // Read in chunks up to the limit, so that a huge file (or an endless device) is refused
    // without being kept in memory.
    std::vector<uint8_t> bytes;
    char chunk[65536];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0)
    {
        bytes.insert(bytes.end(), chunk, chunk + file.gcount());
        if (bytes.size() > kMaxFileBytes)
            throw InputError("MIDI file " + path + " is larger than " +
                             std::to_string(kMaxFileBytes / (1024 * 1024)) + " MB");
    }
    if (file.bad())
        throw InputError("cannot read MIDI file " + path);
    try
    {
        return Parse(bytes);
    }
    catch (const std::runtime_error& error)
    {
        throw InputError(path + ": " + error.what());
    }
}

std::vector<TimedMidiEvent> MidiFileReader::Parse(const std::vector<uint8_t>& bytes)
{
    ByteReader reader(bytes.data(), bytes.size(), 0);
    if (reader.BigEndian(4) != 0x4D546864)  // "MThd"
        throw reader.Error("not a MIDI file (no MThd header)");
    const uint32_t headerLength = reader.BigEndian(4);
    if (headerLength < 6)
        throw reader.Error("header too short");
    const uint32_t format = reader.BigEndian(2);
    const uint32_t trackCount = reader.BigEndian(2);
    const uint32_t division = reader.BigEndian(2);
    reader.Skip(headerLength - 6);
    if (format > 1)
        throw reader.Error("MIDI file format " + std::to_string(format) + " is not supported");
    if (division == 0)
        throw reader.Error("time division of 0");

    std::vector<TickEvent> events;
    std::vector<TempoChange> tempos;
    for (uint32_t track = 0; track < trackCount && !reader.AtEnd(); ++track)
    {
        const uint32_t chunkType = reader.BigEndian(4);
        const uint32_t chunkLength = reader.BigEndian(4);
        const size_t chunkStart = reader.Position();
        if (chunkLength > bytes.size() - chunkStart)
            throw reader.Error("chunk longer than the file");
        if (chunkType != 0x4D54726B)  // "MTrk"; other chunks are skipped
        {
            reader.Skip(chunkLength);
            --track;
            continue;
        }
        ByteReader trackReader(bytes.data(), chunkStart + chunkLength, chunkStart);
        ReadTrack(trackReader, chunkStart + chunkLength, events, tempos);
        reader.Skip(chunkLength);
    }

    // Ticks to seconds.
    std::stable_sort(events.begin(), events.end(), [](const TickEvent& a, const TickEvent& b) { return a.mTick < b.mTick; });
    std::stable_sort(tempos.begin(), tempos.end(), [](const TempoChange& a, const TempoChange& b) { return a.mTick < b.mTick; });
    std::vector<TimedMidiEvent> result;
    result.reserve(events.size());
    if (division & 0x8000)
    {
        // SMPTE: frames per second (as a negative byte) times ticks per frame.
        const int framesPerSecond = -static_cast<int8_t>(division >> 8);
        const int ticksPerFrame = division & 0xFF;
        if (framesPerSecond <= 0 || ticksPerFrame == 0)
            throw std::runtime_error("MIDI file: invalid SMPTE time division");
        const double secondsPerTick = 1.0 / (double(framesPerSecond == 29 ? 29.97 : framesPerSecond) * ticksPerFrame);
        for (TickEvent& event : events)
        {
            event.mEvent.mSeconds = double(event.mTick) * secondsPerTick;
            result.push_back(event.mEvent);
        }
    }
    else
    {
        const double ticksPerQuarter = division;
        double secondsPerTick = 0.5 / ticksPerQuarter;  // 120 beats per minute until told otherwise
        uint64_t segmentTick = 0;
        double segmentSeconds = 0.0;
        size_t nextTempo = 0;
        for (TickEvent& event : events)
        {
            while (nextTempo < tempos.size() && tempos[nextTempo].mTick <= event.mTick)
            {
                segmentSeconds += double(tempos[nextTempo].mTick - segmentTick) * secondsPerTick;
                segmentTick = tempos[nextTempo].mTick;
                secondsPerTick = tempos[nextTempo].mMicrosecondsPerQuarter * 1e-6 / ticksPerQuarter;
                ++nextTempo;
            }
            event.mEvent.mSeconds = segmentSeconds + double(event.mTick - segmentTick) * secondsPerTick;
            result.push_back(event.mEvent);
        }
    }
    SortTimedEvents(result);
    return result;
}

}  // namespace Norvane::render
