// CpuUsageLimiter: decides how a voice that is about to start may start, from the measured cost of
// the engine's blocks, voices and voice starts.
//
// The product processor times three sections per block: the whole block ("FullProcess"), the voice
// rendering ("VoicesProcess") and each voice start ("StartVoice"), and hands each duration to
// RecordMeasure. The limiter keeps the last three values of each and derives the cost of one
// running voice and of the block outside the voices. The voice manager (its Target) asks Decide
// before every start:
//   0 start the voice now, 1 start it on probation (kept out of the active list this block),
//   2 postpone the note to a later block, 3 no room: steal a voice.
// A disabled limiter always answers 0.
//
// Threading and real time: RecordMeasure, Decide and the block counters run on the audio thread;
// fixed arrays only, no allocation, no lock. Configure and SetTiming are parameter-update calls.
#pragma once

#include <cstdint>

namespace Norvane::engine {

class CpuUsageLimiter
{
public:
    /// The voice counts the limiter combines; implemented by the voice manager (the fading count by
    /// the product processor).
    class Target
    {
    public:
        virtual ~Target() = default;
        virtual uint32_t GetActiveVoiceCount() const = 0;
        /// Voices in use: active plus those on probation.
        virtual uint32_t GetRunningVoiceCount() const = 0;
        /// Voices still fading out after a stop.
        virtual uint32_t GetFadingVoiceCount() const = 0;
        /// Notes waiting for a voice.
        virtual uint32_t GetWaitingNoteCount() const = 0;
    };

    /// Measured sections, in column order.
    enum Column : uint32_t { kFullProcess = 0, kVoicesProcess = 1, kStartVoice = 2 };

    /// The last three values pushed; a push into a full ring drops the oldest.
    struct Ring
    {
        int64_t mValues[3] = {0, 0, 0};
        uint32_t mCount = 0;
        uint32_t mNext = 0;

        void Push(int64_t value) noexcept;
        int64_t Max() const noexcept;     ///< 0 when empty
        int64_t Latest() const noexcept;  ///< 0 when empty
        void Clear() noexcept { *this = Ring{}; }
    };

    explicit CpuUsageLimiter(Target* target = nullptr) noexcept : mTarget(target) {}

    void SetTarget(Target* target) noexcept { mTarget = target; }
    /// The "PolyMaxAllowedCPU" setting: enabled when above 0, the limit in percent of a block.
    void Configure(float limitPercent) noexcept;
    /// Converts measured nanoseconds into fractions of a block period.
    void SetTiming(float sampleRate, uint32_t blockSize) noexcept;

    /// Block start: zero the start counter and count the starts of this block.
    void BeginBlock() noexcept;
    /// Called by the product for each voice start while counting.
    void CountVoiceStart() noexcept;
    /// Records the duration of a finished section (a no-op while disabled).
    void RecordMeasure(Column column, int64_t durationNs) noexcept;
    /// Forgets every measure and the start counter (after a preset load).
    void ClearMeasures() noexcept;

    /// How a voice may start; retry is set for a note offered again by the voice manager.
    uint32_t Decide(bool retry) const noexcept;

    bool IsEnabled() const noexcept { return mEnabled; }
    float GetLimit() const noexcept { return mLimit; }
    uint32_t GetVoiceStarts() const noexcept { return mVoiceStarts; }
    const Ring& GetRing(uint32_t index) const noexcept { return mRings[index]; }

    /// Ring indices beyond the three columns.
    static constexpr uint32_t kOneVoiceRing = 3;
    static constexpr uint32_t kOutsideVoicesRing = 4;

private:
    Target* mTarget = nullptr;
    bool mCountingStarts = false;
    float mLimit = 0.0f;     ///< percent of a block period
    bool mEnabled = false;
    float mFactor = 0.0f;    ///< sample rate / block size x 1e-9
    Ring mRings[5];
    uint32_t mVoiceStarts = 0;
};

} // namespace Norvane::engine
