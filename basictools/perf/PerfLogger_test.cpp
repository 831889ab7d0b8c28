#include "basictools/perf/PerfLogger.h"

#include "basictools/perf/testdata/PerfTestSupport.h"
#include "basictools/testsupport/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <sstream>

using Norvane::PerfLogger;
using Norvane::PerfLoggerConf;
using Norvane::testing::ScopedEnv;
using Norvane::testing::TempFolder;
using ::testing::HasSubstr;
using MeasureSet = Norvane::PerfLogger::MeasureSet;

namespace {

PerfLoggerConf Applied(const PerfLogger::ConfValues& fileValues, std::string* messages = nullptr)
{
    CoutCapture capture;
    PerfLoggerConf conf;
    PerfLogger::ApplyConf(conf, fileValues);
    if (messages)
        *messages = capture.Text();
    return conf;
}

// A set outside any logger, with its own buffer index: measures go into buffer 0, and a report
// reads the buffer left by the last switch, so Switch() makes buffer 0 reportable.
struct StandaloneSet
{
    explicit StandaloneSet(std::vector<std::string> names, bool enabled = true)
        : set(std::move(names), &bufferIndex, enabled)
    {
    }
    void Switch() { bufferIndex = 1 - bufferIndex; }
    std::string Report(bool color = false, size_t width = 0)
    {
        std::ostringstream out;
        set.Report(out, color, width ? width : set.LongestColumnName());
        return out.str();
    }

    std::atomic<int32_t> bufferIndex{0};
    MeasureSet set;
};

} // namespace

TEST(PerfLoggerConf, TheLoggerIsOnOnlyForExactlyOneAndTheEnvironmentWins)
{
    PerfEnvironment environment;
    EXPECT_FALSE(Applied({}).mEnabled);
    EXPECT_FALSE(Applied({{"PERF_LOGGER", "0"}}).mEnabled);
    EXPECT_FALSE(Applied({{"PERF_LOGGER", "true"}}).mEnabled);
    EXPECT_FALSE(Applied({{"PERF_LOGGER", "11"}}).mEnabled);
    EXPECT_TRUE(Applied({{"PERF_LOGGER", "1"}}).mEnabled);
    {
        ScopedEnv on("PERF_LOGGER", "1");
        EXPECT_TRUE(Applied({{"PERF_LOGGER", "0"}}).mEnabled);
    }
    {
        ScopedEnv empty("PERF_LOGGER", "");
        EXPECT_FALSE(Applied({{"PERF_LOGGER", "1"}}).mEnabled);
    }
    EXPECT_TRUE(Applied({}).mColor);
    EXPECT_FALSE(Applied({{"PERF_LOGGER_COLOR", "0"}}).mColor);
    EXPECT_TRUE(Applied({{"PERF_LOGGER_COLOR", "no"}}).mColor);
}

TEST(PerfLoggerConf, ConfFileKeepsOnlyPerfKeysAndEndsUnquotedValuesAtBlankHashOrSlash)
{
    std::istringstream conf("# PERF_LOGGER 1 in a comment line is no key\n"
                            "OutputFile log.txt\n"
                            "PERF_LOGGER 0\n"
                            "gui warning PERF_HISTO ignored\n"
                            "PERF_LOGGER   1   # later lines win\n"
                            "PERF_HISTO \"Process Block\" trailing\n"
                            "PERF_HISTO_MIN 10us// no blank needed\n"
                            "PERF_HISTO_MAX\t20us\r\n"
                            "PERF_HISTO_CHARSET \"Ascii\n"
                            "PERF_HISTO_HEIGHT\n");
    const PerfLogger::ConfValues values = PerfLogger::ReadConfFile(conf);
    const PerfLogger::ConfValues expected = {{"PERF_LOGGER", "1"},      {"PERF_HISTO", "Process Block"},
                                             {"PERF_HISTO_MIN", "10us"}, {"PERF_HISTO_MAX", "20us"},
                                             {"PERF_HISTO_CHARSET", "Ascii"}, {"PERF_HISTO_HEIGHT", ""}};
    EXPECT_EQ(values, expected);
}

