// AudioStreamer: plays an audio preview streamed from a URL on top of the instrument's output,
// with a short fade in and fade out.
//
// The plug-in object owns one. The preset manager gives it the preview's URL (SetUrl), the
// preview parameter switches playback on and off (OpenUrl), and the audio process mixes the
// stream into the host's buffers after the engine has rendered (Process). Only MP3 is decoded,
// and only http and https URLs are opened.
//
// Reading and decoding run on two JUCE time-slice threads, "Streaming Thread" (the stream being
// played) and "Streaming Temp Thread" (the stream being opened); they swap roles when a new stream
// takes over. Each stream sits behind a BufferingAudioSource that reads ahead on its thread.
//
// Threading:
// - Message thread: construction, destruction, Prepare, SetUrl, OpenUrl, OnTimer. Prepare and the
//   destructor must not run while Process may be called.
// - Audio thread: Process only. It never opens, reads the network, allocates, locks (beyond the
//   buffering source's short internal lock) or throws.
// The two sides meet only through atomics: the message thread publishes a prepared stream in one
// atomic pointer, and the audio thread hands streams it no longer reads back through a small
// array of atomic slots. Every stream is created and deleted on the message thread, and never
// while the audio thread may still read it.
//
// Lifecycle: idle -> opening (a prepared stream waits) -> playing (gain ramps to 1) -> fading out
// (after a stop request, gain ramps to 0) -> finished (the audio thread lets go of the stream) ->
// the plug-in's 50 ms timer (OnTimer) deletes it and stops the idle threads -> idle.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>

namespace Norvane {

class AudioStreamer
{
public:
    // Interval of the plug-in's message-thread timer that calls OnTimer.
    static constexpr int kTimerIntervalMs = 50;
    // Connection time-out of a preview request.
    static constexpr int kConnectionTimeoutMs = 5000;
    // Read-ahead of a stream's buffering source, in samples (two channels).
    static constexpr int kReadAheadSamples = 100000;
    // Length of the fade in and fade out.
    static constexpr double kFadeSeconds = 0.05;

    AudioStreamer();
    ~AudioStreamer();
    AudioStreamer(const AudioStreamer&) = delete;
    AudioStreamer& operator=(const AudioStreamer&) = delete;

    // Host preparation: the block length and sample rate given to new streams, the work buffer and
    // the number of gain-ramp steps (one step per block, kFadeSeconds long). Message thread, while
    // Process is not running.
    void Prepare(double sampleRate, int blockLength);

    // Stores the preview URL (from the preset manager); while a preview plays, the new URL is
    // opened at once and takes over from the old stream.
    void SetUrl(const std::string& url);
    const std::string& GetUrl() const { return mUrl; }

    // start: opens the stored URL and prepares it as the next stream; Process takes it over at
    // its next block. A URL that cannot be opened (refused scheme, no connection, not MP3) leaves
    // no sound and behaves like a stop. stop: requests a fade-out. Never throws.
    void OpenUrl(bool start);

    // Mixes the current stream into the first two outputs (a single output gets the average of
    // both stream channels). Audio thread.
    void Process(float* const* outputs, int numChannels, int numSamples) noexcept;

    // The plug-in's 50 ms timer: deletes streams the audio thread has let go of and, once the
    // preview has finished, stops the threads that no longer serve a stream. Returns whether the
    // timer still has work to wait for (false: the timer may stop). Message thread.
    bool OnTimer();

    // The decoding half of opening a preview: checks that the data starts like MP3, puts the
    // format reader behind a RewindableInputStream and, when the file's rate differs from the
    // prepared one, behind a resampler. Null when the data is not MP3 that the reader accepts.
    // The data is outside data (downloaded); the sound-file fuzz target feeds it memory streams.
    // Message thread.
    std::unique_ptr<juce::PositionableAudioSource> CreateSource(std::unique_ptr<juce::InputStream> input);

    bool IsPlaying() const noexcept { return mPlaying.load(); }
    bool IsFinished() const noexcept { return mFinished.load(); }

private:
    struct Stream;

    // Gain of the preview: a linear ramp of a fixed number of steps, one step per block; the
    // last step lands exactly on the target.
    class SmoothedGain
    {
    public:
        void SetRampSteps(int steps) noexcept { mRampSteps = steps; }
        void SetTarget(float target) noexcept;
        float Next() noexcept;
        bool HasReachedZero() const noexcept { return mRemainingSteps == 0 && mCurrent == 0.0f; }

    private:
        float mCurrent = 0.0f;
        float mTarget = 0.0f;
        float mStep = 0.0f;
        int mRemainingSteps = 0;
        int mRampSteps = 0;
    };

    static bool IsStreamableUrl(const std::string& url);
    std::unique_ptr<Stream> OpenStream();
    void DeleteStream(Stream* stream);
    void DeleteRetiredStreams();
    void StopIdleThreads();
    bool AnyRetiredStream() const noexcept;
    // Audio thread: parks a stream it no longer reads for the message thread to delete.
    bool RetireStream(Stream* stream) noexcept;
    void MixBlock(float* const* outputs, int numChannels, int offset, int numSamples, float gain) noexcept;

    // [0] "Streaming Thread", [1] "Streaming Temp Thread"; mServingThread says which one serves
    // the stream being played (the other opens the next one).
    std::array<std::unique_ptr<juce::TimeSliceThread>, 2> mThreads;
    std::atomic<int> mServingThread{0};
    // Message thread only: streams alive on each thread.
    std::array<int, 2> mStreamsOnThread{0, 0};

    juce::AudioFormatManager mFormatManager;
    std::string mUrl;
    double mSampleRate = 44100.0;
    int mBlockLength = 512;

    // Published by OpenUrl, taken over by Process; non-null means "a new stream is ready".
    std::atomic<Stream*> mNextStream{nullptr};
    // Audio thread only.
    Stream* mCurrentStream = nullptr;
    SmoothedGain mGain;
    juce::AudioBuffer<float> mWorkBuffer;
    // Filled by the audio thread, emptied and deleted by the message thread.
    static constexpr int kRetiredSlots = 8;
    std::array<std::atomic<Stream*>, kRetiredSlots> mRetired{};

    std::atomic<bool> mStopRequested{false};
    std::atomic<bool> mPlaying{false};
    std::atomic<bool> mFinished{false};
};

} // namespace Norvane
