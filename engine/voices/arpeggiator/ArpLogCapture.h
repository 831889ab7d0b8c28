// Test helper: enables the logger for the "audio_engine" category for the lifetime of the object
// and collects every written line. Program-data and desktop folders point at a temporary folder.
#pragma once

#include "basictools/log/CLog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace Norvane::engine::testing {

class ArpLogCapture : public CLog::Output
{
public:
    ArpLogCapture()
    {
        mFolder = std::filesystem::temp_directory_path() / ("arp_log_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder);
        setenv("KESTREL_PROGRAMDATA", mFolder.c_str(), 1);
        setenv("KESTREL_DESKTOP", mFolder.c_str(), 1);
        const std::filesystem::path conf = mFolder / "log.conf";
        std::ofstream(conf) << "LogInRelease 1\nLogOutputColors 0\naudio_engine debug\n";
        CLog* log = CLog::GetInstance();
        std::lock_guard<std::mutex> lock(log->GetMutex());
        log->InitLog(conf.string(), "", false);
        log->SetOutput(this);
    }
    ~ArpLogCapture() override
    {
        CLog::GetInstance()->SetOutput(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    void OnLogLine(const std::string& line) override { mLines.push_back(line); }

    std::vector<std::string> mLines;

private:
    std::filesystem::path mFolder;
};

} // namespace Norvane::engine::testing
