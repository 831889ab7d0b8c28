// The engine manager across threads: the slot lock against the audio side's try-lock, the
// release worker's thread, and the cache fill on its pool.
#include "wrapperlib/src/NorvaneProcessor/PlugInsManager.h"

#include "wrapperlib/src/NorvaneProcessor/testsupport/EngineManagerFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace Norvane::WrapperLib {
namespace {

using testing::EngineManagerFixture;

class PlugInsManagerConcurrencyTest : public EngineManagerFixture
{
protected:
    void WaitForDestructions(size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (mDestructions->Names().size() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST_F(PlugInsManagerConcurrencyTest, TheAudioSideNeverTakesASlotAControlThreadWaitsFor)
{
    MakeManager(2);
    // The current records and the previous records follow the same protocol.
    struct Protocol
    {
        const char* mName;
        uint32_t (PlugInsManager::*mLock)(bool, uint32_t);
        bool (PlugInsManager::*mTryLock)(uint32_t);
        void (PlugInsManager::*mUnlock)(uint32_t);
        std::array<std::atomic<uint32_t>, 3> PlugInsManager::*mWords;
        std::array<std::atomic<uint8_t>, 3> PlugInsManager::*mWaiting;
    };
    const Protocol protocols[] = {
        {"current", &PlugInsManager::LockSlot, &PlugInsManager::TryLockForAudio, &PlugInsManager::UnlockFromAudio,
         &PlugInsManager::mCurrentLocks, &PlugInsManager::mCurrentWaiting},
        {"previous", &PlugInsManager::LockPreviousSlot, &PlugInsManager::TryLockPreviousForAudio,
         &PlugInsManager::UnlockPreviousFromAudio, &PlugInsManager::mPreviousLocks, &PlugInsManager::mPreviousWaiting},
    };
    PlugInsManager& manager = *mManager;
    for (const Protocol& p : protocols)
    {
        SCOPED_TRACE(p.mName);
        ASSERT_TRUE((manager.*p.mTryLock)(1));  // a block in progress

        std::atomic<bool> locked{false};
        std::atomic<bool> release{false};
        uint32_t unlockAnswer = 0;
        std::thread control([&] {
            (manager.*p.mLock)(true, 1);
            locked.store(true);
            while (!release.load())
                std::this_thread::yield();
            unlockAnswer = (manager.*p.mLock)(false, 1);
        });
        while ((manager.*p.mWaiting)[1].load() == 0 && !locked.load())
            std::this_thread::yield();

        (manager.*p.mUnlock)(1);  // the block ends
        int taken = 0;
        for (int attempt = 0; attempt < 2000; ++attempt)
            if ((manager.*p.mTryLock)(1))
            {
                ++taken;
                (manager.*p.mUnlock)(1);
            }
        while (!locked.load())
            std::this_thread::yield();
        EXPECT_FALSE((manager.*p.mTryLock)(1));
        EXPECT_EQ((manager.*p.mWords)[1].load(), PlugInsManager::kLockControl);
        release.store(true);
        control.join();

        EXPECT_EQ(taken, 0);
        EXPECT_EQ(unlockAnswer, PlugInsManager::kLockControl);
        EXPECT_EQ((manager.*p.mWaiting)[1].load(), 0);
        EXPECT_TRUE((manager.*p.mTryLock)(1));
        (manager.*p.mUnlock)(1);
        // Other slots were never involved.
        EXPECT_TRUE((manager.*p.mTryLock)(0));
        (manager.*p.mUnlock)(0);
    }
}

TEST_F(PlugInsManagerConcurrencyTest, WithCapacityZeroAReleasedProcessorDiesOnThePluginGCThread)
{
    MakeManager(2);
    InstallFactory(0);
    InstallFactory(1);
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(mManager->mCurrentSlots[0], 0, 103));
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(mManager->mNextSlots[0], 1, 0));

    mManager->ReleaseNextSlot(0);
    EXPECT_EQ(mManager->mNextSlots[0].mHandler, nullptr);
    WaitForDestructions(1);
    ASSERT_EQ(mDestructions->Names().size(), 1u);
    EXPECT_EQ(mDestructions->Names()[0], "PluginGC");

    // The main processor is cached even without capacity.
    EXPECT_TRUE(mManager->PutProcessorInstanceInSlot(mManager->mCurrentSlots[0], -1, 103));
    EXPECT_EQ(mManager->GetCache().Size(), 1u);
    EXPECT_EQ(mManager->GetCache().ProcessorIdAt(0), 0);
    EXPECT_EQ(mDestructions->Names().size(), 1u);
}

TEST_F(PlugInsManagerConcurrencyTest, FillCreatesTheMissingMinimumWithinTheCapacity)
{
    MakeManager(2);
    testing::BindingFactory& factory = InstallFactory(0);
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(mManager->mCurrentSlots[0], 0, 103));
    mManager->mEngineCacheConfig[0] = {2, 3};
    mManager->mEngineCacheCapacity = 2;

    mManager->InitEngineCache();
    EXPECT_TRUE(mLog.Contains("Initializing audio engine cache..."));
    EXPECT_TRUE(mLog.Contains("Create 1 engines in cache"));
    ASSERT_EQ(mManager->GetCache().Size(), 1u);
    EXPECT_EQ(factory.MadeCount(), 2u);
    EXPECT_TRUE(mManager->GetCache().RecordAt(0).mHandler->IsInitialized());
    EXPECT_EQ(mManager->GetCache().RecordAt(0).mHandler->GetInstrumentIndex(), 103);
    EXPECT_EQ(ProcessorOf(mManager->GetCache().RecordAt(0)).mEnterCache, 1);
}

TEST_F(PlugInsManagerConcurrencyTest, AMinimumAboveItsMaximumIsLoweredAndStaysSo)
{
    MakeManager(3);
    InstallFactory(1);
    InstallFactory(2);
    mManager->mEngineCacheConfig[1] = {5, 2};
    mManager->mEngineCacheConfig[2] = {3, 3};
    mManager->mEngineCacheCapacity = 8;

    mManager->InitEngineCache();
    EXPECT_EQ(mManager->mEngineCacheConfig[1].mMinCount, 2u);
    EXPECT_EQ(mManager->GetCache().Count(1), 2u);
    EXPECT_EQ(mManager->GetCache().Count(2), 3u);

    mManager->InitEngineCache();
    EXPECT_EQ(mManager->mEngineCacheConfig[1].mMinCount, 2u);
    EXPECT_EQ(mManager->GetCache().Count(1), 2u);
    EXPECT_TRUE(mLog.Contains("Create 0 engines in cache"));
}

TEST_F(PlugInsManagerConcurrencyTest, FillCreatesNothingWhenTheSlotsAlreadyExceedTheCapacity)
{
    MakeManager(2);
    InstallFactory(0);
    testing::BindingFactory& other = InstallFactory(1);
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(mManager->mCurrentSlots[0], 0, 103));
    ASSERT_TRUE(mManager->CreateProcessorInSlot(mManager->mCurrentSlots[1], 1, 0, false));
    mManager->mEngineCacheConfig[1] = {3, 3};
    mManager->mEngineCacheCapacity = 1;

    mManager->InitEngineCache();
    EXPECT_EQ(mManager->GetCache().Size(), 0u);
    EXPECT_EQ(other.MadeCount(), 1u);
}

} // namespace
} // namespace Norvane::WrapperLib