TEST(PerfLoggerConf, DurationsAreTruncatedBeforeTheUnitIsApplied)
{
    CoutCapture capture;
    const struct
    {
        double number;
        const char* unit;
        bool ok;
        int64_t nanoseconds;
    } cases[] = {
        {1.5, "ms", true, 1000000}, {10, "us", true, 10000}, {7.9, "ns", true, 7}, {2, "s", true, 2000000000},
        {9223372036.0, "s", true, 9223372036000000000}, {9223372037.0, "s", false, 0}, {1e19, "ns", false, 0},
        {5, "US", false, 0}, {5, "", false, 0},
    };
    for (const auto& c : cases)
    {
        int64_t result = -1;
        EXPECT_EQ(PerfLogger::ParseDuration(c.number, c.unit, result), c.ok) << c.number << c.unit;
        if (c.ok)
        {
            EXPECT_EQ(result, c.nanoseconds) << c.number << c.unit;
        }
    }
    EXPECT_THAT(capture.Text(), HasSubstr("PerfLogger error: 9.22337e+09s is too big for a measure duration.\n"));
    EXPECT_THAT(capture.Text(), HasSubstr("PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must have one of these "
                                          "units: %, ns, us, ms, s.\n"));
}

TEST(PerfLoggerConf, HistogramSettings)
{
    PerfEnvironment environment;
    std::string messages;

    PerfLoggerConf conf = Applied({{"PERF_HISTO", "dsp"}, {"PERF_HISTO_MIN", "0us"}, {"PERF_HISTO_MAX", "10us"},
                                   {"PERF_HISTO_CHARSET", "Shaded"}});
    EXPECT_EQ(conf.mHisto, "dsp");
    EXPECT_EQ(conf.mHistoMin, 0);
    EXPECT_EQ(conf.mHistoMax, 10000);
    EXPECT_EQ(conf.mHistoNbBars, 10);
    EXPECT_EQ(conf.mHistoHeight, 4);
    EXPECT_EQ(conf.mHistoCharset, PerfLoggerConf::Shaded);

    conf = Applied({{"PERF_HISTO", "dsp"}, {"PERF_HISTO_MIN", "10%"}, {"PERF_HISTO_MAX", "1ms"}}, &messages);
    EXPECT_EQ(messages, "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must have the same unit.\n");
    EXPECT_FLOAT_EQ(conf.mHistoMinRatio, 0.1f);
    EXPECT_FLOAT_EQ(conf.mHistoMaxRatio, 1.0f);
    EXPECT_EQ(conf.mHistoMax, 1000000); // the nanosecond bounds keep their values

    conf = Applied({{"PERF_HISTO", "dsp"}, {"PERF_HISTO_MIN", "5us"}, {"PERF_HISTO_CHARSET", "Braille"}}, &messages);
    EXPECT_EQ(messages, "PerfLogger error: unknown PERF_HISTO_CHARSET : Braille\n"
                        "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX are required if PERF_HISTO is not empty.\n");
    EXPECT_EQ(conf.mHistoMin, 0);
    EXPECT_EQ(conf.mHistoMax, 1000000);
    EXPECT_FLOAT_EQ(conf.mHistoMaxRatio, 1.0f);

    // Without PERF_HISTO the other keys are not read.
    conf = Applied({{"PERF_HISTO_NB_BARS", "3"}, {"PERF_HISTO_MIN", "5us"}});
    EXPECT_EQ(conf.mHistoNbBars, 10);
    EXPECT_EQ(conf.mHistoMin, 0);
}

TEST(PerfLoggerConf, BarCountAndHeightFromTheEnvironmentAreClamped)
{
    PerfEnvironment environment;
    ScopedEnv histo("PERF_HISTO", "dsp");
    const struct
    {
        const char* bars;
        const char* height;
        int32_t expectedBars;
        int32_t expectedHeight;
    } cases[] = {{"20", "1", 20, 1}, {"21", "0", 20, 1}, {"-3", "-7", 1, 1}, {"0", "1000", 1, 64}, {"abc", "", 1, 4}};
    for (const auto& c : cases)
    {
        ScopedEnv bars("PERF_HISTO_NB_BARS", c.bars);
        ScopedEnv height("PERF_HISTO_HEIGHT", c.height);
        std::string messages;
        const PerfLoggerConf conf = Applied({{"PERF_HISTO_MIN", "0us"}, {"PERF_HISTO_MAX", "1us"}}, &messages);
        EXPECT_EQ(conf.mHistoNbBars, c.expectedBars) << c.bars;
        EXPECT_EQ(conf.mHistoHeight, c.expectedHeight) << c.height;
    }
}

TEST(PerfLoggerMeasureSet, DurationColumnReportsWholeMicroseconds)
{
    StandaloneSet s({"step", "unused"});
    s.set.AddMeasure(0, 1500);
    s.set.AddMeasure(0, 2500);
    s.Switch();
    EXPECT_EQ(s.Report(), "step  | Avg: 2us, Min: 1us, Max: 2us, N: 2.\n");
}

