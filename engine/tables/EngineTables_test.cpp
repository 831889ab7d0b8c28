#include "engine/tables/EngineTables.h"

#include "basictools/log/CLog.h"
#include "basictools/testsupport/TempFolder.h"
#include "engine/tables/NameCharacters.h"
#include "engine/tables/ResamplerTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace Norvane::engine {
namespace {

class RecordingLog : public ITableLifecycleLog
{
public:
    void OnBuilt(std::string_view name) override { built.emplace_back(name); }
    void OnReleased(std::string_view name) override { released.emplace_back(name); }
    std::vector<std::string> built;
    std::vector<std::string> released;
};

class EngineTablesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(BuildEngineTables()); }
};

TEST_F(EngineTablesTest, ReleasesRunInExactlyTheReverseOfTheBuildsAndLoadingAgainBuildsAfresh)
{
    ReleaseEngineTables();
    EXPECT_FALSE(EngineTablesReady());
    EXPECT_FALSE(Norvane::dsp::ResamplerIIRDesigns.IsBuilt());

    RecordingLog log;
    ASSERT_TRUE(BuildEngineTables(&log));
    ASSERT_FALSE(log.built.empty());
    EXPECT_TRUE(log.released.empty());
    // The maps come after everything they point to.
    const auto position = [&](const std::string& name) {
        return std::find(log.built.begin(), log.built.end(), name) - log.built.begin();
    };
    EXPECT_LT(position("ResamplerIIRDesign32"), position("ResamplerIIRDesigns"));
    EXPECT_LT(position("ResamplerFIRKernel32"), position("ResamplerFIRKernels"));
    EXPECT_LT(position("Chebyshev1IIRDesign8"), position("Chebyshev1IIRDesigns"));
    EXPECT_EQ(position("CSingleton<CLog>"), 0);

    const float factor2Gain = Norvane::dsp::ResamplerIIRDesigns->at(2)->mGain;
    ReleaseEngineTables();
    std::vector<std::string> expected(log.built.rbegin(), log.built.rend());
    EXPECT_EQ(log.released, expected);

    // Load again: every table is built anew with the same contents.
    ASSERT_TRUE(BuildEngineTables());
    EXPECT_TRUE(EngineTablesReady());
    EXPECT_EQ(Norvane::dsp::ResamplerIIRDesigns->at(2)->mGain, factor2Gain);
    EXPECT_EQ(Norvane::dsp::ResamplerFIRKernels->at(2)->size(), 97u);
}

TEST_F(EngineTablesTest, StepsRegisteredByTheModuleEntryAreReleasedFirst)
{
    static std::vector<int> releases;
    releases.clear();
    static int marker = 7;
    ASSERT_TRUE(RegisterModuleRelease(
        "tuning client", [](void* object) { releases.push_back(*static_cast<int*>(object)); }, &marker));
    RecordingLog log;
    SetTableLifecycleLog(&log);
    ReleaseEngineTables();
    ASSERT_EQ(releases.size(), 1u);
    ASSERT_FALSE(log.released.empty());
    EXPECT_EQ(log.released.front(), "tuning client");
    EXPECT_EQ(ModuleReleaseCount(), 0u);
}

TEST_F(EngineTablesTest, NameCharacterSetsAreDisjointAndComplete)
{
    const std::string& names = Norvane::NameCharacters;
    const std::string& extra = Norvane::TextExtraCharacters;
    EXPECT_EQ(names.size(), 74u);
    EXPECT_EQ(names.substr(0, 3), "ABC");
    EXPECT_EQ(names.substr(62), "._- (){}[]&'");
    EXPECT_EQ(extra.size(), 13u);
    EXPECT_EQ(extra.substr(0, 11), "+,;:!?=<>#/");
    EXPECT_EQ(extra.substr(11), "\\\"");
    for (char c : extra)
        EXPECT_EQ(names.find(c), std::string::npos) << c;
}

