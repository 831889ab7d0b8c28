// LogCapture: turns the process's logger on for one test and collects every line it writes.
//
// The console destination is enabled with colours off and its output swallowed; the categories
// given are set to "debug", every other category shows warnings and worse (the logger's rule for
// unknown categories). The desktop folder points at a temporary folder while it lives. The logger
// is destroyed when the capture ends, so the next test starts from the unconfigured logger.
// Test support only; never linked into a module.
#pragma once

#include "basictools/log/CLog.h"
#include "basictools/testsupport/TempFolder.h"

#include <initializer_list>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace Norvane::testing {

class LogCapture : public CLog::Output
{
public:
    explicit LogCapture(std::initializer_list<std::string> debugCategories = {})
        : mDesktop("KESTREL_DESKTOP", mFolder.Path().string())
    {
        mSavedCout = std::cout.rdbuf(mConsole.rdbuf());
        CLog::DestroyInstance();
        std::string conf = "LogInRelease 1\nLogOutputColors 0\n";
        for (const std::string& category : debugCategories)
            conf += category + " debug\n";
        const std::string path = mFolder.Write("log.conf", conf);
        CLog* log = CLog::GetInstance();
        {
            std::lock_guard<std::mutex> lock(log->GetMutex());
            log->InitLog(path, std::string(), true);
        }
        log->SetOutput(this);
    }

    ~LogCapture() override
    {
        CLog::GetInstance()->SetOutput(nullptr);
        CLog::DestroyInstance();
        std::cout.rdbuf(mSavedCout);
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void OnLogLine(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(line);
    }

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }

    std::string Text() const
    {
        std::string text;
        for (const std::string& line : Lines())
            text += line;
        return text;
    }

    bool Contains(std::string_view text) const { return Text().find(text) != std::string::npos; }

private:
    TempFolder mFolder;
    ScopedEnv mDesktop;
    std::ostringstream mConsole;
    std::streambuf* mSavedCout = nullptr;
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
};

} // namespace Norvane::testing
