#include "jucenorvanelib/src/Preview/AudioStreamer.h"

#include "basictools/log/CLog.h"
#include "jucenorvanelib/src/Preview/Mpg123AudioFormat.h"
#include "jucenorvanelib/src/Preview/ResamplingReaderSource.h"
#include "jucenorvanelib/src/Preview/RewindableInputStream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Norvane {

namespace {
constexpr int kStreamChannels = 2;
constexpr int kThreadStopTimeoutMs = 4000;
const char* const kThreadNames[2] = {"Streaming Thread", "Streaming Temp Thread"};
// Bound on the bytes of one preview kept for the MP3 reader's backward seeks (hours of MP3).
constexpr size_t kMaxPreviewBytes = 64u * 1024u * 1024u;

// Whether the data starts like an MP3 file: an ID3v2 tag or an MPEG audio frame header. JUCE's
// MP3 reader scans up to 32 KB for anything that looks like a frame header and so takes many WAV
// or text files for MP3; previews must begin with the real thing.
bool StartsLikeMpegAudio(juce::InputStream& input)
{
    unsigned char head[4] = {};
    if (input.read(head, 4) != 4 || !input.setPosition(0))
        return false;
    if (head[0] == 'I' && head[1] == 'D' && head[2] == '3')
        return true;
    const uint32_t header = (uint32_t{head[0]} << 24) | (uint32_t{head[1]} << 16) | (uint32_t{head[2]} << 8) | head[3];
    const bool sync = (header & 0xffe00000u) == 0xffe00000u;
    const bool versionKnown = ((header >> 19) & 3u) != 1u;
    const bool layerKnown = ((header >> 17) & 3u) != 0u;
    const bool bitrateValid = ((header >> 12) & 15u) != 15u;
    const bool sampleRateValid = ((header >> 10) & 3u) != 3u;
    return sync && versionKnown && layerKnown && bitrateValid && sampleRateValid;
}
} // namespace

struct AudioStreamer::Stream
{
    std::unique_ptr<juce::BufferingAudioSource> buffering;
    int threadIndex = 0;
};

// ---------------------------------------------------------------------------------------------
void AudioStreamer::SmoothedGain::SetTarget(float target) noexcept
{
    mTarget = target;
    if (mRampSteps <= 0)
    {
        mCurrent = target;
        mRemainingSteps = 0;
        return;
    }
    mStep = (target - mCurrent) / static_cast<float>(mRampSteps);
    mRemainingSteps = mRampSteps;
}

float AudioStreamer::SmoothedGain::Next() noexcept
{
    if (mRemainingSteps > 0)
    {
        if (--mRemainingSteps == 0)
            mCurrent = mTarget;
        else
            mCurrent += mStep;
    }
    return mCurrent;
}

// ---------------------------------------------------------------------------------------------
AudioStreamer::AudioStreamer()
{
    for (int i = 0; i < 2; ++i)
        mThreads[i] = std::make_unique<juce::TimeSliceThread>(kThreadNames[i]);
    // Previews are MP3 only: no other format is registered. libmpg123 decodes them (see
    // Mpg123AudioFormat.h for why not JUCE's own MP3 reader).
    mFormatManager.registerFormat(new Mpg123AudioFormat(), true);
    Prepare(mSampleRate, mBlockLength);
}

AudioStreamer::~AudioStreamer()
{
    // The audio thread has stopped calling Process: every stream can go.
    DeleteStream(mNextStream.exchange(nullptr));
    DeleteStream(mCurrentStream);
    mCurrentStream = nullptr;
    DeleteRetiredStreams();
    for (auto& thread : mThreads)
        thread->stopThread(kThreadStopTimeoutMs);
}

void AudioStreamer::Prepare(double sampleRate, int blockLength)
{
    mSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    mBlockLength = std::max(1, blockLength);
    mWorkBuffer.setSize(kStreamChannels, mBlockLength);
    mWorkBuffer.clear();
    mGain.SetRampSteps(static_cast<int>(std::lround(kFadeSeconds * mSampleRate / mBlockLength)));
}

