// The fixture of the logger's tests: std::cout captured, a fresh logger for each test, the desktop
// folder in a temporary folder, and InitFrom to configure the logger from log.conf lines.
#pragma once

#include "basictools/log/CLog.h"
#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

namespace {

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedCout = std::cout.rdbuf();
        std::cout.rdbuf(mCaptured.rdbuf());
        CLog::DestroyInstance();
    }
    void TearDown() override
    {
        CLog::DestroyInstance();
        std::cout.rdbuf(mSavedCout);
    }

    // Writes log.conf with the given lines and initialises a fresh logger from it.
    CLog* InitFrom(const std::string& conf, const std::string& outputOverride = {})
    {
        const std::string path = mFolder.Write("log.conf", conf);
        CLog* log = CLog::GetInstance();
        std::lock_guard<std::mutex> lock(log->GetMutex());
        log->InitLog(path, outputOverride, true);
        return log;
    }

    std::string Captured() const { return mCaptured.str(); }

    Norvane::testing::TempFolder mFolder;
    Norvane::testing::ScopedEnv mDesktop{"KESTREL_DESKTOP", mFolder.Path().string()};
    std::ostringstream mCaptured;
    std::streambuf* mSavedCout = nullptr;
};

} // namespace
