// Norvane::PerfLogger: timing statistics of named code sections on real-time threads.
//
// A user creates a measure set, a list of named columns (CreateMeasureSet), and on the measuring
// thread brackets each section with Start(column) and Stop(column), which read the processor's
// time-stamp counter. A column keeps plain durations (minimum, average, maximum) or, once it has a
// time budget (SetColumnBudget), the ratio of each duration to the budget, in percent, with the
// number of measures above the budget. Every two seconds a report thread of the logger prints all
// sets to std::cout (which the log file may have taken over); one column can also be drawn as a
// text histogram.
//
// Configuration: the "PERF_*" keys of log.conf, each overridden by an environment variable of the
// same name. The logger is on only when PERF_LOGGER is exactly "1"; when it is off, sets can still
// be created and used but nothing is recorded or printed.
//
// Lifetime: the logger is a CRefCountedSingleton; it exists while a measure set exists (each set
// holds a reference) and the last DestroyMeasureSet deletes it, joining its report thread.
//
// Threading: Start, Stop, AddMeasure and SetColumnBudget are real-time safe (no lock, allocation or
// system call) and write only the statistics buffer that the logger's buffer index selects; the
// report thread resets the other buffer, switches the index, waits 1 ms and prints the buffer just
// left. One column is measured by one thread at a time. Creating a set blocks ~10 ms (calibration).
// The two threads hand the figures over without a lock: every figure (and a column's budget) is a
// relaxed atomic, written only by the measuring thread with a plain load and store (no locked
// instruction on x86) and read or reset by the report thread. A measure still being added when
// the report reads its buffer may show in some figures of that report and not in others; no figure
// is ever torn.
#pragma once

#include "basictools/perf/CRefCountedSingleton.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#else
#include <chrono>
#endif

namespace Norvane {

struct PerfLoggerConf
{
    enum Charset : int32_t { FillBlock = 0, Shaded = 1, Ascii = 2 };

    bool mEnabled = false;          // "PERF_LOGGER"
    bool mColor = true;             // "PERF_LOGGER_COLOR"
    std::string mHisto;             // "PERF_HISTO": name of the column drawn as a histogram
    int32_t mHistoNbBars = 10;      // "PERF_HISTO_NB_BARS", 1 to 20
    int32_t mHistoHeight = 4;       // "PERF_HISTO_HEIGHT": text rows at most, 1 to 64
    int64_t mHistoMin = 0;          // "PERF_HISTO_MIN" given as a duration, nanoseconds
    int64_t mHistoMax = 1000000;    // "PERF_HISTO_MAX" given as a duration, nanoseconds
    float mHistoMinRatio = 0.0f;    // "PERF_HISTO_MIN" given in percent, as a ratio (1.0 = 100 %)
    float mHistoMaxRatio = 100.0f;  // "PERF_HISTO_MAX" given in percent, as a ratio
    int32_t mHistoCharset = FillBlock; // "PERF_HISTO_CHARSET"
    int64_t mPeriodMs = 2000;       // report period
};

class PerfLogger : public CRefCountedSingleton<PerfLogger>, public PerfLoggerConf
{
public:
    static constexpr int kBinCount = 22;
    static constexpr int kAboveMaximumBin = 20;
    static constexpr int kBelowMinimumBin = 21;
    static constexpr int32_t kMaxBars = 20;
    static constexpr int32_t kMaxHeight = 64;

    class MeasureSet;
    using MeasureSetPtr = std::unique_ptr<MeasureSet, void (*)(MeasureSet*)>;
    using ConfValues = std::unordered_map<std::string, std::string>;

    // Reads log.conf (search list, then the module's folder, then two levels above it) and the
    // environment. Created by the first CRefCountedSingleton<PerfLogger>::Ref.
    PerfLogger();
    ~PerfLogger() override;

    // Creates and registers a set of columns named `columnNames` (indexes are their positions).
    static MeasureSetPtr CreateMeasureSet(std::vector<std::string> columnNames);
    // Unregisters and deletes the set; the deleter of MeasureSetPtr.
    static void DestroyMeasureSet(MeasureSet* set);

    // The "PERF_" keys of a log.conf stream with their values.
    static ConfValues ReadConfFile(std::istream& conf);
    // Fills `conf` from the environment, else from `fileValues`; messages go to std::cout.
    static void ApplyConf(PerfLoggerConf& conf, const ConfValues& fileValues);
    // number × the unit's factor ("ns", "us", "ms", "s") after truncating the number; false, with a
    // message on std::cout, for another unit or a result beyond 64 bits.
    static bool ParseDuration(double number, const std::string& unit, int64_t& nanoseconds);

