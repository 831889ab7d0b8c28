#include "jucenorvanelib/src/Preview/Mpg123AudioFormat.h"

#include "basictools/testsupport/TempFolder.h"
#include "jucenorvanelib/src/testsupport/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using Norvane::Mpg123AudioFormat;
using Norvane::testing::TempFolder;
using Norvane::testing::ToneSpec;

namespace {

std::unique_ptr<juce::MemoryInputStream> StreamOf(const std::string& bytes)
{
    return std::make_unique<juce::MemoryInputStream>(bytes.data(), bytes.size(), true);
}

} // namespace

TEST(Mpg123AudioFormat, ReadsRateChannelsLengthAndTheToneOfAnMp3)
{
    TempFolder folder;
    const struct
    {
        double rate;
        double seconds;
    } cases[] = {{44100.0, 0.5}, {22050.0, 0.25}, {48000.0, 0.3}};
    for (const auto& c : cases)
    {
        ToneSpec tone;
        tone.sampleRate = c.rate;
        tone.seconds = c.seconds;
        const std::string bytes = Norvane::testing::WriteToneFile(folder.Path() / "tone.mp3",
                                                                  SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, tone);
        Mpg123AudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(StreamOf(bytes).release(), true));
        ASSERT_NE(reader, nullptr) << c.rate;
        EXPECT_EQ(reader->sampleRate, c.rate);
        EXPECT_EQ(reader->numChannels, 2u);
        EXPECT_TRUE(reader->usesFloatingPointData);
        // The encoder pads the start and the end by less than a few frames of 1152 samples.
        const auto expected = static_cast<juce::int64>(c.rate * c.seconds);
        EXPECT_GE(reader->lengthInSamples, expected) << c.rate;
        EXPECT_LE(reader->lengthInSamples, expected + 4 * 1152) << c.rate;

        juce::AudioBuffer<float> buffer(2, static_cast<int>(reader->lengthInSamples));
        ASSERT_TRUE(reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true));
        EXPECT_NEAR(buffer.getMagnitude(0, 0, buffer.getNumSamples()), tone.amplitude, 0.05f) << c.rate;
        // Reading again from an earlier position seeks back and gives the same samples.
        juce::AudioBuffer<float> again(2, 1000);
        ASSERT_TRUE(reader->read(&again, 0, 1000, 2000, true, true));
        for (int i = 0; i < 1000; i += 97)
            EXPECT_FLOAT_EQ(again.getSample(0, i), buffer.getSample(0, 2000 + i)) << c.rate;
    }
}

TEST(Mpg123AudioFormat, DataThatIsNotMpegAudioGivesNoReaderAndLeavesTheStreamToTheCaller)
{
    TempFolder folder;
    const std::string wav = Norvane::testing::WriteToneFile(folder.Path() / "tone.wav",
                                                            SF_FORMAT_WAV | SF_FORMAT_PCM_16, ToneSpec{});
    for (const std::string& bytes : {wav, std::string("not audio at all"), std::string()})
    {
        Mpg123AudioFormat format;
        auto stream = StreamOf(bytes);
        EXPECT_EQ(format.createReaderFor(stream.get(), false), nullptr);
        // The stream is still ours (no double delete when `stream` goes).
        stream->setPosition(0);
    }
    Mpg123AudioFormat format;
    EXPECT_EQ(format.createWriterFor(nullptr, 44100.0, 2u, 16, {}, 0), nullptr);
}
