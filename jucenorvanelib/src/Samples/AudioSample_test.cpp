#include "jucenorvanelib/src/Samples/ISamplesManager.h"

#include "basictools/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace Norvane::JuceNorvaneLib {
namespace {

using AudioSample = ISamplesManager::AudioSample;

const std::string kHeader = std::string("\x01\x16", 2) + "serialization::archive" + std::string("\x01\x0A\x00", 3);
const std::string kPreamble("\x00\x00", 2);

std::string Text(const std::string& path)
{
    std::string text = path;
    text.resize(256, '\0');
    return text;
}

// An archive with the given header, class-version bytes and integer bytes around a text.
std::string Archive(const std::string& path, const std::string& integers, const std::string& header = kHeader,
                    const std::string& preamble = kPreamble)
{
    return header + preamble + Text(path) + integers;
}

TEST(AudioSample, EmptySampleArchive)
{
    const AudioSample empty;
    EXPECT_FALSE(empty.IsSet());
    const std::string bytes = AudioSample::ToString(empty);
    EXPECT_EQ(bytes.size(), 290u);
    EXPECT_EQ(bytes, Archive("", std::string("\x00\xFF\x01\xFF\x01", 5)));
    EXPECT_EQ(AudioSample::FromString(bytes), empty);
}

TEST(AudioSample, PathArchive)
{
    const AudioSample sample("abc", 0);
    EXPECT_TRUE(sample.IsSet());
    EXPECT_EQ(sample.folderIndex, -1);
    const std::string bytes = AudioSample::ToString(sample);
    EXPECT_EQ(bytes.size(), 290u);
    EXPECT_EQ(bytes, Archive("abc", std::string("\x01\x03\x00\xFF\x01", 5)));
    const AudioSample back = AudioSample::FromString(bytes);
    EXPECT_EQ(back, sample);
    EXPECT_EQ(back.path.GetText(), "abc");
}

TEST(AudioSample, RoundTripsEveryFieldRange)
{
    AudioSample sample("Drums/Kick \xC3\xA9.wav", 12345);
    sample.folderIndex = -2147483647 - 1;
    const std::string bytes = AudioSample::ToString(sample);
    EXPECT_EQ(bytes.size(), 27u + 2u + 256u + 2u + 3u + 5u);
    EXPECT_EQ(AudioSample::FromString(bytes), sample);
}

TEST(AudioSample, LongPathsKeep255Bytes)
{
    const std::string longPath(300, 'p');
    const AudioSample sample(longPath, 0);
    EXPECT_EQ(sample.path.length, 255u);
    EXPECT_EQ(sample.path.GetText(), longPath.substr(0, 255));
    EXPECT_EQ(sample.path.text[255], '\0');
    EXPECT_EQ(AudioSample::FromString(AudioSample::ToString(sample)), sample);

    // The text ends at its first zero byte.
    const AudioSample cut(std::string("ab\0cd", 5), 0);
    EXPECT_EQ(cut.path.length, 2u);
    EXPECT_EQ(cut.path.text[3], '\0');
}

TEST(AudioSample, NothingToReadGivesTheEmptySampleSilently)
{
    Norvane::testing::LogCapture log({"parameters"});
    EXPECT_EQ(AudioSample::FromString(""), AudioSample());
    EXPECT_EQ(AudioSample::FromString(std::string("\x00\x16serialization", 15)), AudioSample());
    EXPECT_TRUE(log.Lines().empty()) << log.Text();
}

TEST(AudioSample, BrokenArchivesLogAndGiveWhatWasRead)
{
    struct Case
    {
        std::string bytes;
        std::string error;
        std::string path;
        int32_t indexerId;
    };
    const std::string full = AudioSample::ToString(AudioSample("abc", 4));
    for (const Case& c : {
             Case{"C:/x.wav", "integer cannot be represented", "", -1},
             Case{Archive("abc", "", kHeader.substr(0, 25) + std::string("\x0B\x00", 2)), "unsupported version", "", -1},
             Case{Archive("abc", "", "\x01\x16serialization::archivX\x01\x0A" + std::string(1, '\0')),
                  "invalid signature", "", -1},
             // Cut inside the last fields: the fields read before the cut are kept.
             Case{full.substr(0, full.size() - 2), "input stream error", "abc", 4},
             Case{full.substr(0, full.size() - 4), "input stream error", "abc", -1},
             Case{full.substr(0, full.size() - 5), "input stream error", "", -1},
         })
    {
        Norvane::testing::LogCapture log({"parameters"});
        const AudioSample sample = AudioSample::FromString(c.bytes);
        EXPECT_TRUE(log.Contains("[AudioSample]: Unable to deserialize audio sample data, boost exception: " + c.error))
            << log.Text();
        EXPECT_EQ(sample.path.GetText(), c.path) << c.error;
        EXPECT_EQ(sample.indexerId, c.indexerId) << c.error;
        EXPECT_EQ(sample.folderIndex, -1) << c.error;
    }
}

TEST(AudioSample, AnyClassVersionReadsTheSameFields)
{
    const std::string bytes = Archive("snare.wav", std::string("\x01\x09\x00\x01\x02", 5), kHeader,
                                      std::string("\x00\x01\x07", 3));
    const AudioSample sample = AudioSample::FromString(bytes);
    EXPECT_EQ(sample.path.GetText(), "snare.wav");
    EXPECT_EQ(sample.indexerId, 0);
    EXPECT_EQ(sample.folderIndex, 2);
}

TEST(AudioSample, BigEndianArchivesReadTheSameValues)
{
    const std::string header = kHeader.substr(0, 26) + "\x40";
    // length 3, indexerId 258 (magnitude 01 02 big-endian), folderIndex -300 (01 2C).
    const std::string bytes = Archive("abc", std::string("\x01\x03\x02\x01\x02\xFE\x01\x2C", 8), header);
    const AudioSample sample = AudioSample::FromString(bytes);
    EXPECT_EQ(sample.path.GetText(), "abc");
    EXPECT_EQ(sample.indexerId, 258);
    EXPECT_EQ(sample.folderIndex, -300);
}

TEST(AudioSample, StoredLengthBeyondTheTextIsCapped)
{
    std::string text(256, 'x');
    const std::string bytes = kHeader + kPreamble + text + std::string("\x02\xE8\x03\x00\x00", 5);
    const AudioSample sample = AudioSample::FromString(bytes);
    EXPECT_EQ(sample.path.length, 255u);
    EXPECT_EQ(sample.path.text[255], '\0');
    EXPECT_EQ(sample.path.GetText(), std::string(255, 'x'));
}

} // namespace
} // namespace Norvane::JuceNorvaneLib
