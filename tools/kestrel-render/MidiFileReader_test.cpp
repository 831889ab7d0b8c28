#include "tools/kestrel-render/MidiFileReader.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/kestrel-render/RenderErrors.h"
#include "tools/kestrel-render/TestMidiFile.h"

using namespace Norvane::render;
using namespace Norvane::render::test;

TEST(MidiFileReader, DefaultTempoRunningStatusAndSkippedMessages)
{
    const Bytes file = MidiFile(0, 480,
                                {Track({{0, {0xF0, 0x03, 0x7E, 0x7F, 0xF7}},  // system exclusive
                                        {0, {0xFF, 0x03, 0x02, 'h', 'i'}},    // track name
                                        {0, {0x90, 60, 100}},
                                        {0, {64, 90}},        // running status
                                        {480, {60, 0}},       // note-on with velocity 0 ends the note
                                        {0, {0xC0, 5}},       // program change: one data byte
                                        {240, {0x80, 64, 0}}})});
    const auto events = MidiFileReader::Parse(file);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].mSeconds, 0.0);
    EXPECT_EQ(events[0].mData1, 60);
    EXPECT_EQ(events[1].mData1, 64);
    EXPECT_EQ(events[1].mData2, 90);
    EXPECT_DOUBLE_EQ(events[2].mSeconds, 0.5);  // 480 ticks at 120 beats per minute
    EXPECT_TRUE(events[2].IsNoteOff());
    EXPECT_EQ(events[3].mStatus, 0xC0);
    EXPECT_EQ(events[3].mData1, 5);
    EXPECT_DOUBLE_EQ(events[4].mSeconds, 0.75);
}

TEST(MidiFileReader, TempoMapOfTrackZeroTimesTheOtherTracks)
{
    const Bytes file = MidiFile(1, 96,
                                {Track({{96, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}}}),  // 60 bpm from beat 1
                                 Track({{0, {0x91, 48, 80}}, {192, {0x81, 48, 0}}})});
    const auto events = MidiFileReader::Parse(file);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].mStatus, 0x91);
    EXPECT_DOUBLE_EQ(events[1].mSeconds, 0.5 + 1.0);
}

TEST(MidiFileReader, SmpteTimeBase)
{
    // 25 frames per second, 40 ticks per frame: one millisecond per tick.
    const Bytes file = MidiFile(0, static_cast<uint16_t>((0xE7 << 8) | 40), {Track({{250, {0x90, 60, 1}}})});
    const auto events = MidiFileReader::Parse(file);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_DOUBLE_EQ(events[0].mSeconds, 0.25);
}

TEST(MidiFileReader, MalformedFilesAreRefused)
{
    const Bytes good = MidiFile(0, 480, {Track({{0, {0x90, 60, 100}}})});
    Bytes truncated(good.begin(), good.end() - 6);
    Bytes notMidi = good;
    notMidi[0] = 'X';
    Bytes chunkTooLong = good;
    chunkTooLong[21] = 0x7F;  // the track length's low byte
    const Bytes noRunningStatus = MidiFile(0, 480, {Track({{0, {60, 100}}})});
    const Bytes formatTwo = MidiFile(2, 480, {Track({})});
    const Bytes dataAbove127 = MidiFile(0, 480, {Track({{0, {0x90, 60, 0x80}}})});
    const Bytes endlessLength = MidiFile(0, 480, {Track({{0, {0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}})});

    for (const Bytes* bytes : std::initializer_list<const Bytes*>{&truncated, &notMidi, &chunkTooLong, &noRunningStatus, &formatTwo, &dataAbove127,
                               &endlessLength})
        EXPECT_THROW(MidiFileReader::Parse(*bytes), std::runtime_error);
    EXPECT_THROW(MidiFileReader::Read("/nonexistent/file.mid"), std::runtime_error);
    EXPECT_NO_THROW(MidiFileReader::Parse(good));
}

TEST(MidiFileReader, FilesPastTheSizeLimitAreRefusedAsBadInput)
{
    // An endless device stands for any file past the limit: reading stops there.
    try
    {
        MidiFileReader::Read("/dev/zero");
        FAIL() << "no error";
    }
    catch (const InputError& error)
    {
        EXPECT_STREQ(error.what(), "MIDI file /dev/zero is larger than 16 MB");
    }
    EXPECT_THROW(MidiFileReader::Read("/nonexistent/file.mid"), InputError);
}
