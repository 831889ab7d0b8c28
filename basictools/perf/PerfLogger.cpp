#include "basictools/perf/PerfLogger.h"

#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>

namespace Norvane {

namespace {

constexpr const char* kConfName = "log.conf";

std::optional<std::string> ConfValue(const std::string& key, const PerfLogger::ConfValues& fileValues)
{
    // The environment wins, even with an empty value.
    if (const char* fromEnvironment = std::getenv(key.c_str()))
        return std::string(fromEnvironment);
    const auto found = fileValues.find(key);
    if (found != fileValues.end())
        return found->second;
    return std::nullopt;
}

std::string ValueOrEmpty(const std::string& key, const PerfLogger::ConfValues& fileValues)
{
    return ConfValue(key, fileValues).value_or(std::string());
}

// Brings an integer setting into [low, high], saying so when it had to.
int32_t Clamped(const char* key, int32_t value, int32_t low, int32_t high)
{
    const int32_t clamped = std::clamp(value, low, high);
    if (clamped != value)
        std::cout << "PerfLogger error: " << key << " must be between " << low << " and " << high << ", " << value
                  << " becomes " << clamped << "." << std::endl;
    return clamped;
}

std::string Centered(const std::string& text, size_t width)
{
    if (text.size() >= width)
        return text;
    const size_t padding = width - text.size();
    return std::string((padding + 1) / 2, ' ') + text + std::string(padding / 2, ' ');
}

const std::vector<std::string>& Glyphs(int32_t charset)
{
    static const std::vector<std::string> fillBlock = {" ", "\u2581", "\u2582", "\u2583", "\u2584",
                                                       "\u2585", "\u2586", "\u2587", "\u2588"};
    static const std::vector<std::string> shaded = {" ", "\u2591", "\u2592", "\u2593", "\u2588"};
    static const std::vector<std::string> ascii = {" ", "_", ".", ":", "!", "|"};
    switch (charset)
    {
    case PerfLoggerConf::Shaded: return shaded;
    case PerfLoggerConf::Ascii: return ascii;
    default: return fillBlock;
    }
}

std::string Repeated(const std::string& glyph, size_t count)
{
    std::string out;
    out.reserve(glyph.size() * count);
    for (size_t i = 0; i < count; ++i)
        out += glyph;
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Configuration

PerfLogger::ConfValues PerfLogger::ReadConfFile(std::istream& conf)
{
    ConfValues values;
    std::string word;
    while (conf >> word)
    {
        std::string rest;
        std::getline(conf, rest);
        if (word.rfind("PERF_", 0) != 0)
            continue;
        if (!rest.empty() && rest.back() == '\r')
            rest.pop_back();
        const size_t start = rest.find_first_not_of(" \t");
        rest = start == std::string::npos ? std::string() : rest.substr(start);
        std::string value;
        if (!rest.empty() && rest.front() == '"')
            value = rest.substr(1, rest.find('"', 1) == std::string::npos ? std::string::npos : rest.find('"', 1) - 1);
        else
            value = rest.substr(0, rest.find_first_of(" \t#/"));
        values[word] = value;
    }
    return values;
}

bool PerfLogger::ParseDuration(double number, const std::string& unit, int64_t& nanoseconds)
{
    constexpr double kTwoPow63 = 9223372036854775808.0;
    // Outside ±2^63 (or NaN) the truncation to 64 bits would be undefined.
    if (!(number < kTwoPow63 && number >= -kTwoPow63))
    {
        std::cout << "PerfLogger error: " << number << unit << " is too big for a measure duration." << std::endl;
        return false;
    }
    int64_t factor = 0;
    if (unit == "ns")
        factor = 1;
    else if (unit == "us")
        factor = 1000;
    else if (unit == "ms")
        factor = 1000000;
    else if (unit == "s")
        factor = 1000000000;
    else
    {
        std::cout << "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must have one of these units: %, ns, us, ms, s."
                  << std::endl;
        return false;
    }
    const int64_t truncated = static_cast<int64_t>(number);
    constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
    if (kLargest / factor < truncated || -(kLargest / factor) > truncated)
    {
        std::cout << "PerfLogger error: " << number << unit << " is too big for a measure duration." << std::endl;
        return false;
    }
    nanoseconds = truncated * factor;
    return true;
}

void PerfLogger::ApplyConf(PerfLoggerConf& conf, const ConfValues& fileValues)
{
    conf.mEnabled = ValueOrEmpty("PERF_LOGGER", fileValues) == "1";
    conf.mColor = ValueOrEmpty("PERF_LOGGER_COLOR", fileValues) != "0";
    conf.mHisto = ValueOrEmpty("PERF_HISTO", fileValues);
    if (conf.mHisto.empty())
        return;

    const std::string height = ValueOrEmpty("PERF_HISTO_HEIGHT", fileValues);
    conf.mHistoHeight = Clamped("PERF_HISTO_HEIGHT", height.empty() ? 4 : std::atoi(height.c_str()), 1, kMaxHeight);
    const std::string bars = ValueOrEmpty("PERF_HISTO_NB_BARS", fileValues);
    conf.mHistoNbBars = Clamped("PERF_HISTO_NB_BARS", bars.empty() ? 10 : std::atoi(bars.c_str()), 1, kMaxBars);

    const std::string charset = ValueOrEmpty("PERF_HISTO_CHARSET", fileValues);
    if (charset.empty() || charset == "FillBlock")
        conf.mHistoCharset = FillBlock;
    else if (charset == "Shaded")
        conf.mHistoCharset = Shaded;
    else if (charset == "Ascii")
        conf.mHistoCharset = Ascii;
    else
    {
        std::cout << "PerfLogger error: unknown PERF_HISTO_CHARSET : " << charset << std::endl;
        conf.mHistoCharset = FillBlock;
    }

    const std::string minimum = ValueOrEmpty("PERF_HISTO_MIN", fileValues);
    const std::string maximum = ValueOrEmpty("PERF_HISTO_MAX", fileValues);
    if (minimum.empty() || maximum.empty())
    {
        std::cout << "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX are required if PERF_HISTO is not empty."
                  << std::endl;
        conf.mHistoMin = 0;
        conf.mHistoMax = 1000000;
        conf.mHistoMinRatio = 0.0f;
        conf.mHistoMaxRatio = 1.0f;
        return;
    }
    char* minimumUnit = nullptr;
    char* maximumUnit = nullptr;
    const double minimumNumber = std::strtod(minimum.c_str(), &minimumUnit);
    double maximumNumber = std::strtod(maximum.c_str(), &maximumUnit);
    if (std::string(minimumUnit) == "%")
    {
        if (std::string(maximumUnit) != "%")
        {
            std::cout << "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must have the same unit." << std::endl;
            maximumNumber = 100.0;
        }
        conf.mHistoMinRatio = static_cast<float>(minimumNumber * 0.01);
        conf.mHistoMaxRatio = static_cast<float>(maximumNumber * 0.01);
        return;
    }
    int64_t parsed = 0;
    conf.mHistoMin = ParseDuration(minimumNumber, minimumUnit, parsed) ? parsed : 0;
    conf.mHistoMax = ParseDuration(maximumNumber, maximumUnit, parsed) ? parsed : 1000000;
}

std::string PerfLogger::FindConfFile()
{
    Resources* resources = Resources::GetInstance();
    resources->EnsureSearchList();
    std::string folder;
    if (resources->FindFile(kConfName, folder, false))
        return folder + kConfName;

    const std::filesystem::path moduleFolder = std::filesystem::path(Resources::GetModulePath()).parent_path();
    for (const std::filesystem::path& candidate :
         {moduleFolder / kConfName, moduleFolder.parent_path().parent_path() / kConfName})
    {
        if (std::ifstream(candidate).is_open())
            return candidate.string();
    }
    return std::string();
}

PerfLogger::PerfLogger()
{
    ConfValues values;
    const std::string path = FindConfFile();
    if (!path.empty())
    {
        std::ifstream conf(path);
        values = ReadConfFile(conf);
    }
    ApplyConf(*this, values);
}

PerfLogger::~PerfLogger()
{
    {
        std::lock_guard<std::mutex> lock(mWakeMutex);
        mStop = true;
    }
    mWake.notify_all();
    if (mThread.joinable())
    {
        if (mThread.get_id() == std::this_thread::get_id())
            mThread.detach(); // the last reference went on the report thread itself: it ends on its own
        else
            mThread.join();
    }
}

// ---------------------------------------------------------------------------------------------
// Sets and the report thread

PerfLogger::MeasureSetPtr PerfLogger::CreateMeasureSet(std::vector<std::string> columnNames)
{
    const Ref callReference;
    PerfLogger* logger = GetInstance();

    std::optional<size_t> histogramColumn;
    if (!logger->mHisto.empty())
    {
        const auto found = std::find(columnNames.begin(), columnNames.end(), logger->mHisto);
        if (found != columnNames.end())
            histogramColumn = static_cast<size_t>(found - columnNames.begin());
    }

    auto* set = new MeasureSet(std::move(columnNames), &logger->mBufferIndex, logger->mEnabled);
    set->mRef = std::make_unique<Ref>();
    {
        std::lock_guard<std::mutex> lock(logger->mMutex);
        logger->mMeasureSets.push_back(set);
        if (logger->mMeasureSets.size() == 1)
            logger->StartThread();
        if (histogramColumn)
            set->ConfigureHistogram(*histogramColumn, *logger);
    }
    return MeasureSetPtr(set, &PerfLogger::DestroyMeasureSet);
}

void PerfLogger::DestroyMeasureSet(MeasureSet* set)
{
    if (set == nullptr)
        return;
    if (set->mRef)
    {
        PerfLogger* logger = GetInstance();
        std::lock_guard<std::mutex> lock(logger->mMutex);
        const auto found = std::find(logger->mMeasureSets.begin(), logger->mMeasureSets.end(), set);
        if (found != logger->mMeasureSets.end())
            logger->mMeasureSets.erase(found);
    }
    set->mRef.reset(); // may delete the logger, joining its report thread
    delete set;
}

void PerfLogger::StartThread()
{
    if (mThread.joinable())
    {
        if (!mStop)
            return;
        mThread.join();
    }
    if (mEnabled && mPeriodMs > 0)
    {
        mStop = false;
        mThread = std::thread(&PerfLogger::ReportLoop, this);
    }
}

void PerfLogger::SwapBuffers()
{
    std::lock_guard<std::mutex> lock(mMutex);
    const int32_t fresh = 1 - mBufferIndex.load();
    for (MeasureSet* set : mMeasureSets)
        set->ResetBuffer(fresh);
    mBufferIndex.exchange(fresh);
}

bool PerfLogger::PrintReports(std::ostream& out)
{
    std::lock_guard<std::mutex> lock(mMutex);
    size_t nameWidth = 0;
    for (MeasureSet* set : mMeasureSets)
        nameWidth = std::max(nameWidth, set->LongestColumnName());
    bool printed = false;
    for (MeasureSet* set : mMeasureSets)
        printed = set->Report(out, mColor, nameWidth) || printed;
    if (printed)
        out << "\n";
    out.flush();
    return printed;
}

void PerfLogger::ReportLoop()
{
    platform::SetCurrentThreadName("PerfLogger");
    while (!mStop)
    {
        SwapBuffers();
        // Measures that began before the switch end in the buffer that was just left.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        PrintReports(std::cout);
        std::unique_lock<std::mutex> lock(mWakeMutex);
        mWake.wait_for(lock, std::chrono::milliseconds(mPeriodMs), [this] { return mStop.load(); });
    }
}

// ---------------------------------------------------------------------------------------------
// MeasureSet

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// The measuring thread is the only writer of a figure: a load and a store, no read-modify-write.
template <typename T>
void Add(std::atomic<T>& figure, T amount)
{
    figure.store(figure.load(kRelaxed) + amount, kRelaxed);
}

template <typename T>
void KeepMinimum(std::atomic<T>& figure, T value)
{
    if (value < figure.load(kRelaxed))
        figure.store(value, kRelaxed);
}

template <typename T>
void KeepMaximum(std::atomic<T>& figure, T value)
{
    if (value > figure.load(kRelaxed))
        figure.store(value, kRelaxed);
}

} // namespace

void PerfLogger::MeasureSet::ColumnStats::Reset(bool ratio)
{
    mIsRatio.store(ratio, kRelaxed);
    mMinNs.store(std::numeric_limits<int64_t>::max(), kRelaxed);
    mMaxNs.store(0, kRelaxed);
    mTotalNs.store(0, kRelaxed);
    mMinRatio.store(std::numeric_limits<double>::max(), kRelaxed);
    mMaxRatio.store(0.0, kRelaxed);
    mTotalRatio.store(0.0, kRelaxed);
    mCount.store(0, kRelaxed);
    mRatioCount.store(0, kRelaxed);
}

PerfLogger::MeasureSet::MeasureSet(std::vector<std::string> columnNames, std::atomic<int32_t>* bufferIndex, bool enabled)
    : mBufferIndex(bufferIndex), mEnabled(enabled)
{
    // Columns and figures hold atomics: the vectors are built at their size and never grow.
    mColumns = std::vector<Column>(columnNames.size());
    for (size_t i = 0; i < columnNames.size(); ++i)
        mColumns[i].mName = std::move(columnNames[i]);
    for (auto& stats : mStats)
    {
        stats = std::vector<ColumnStats>(mColumns.size());
        for (ColumnStats& s : stats)
            s.Reset(false);
    }

    // Length of one counter tick, measured against the system clock over 10 ms.
    using namespace std::chrono;
    const uint64_t startTick = ReadTimeStampCounter();
    const auto startTime = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    std::this_thread::sleep_for(milliseconds(10));
    const uint64_t endTick = ReadTimeStampCounter();
    const auto endTime = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    if (endTick > startTick)
        mMicrosecondsPerTick = static_cast<double>(endTime - startTime) / static_cast<double>(endTick - startTick);
}

void PerfLogger::MeasureSet::AddMeasure(size_t column, int64_t durationNs)
{
    Column& c = mColumns[column];
    if (mEnabled)
    {
        const int32_t buffer = mBufferIndex->load(std::memory_order_acquire);
        ColumnStats& s = mStats[buffer][column];
        const bool histogram = mHistoActive && column == mHistoColumn;
        const int64_t budget = c.mBudget.load(kRelaxed);
        int bin = -1;
        if (budget > 0)
        {
            if (durationNs > budget)
                Add(s.mCount, 1u);
            const double ratio = static_cast<double>(durationNs) / static_cast<double>(budget);
            Add(s.mTotalRatio, ratio);
            KeepMinimum(s.mMinRatio, ratio);
            KeepMaximum(s.mMaxRatio, ratio);
            Add(s.mRatioCount, 1u);
            if (histogram)
            {
                const double low = mHistoSettings.mHistoMinRatio;
                const double high = mHistoSettings.mHistoMaxRatio;
                if (ratio < low)
                    bin = kBelowMinimumBin;
                else if (ratio >= high)
                    bin = kAboveMaximumBin;
                else // rounding can reach the bar count just below the maximum
                    bin = std::min(static_cast<int>((ratio - low) * mHistoSettings.mHistoNbBars / (high - low)),
                                   mHistoSettings.mHistoNbBars - 1);
            }
        }
        else
        {
            KeepMinimum(s.mMinNs, durationNs);
            KeepMaximum(s.mMaxNs, durationNs);
            Add(s.mTotalNs, durationNs);
            Add(s.mCount, 1u);
            if (histogram)
            {
                const int64_t low = mHistoSettings.mHistoMin;
                const int64_t high = mHistoSettings.mHistoMax;
                if (durationNs < low)
                    bin = kBelowMinimumBin;
                else if (durationNs >= high)
                    bin = kAboveMaximumBin;
                else // 128-bit product: bars × span can exceed 64 bits for wide bounds
                    bin = static_cast<int>(static_cast<__int128>(mHistoSettings.mHistoNbBars) * (durationNs - low)
                                           / (static_cast<__int128>(high) - low));
            }
        }
        if (bin >= 0)
            Add(mBins[buffer][static_cast<size_t>(bin)], 1);
    }
    c.mStartTick = 0;
    c.mAccumulated = 0;
}

void PerfLogger::MeasureSet::SetColumnBudget(size_t column, int64_t budgetNs)
{
    Column& c = mColumns[column];
    ColumnStats& s = mStats[mBufferIndex->load(std::memory_order_acquire)][column];
    const int64_t previous = c.mBudget.load(kRelaxed);
    if (previous <= 0 && budgetNs > 0)
        s.Reset(true);
    else if (previous > 0 && budgetNs <= 0)
        s.Reset(false);
    c.mBudget.store(budgetNs, kRelaxed);
}

void PerfLogger::MeasureSet::ConfigureHistogram(size_t column, const PerfLoggerConf& conf)
{
    mHistoColumn = column;
    mHistoActive = true;
    mHistoSettings.mHistoNbBars = std::clamp(conf.mHistoNbBars, 1, kMaxBars);
    mHistoSettings.mHistoHeight = std::clamp(conf.mHistoHeight, 1, kMaxHeight);
    mHistoSettings.mHistoMin = conf.mHistoMin;
    mHistoSettings.mHistoMax = conf.mHistoMax;
    mHistoSettings.mHistoMinRatio = conf.mHistoMinRatio;
    mHistoSettings.mHistoMaxRatio = conf.mHistoMaxRatio;
    mHistoSettings.mHistoCharset = conf.mHistoCharset;

    if (mHistoSettings.mHistoMinRatio > mHistoSettings.mHistoMaxRatio)
        std::swap(mHistoSettings.mHistoMinRatio, mHistoSettings.mHistoMaxRatio);
    else if (mHistoSettings.mHistoMinRatio == mHistoSettings.mHistoMaxRatio)
        mHistoSettings.mHistoMaxRatio = mHistoSettings.mHistoMinRatio + 1.0f;
    if (mHistoSettings.mHistoMax < mHistoSettings.mHistoMin)
        std::swap(mHistoSettings.mHistoMin, mHistoSettings.mHistoMax);
    else if (mHistoSettings.mHistoMax == mHistoSettings.mHistoMin)
        mHistoSettings.mHistoMax = mHistoSettings.mHistoMin + 1;

    for (auto& count : mBins[mBufferIndex->load(std::memory_order_acquire)])
        count.store(0, kRelaxed);
    // The console of this platform takes UTF-8 as it is: no code page to switch for the block glyphs.
}

void PerfLogger::MeasureSet::ResetBuffer(int32_t buffer)
{
    for (size_t i = 0; i < mColumns.size(); ++i)
        mStats[buffer][i].Reset(mColumns[i].mBudget.load(kRelaxed) > 0);
    for (auto& count : mBins[buffer])
        count.store(0, kRelaxed);
}

PerfLogger::MeasureSet::Bins PerfLogger::MeasureSet::GetBins(int32_t buffer) const
{
    Bins bins{};
    for (size_t i = 0; i < bins.size(); ++i)
        bins[i] = mBins[buffer][i].load(kRelaxed);
    return bins;
}

size_t PerfLogger::MeasureSet::LongestColumnName()
{
    std::lock_guard<std::mutex> lock(mMutex);
    size_t longest = 0;
    for (const Column& c : mColumns)
        longest = std::max(longest, c.mName.size());
    return longest;
}

int64_t PerfLogger::MeasureSet::ScaleToUnit(int64_t nanoseconds) const
{
    for (uint8_t step = 0; step < mUnit; ++step)
        nanoseconds /= 1000;
    return nanoseconds;
}

const char* PerfLogger::MeasureSet::UnitName() const
{
    static const char* const kNames[] = {"ns", "us", "ms"};
    return kNames[std::min<uint8_t>(mUnit, 2)];
}

bool PerfLogger::MeasureSet::Report(std::ostream& out, bool color, size_t nameWidth)
{
    const std::string red = color ? "\x1b[1;31m" : "";
    const std::string yellow = color ? "\x1b[1;33m" : "";
    const std::string green = color ? "\x1b[1;32m" : "";
    const std::string reset = color ? "\x1b[0m" : "";

    std::lock_guard<std::mutex> lock(mMutex);
    const int32_t buffer = 1 - mBufferIndex->load(std::memory_order_acquire);
    const int width = static_cast<int>(nameWidth);
    bool printed = false;
    for (size_t i = 0; i < mColumns.size(); ++i)
    {
        const ColumnStats& s = mStats[buffer][i];
        const bool isRatio = s.mIsRatio.load(kRelaxed);
        const uint32_t count = s.mCount.load(kRelaxed);
        const uint32_t ratioCount = s.mRatioCount.load(kRelaxed);
        if (isRatio && ratioCount > 0)
        {
            const double maximum = s.mMaxRatio.load(kRelaxed) * 100.0;
            const std::string& c = maximum >= 100.0 ? red : maximum >= 40.0 ? yellow : maximum >= 10.0 ? green : std::string();
            out << std::fixed << std::setprecision(1) << std::setfill(' ');
            out << c << std::left << std::setw(width) << mColumns[i].mName << reset << std::right << "| Avg: "
                << std::setw(4) << s.mTotalRatio.load(kRelaxed) / ratioCount * 100.0 << "%, Min: " << std::setw(4)
                << s.mMinRatio.load(kRelaxed) * 100.0 << "%, Max: " << c << std::setw(4) << maximum << reset
                << "%. >100%: " << count << ", N: " << ratioCount << ".\n";
            printed = true;
        }
        else if (!isRatio && count > 0)
        {
            out << std::setfill(' ') << std::left << std::setw(width) << mColumns[i].mName << "| Avg: "
                << ScaleToUnit(s.mTotalNs.load(kRelaxed) / count) << UnitName() << ", Min: "
                << ScaleToUnit(s.mMinNs.load(kRelaxed)) << UnitName() << ", Max: " << ScaleToUnit(s.mMaxNs.load(kRelaxed))
                << UnitName() << ", N: " << count << ".\n";
            printed = true;
        }
    }
    if (mHistoActive)
        printed = PrintHistogram(out, GetBins(buffer), mColumns[mHistoColumn].mName,
                                 mStats[buffer][mHistoColumn].mIsRatio.load(kRelaxed))
                  || printed;
    return printed;
}

bool PerfLogger::MeasureSet::PrintHistogram(std::ostream& out, const Bins& bins, const std::string& columnName,
                                            bool ratio) const
{
    const int32_t largest = *std::max_element(bins.begin(), bins.end());
    if (largest <= 0)
        return false;
    if (!columnName.empty())
        out << columnName << ":\n";

    const PerfLoggerConf& h = mHistoSettings;
    const int32_t bars = h.mHistoNbBars;
    const int32_t rows = std::min(largest, h.mHistoHeight);
    const int32_t perRow = largest / rows;
    const std::vector<std::string>& glyphs = Glyphs(h.mHistoCharset);
    const int32_t glyphCount = static_cast<int32_t>(glyphs.size());

    auto label = [&](int32_t bar) {
        if (ratio)
            return std::to_string(std::lround(
                (h.mHistoMinRatio + (h.mHistoMaxRatio - h.mHistoMinRatio) * static_cast<double>(bar) / bars) * 100.0));
        const int64_t value = h.mHistoMin
                              + static_cast<int64_t>(static_cast<__int128>(h.mHistoMax - h.mHistoMin) * bar / bars);
        return std::to_string(ScaleToUnit(value));
    };
    const std::string maximumLabel = label(bars);
    const std::string minimumLabel = label(0);
    const std::string unit = ratio ? "%" : UnitName();
    const size_t labelWidth = std::max(maximumLabel.size(), minimumLabel.size());
    const int margin = static_cast<int>(std::max(std::to_string(largest).size() + 1, unit.size() + 2));

    auto cell = [&](int32_t count, int32_t row) {
        const int32_t above = count - row * perRow;
        int32_t glyph = 0;
        if (above <= 0)
            glyph = 0;
        else if (above >= perRow)
            glyph = glyphCount - 1;
        else
            glyph = std::max(glyphCount * above / perRow, row == 0 ? 1 : 0);
        return Repeated(glyphs[static_cast<size_t>(glyph)], labelWidth);
    };

    for (int32_t row = rows - 1; row >= 0; --row)
    {
        out << std::right << std::setw(margin) << (row == rows - 1 ? std::to_string(largest) + "|" : std::string("|"));
        out << cell(bins[kBelowMinimumBin], row);
        for (int32_t bar = 0; bar < bars; ++bar)
            out << " " << cell(bins[static_cast<size_t>(bar)], row);
        out << " " << cell(bins[kAboveMaximumBin], row) << "|\n";
    }

    const size_t halfLabel = (labelWidth + 1) / 2;
    out << std::right << std::setw(margin) << (unit + " |");
    out << std::string(halfLabel + (labelWidth % 2 == 0 ? 1 : 0), ' ');
    for (int32_t bar = 0; bar < bars; ++bar)
        out << Centered(label(bar), labelWidth) << " ";
    out << Centered(maximumLabel, labelWidth) << std::string(halfLabel, ' ') << "|\n";
    return true;
}

} // namespace Norvane
