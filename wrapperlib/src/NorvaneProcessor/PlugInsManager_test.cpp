// The engine manager: slot counts, module loading through the resource search list, and what
// PutProcessorInstanceInSlot and SetUpPluginSlot do with a slot record.
#include "wrapperlib/src/NorvaneProcessor/PlugInsManager.h"

#include "basictools/resources/Resources.h"
#include "basictools/testsupport/TempFolder.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/EngineManagerFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace Norvane::WrapperLib {
namespace {

using testing::EngineManagerFixture;

/// Points the resources folder somewhere for one test and restores it.
class ScopedResourcesFolder
{
public:
    explicit ScopedResourcesFolder(const std::string& folder)
        : mSaved(Resources::GetInstance()->GetResourcesFolder())
    {
        Resources::GetInstance()->SetResourcesFolder(folder);
    }
    ~ScopedResourcesFolder() { Resources::GetInstance()->SetResourcesFolder(mSaved); }

private:
    std::string mSaved;
};

/// Makes a folder the current one for one test and restores the previous one.
class ScopedCurrentFolder
{
public:
    explicit ScopedCurrentFolder(const std::filesystem::path& folder)
        : mSaved(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder() { std::filesystem::current_path(mSaved); }

private:
    std::filesystem::path mSaved;
};

using PlugInsManagerTest = EngineManagerFixture;

TEST_F(PlugInsManagerTest, SlotCountFollowsTheDescriptorCount)
{
    struct Case
    {
        size_t mDescriptors;
        size_t mSlots;
    };
    for (const Case& c : {Case{0, 3}, Case{1, 1}, Case{2, 3}})
    {
        SCOPED_TRACE(c.mDescriptors);
        ProcessorDescriptors::DestroyInstance();
        MakeManager(c.mDescriptors);
        EXPECT_EQ(mManager->GetSlotCount(), c.mSlots);
        EXPECT_EQ(mManager->mPreviousSlots.size(), c.mSlots);
        EXPECT_EQ(mManager->mNextSlots.size(), c.mSlots);
        EXPECT_EQ(mManager->mFeedbackLists.size(), c.mSlots);
        EXPECT_EQ(mManager->mSharedFeedbackLists.size(), c.mSlots);
        EXPECT_EQ(mManager->mCurrentLocks.size(), 3u);
        EXPECT_EQ(mManager->mPreviousWaiting.size(), 3u);
        EXPECT_EQ(mManager->mCurrentSlots[0].mProcessorId, -1);
    }
}

#ifdef FAKEENGINEMAIN_PATH
TEST_F(PlugInsManagerTest, LoadsTheMainProcessorOnceForInstrument103)
{
    const std::filesystem::path module(FAKEENGINEMAIN_PATH);
    ScopedResourcesFolder resources(module.parent_path().string() + "/");
    ProcessorDescriptors::GetInstance()->AddDescriptor(".\\" + module.stem().string() + ".dll", "Main", true);
    mManager = std::make_unique<PlugInsManager>();
    ASSERT_TRUE(mManager->Init(&mHost, nullptr, &mHost));

    ASSERT_TRUE(mManager->LoadPlugInsFactories()) << mLog.Text();
    ASSERT_EQ(mManager->GetSlotCount(), 1u);
    const PluginSlot& slot = mManager->mCurrentSlots[0];
    ASSERT_NE(slot.mHandler, nullptr);
    EXPECT_TRUE(slot.mHandler->IsInitialized());
    EXPECT_EQ(slot.mHandler->GetInstrumentIndex(), 103);
    EXPECT_EQ(slot.mProcessorId, 0);
    EXPECT_EQ(slot.mSampleRate, 44100.0f);
    const PlugInHandler* handler = slot.mHandler.get();

    EXPECT_TRUE(mManager->LoadPlugInsFactories());
    EXPECT_TRUE(mLog.Contains("Plugins already loaded, no need to reload"));
    EXPECT_EQ(mManager->mCurrentSlots[0].mHandler.get(), handler);
}

TEST_F(PlugInsManagerTest, RetriesALibraryPathWithoutItsLeadingDotSlash)
{
    // "./" before an absolute folder: no search-list folder holds the path as written, the
    // stripped path names the module itself.
    Norvane::testing::TempFolder folder;
    std::filesystem::copy_file(FAKEENGINEMAIN_PATH, folder / "retry.so");
    ScopedResourcesFolder resources(folder.Path().string() + "/");
    ProcessorDescriptors::GetInstance()->AddDescriptor(".\\" + (folder / "retry.dll"), "Main", true);
    ProcessorDescriptors::GetInstance()->AddDescriptor(".\\missing.dll", "Other", false);
    mManager = std::make_unique<PlugInsManager>();
    ASSERT_TRUE(mManager->Init(&mHost, nullptr, &mHost));

    EXPECT_TRUE(mManager->LoadPlugInsFactory(0)) << mLog.Text();
    ASSERT_EQ(mManager->mFactories.count(0), 1u);
    EXPECT_NE(mManager->mFactories.at(0).mProcessorFactory, nullptr);
    EXPECT_TRUE(mLog.Contains("Loading PlugIn " + (folder / "retry.so")));

    EXPECT_FALSE(mManager->LoadPlugInsFactory(1));
    EXPECT_TRUE(mLog.Contains("unable to find lib: missing.so"));
    EXPECT_EQ(mManager->mPlugInFactories[1], nullptr);
    EXPECT_EQ(mManager->mFactories.count(1), 0u);
}

TEST_F(PlugInsManagerTest, NeverLoadsAnEngineFromTheCurrentFolder)
{
    Norvane::testing::TempFolder planted;
    Norvane::testing::TempFolder empty;
    std::filesystem::copy_file(FAKEENGINEMAIN_PATH, planted / "plantedEngine.so");
    ScopedCurrentFolder current(planted.Path());
    ScopedResourcesFolder resources(empty.Path().string() + "/");
    ProcessorDescriptors::GetInstance()->AddDescriptor(".\\plantedEngine.dll", "Main", true);
    mManager = std::make_unique<PlugInsManager>();
    ASSERT_TRUE(mManager->Init(&mHost, nullptr, &mHost));

    EXPECT_FALSE(mManager->LoadPlugInsFactories());
    EXPECT_TRUE(mLog.Contains("unable to find lib: plantedEngine.so"));
    EXPECT_EQ(mManager->mCurrentSlots[0].mHandler, nullptr);
}
#endif

TEST_F(PlugInsManagerTest, PutWithMinusOneEmptiesTheRecord)
{
    MakeManager(2);
    InstallFactory(0);
    InstallFactory(1);
    PluginSlot& record = mManager->mCurrentSlots[1];
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(record, 1, 7));
    ASSERT_NE(record.mHandler, nullptr);