TEST(PerfLoggerMeasureSet, BudgetColumnReportsPercentOfTheBudget)
{
    StandaloneSet s({"voices"});
    s.set.SetColumnBudget(0, 1000000);
    s.set.AddMeasure(0, 500000);
    s.set.AddMeasure(0, 1500000);
    s.Switch();
    EXPECT_EQ(s.Report(true, 8), "\x1b[1;31mvoices  \x1b[0m| Avg: 100.0%, Min: 50.0%, Max: \x1b[1;31m150.0\x1b[0m%. "
                                 ">100%: 1, N: 2.\n");
    EXPECT_EQ(s.Report(false, 8), "voices  | Avg: 100.0%, Min: 50.0%, Max: 150.0%. >100%: 1, N: 2.\n");
}

TEST(PerfLoggerMeasureSet, ColourFollowsTheMaximumLoad)
{
    const struct
    {
        int64_t duration;
        const char* colour;
    } cases[] = {{1000, "\x1b[1;31m"}, {400, "\x1b[1;33m"}, {100, "\x1b[1;32m"}, {99, ""}};
    for (const auto& c : cases)
    {
        StandaloneSet s({"x"});
        s.set.SetColumnBudget(0, 1000);
        s.set.AddMeasure(0, c.duration);
        s.Switch();
        EXPECT_THAT(s.Report(true), HasSubstr(std::string("Max: ") + c.colour)) << c.duration;
    }
}

