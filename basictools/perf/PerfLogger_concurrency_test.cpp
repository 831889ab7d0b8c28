// The performance logger's report thread against the measuring thread (label "concurrency": also
// run under ThreadSanitizer, which checks the lock-free hand-over of the figures).
#include "basictools/perf/PerfLogger.h"
#include "basictools/perf/testdata/PerfTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

using Norvane::PerfLogger;
using Norvane::testing::ScopedEnv;

TEST(PerfLogger, SetsKeepTheLoggerAliveAndOnlyAnEnabledLoggerRunsItsThread)
{
    PerfEnvironment environment;
    {
        ScopedEnv off("PERF_LOGGER", "0");
        auto set = PerfLogger::CreateMeasureSet({"a"});
        ASSERT_TRUE(PerfLogger::HasInstance());
        EXPECT_FALSE(set->IsEnabled());
        EXPECT_FALSE(PerfLogger::GetInstance()->IsReportThreadRunning());
    }
    EXPECT_FALSE(PerfLogger::HasInstance());

    ScopedEnv on("PERF_LOGGER", "1");
    const auto start = std::chrono::steady_clock::now();
    auto first = PerfLogger::CreateMeasureSet({"a"});
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
    auto second = PerfLogger::CreateMeasureSet({"b"});
    EXPECT_TRUE(first->IsEnabled());
    EXPECT_TRUE(PerfLogger::GetInstance()->IsReportThreadRunning());
    first.reset();
    EXPECT_TRUE(PerfLogger::HasInstance());
    second.reset();
    EXPECT_FALSE(PerfLogger::HasInstance());
    EXPECT_EQ(CRefCountedSingleton<PerfLogger>::GetReferenceCount(), 0);
}

TEST(PerfLogger, ReportThreadPrintsEachPeriod)
{
    PerfEnvironment environment;
    ScopedEnv on("PERF_LOGGER", "1");
    ScopedEnv plain("PERF_LOGGER_COLOR", "0");
    CoutCapture capture;
    {
        CRefCountedSingleton<PerfLogger>::Ref keep;
        PerfLogger::GetInstance()->mPeriodMs = 20;
        auto set = PerfLogger::CreateMeasureSet({"process"});
        // Measures of one period; the report covers them once the period has ended.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        set->AddMeasure(0, 1500);
        set->AddMeasure(0, 2500);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    } // the last reference joins the report thread
    EXPECT_FALSE(PerfLogger::HasInstance());
    const std::string text = capture.Text();
    // Depending on where the period boundary fell, the two measures share one report or not.
    const bool oneReport = text.find("process| Avg: 2us, Min: 1us, Max: 2us, N: 2.\n\n") != std::string::npos;
    const bool twoReports = text.find("process| Avg: 1us, Min: 1us, Max: 1us, N: 1.\n\n") != std::string::npos
                            && text.find("process| Avg: 2us, Min: 2us, Max: 2us, N: 1.\n\n") != std::string::npos;
    EXPECT_TRUE(oneReport || twoReports) << text;
}

// The report thread switches buffers every few milliseconds while one thread measures without
// pause: every measure lands in exactly one report (a measure in flight at a switch may rarely be
// lost, never counted twice), and ThreadSanitizer sees no unsynchronised access.
TEST(PerfLogger, MeasuresTakenDuringReportsAreCountedOnce)
{
    PerfEnvironment environment;
    ScopedEnv on("PERF_LOGGER", "1");
    ScopedEnv plain("PERF_LOGGER_COLOR", "0");
    constexpr int kMeasures = 20000;
    CoutCapture capture;
    {
        CRefCountedSingleton<PerfLogger>::Ref keep;
        PerfLogger::GetInstance()->mPeriodMs = 3;
        auto set = PerfLogger::CreateMeasureSet({"render"});
        std::thread measuring([&set] {
            for (int i = 0; i < kMeasures; ++i)
            {
                set->AddMeasure(0, 1000 + i % 7);
                if (i % 200 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        measuring.join();
        std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the last measures get reported
    }
    std::istringstream reports(capture.Text());
    std::string line;
    long counted = 0;
    const std::string countLabel = ", N: ";
    while (std::getline(reports, line))
        if (line.rfind("render| Avg: 1us, Min: 1us, Max: 1us, N: ", 0) == 0)
            counted += std::stol(line.substr(line.rfind(countLabel) + countLabel.size()));
    EXPECT_LE(counted, kMeasures);
    EXPECT_GE(counted, kMeasures - 5);
}
