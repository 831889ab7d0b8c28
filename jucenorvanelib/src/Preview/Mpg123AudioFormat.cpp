#include "jucenorvanelib/src/Preview/Mpg123AudioFormat.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace Norvane {

namespace {

// Frames decoded per mpg123_read call.
constexpr int kChunkFrames = 1152;

class Mpg123Reader : public juce::AudioFormatReader
{
public:
    explicit Mpg123Reader(juce::InputStream* source)
        : juce::AudioFormatReader(source, "MP3 file")
    {
        static std::once_flag initialised;
        std::call_once(initialised, [] { mpg123_init(); }); // a no-op since mpg123 1.27

        int error = MPG123_OK;
        mHandle = mpg123_new(nullptr, &error);
        if (mHandle == nullptr)
            return;
        // A preview is read while it downloads: mpg123 must not seek to the end of the stream
        // (for an ID3v1 tag), which would wait for the whole download. The length comes from the
        // stream's size below, and backward seeks work through RewindableInputStream.
        mpg123_param(mHandle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_PEEK_END | MPG123_FORCE_SEEKABLE, 0.0);
        // Only 32-bit float output; any rate and channel count the stream has.
        mpg123_format_none(mHandle);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(mHandle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

        if (mpg123_replace_reader_handle(mHandle, &Read, &Seek, nullptr) != MPG123_OK ||
            mpg123_open_handle(mHandle, this) != MPG123_OK)
            return;
        if (const juce::int64 streamBytes = input->getTotalLength(); streamBytes > 0)
            mpg123_set_filesize(mHandle, static_cast<off_t>(streamBytes));
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(mHandle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
            channels < 1 || channels > 2 || encoding != MPG123_ENC_FLOAT_32)
            return;
        // Keep this format for the whole stream: a later frame with another one is converted by
        // mpg123 or ends decoding, it never changes what this reader promised.
        mpg123_format_none(mHandle);
        mpg123_format(mHandle, rate, channels, MPG123_ENC_FLOAT_32);

        off_t length = mpg123_length(mHandle);
        if (length <= 0 && mpg123_scan(mHandle) == MPG123_OK) // no length header and no stream length
            length = mpg123_length(mHandle);
        sampleRate = static_cast<double>(rate);
        numChannels = static_cast<unsigned int>(channels);
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = length > 0 ? static_cast<juce::int64>(length) : 0;
        mInterleaved.resize(static_cast<size_t>(kChunkFrames * channels));
        mValid = lengthInSamples > 0;
    }

    ~Mpg123Reader() override
    {
        if (mHandle != nullptr)
        {
            mpg123_close(mHandle);
            mpg123_delete(mHandle);
        }
    }

    bool IsValid() const { return mValid; }

    bool readSamples(int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override
    {
        const int channels = static_cast<int>(numChannels);
        if (startSampleInFile != mPosition)
        {
            if (mpg123_seek(mHandle, static_cast<off_t>(startSampleInFile), SEEK_SET) < 0)
            {
                ClearFrom(destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);
                return false;
            }
            mPosition = startSampleInFile;
        }
        int written = 0;
        while (written < numSamples)
        {
            const int wanted = std::min(kChunkFrames, numSamples - written);
            size_t bytes = 0;
            const int result = mpg123_read(mHandle, mInterleaved.data(),
                                           static_cast<size_t>(wanted * channels) * sizeof(float), &bytes);
            const int frames = static_cast<int>(bytes / (sizeof(float) * static_cast<size_t>(channels)));
            for (int channel = 0; channel < numDestChannels; ++channel)
            {
                if (destChannels[channel] == nullptr)
                    continue;
                // A mono file fills every requested channel.
                const int from = std::min(channel, channels - 1);
                auto* dest = reinterpret_cast<float*>(destChannels[channel]) + startOffsetInDestBuffer + written;
                for (int i = 0; i < frames; ++i)
                    dest[i] = mInterleaved[static_cast<size_t>(i * channels + from)];
            }
            written += frames;
            mPosition += frames;
            if (frames == 0 && result != MPG123_OK && result != MPG123_NEW_FORMAT)
                break; // end of stream or an error the decoder cannot step over: silence follows
        }
        ClearFrom(destChannels, numDestChannels, startOffsetInDestBuffer + written, numSamples - written);
        return true;
    }

private:
    static void ClearFrom(int* const* destChannels, int numDestChannels, int offset, int count)
    {
        if (count <= 0)
            return;
        for (int channel = 0; channel < numDestChannels; ++channel)
            if (destChannels[channel] != nullptr)
                std::memset(destChannels[channel] + offset, 0, sizeof(int) * static_cast<size_t>(count));
    }

    static mpg123_ssize_t Read(void* handle, void* buffer, size_t bytes)
    {
        auto* self = static_cast<Mpg123Reader*>(handle);
        const int count = self->input->read(buffer, static_cast<int>(std::min<size_t>(bytes, 1u << 30)));
        return count < 0 ? -1 : count;
    }

    static off_t Seek(void* handle, off_t offset, int whence)
    {
        auto* self = static_cast<Mpg123Reader*>(handle);
        juce::int64 base = 0;
        if (whence == SEEK_CUR)
            base = self->input->getPosition();
        else if (whence == SEEK_END)
        {
            base = self->input->getTotalLength();
            if (base < 0)
                return -1; // a stream of unknown length cannot seek from its end
        }
        const juce::int64 target = base + static_cast<juce::int64>(offset);
        if (target < 0 || !self->input->setPosition(target))
            return -1;
        return static_cast<off_t>(target);
    }

    mpg123_handle* mHandle = nullptr;
    std::vector<float> mInterleaved;
    juce::int64 mPosition = 0;
    bool mValid = false;
};

} // namespace

Mpg123AudioFormat::Mpg123AudioFormat()
    : juce::AudioFormat("MP3 file", ".mp3")
{
}

juce::Array<int> Mpg123AudioFormat::getPossibleSampleRates()
{
    return {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
}

juce::Array<int> Mpg123AudioFormat::getPossibleBitDepths()
{
    return {};
}

juce::AudioFormatReader* Mpg123AudioFormat::createReaderFor(juce::InputStream* sourceStream,
                                                             bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;
    auto reader = std::make_unique<Mpg123Reader>(sourceStream);
    if (reader->IsValid())
        return reader.release();
    if (!deleteStreamIfOpeningFails)
        reader->input = nullptr; // the caller keeps the stream
    return nullptr;
}

juce::AudioFormatWriter* Mpg123AudioFormat::createWriterFor(juce::OutputStream*, double, unsigned int, int,
                                                            const juce::StringPairArray&, int)
{
    return nullptr;
}

} // namespace Norvane