TEST(PerfLoggerMeasureSet, StartAndStopMeasureRealTime)
{
    StandaloneSet s({"sleep"});
    EXPECT_GT(s.set.GetMicrosecondsPerTick(), 0.0);
    s.set.Start(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int64_t measured = s.set.Stop(0);
    EXPECT_GE(measured, 4500000);
    EXPECT_LT(measured, 200000000);
    EXPECT_EQ(s.set.GetStats(0, 0).mCount, 1u);
    // Without a Start there is nothing to record.
    EXPECT_EQ(s.set.Stop(0), 0);
    EXPECT_EQ(s.set.GetStats(0, 0).mCount, 1u);
}

TEST(PerfLoggerMeasureSet, DisabledSetRecordsNothing)
{
    StandaloneSet s({"step"}, false);
    s.set.Start(0);
    s.set.AddMeasure(0, 1500);
    EXPECT_EQ(s.set.Stop(0), 0); // AddMeasure cleared the running start
    s.Switch();
    EXPECT_EQ(s.Report(), "");
    EXPECT_EQ(s.set.GetStats(0, 0).mCount, 0u);
}

TEST(PerfLoggerMeasureSet, MeasuresFallIntoTheirHistogramBins)
{
    PerfLoggerConf conf;
    conf.mHistoMin = 0;
    conf.mHistoMax = 10000;
    conf.mHistoNbBars = 10;
    StandaloneSet s({"a", "dsp"});
    s.set.ConfigureHistogram(1, conf);
    for (int64_t d : {3500, 10000, -1, 0, 9999})
        s.set.AddMeasure(1, d);
    s.set.AddMeasure(0, 3500); // another column: no bin
    const auto& bins = s.set.GetBins(0);
    EXPECT_EQ(bins[3], 1);
    EXPECT_EQ(bins[PerfLogger::kAboveMaximumBin], 1);
    EXPECT_EQ(bins[PerfLogger::kBelowMinimumBin], 1);
    EXPECT_EQ(bins[0], 1);
    EXPECT_EQ(bins[9], 1);

    // In ratio form the bounds are ratios of the budget.
    conf.mHistoMinRatio = 0.0f;
    conf.mHistoMaxRatio = 2.0f;
    StandaloneSet r({"load"});
    r.set.SetColumnBudget(0, 1000);
    r.set.ConfigureHistogram(0, conf);
    for (int64_t d : {250, 1999, 2000, -5})
        r.set.AddMeasure(0, d);
    EXPECT_EQ(r.set.GetBins(0)[1], 1);
    EXPECT_EQ(r.set.GetBins(0)[9], 1);
    EXPECT_EQ(r.set.GetBins(0)[PerfLogger::kAboveMaximumBin], 1);
    EXPECT_EQ(r.set.GetBins(0)[PerfLogger::kBelowMinimumBin], 1);
}

TEST(PerfLoggerMeasureSet, HistogramBoundsAreWidenedOrSwapped)
{
    PerfLoggerConf conf;
    conf.mHistoMin = 50000;
    conf.mHistoMax = 50000;
    conf.mHistoMinRatio = 0.5f;
    conf.mHistoMaxRatio = 0.5f;
    StandaloneSet equal({"x"});
    equal.set.ConfigureHistogram(0, conf);
    EXPECT_EQ(equal.set.GetHistogramSettings().mHistoMin, 50000);
    EXPECT_EQ(equal.set.GetHistogramSettings().mHistoMax, 50001);
    EXPECT_FLOAT_EQ(equal.set.GetHistogramSettings().mHistoMaxRatio, 1.5f);

    conf.mHistoMin = 9000;
    conf.mHistoMax = 1000;
    conf.mHistoMinRatio = 2.0f;
    conf.mHistoMaxRatio = 1.0f;
    StandaloneSet reversed({"x"});
    reversed.set.ConfigureHistogram(0, conf);
    EXPECT_EQ(reversed.set.GetHistogramSettings().mHistoMin, 1000);
    EXPECT_EQ(reversed.set.GetHistogramSettings().mHistoMax, 9000);
    EXPECT_FLOAT_EQ(reversed.set.GetHistogramSettings().mHistoMinRatio, 1.0f);
    EXPECT_FLOAT_EQ(reversed.set.GetHistogramSettings().mHistoMaxRatio, 2.0f);
}

TEST(PerfLoggerMeasureSet, HistogramDrawing)
{
    PerfLoggerConf conf;
    conf.mHistoMin = 0;
    conf.mHistoMax = 10000;
    conf.mHistoNbBars = 2;
    conf.mHistoHeight = 4;
    conf.mHistoCharset = PerfLoggerConf::Ascii;
    StandaloneSet s({"step"});
    s.set.ConfigureHistogram(0, conf);

    PerfLogger::MeasureSet::Bins bins{};
    std::ostringstream empty;
    EXPECT_FALSE(s.set.PrintHistogram(empty, bins, "step", false));
    EXPECT_EQ(empty.str(), "");

    // Largest bin 3 with a height of 4: three rows of one count each.
    bins[0] = 3;
    bins[1] = 1;
    std::ostringstream out;
    EXPECT_TRUE(s.set.PrintHistogram(out, bins, "step", false));
    EXPECT_EQ(out.str(), "step:\n"
                         "  3|   ||      |\n"
                         "   |   ||      |\n"
                         "   |   || ||   |\n"
                         "us |   0  5 10 |\n");

    // Two counts per row: a part-filled cell takes glyph (glyphs × count in the row / per row).
    bins = {};
    bins[0] = 8;
    bins[1] = 1;
    bins[PerfLogger::kAboveMaximumBin] = 5;
    std::ostringstream partial;
    s.set.PrintHistogram(partial, bins, "", false);
    EXPECT_EQ(partial.str(), "  8|   ||      |\n"
                             "   |   ||    ::|\n"
                             "   |   ||    |||\n"
                             "   |   || :: |||\n"
                             "us |   0  5 10 |\n");

    // Eight counts per row: one count shows as the first glyph on the bottom row only.
    bins = {};
    bins[0] = 32;
    bins[1] = 1;
    bins[PerfLogger::kAboveMaximumBin] = 9;
    std::ostringstream sparse;
    s.set.PrintHistogram(sparse, bins, "", false);
    EXPECT_EQ(sparse.str(), " 32|   ||      |\n"
                            "   |   ||      |\n"
                            "   |   ||      |\n"
                            "   |   || __ |||\n"
                            "us |   0  5 10 |\n");
}

TEST(PerfLoggerMeasureSet, BlockGlyphsAreWrittenInUtf8)
{
    PerfLoggerConf conf;
    conf.mHistoNbBars = 1;
    conf.mHistoHeight = 1;
    conf.mHistoMax = 1000000;
    StandaloneSet s({"x"});
    s.set.ConfigureHistogram(0, conf);
    PerfLogger::MeasureSet::Bins bins{};
    bins[0] = 1;
    std::ostringstream out;
    s.set.PrintHistogram(out, bins, "", false);
    // Labels "0" and "1000" (us): cells four glyphs wide; the full block is U+2588.
    EXPECT_THAT(out.str(), HasSubstr(" \xE2\x96\x88\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88 "));
}

TEST(PerfLogger, HistogramGoesToEverySetThatHasTheColumn)
{
    PerfEnvironment environment;
    ScopedEnv histo("PERF_HISTO", "render");
    ScopedEnv minimum("PERF_HISTO_MIN", "0us");
    ScopedEnv maximum("PERF_HISTO_MAX", "10us");
    auto withColumn = PerfLogger::CreateMeasureSet({"mix", "render"});
    auto without = PerfLogger::CreateMeasureSet({"mix"});
    auto another = PerfLogger::CreateMeasureSet({"render"});
    EXPECT_TRUE(withColumn->HasHistogram());
    EXPECT_EQ(withColumn->GetHistogramColumn(), 1u);
    EXPECT_FALSE(without->HasHistogram());
    EXPECT_TRUE(another->HasHistogram());
    EXPECT_EQ(another->GetHistogramSettings().mHistoMax, 10000);
}