void AudioStreamer::SetUrl(const std::string& url)
{
    mUrl = url;
    if (mPlaying.load())
        OpenUrl(true);
}

bool AudioStreamer::IsStreamableUrl(const std::string& url)
{
    // The URL comes from downloaded content: only web streams are opened, never local files or
    // other schemes that juce::URL or libcurl would accept.
    const juce::String text(juce::CharPointer_UTF8(url.c_str()));
    return text.startsWithIgnoreCase("http://") || text.startsWithIgnoreCase("https://");
}

std::unique_ptr<juce::PositionableAudioSource> AudioStreamer::CreateSource(std::unique_ptr<juce::InputStream> input)
{
    if (input == nullptr)
        return nullptr;
    auto rewindable = std::make_unique<RewindableInputStream>(std::move(input), kMaxPreviewBytes);
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (StartsLikeMpegAudio(*rewindable))
        // the format manager deletes the stream when no format can read it
        reader.reset(mFormatManager.createReaderFor(std::move(rewindable)));
    if (reader == nullptr)
        return nullptr;

    const double fileSampleRate = reader->sampleRate;
    auto readerSource = std::make_unique<juce::AudioFormatReaderSource>(reader.release(), true);
    if (fileSampleRate > 0.0 && fileSampleRate != mSampleRate)
        return std::make_unique<ResamplingReaderSource>(std::move(readerSource), fileSampleRate, kStreamChannels);
    return readerSource;
}

std::unique_ptr<AudioStreamer::Stream> AudioStreamer::OpenStream()
{
    if (!IsStreamableUrl(mUrl))
    {
        CLog::Log("web", CLog::Warning, "Preview url refused (only http and https are streamed): ", mUrl);
        return nullptr;
    }

    int statusCode = -1;
    const juce::URL url(juce::String(juce::CharPointer_UTF8(mUrl.c_str())));
    std::unique_ptr<juce::InputStream> input =
        url.createInputStream(juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress)
                                  .withConnectionTimeoutMs(kConnectionTimeoutMs)
                                  .withStatusCode(&statusCode));
    if (input == nullptr)
        return nullptr;

    std::unique_ptr<juce::PositionableAudioSource> source = CreateSource(std::move(input));
    if (source == nullptr)
    {
        CLog::Log("web", CLog::Error, "Cannot read audio stream from url ", mUrl, " | Error code: ", statusCode);
        return nullptr;
    }

    auto stream = std::make_unique<Stream>();
    stream->threadIndex = 1 - mServingThread.load();
    juce::TimeSliceThread& thread = *mThreads[static_cast<size_t>(stream->threadIndex)];
    // The buffering source's preparation waits for its first read-ahead on this thread.
    if (!thread.isThreadRunning())
        thread.startThread();
    stream->buffering = std::make_unique<juce::BufferingAudioSource>(source.release(), thread, true,
                                                                     kReadAheadSamples, kStreamChannels);
    ++mStreamsOnThread[static_cast<size_t>(stream->threadIndex)];
    stream->buffering->prepareToPlay(mBlockLength, mSampleRate);
    return stream;
}

void AudioStreamer::OpenUrl(bool start)
{
    if (start)
    {
        std::unique_ptr<Stream> stream = OpenStream();
        if (stream != nullptr)
        {
            // A start cancels a stop that the audio thread has not seen yet.
            mStopRequested.store(false);
            mFinished.store(false);
            // A stream that was published earlier but never taken over comes back here: the audio
            // thread cannot have seen it, so it is safe to delete.
            DeleteStream(mNextStream.exchange(stream.release()));
            return;
        }
    }
    mStopRequested.store(true);
}

void AudioStreamer::DeleteStream(Stream* stream)
{
    if (stream == nullptr)
        return;
    // Releasing the buffering source unregisters it from its thread (waiting for a read in progress).
    stream->buffering.reset();
    --mStreamsOnThread[static_cast<size_t>(stream->threadIndex)];
    delete stream;
}

void AudioStreamer::DeleteRetiredStreams()
{
    for (auto& slot : mRetired)
        DeleteStream(slot.exchange(nullptr));
}

