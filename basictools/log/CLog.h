// CLog: the diagnostic log of a module, configured by the text file "log.conf".
//
// Every subsystem writes through the variadic CLog::Log(category, level, values...). A message is
// written when its level reaches the category's minimum level; an unknown category is added with
// level 3 ("warning") on first use. Without InitLog (no log.conf) nothing is ever written or
// formatted. Lines go to the log file (which also takes over std::cout), to a console when
// "LogInRelease" is set, and to an optional listener.
//
// Threading: any thread may call Log. Configuration (InitLog) happens under GetMutex(), which the
// caller holds. A message that is not written costs one shared-locked table lookup and no
// formatting. Not for the audio thread once logging is enabled (it formats and writes a file).
#pragma once

#include "basictools/log/CSingleton.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <string>
#include <string_view>

class CLog : public CSingleton<CLog>
{
public:
    enum Level : int { Debug = 0, Info = 1, Notice = 2, Warning = 3, Error = 4, Except = 5, Assert = 6 };

    struct Config
    {
        std::map<std::string, int, std::less<>> mCategories;
        std::string mOutputFile;
        int32_t mLogRotate = 0;
        bool mExtendedFilename = true;
        bool mLogInRelease = false;
        bool mLogOutputColors = true;
        bool mFileActive = false;
        bool mCsvFormat = false;
        std::ofstream mFile;
    };

    // Receives every written line (with its trailing newline) on the writing thread.
    class Output
    {
    public:
        virtual void OnLogLine(const std::string& line) = 0;
        virtual ~Output() = default;
    };

    CLog();
    ~CLog() override;

    // Reads the configuration file and opens the output file. The caller holds GetMutex().
    void InitLog(const std::string& confPath, const std::string& outputFile, bool reportMissing);
    void SetCategoryLevel(std::string_view category, int level);
    static int ParseLevelName(std::string_view name);
    static const char* LevelName(int level);
    bool IsEnabled(std::string_view category, int level);
    void Write(std::string_view category, int level, const std::ostringstream& message);
    void SetOutput(Output* output);
    std::mutex& GetMutex() { return mMutex; }

    static Config ParseConfFile(const std::string& path);

    // Formatting of one line; public so that the formats can be checked on their own.
    std::string FormatTextLine(std::string_view category, int level, const std::string& message) const;
    std::string FormatCsvLine(std::string_view category, int level, const std::string& message) const;

    template <typename... Values>
    static void Log(std::string_view category, int level, const Values&... values)
    {
        CLog* log = GetInstance();
        if (!log->IsEnabled(category, level))
            return;
        std::ostringstream stream;
        (stream << ... << values);
        log->Write(category, level, stream);
    }

    // Current time in 100-nanosecond units since 1970-01-01 UTC.
    static int64_t NowTicks();

private:
    void OpenOutputFile(const std::string& name, bool extendedFilename, int32_t rotation);
    void CloseOutputFile();

    int32_t mConsoleAttached = 0;
    std::atomic<Output*> mOutput{nullptr};
    uint8_t mCategoryWidth = 11;
    Config mConfig;
    int64_t mStartTicks = 0;
    std::mutex mMutex;

    // Guards mCategories: lookups share it, inserting a new category takes it exclusively.
    std::shared_mutex mCategoryLock;
    // Serialises whole lines on std::cout so that lines of several threads never interleave.
    std::mutex mWriteMutex;
    // Mirrors (mLogInRelease || mFileActive) so that the not-written path reads no configuration.
    std::atomic<bool> mAnyDestination{false};
    std::streambuf* mPreviousCoutBuffer = nullptr;
};

// Logging with the source location first: "File.cpp:12 [Function] message".
#define NORVANE_LOG_LOC(category, level, ...) \
    CLog::Log((category), (level), ::CLogDetail::BaseName(__FILE__), ":", __LINE__, " [", __func__, "] ", __VA_ARGS__)

namespace CLogDetail {
constexpr const char* BaseName(const char* path)
{
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    return base;
}
} // namespace CLogDetail
