#include "jucenorvanelib/src/Preview/RewindableInputStream.h"

#include "basictools/testsupport/TempFolder.h"
#include "jucenorvanelib/src/testsupport/TestAudioFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>

using Norvane::RewindableInputStream;

namespace {

// Behaves like a web stream: reads forward, cannot go back.
class ForwardOnlyStream : public juce::InputStream
{
public:
    explicit ForwardOnlyStream(std::string data) : mData(std::move(data)), mMemory(mData.data(), mData.size(), false) {}
    juce::int64 getTotalLength() override { return mMemory.getTotalLength(); }
    bool isExhausted() override { return mMemory.isExhausted(); }
    int read(void* dest, int count) override { return mMemory.read(dest, count); }
    juce::int64 getPosition() override { return mMemory.getPosition(); }
    bool setPosition(juce::int64 position) override
    {
        return position >= mMemory.getPosition() && mMemory.setPosition(position);
    }

private:
    std::string mData;
    juce::MemoryInputStream mMemory;
};

std::string Bytes(size_t count)
{
    std::string bytes(count, '\0');
    std::iota(bytes.begin(), bytes.end(), '\0');
    return bytes;
}

std::string ReadString(juce::InputStream& stream, int count)
{
    std::string text(static_cast<size_t>(count), '\0');
    text.resize(static_cast<size_t>(stream.read(text.data(), count)));
    return text;
}

} // namespace

TEST(RewindableInputStreamTest, GoesBackToAnyPositionAlreadyRead)
{
    const std::string data = Bytes(100000);
    RewindableInputStream stream(std::make_unique<ForwardOnlyStream>(data), 1u << 20);

    EXPECT_EQ(ReadString(stream, 40000), data.substr(0, 40000));
    ASSERT_TRUE(stream.setPosition(10));
    EXPECT_EQ(stream.getPosition(), 10);
    EXPECT_EQ(ReadString(stream, 5), data.substr(10, 5));
    ASSERT_TRUE(stream.setPosition(90000)) << "forward seeks read through";
    EXPECT_EQ(ReadString(stream, 20000), data.substr(90000));
    EXPECT_TRUE(stream.isExhausted());
    EXPECT_EQ(stream.getTotalLength(), 100000);

    EXPECT_FALSE(stream.setPosition(100001));
    EXPECT_EQ(stream.getPosition(), 100000);
    ASSERT_TRUE(stream.setPosition(0));
    EXPECT_FALSE(stream.isExhausted());
    EXPECT_EQ(ReadString(stream, 3), data.substr(0, 3));
}

TEST(RewindableInputStreamTest, EndsAtItsBound)
{
    const std::string data = Bytes(1000);
    RewindableInputStream stream(std::make_unique<ForwardOnlyStream>(data), 600);
    EXPECT_EQ(ReadString(stream, 1000), data.substr(0, 600));
    EXPECT_TRUE(stream.isExhausted());
    EXPECT_EQ(stream.read(nullptr, 0), 0);
}

// JUCE's MP3 reader takes this WAV for MP3 (its frame scan finds fake headers in the samples)
// and seeks back past its buffer while decoding; over a forward-only stream that spins for ever.
// Behind the rewindable stream it must reach the end.
TEST(RewindableInputStreamTest, Mp3ReaderOverGarbageFromAWebStreamReachesTheEnd)
{
    Norvane::testing::TempFolder folder;
    Norvane::testing::ToneSpec tone;
    tone.seconds = 0.5;
    const std::string wav =
        Norvane::testing::WriteToneFile(folder.Path() / "t.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone);

    juce::MP3AudioFormat mp3;
    auto* stream = new RewindableInputStream(std::make_unique<ForwardOnlyStream>(wav), 1u << 20);
    std::unique_ptr<juce::AudioFormatReader> reader(mp3.createReaderFor(stream, true));
    if (reader == nullptr)
        GTEST_SKIP() << "this JUCE no longer mistakes the WAV for MP3";

    const auto started = std::chrono::steady_clock::now();
    juce::AudioBuffer<float> buffer(2, 4096);
    for (juce::int64 position = 0; position < reader->lengthInSamples; position += 4096)
        reader->read(&buffer, 0, 4096, position, true, true);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}
