#include "basictools/log/CLog.h"

#include "basictools/platform/Platform.h"
#include "basictools/stlutils/StlUtils.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <vector>

namespace {

constexpr const char* kLevelNames[] = {"debug", "info", "notice", "warning", "error", "except", "assert"};
constexpr size_t kMaxConfLineLength = 255;

// Integer values of log.conf read like atoi; a value outside the 32-bit range gives 0.
int32_t ReadConfInteger(const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return 0;
    return static_cast<int32_t>(value);
}

void Echo(const std::string& key, const std::string& value)
{
    std::cout << "## " << key << " : " << value << std::endl;
}

} // namespace

CLog::CLog()
{
    std::cout.clear();
    mStartTicks = NowTicks();
}

CLog::~CLog()
{
    CloseOutputFile();
}

int64_t CLog::NowTicks()
{
    using namespace std::chrono;
    return duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(system_clock::now().time_since_epoch()).count();
}

const char* CLog::LevelName(int level)
{
    return (level >= 0 && level <= 6) ? kLevelNames[level] : "";
}

int CLog::ParseLevelName(std::string_view name)
{
    for (int level = 0; level <= 6; ++level)
        if (name == kLevelNames[level])
            return level;
    std::cout << "Log level " << name << " not existing." << std::endl;
    return Error;
}

CLog::Config CLog::ParseConfFile(const std::string& path)
{
    Config config;
    std::ifstream file(path);
    if (!file.is_open())
        return config;

    bool debugAll = false;
    bool positiveRotationRead = false;
    std::string line;
    while (std::getline(file, line))
    {
        if (line.size() > kMaxConfLineLength)
            line.resize(kMaxConfLineLength);
        std::erase_if(line, [](char c) { return c == '\n' || c == '\r'; });
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        if (line.rfind("//", 0) == 0 || line.front() == '#')
            continue;

        std::vector<std::string> words;
        Norvane::stlutils::Split(line, words, std::string(" \t"), false);
        if (!words.empty() && words.front().rfind("PERF_", 0) == 0)
            continue;
        if (words.size() != 2)
        {
            std::cout << "## WARNING : this line is ignored as not well-formed " << line << std::endl;
            continue;
        }
        const std::string& key = words[0];
        const std::string& value = words[1];
        if (key == "OutputFile")
        {
            config.mOutputFile = value;
            Echo(key, value);
        }
        else if (key == "ExtendedFilename")
        {
            if (!positiveRotationRead)
                config.mExtendedFilename = ReadConfInteger(value) > 0;
            Echo(key, value);
        }
        else if (key == "LogRotate")
        {
            config.mLogRotate = ReadConfInteger(value);
            if (config.mLogRotate > 0)
            {
                config.mExtendedFilename = false;
                positiveRotationRead = true;
            }
            Echo(key, value);
        }
        else if (key == "LogInRelease")
        {
            config.mLogInRelease = ReadConfInteger(value) > 0;
            Echo(key, value);
        }
        else if (key == "LogOutputColors")
        {
            config.mLogOutputColors = ReadConfInteger(value) > 0;
            Echo(key, value);
        }
        else if (key == "DebugAllFlag")
        {
            debugAll = ReadConfInteger(value) > 0;
            Echo(key, value);
        }
        else if (key == "CsvFormat")
        {
            config.mCsvFormat = ReadConfInteger(value) > 0;
            Echo(key, value);
        }
        else
        {
            const int level = debugAll ? Debug : ParseLevelName(value);
            config.mCategories.try_emplace(key, level);
        }
    }
    return config;
}

void CLog::InitLog(const std::string& confPath, const std::string& outputFile, bool reportMissing)
{
    if (confPath.empty())
    {
        std::cout << "#### Log conf file empty." << std::endl;
    }
    else
    {
        std::cout << std::left;
        std::ifstream probe(confPath);
        if (probe.is_open())
        {
            probe.close();
            Config parsed = ParseConfFile(confPath);
            {
                std::unique_lock lock(mCategoryLock);
                mConfig.mCategories = std::move(parsed.mCategories);
            }
            mConfig.mOutputFile = parsed.mOutputFile;
            mConfig.mLogRotate = parsed.mLogRotate;
            mConfig.mExtendedFilename = parsed.mExtendedFilename;
            mConfig.mLogInRelease = parsed.mLogInRelease;
            mConfig.mLogOutputColors = parsed.mLogOutputColors;
            mConfig.mCsvFormat = parsed.mCsvFormat;
            CloseOutputFile();
            if (mConfig.mLogInRelease && mConsoleAttached == 0)
            {
                Norvane::platform::DebugOutput("InitLog");
                mConsoleAttached = Norvane::platform::AttachConsole() ? 1 : 0;
            }
        }
        else if (reportMissing)
        {
            std::cout << "Conf file " << confPath << " not found." << std::endl;
        }
    }
    if (!outputFile.empty())
        mConfig.mOutputFile = outputFile;
    OpenOutputFile(mConfig.mOutputFile, mConfig.mExtendedFilename, mConfig.mLogRotate);
    mAnyDestination.store(mConfig.mLogInRelease || mConfig.mFileActive, std::memory_order_release);
}

