// Helpers of the performance logger's tests: an environment without "PERF_" variables and with
// program data in a temporary folder, and a capture of std::cout.
#pragma once

#include "basictools/testsupport/TempFolder.h"

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every "PERF_" variable removed for the test (restored afterwards), so that only what the test
// sets counts; program data goes to a temporary folder.
class PerfEnvironment
{
public:
    PerfEnvironment()
    {
        for (const char* key : kKeys)
            if (const char* value = std::getenv(key))
            {
                mSaved.emplace_back(key, value);
                unsetenv(key);
            }
    }
    ~PerfEnvironment()
    {
        for (const char* key : kKeys)
            unsetenv(key);
        for (const auto& [key, value] : mSaved)
            setenv(key.c_str(), value.c_str(), 1);
    }

private:
    static constexpr const char* kKeys[] = {"PERF_LOGGER", "PERF_LOGGER_COLOR", "PERF_HISTO", "PERF_HISTO_NB_BARS",
                                            "PERF_HISTO_HEIGHT", "PERF_HISTO_MIN", "PERF_HISTO_MAX", "PERF_HISTO_CHARSET"};
    std::vector<std::pair<std::string, std::string>> mSaved;
    Norvane::testing::TempFolder mProgramData;
    Norvane::testing::ScopedEnv mProgramDataEnv{"KESTREL_PROGRAMDATA", mProgramData.Path().string()};
};

// Collects what is written to std::cout while it lives.
class CoutCapture
{
public:
    CoutCapture() : mSaved(std::cout.rdbuf(mText.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(mSaved); }
    std::string Text() const { return mText.str(); }

private:
    std::ostringstream mText;
    std::streambuf* mSaved;
};

} // namespace