    EXPECT_TRUE(mManager->PutProcessorInstanceInSlot(record, -1, 7));
    EXPECT_EQ(record.mHandler, nullptr);
    EXPECT_EQ(record.mProcessorId, -1);
}

TEST_F(PlugInsManagerTest, PutWithTheRecordsOwnIdOnlyReappliesRateAndBlockSize)
{
    MakeManager(1);
    testing::BindingFactory& factory = InstallFactory(0);
    PluginSlot& record = mManager->mCurrentSlots[0];
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(record, 0, 103));
    const PlugInHandler* handler = record.mHandler.get();
    EXPECT_EQ(ProcessorOf(record).mSampleRateCalls, 1);

    // Nothing changed: nothing is applied again.
    EXPECT_TRUE(mManager->PutProcessorInstanceInSlot(record, 0, 103));
    EXPECT_EQ(ProcessorOf(record).mSampleRateCalls, 1);

    mManager->mSampleRate = 48000.0f;
    mManager->mHostBlockSize = 256u;
    EXPECT_TRUE(mManager->PutProcessorInstanceInSlot(record, 0, 103));
    EXPECT_EQ(record.mHandler.get(), handler);
    EXPECT_EQ(factory.MadeCount(), 1u);
    EXPECT_EQ(ProcessorOf(record).mSampleRateCalls, 2);
    EXPECT_EQ(record.mSampleRate, 48000.0f);
    EXPECT_EQ(record.mHostBlockSize, 256u);
}

TEST_F(PlugInsManagerTest, ARefusedRateResetsTheRecordsRateSoTheNextSetUpRetries)
{
    MakeManager(1);
    InstallFactory(0);
    PluginSlot& record = mManager->mCurrentSlots[0];
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(record, 0, 103));
    ASSERT_EQ(record.mSampleRate, 44100.0f);

    ProcessorOf(record).mSampleRateAnswer = false;
    mManager->mSampleRate = 96000.0f;
    EXPECT_FALSE(mManager->SetUpPluginSlot(record));
    EXPECT_EQ(record.mSampleRate, 0.0f);
    EXPECT_TRUE(mLog.Contains("error when setting processor::setup on plug in handler Binding "));
    EXPECT_TRUE(mLog.Contains(" [SetUpPluginSlot] "));

    ProcessorOf(record).mSampleRateAnswer = true;
    mManager->mSampleRate = 44100.0f;
    EXPECT_TRUE(mManager->SetUpPluginSlot(record));
    EXPECT_EQ(record.mSampleRate, 44100.0f);
}

TEST_F(PlugInsManagerTest, CreatingWithoutAFactoryLeavesAnEmptyRecordWithTheId)
{
    MakeManager(2);
    PluginSlot& record = mManager->mNextSlots[0];
    EXPECT_FALSE(mManager->CreateProcessorInSlot(record, 1, 0, false));
    EXPECT_EQ(record.mHandler, nullptr);
    EXPECT_EQ(record.mProcessorId, 1);
    EXPECT_TRUE(mLog.Contains("invalid processorid 1 for mPlugInFactories"));
}

TEST_F(PlugInsManagerTest, CountInstancesCountsRecordsByIdEvenWithoutAHandler)
{
    MakeManager(2);
    InstallFactory(0);
    mManager->mNextSlots[2].mProcessorId = 1;  // an id without a handler
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(mManager->mCurrentSlots[0], 0, 103));
    EXPECT_EQ(mManager->CountInstances(1), 1u);
    EXPECT_EQ(mManager->CountInstances(0), 1u);
    EXPECT_EQ(mManager->CountAllInstances(), 1u);
}

} // namespace
} // namespace Norvane::WrapperLib