    // The report thread's two steps, also used directly by tests: reset the buffer not being filled
    // and make it the one measures go into; print every set from the buffer just left.
    void SwapBuffers();
    bool PrintReports(std::ostream& out);
    bool IsReportThreadRunning() const { return mThread.joinable(); }

private:
    static std::string FindConfFile();
    void StartThread();
    void ReportLoop();

    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<int32_t> mBufferIndex{0};
    std::mutex mMutex;
    std::vector<MeasureSet*> mMeasureSets;
    std::mutex mWakeMutex;
    std::condition_variable mWake;
};

class PerfLogger::MeasureSet
{
public:
    enum Unit : uint8_t { Nanoseconds = 0, Microseconds = 1, Milliseconds = 2 };

    struct Column
    {
        std::string mName;
        uint64_t mStartTick = 0;   // time-stamp counter at Start, 0 when no measure runs
        int64_t mAccumulated = 0;  // nanoseconds added to the next recorded duration
        // Nanoseconds; above 0 the column keeps ratio statistics. Read by the report thread's reset.
        std::atomic<int64_t> mBudget{0};
    };

    // One column's figures in one buffer; see the header comment for the threading.
    struct ColumnStats
    {
        std::atomic<bool> mIsRatio{false};
        // Duration mode, nanoseconds.
        std::atomic<int64_t> mMinNs{0};
        std::atomic<int64_t> mMaxNs{0};
        std::atomic<int64_t> mTotalNs{0};
        // Ratio mode.
        std::atomic<double> mMinRatio{0.0};
        std::atomic<double> mMaxRatio{0.0};
        std::atomic<double> mTotalRatio{0.0};
        std::atomic<uint32_t> mCount{0};      // measures (duration mode) or measures above the budget (ratio mode)
        std::atomic<uint32_t> mRatioCount{0}; // measures in ratio mode

        void Reset(bool ratio);
    };

    using Bins = std::array<int32_t, kBinCount>;

    // A set whose measures go into the buffer that `bufferIndex` selects (0 or 1). Calibrates the
    // time-stamp counter, which takes about 10 ms.
    MeasureSet(std::vector<std::string> columnNames, std::atomic<int32_t>* bufferIndex, bool enabled);

    // Real-time safe.
    void Start(size_t column) { mColumns[column].mStartTick = ReadTimeStampCounter(); }
    inline int64_t Stop(size_t column);
    void AddMeasure(size_t column, int64_t durationNs);
    void SetColumnBudget(size_t column, int64_t budgetNs);

    // Draws `column` as a histogram with the settings of `conf`, brought into a usable order.
    void ConfigureHistogram(size_t column, const PerfLoggerConf& conf);

    // Report-thread side.
    void ResetBuffer(int32_t buffer);
    size_t LongestColumnName();
    bool Report(std::ostream& out, bool color, size_t nameWidth);
    bool PrintHistogram(std::ostream& out, const Bins& bins, const std::string& columnName, bool ratio) const;

    bool IsEnabled() const { return mEnabled; }
    bool HasHistogram() const { return mHistoActive; }
    size_t GetHistogramColumn() const { return mHistoColumn; }
    const ColumnStats& GetStats(int32_t buffer, size_t column) const { return mStats[buffer][column]; }
    // A copy of the histogram counts of one buffer.
    Bins GetBins(int32_t buffer) const;
    const PerfLoggerConf& GetHistogramSettings() const { return mHistoSettings; }
    double GetMicrosecondsPerTick() const { return mMicrosecondsPerTick; }

    static uint64_t ReadTimeStampCounter()
    {
#if defined(__x86_64__) || defined(__i386__)
        return __rdtsc();
#else
        return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
    }

private:
    friend class PerfLogger;

    int64_t ScaleToUnit(int64_t nanoseconds) const;
    const char* UnitName() const;

    uint8_t mUnit = Microseconds;
    std::atomic<int32_t>* mBufferIndex;
    std::vector<ColumnStats> mStats[2];
    std::vector<Column> mColumns;
    std::mutex mMutex;
    double mMicrosecondsPerTick = 0.0;
    bool mEnabled = false;
    std::array<std::atomic<int32_t>, kBinCount> mBins[2]{};
    size_t mHistoColumn = 0;
    bool mHistoActive = false;
    PerfLoggerConf mHistoSettings; // the histogram settings, copied when the histogram is attached
    std::unique_ptr<CRefCountedSingleton<PerfLogger>::Ref> mRef;
};

int64_t PerfLogger::MeasureSet::Stop(size_t column)
{
    const uint64_t now = ReadTimeStampCounter();
    Column& c = mColumns[column];
    int64_t duration = c.mAccumulated;
    if (c.mStartTick == 0)
    {
        if (duration == 0)
            return 0;
    }
    else
    {
        duration += static_cast<int64_t>(static_cast<double>(now - c.mStartTick) * mMicrosecondsPerTick * 1000.0);
    }
    AddMeasure(column, duration);
    return duration;
}

} // namespace Norvane
