#include "jucenorvanelib/src/Performance/ScopedTimer.h"

#include "jucenorvanelib/src/Performance/IPerformanceManager.h"

#include "basictools/log/CLog.h"
#include "basictools/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace Norvane::JuceNorvaneLib::Performance {
namespace {

class RecordingSink : public IPerformanceManager
{
public:
    void AddNamedDataPoint(const char* name, const char* unit, float value) override
    {
        mPoints.push_back({name, unit, value});
    }
    bool GetNamedDataPoint(const char* /*name*/, const char** /*unit*/, float* /*value*/) override { return false; }
    void ClearNamedDataPoints() override { mPoints.clear(); }

    struct Point
    {
        std::string mName;
        std::string mUnit;
        float mValue;
    };
    std::vector<Point> mPoints;
};

TEST(ScopedTimerTest, SinkGetsTheMillisecondsOfTheLogLine)
{
    Norvane::testing::LogCapture log({"timing"});
    RecordingSink sink;
    {
        ScopedTimer timer("Load preset", &sink, CLog::Info);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    ASSERT_EQ(sink.mPoints.size(), 1u);
    EXPECT_EQ(sink.mPoints[0].mName, "Load preset");
    EXPECT_EQ(sink.mPoints[0].mUnit, "ms");
    EXPECT_GE(sink.mPoints[0].mValue, 3.0f);
    const std::string line = "Load preset : " + std::to_string(static_cast<int>(sink.mPoints[0].mValue)) + " ms";
    EXPECT_TRUE(log.Contains(line)) << log.Text();
}

TEST(ScopedTimerTest, WithoutASinkItOnlyLogs)
{
    Norvane::testing::LogCapture log({"timing"});
    {
        ScopedTimer timer("Build editor", nullptr, CLog::Info);
    }
    EXPECT_TRUE(log.Contains("Build editor : ")) << log.Text();
}

} // namespace
} // namespace Norvane::JuceNorvaneLib::Performance