void CLog::OpenOutputFile(const std::string& givenName, bool extendedFilename, int32_t rotation)
{
    // No name, no file: without a configured output the logger must not create one (the date
    // suffix alone would otherwise become a file name in the current directory).
    if (givenName.empty())
        return;
    std::string name = givenName;
    if (!name.empty() && name.find_first_of("/\\") == std::string::npos)
    {
        std::string desktop;
        Norvane::stlutils::GetKnownFolderPath(Norvane::platform::KnownFolder::Desktop, desktop);
        name = desktop + "/" + name;
    }

    if (rotation > 0)
    {
        size_t insertAt = name.rfind('.');
        if (insertAt == std::string::npos || name.find_first_of("/\\", insertAt) != std::string::npos)
            insertAt = name.size();
        // Built by concatenation: g++ 12 warns falsely (-Wrestrict) on std::string::insert here.
        const std::string counterName = name.substr(0, insertAt) + "_N" + name.substr(insertAt);

        int32_t index = 0;
        {
            std::ifstream counter(counterName);
            int32_t stored = 0;
            if (counter.is_open() && (counter >> stored))
                index = static_cast<int32_t>((static_cast<int64_t>(stored) + 1) % rotation);
        }
        {
            std::ofstream counter(counterName, std::ios::out | std::ios::trunc);
            counter << index;
        }
        name = name.substr(0, insertAt) + "_" + std::to_string(index) + name.substr(insertAt);
    }
    else if (extendedFilename)
    {
        const time_t seconds = static_cast<time_t>(mStartTicks / 10000000);
        struct tm local{};
        localtime_r(&seconds, &local);
        char text[64] = {};
        asctime_r(&local, text); // "Www Mmm dd hh:mm:ss yyyy\n"
        std::string stamp = text;
        std::erase(stamp, '\n');
        for (char& c : stamp)
            c = (c == ' ') ? '_' : (c == ':') ? '-' : c;
        // "Www_Mmm_dd_hh-mm-ss_yyyy": drop the weekday and move the year to the front.
        if (stamp.size() >= 24)
        {
            name += '_';
            name.append(stamp, 20, 4);
            name.append(stamp, 3, 16);
        }
    }

    if (!mConfig.mFile.is_open() && !name.empty())
        mConfig.mFile.open(name, std::ios::out | std::ios::trunc);
    if (mConfig.mFile.is_open())
    {
        mConfig.mFileActive = true;
        std::cout << "#### Redirect stdout to file " << name << std::endl;
        std::streambuf* previous = std::cout.rdbuf(mConfig.mFile.rdbuf());
        if (previous != mConfig.mFile.rdbuf())
            mPreviousCoutBuffer = previous;
        std::cout << "#### Stdout redirected to file " << name << std::endl;
    }
}

void CLog::CloseOutputFile()
{
    std::lock_guard<std::mutex> lock(mWriteMutex);
    if (mPreviousCoutBuffer && std::cout.rdbuf() == mConfig.mFile.rdbuf())
        std::cout.rdbuf(mPreviousCoutBuffer);
    mPreviousCoutBuffer = nullptr;
    if (mConfig.mFile.is_open())
        mConfig.mFile.close();
    mConfig.mFileActive = false;
}

void CLog::SetCategoryLevel(std::string_view category, int level)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::cout << "[LOG] Setting category " << category << " to level " << LevelName(level) << std::endl;
    std::unique_lock categoryLock(mCategoryLock);
    auto found = mConfig.mCategories.find(category);
    if (found == mConfig.mCategories.end())
        mConfig.mCategories.emplace(std::string(category), level);
    else
        found->second = level;
}

bool CLog::IsEnabled(std::string_view category, int level)
{
    if (!mAnyDestination.load(std::memory_order_acquire))
        return false;
    {
        std::shared_lock lock(mCategoryLock);
        const auto found = mConfig.mCategories.find(category);
        if (found != mConfig.mCategories.end())
            return level >= found->second;
    }
    std::unique_lock lock(mCategoryLock);
    const auto [entry, inserted] = mConfig.mCategories.try_emplace(std::string(category), static_cast<int>(Warning));
    return level >= entry->second;
}

std::string CLog::FormatTextLine(std::string_view category, int level, const std::string& message) const
{
    std::ostringstream line;
    line.imbue(std::locale::classic());
    line << std::left << "| " << std::setw(9) << static_cast<int32_t>((NowTicks() - mStartTicks) / 10000) << " | T"
         << std::setw(5) << Norvane::platform::GetCurrentThreadId() << " | " << std::setw(mCategoryWidth) << category
         << " | " << std::setw(7) << LevelName(level) << " | " << message << "\n";
    return line.str();
}

std::string CLog::FormatCsvLine(std::string_view category, int level, const std::string& message) const
{
    std::ostringstream line;
    line.imbue(std::locale::classic());
    line << static_cast<int64_t>((NowTicks() - mStartTicks) / 10000) << "," << Norvane::platform::GetCurrentThreadId()
         << "," << category << "," << LevelName(level) << ",\""
         << Norvane::stlutils::ReplaceAll(message, "\"", "\"\"") << "\"\n";
    return line.str();
}

void CLog::Write(std::string_view category, int level, const std::ostringstream& message)
{
    const std::string line = mConfig.mCsvFormat ? FormatCsvLine(category, level, message.str())
                                                : FormatTextLine(category, level, message.str());
    {
        std::lock_guard<std::mutex> lock(mWriteMutex);
        if (mConfig.mFileActive)
        {
            std::cout << line << std::flush;
        }
        else if (mConfig.mLogInRelease)
        {
            if (mConfig.mLogOutputColors && level == Warning)
                std::cout << "\x1b[1;33m";
            else if (mConfig.mLogOutputColors && level == Error)
                std::cout << "\x1b[1;31m";
            std::cout << line;
            if (mConfig.mLogOutputColors)
                std::cout << "\x1b[0m";
            std::cout << std::flush;
        }
    }
    if (Output* output = mOutput.load(std::memory_order_acquire))
        output->OnLogLine(line);
}

void CLog::SetOutput(Output* output)
{
    mOutput.store(output, std::memory_order_release);
}
