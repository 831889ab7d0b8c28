// Every voice manager owns a CPU usage limiter, and every limiter a performance-logger measure set,
// whose logger reads its configuration (log.conf through the resource search list, and the "PERF_"
// environment variables) when the first set of the process is created. This environment gives all
// tests of this executable a temporary program-data folder and no "PERF_" variables, so that the
// voice managers they build never look into the real home folder and keep the logger off.
#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

class PerfLoggerTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        for (const char* key : kPerfKeys)
            if (const char* value = std::getenv(key))
            {
                mSaved.emplace_back(key, value);
                unsetenv(key);
            }
        if (std::getenv("KESTREL_PROGRAMDATA") == nullptr)
        {
            mProgramData = std::make_unique<Norvane::testing::TempFolder>();
            mProgramDataEnv.emplace("KESTREL_PROGRAMDATA", mProgramData->Path().string());
        }
    }
    void TearDown() override
    {
        mProgramDataEnv.reset();
        mProgramData.reset();
        for (const auto& [key, value] : mSaved)
            setenv(key.c_str(), value.c_str(), 1);
        mSaved.clear();
    }

private:
    static constexpr const char* kPerfKeys[] = {"PERF_LOGGER", "PERF_LOGGER_COLOR", "PERF_HISTO", "PERF_HISTO_NB_BARS",
                                                "PERF_HISTO_HEIGHT", "PERF_HISTO_MIN", "PERF_HISTO_MAX", "PERF_HISTO_CHARSET"};
    std::vector<std::pair<std::string, std::string>> mSaved;
    std::unique_ptr<Norvane::testing::TempFolder> mProgramData;
    std::optional<Norvane::testing::ScopedEnv> mProgramDataEnv;
};

[[maybe_unused]] ::testing::Environment* const gPerfLoggerTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new PerfLoggerTestEnvironment);

} // namespace
