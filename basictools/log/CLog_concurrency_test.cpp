// The logger written from several threads at once (label "concurrency": also run under
// ThreadSanitizer).
#include "basictools/log/CLog.h"
#include "basictools/log/testdata/LogTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using Norvane::testing::ReadWholeFile;

TEST_F(LogTest, ThreadsLoggingNewCategoriesLoseNoLines)
{
    const std::string file = mFolder / "threads.txt";
    InitFrom("OutputFile " + file + "\nExtendedFilename 0\n");
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                CLog::Log("cat_" + std::to_string(t) + "_" + std::to_string(i % 50), CLog::Warning, "line ", t, " ", i);
        });
    for (auto& thread : threads)
        thread.join();
    CLog::DestroyInstance();

    std::istringstream lines(ReadWholeFile(file));
    std::string line;
    int count = 0;
    while (std::getline(lines, line))
        if (std::regex_match(line, std::regex(R"(\| .* \| warning \| line [0-9]+ [0-9]+)")))
            ++count;
    EXPECT_EQ(count, kThreads * kLines);
}
