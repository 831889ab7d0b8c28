#include "wrapperlib/src/actions/EngineCache.h"

#include "basictools/stlutils/CException.h"
#include "wrapperlib/src/testsupport/ActionTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

class EngineCacheTest : public ActionTestFixture
{
protected:
    EngineCacheTest()
    {
        mHost.mProcessorDescriptors.AddDescriptor("lib\\main.dll", "Main", true);
        mHost.mProcessorDescriptors.AddDescriptor("lib\\voice.dll", "Voice", false);
        mShared.AddDoubleConstant("Four", 4.0, false);
        mShared.AddDoubleConstant("On", 1.0, false);
    }

    std::unique_ptr<EngineCache> Create(const std::string& xml)
    {
        return EngineCache::Create(Parse(xml), mHost, mShared);
    }

    std::string CreateError(const std::string& xml) { return ErrorOf([&] { Create(xml); }); }
};

} // namespace

TEST_F(EngineCacheTest, CountsPerProcessor)
{
    auto cache = Create(R"(<engine_cache max_count="Four*2">)"
                        R"(<instrument name="Voice" min_count="2"/>)"
                        R"(<instrument name="Main" max_count="Four-1"/>)"
                        R"(<instrument name="Main" min_count="1"/><other name="Nope"/></engine_cache>)");
    EXPECT_EQ(cache->GetMaxCount(), 8u);
    const EngineCache::ProcessorCountsMap expected{{1, {2, 4}}, {0, {1, 3}}};
    EXPECT_EQ(cache->GetProcessorCounts(), expected);
    EXPECT_EQ(cache->GetTransitionKind(), EngineCache::kTransitionNone);
    EXPECT_FALSE(cache->GetWaitForAsyncLoad());
}

TEST_F(EngineCacheTest, TransitionKindAndWaitFlag)
{
    const struct
    {
        const char* attributes;
        int32_t kind;
        bool wait;
    } cases[] = {
        {R"(smooth_transition="0" transition_kind="xyz")", EngineCache::kTransitionNone, false},
        {R"(transition_kind="play_both")", EngineCache::kTransitionNone, false},
        {R"(smooth_transition="true")", EngineCache::kTransitionAuto, false},
        {R"(smooth_transition="On" transition_kind="switch_at_first_note")", EngineCache::kTransitionSwitchAtFirstNote,
         false},
        {R"(smooth_transition="1" transition_kind="play_both" wait_for_async_load="1")", EngineCache::kTransitionPlayBoth,
         true},
        {R"(smooth_transition="1" transition_kind="auto" wait_for_async_load="false")", EngineCache::kTransitionAuto,
         false},
    };
    for (const auto& c : cases)
    {
        auto cache = Create(std::string(R"(<engine_cache max_count="1" )") + c.attributes + "/>");
        EXPECT_EQ(cache->GetTransitionKind(), c.kind) << c.attributes;
        EXPECT_EQ(cache->GetWaitForAsyncLoad(), c.wait) << c.attributes;
    }
}

TEST_F(EngineCacheTest, Errors)
{
    const struct
    {
        const char* xml;
        const char* expected;
    } cases[] = {
        {R"(<engine_cache/>)", "engine_cache: Attribute (max_count) required not defined"},
        {R"(<engine_cache max_count="1"><instrument name="X"/></engine_cache>)",
         "Instrument name 'X' not linked to an audio processor."},
        {R"(<engine_cache max_count="1"><instrument/></engine_cache>)", "Attribute (name) required not defined"},
        {R"(<engine_cache max_count="1" smooth_transition="1" transition_kind="xyz"/>)",
         "EngineCache: unknown preset transition kind: \"xyz\""},
        {R"(<engine_cache max_count="1" smooth_transition="yes"/>)",
         "Invalid argument for attribute smooth_transition in node engine_cache: required one of 0, false, 1, true "
         "instead of : yes"},
        {R"(<engine_cache max_count="1"><array/></engine_cache>)",
         "<array> and <replace> nodes are not supported in this context. Use <for> instead."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreateError(c.xml), c.expected) << c.xml;
}

namespace {

// Records the hand-over calls in order.
class RecordingCacheTarget : public IEngineCacheTarget
{
public:
    void SetProcessorCacheCounts(const EngineCache::ProcessorCountsMap& counts, uint32_t maxCount) override
    {
        mCalls.push_back("counts " + std::to_string(counts.size()) + " max " + std::to_string(maxCount));
    }
    bool IsEngineModuleLoaded() const override { return mLoaded; }
    void InitProcessorCache() override { mCalls.push_back("init"); }
    void SetPresetTransition(int32_t kind, bool wait) override
    {
        mCalls.push_back("transition " + std::to_string(kind) + (wait ? " wait" : ""));
    }

    bool mLoaded = false;
    std::vector<std::string> mCalls;
};

} // namespace

TEST_F(EngineCacheTest, HandOverToTheEngineHost)
{
    RecordingCacheTarget none;
    HandOverEngineCache(nullptr, none);
    EXPECT_TRUE(none.mCalls.empty());

    auto cache = Create(R"(<engine_cache max_count="3" smooth_transition="1" transition_kind="play_both")"
                        R"( wait_for_async_load="1"><instrument name="Voice"/></engine_cache>)");
    RecordingCacheTarget notLoaded;
    HandOverEngineCache(cache.get(), notLoaded);
    EXPECT_EQ(notLoaded.mCalls, (std::vector<std::string>{"counts 1 max 3", "transition 2 wait"}));

    RecordingCacheTarget loaded;
    loaded.mLoaded = true;
    HandOverEngineCache(cache.get(), loaded);
    EXPECT_EQ(loaded.mCalls, (std::vector<std::string>{"counts 1 max 3", "init", "transition 2 wait"}));
}

TEST_F(EngineCacheTest, SmoothTransitionSettingsForTheRemoteConsole)
{
    const SmoothTransitionSettings noCache = GetSmoothTransitionSettings(nullptr);
    EXPECT_EQ(noCache.mTransitionKind, EngineCache::kTransitionAuto);
    EXPECT_FALSE(noCache.mWaitForAsyncLoad);

    auto kindNone = Create(R"(<engine_cache max_count="1" wait_for_async_load="1"/>)");
    const SmoothTransitionSettings fromNone = GetSmoothTransitionSettings(kindNone.get());
    EXPECT_EQ(fromNone.mTransitionKind, EngineCache::kTransitionAuto);
    EXPECT_TRUE(fromNone.mWaitForAsyncLoad);

    auto firstNote = Create(R"(<engine_cache max_count="1" smooth_transition="1" transition_kind="switch_at_first_note"/>)");
    EXPECT_EQ(GetSmoothTransitionSettings(firstNote.get()).mTransitionKind, EngineCache::kTransitionSwitchAtFirstNote);
}
