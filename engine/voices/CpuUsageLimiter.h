// CpuUsageLimiter: times the engine's work on the audio thread and decides, from those times, how a
// voice that is about to start may start.
//
// The limiter owns a performance-logger measure set with three columns, in this order:
//   0 "FullProcess"   the whole product block,
//   1 "VoicesProcess" the voice rendering,
//   2 "StartVoice"    one voice start.
// The product processor brackets each section with StartMeasure(column) and StopMeasure(column).
// StopMeasure ends the measure (the performance logger records it in its statistics and reports,
// when the logger is on) and feeds the duration into the limiter's rings. Durations also reach the
// rings when the logger is off: the measure set still times its columns, it only keeps no
// statistics. RecordMeasure takes a duration measured elsewhere.
//
// The limiter keeps the last three values of each column and derives two more: the cost of one
// running voice (voices time over active voices) and the cost of the block outside the voices. The
// voice manager (its Target) asks Decide before every start:
//   0 start the voice now, 1 start it on probation (kept out of the active list this block),
//   2 postpone the note to a later block, 3 no room: steal a voice.
// A disabled limiter always answers 0 and records nothing: its StopMeasure leaves the measure
// running and unrecorded.
//
// Lifetime: a member of the voice manager. The constructor creates the measure set, which blocks
// the caller for about 10 ms while the performance logger calibrates its clock (and, for the first
// set of the process, reads the logger's configuration); never construct one on the audio thread.
// The destructor destroys the set (the last set of the process also ends the logger).
//
// Threading and real time: StartMeasure, StopMeasure, RecordMeasure, Decide and the block counters
// run on the audio thread: fixed arrays, integer and single-precision arithmetic, no allocation, no
// lock, no exception. Configure and SetTiming are parameter-update calls. The logger's report thread
// reads only the measure set's other statistics buffer.
#pragma once

#include "basictools/perf/PerfLogger.h"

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
    static constexpr uint32_t kNumColumns = 3;
    /// The measure set's column names (what the performance logger's reports show).
    static constexpr const char* kColumnNames[kNumColumns] = {"FullProcess", "VoicesProcess", "StartVoice"};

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

    /// Creates the measure set (blocks about 10 ms, see above).
    explicit CpuUsageLimiter(Target* target = nullptr);
    CpuUsageLimiter(const CpuUsageLimiter&) = delete;
    CpuUsageLimiter& operator=(const CpuUsageLimiter&) = delete;

    void SetTarget(Target* target) noexcept { mTarget = target; }
    /// The "PolyMaxAllowedCPU" setting: enabled when above 0, the limit in percent of a block.
    void Configure(float limitPercent) noexcept;
    /// Converts measured nanoseconds into fractions of a block period.
    void SetTiming(float sampleRate, uint32_t blockSize) noexcept;

    /// Block start: zero the start counter and count the starts of this block (until the
    /// "FullProcess" measure ends).
    void BeginBlock() noexcept;
    /// Called by the product for each voice start while counting.
    void CountVoiceStart() noexcept;

    /// Starts timing a section. Audio thread.
    void StartMeasure(Column column) noexcept { mMeasureSet->Start(column); }
    /// Ends the section started by StartMeasure and records its duration (below). Does nothing
    /// while disabled. Ending a column that is not running records a duration of 0. Audio thread.
    void StopMeasure(Column column) noexcept
    {
        if (!mEnabled)
            return;
        RecordMeasure(column, mMeasureSet->Stop(column));
    }
    /// Records the duration of a finished section (a no-op while disabled): pushes it into the
    /// column's ring; "VoicesProcess" also pushes the cost of one active voice, "FullProcess" ends
    /// the start counting and pushes the block's cost outside the voices and voice starts.
    void RecordMeasure(Column column, int64_t durationNs) noexcept;
    /// Forgets every measure and the start counter (after a preset load).
    void ClearMeasures() noexcept;

    /// How a voice may start; retry is set for a note offered again by the voice manager.
    uint32_t Decide(bool retry) const noexcept;

    bool IsEnabled() const noexcept { return mEnabled; }
    float GetLimit() const noexcept { return mLimit; }
    /// Sample rate / block size x 1e-9: nanoseconds to fractions of a block period.
    float GetFactor() const noexcept { return mFactor; }
    bool IsCountingStarts() const noexcept { return mCountingStarts; }
    uint32_t GetVoiceStarts() const noexcept { return mVoiceStarts; }
    const Ring& GetRing(uint32_t index) const noexcept { return mRings[index]; }
    PerfLogger::MeasureSet& GetMeasureSet() noexcept { return *mMeasureSet; }

    /// Ring indices beyond the three columns.
    static constexpr uint32_t kOneVoiceRing = 3;
    static constexpr uint32_t kOutsideVoicesRing = 4;

private:
    Target* mTarget = nullptr;
    bool mCountingStarts = false;
    float mLimit = 0.0f;     ///< percent of a block period
    bool mEnabled = false;
    float mFactor = 0.0f;    ///< sample rate / block size x 1e-9
    PerfLogger::MeasureSetPtr mMeasureSet;
    Ring mRings[5];
    uint32_t mVoiceStarts = 0;
};

} // namespace Norvane::engine
