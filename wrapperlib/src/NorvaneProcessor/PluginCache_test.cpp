// The engine cache's policy on one thread: what a released processor becomes, eviction order,
// the cache notifications, and a manager destroyed while it holds processors everywhere.
#include "wrapperlib/src/NorvaneProcessor/PluginCache.h"

#include "wrapperlib/src/NorvaneProcessor/testsupport/EngineManagerFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Norvane::WrapperLib {
namespace {

using testing::BindingProcessor;
using testing::EngineManagerFixture;

class PluginCacheTest : public EngineManagerFixture
{
protected:
    /// A record holding a new processor of `processorId`.
    PluginSlot Created(int32_t processorId)
    {
        PluginSlot record;
        EXPECT_TRUE(mManager->CreateProcessorInSlot(record, processorId, 0, false));
        return record;
    }

    /// Waits (up to 5 s) until `count` processors were destroyed.
    void WaitForDestructions(size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (mDestructions->Names().size() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST_F(PluginCacheTest, EvictionTakesTheOldestEntryAboveItsMinimum)
{
    MakeManager(3);
    InstallFactory(0);
    InstallFactory(1);
    InstallFactory(2);
    mManager->mEngineCacheConfig[1] = {1, 4};
    mManager->mEngineCacheConfig[2] = {0, 4};
    PluginCache& cache = mManager->GetCache();
    cache.Insert(Created(1));   // at its minimum: kept
    cache.Insert(Created(2));   // oldest above its minimum: evicted
    cache.Insert(Created(2));
    const PlugInHandler* newest = cache.RecordAt(2).mHandler.get();

    EXPECT_TRUE(mManager->EvictOneCachedProcessor());
    ASSERT_EQ(cache.Size(), 2u);
    EXPECT_EQ(cache.ProcessorIdAt(0), 1);
    EXPECT_EQ(cache.RecordAt(1).mHandler.get(), newest);

    // The remaining id 2 entry is still above its minimum of 0; id 1 stays at its minimum.
    EXPECT_TRUE(mManager->EvictOneCachedProcessor());
    EXPECT_FALSE(mManager->EvictOneCachedProcessor());
    EXPECT_EQ(cache.Size(), 1u);
    WaitForDestructions(2);
    EXPECT_EQ(mDestructions->Names().size(), 2u);
}

TEST_F(PluginCacheTest, ProcessorsAreToldWhenTheyEnterAndLeaveTheCache)
{
    MakeManager(2);
    InstallFactory(0);
    testing::BindingFactory& old = InstallFactory(1, Numbered(2), 5);
    PluginCache& cache = mManager->GetCache();
    PluginSlot record = Created(0);
    BindingProcessor& processor = ProcessorOf(record);
    cache.Insert(std::move(record));
    EXPECT_EQ(processor.mEnterCache, 1);

    PluginSlot& slot = mManager->mNextSlots[0];
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(slot, 0, 103));
    EXPECT_EQ(&ProcessorOf(slot), &processor);
    EXPECT_EQ(processor.mLeaveCache, 1);
    EXPECT_EQ(cache.Size(), 0u);

    // Interface version 5 knows no cache notifications.
    cache.Insert(Created(1));
    EXPECT_EQ(old.Made(0)->mEnterCache, 0);
}

TEST_F(PluginCacheTest, AnIdMissingFromTheConfigurationIsDestroyedUnlessMain)
{
    MakeManager(2);
    InstallFactory(0);
    InstallFactory(1);
    mManager->mEngineCacheCapacity = 4;

    EXPECT_FALSE(mManager->AddToCacheOrDestroy(Created(1)));
    EXPECT_EQ(mManager->mEngineCacheConfig.count(1), 1u);
    EXPECT_EQ(mManager->mEngineCacheConfig[1].mMaxCount, 0u);
    EXPECT_TRUE(mManager->AddToCacheOrDestroy(Created(0)));
    EXPECT_EQ(mManager->GetCache().Size(), 1u);
}

TEST_F(PluginCacheTest, AFullCacheEvictsToTakeAReleasedProcessor)
{
    MakeManager(2);
    InstallFactory(0);
    InstallFactory(1);
    mManager->mEngineCacheCapacity = 1;
    mManager->mEngineCacheConfig[1] = {0, 2};
    ASSERT_TRUE(mManager->AddToCacheOrDestroy(Created(1)));
    const PlugInHandler* first = mManager->GetCache().RecordAt(0).mHandler.get();

    ASSERT_TRUE(mManager->AddToCacheOrDestroy(Created(1)));
    ASSERT_EQ(mManager->GetCache().Size(), 1u);
    EXPECT_NE(mManager->GetCache().RecordAt(0).mHandler.get(), first);
}

TEST_F(PluginCacheTest, DestroyingAManagerHoldingProcessorsEverywhereRunsClean)
{
    MakeManager(2);
    InstallFactory(0);
    InstallFactory(1);
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(mManager->mCurrentSlots[0], 0, 103));
    ASSERT_TRUE(mManager->CreateProcessorInSlot(mManager->mPreviousSlots[1], 1, 0, false));
    ASSERT_TRUE(mManager->CreateProcessorInSlot(mManager->mNextSlots[2], 1, 0, false));
    mManager->GetCache().Insert(Created(1));
    mManager->GetCache().Collect(Created(0));

    mManager.reset();
    EXPECT_EQ(mDestructions->Names().size(), 5u);
}

TEST_F(PluginCacheTest, ReserveKeepsTheInsertionOrder)
{
    MakeManager(3);
    InstallFactory(1);
    InstallFactory(2);
    PluginCache& cache = mManager->GetCache();
    for (int32_t id : {2, 1, 2, 1, 2, 1, 2, 1})
        cache.Insert(Created(id));
    std::vector<const PlugInHandler*> before;
    for (size_t position = 0; position < cache.Size(); ++position)
        before.push_back(cache.RecordAt(position).mHandler.get());

    cache.Reserve(64);
    EXPECT_GE(cache.GetBucketCount(), 64u);
    ASSERT_EQ(cache.Size(), before.size());
    for (size_t position = 0; position < cache.Size(); ++position)
        EXPECT_EQ(cache.RecordAt(position).mHandler.get(), before[position]);
    // Removal by position still finds the entry after the map was rebuilt.
    cache.RemoveAt(3);
    EXPECT_EQ(cache.Size(), 7u);
    EXPECT_EQ(cache.RecordAt(3).mHandler.get(), before[4]);
}

} // namespace
} // namespace Norvane::WrapperLib