bool AudioStreamer::AnyRetiredStream() const noexcept
{
    return std::any_of(mRetired.begin(), mRetired.end(), [](const auto& slot) { return slot.load() != nullptr; });
}

void AudioStreamer::StopIdleThreads()
{
    for (size_t i = 0; i < mThreads.size(); ++i)
        if (mStreamsOnThread[i] == 0 && mThreads[i]->isThreadRunning())
            mThreads[i]->stopThread(kThreadStopTimeoutMs);
}

bool AudioStreamer::OnTimer()
{
    const bool finished = mFinished.exchange(false);
    DeleteRetiredStreams();
    if (finished)
        StopIdleThreads();
    // Read in the reverse order of the audio thread's writes (see Process): a stream that has
    // left mNextStream is already marked as playing, and a stream marked as no longer playing is
    // already in a retired slot.
    const bool waitingStream = mNextStream.load() != nullptr;
    const bool playing = mPlaying.load();
    return waitingStream || playing || AnyRetiredStream() || mFinished.load();
}

// ---------------------------------------------------------------------------------------------
bool AudioStreamer::RetireStream(Stream* stream) noexcept
{
    // Only the audio thread fills a slot and only the message thread empties it, so a slot seen
    // empty here stays empty until this store.
    for (auto& slot : mRetired)
    {
        if (slot.load() == nullptr)
        {
            slot.store(stream);
            return true;
        }
    }
    return false;
}

void AudioStreamer::Process(float* const* outputs, int numChannels, int numSamples) noexcept
{
    if (mNextStream.load() != nullptr)
    {
        // Take the new stream over only when the old one has somewhere to go; otherwise wait for
        // the timer to free a slot and try again next block.
        bool haveSlot = true;
        if (mCurrentStream != nullptr)
            haveSlot = std::any_of(mRetired.begin(), mRetired.end(),
                                   [](const auto& slot) { return slot.load() == nullptr; });
        if (haveSlot)
        {
            mPlaying.store(true);
            Stream* next = mNextStream.exchange(nullptr);
            if (mCurrentStream != nullptr)
                RetireStream(mCurrentStream);
            mCurrentStream = next;
            mServingThread.store(next->threadIndex);
            mGain.SetTarget(1.0f);
        }
    }

    if (mStopRequested.exchange(false))
        mGain.SetTarget(0.0f);

    if (mCurrentStream != nullptr)
    {
        mPlaying.store(true);
        const float gain = mGain.Next();
        const int capacity = mWorkBuffer.getNumSamples();
        for (int offset = 0; offset < numSamples; offset += capacity)
        {
            const int chunk = std::min(capacity, numSamples - offset);
            mCurrentStream->buffering->getNextAudioBlock(juce::AudioSourceChannelInfo(&mWorkBuffer, 0, chunk));
            MixBlock(outputs, numChannels, offset, chunk, gain);
        }
    }

    if (mPlaying.load() && mGain.HasReachedZero())
    {
        // Faded out: hand the stream back for deletion; the audio thread never reads it again.
        if (mCurrentStream == nullptr || RetireStream(mCurrentStream))
        {
            mCurrentStream = nullptr;
            mFinished.store(true);
            mPlaying.store(false);
        }
    }
}

void AudioStreamer::MixBlock(float* const* outputs, int numChannels, int offset, int numSamples,
                             float gain) noexcept
{
    if (outputs == nullptr || numChannels <= 0 || gain == 0.0f)
        return;
    const float* left = mWorkBuffer.getReadPointer(0);
    const float* right = mWorkBuffer.getReadPointer(1);
    if (numChannels > 1)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            float* out = outputs[channel];
            if (out == nullptr)
                continue;
            // the work buffer is ours, so it never overlaps the host's outputs
            juce::FloatVectorOperations::addWithMultiply(out + offset, channel == 0 ? left : right, gain, numSamples);
        }
        return;
    }
    float* out = outputs[0];
    if (out == nullptr)
        return;
    const float half = 0.5f * gain;
    for (int i = 0; i < numSamples; ++i)
        out[offset + i] += half * (left[i] + right[i]);
}

} // namespace Norvane