TEST_F(EngineTablesTest, LiveMapsHoldEveryFactorWithItsDesignAndKernel)
{
    using namespace Norvane::dsp;
    const int latencies[] = {4, 5, 5, 5, 5, 5};
    int index = 0;
    EXPECT_EQ(ResamplerIIRDesigns->size(), 6u);
    EXPECT_EQ(ResamplerFIRKernels->size(), 6u);
    for (uint32_t factor : ResamplerTableFactors)
    {
        SCOPED_TRACE(factor);
        const IIRDesign& design = *ResamplerIIRDesigns->at(static_cast<int>(factor));
        EXPECT_EQ(design.mSectionCount, 8);
        EXPECT_EQ(design.mLatency, latencies[index++]);
        EXPECT_EQ(ResamplerFIRKernels->at(static_cast<int>(factor))->size(), 48u * factor + 1u);
        EXPECT_EQ(&FindResamplerIIRDesign(factor), &design);
    }
    EXPECT_EQ(ResamplerIIRDesigns->at(2)->mGain, 0.0030733873f);
    EXPECT_EQ(ResamplerIIRDesigns->at(32)->mGain, 8.651072e-6f);
    EXPECT_EQ(Chebyshev1IIRDesigns->size(), 4u);
    EXPECT_EQ(Chebyshev1IIRDesigns->at(2)->mSectionCount, 2);
}

TEST_F(EngineTablesTest, DefaultsAndFactorClamping)
{
    using namespace Norvane::dsp;
    const IIRDesign& fallback = ResamplerDefaultIIRDesign;
    EXPECT_EQ(fallback.mGain, 0.0f);
    EXPECT_EQ(fallback.mSectionCount, 1);
    EXPECT_EQ(fallback.mNumeratorB1, std::vector<float>{0.0f});
    EXPECT_EQ(fallback.mDenominatorA, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(fallback.mLatency, 0);
    EXPECT_EQ(*ResamplerDefaultFIRKernel, std::vector<float>{1.0f});

    EXPECT_EQ(ClampResamplerFactor(0), 1u);
    EXPECT_EQ(ClampResamplerFactor(3), 3u);
    EXPECT_EQ(ClampResamplerFactor(64), 32u);
    EXPECT_EQ(ClampResamplerFactor(0xFFFFFFFFu), 32u);
    EXPECT_EQ(&FindResamplerIIRDesign(64), ResamplerIIRDesigns->at(32));
    EXPECT_EQ(&FindResamplerFIRKernel(64), ResamplerFIRKernels->at(32));
    for (uint32_t factor : {0u, 1u, 3u, 5u, 12u})
    {
        EXPECT_EQ(&FindResamplerIIRDesign(factor), &fallback) << factor;
        EXPECT_EQ(&FindResamplerFIRKernel(factor), &ResamplerDefaultFIRKernel.Get()) << factor;
    }
}

class CapturedLines : public CLog::Output
{
public:
    void OnLogLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

TEST_F(EngineTablesTest, TheSilentDefaultDesignIsLoggedOncePerLoad)
{
    Norvane::testing::TempFolder folder;
    {
        std::ofstream conf(folder / "log.conf");
        conf << "audio_engine debug\nExtendedFilename 0\n";
    }
    CapturedLines captured;
    // The earlier tests may already have reported it during this load: start a fresh load
    // (which also starts a fresh logger).
    ReleaseEngineTables();
    ASSERT_TRUE(BuildEngineTables());
    CLog* log = CLog::GetInstance();
    {
        std::lock_guard<std::mutex> lock(log->GetMutex());
        log->InitLog(folder / "log.conf", folder / "engine.log", false);
    }
    log->SetOutput(&captured);

    Norvane::dsp::FindResamplerIIRDesign(3);
    Norvane::dsp::FindResamplerIIRDesign(5);
    Norvane::dsp::FindResamplerIIRDesign(2);
    const auto mentions = std::count_if(captured.lines.begin(), captured.lines.end(), [](const std::string& line) {
        return line.find("audio_engine") != std::string::npos && line.find("factor 3") != std::string::npos;
    });
    EXPECT_EQ(captured.lines.size(), 1u);
    EXPECT_EQ(mentions, 1);
    log->SetOutput(nullptr);
    // Releasing the tables also deletes the logger instance (its holder is part of the exit list).
    ReleaseEngineTables();
    EXPECT_FALSE(CSingleton<CLog>::HasInstance());
}

} // namespace
} // namespace Norvane::engine
