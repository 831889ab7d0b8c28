#include "wrapperlib/src/NorvaneProcessor/PlugInsManager.h"

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "wrapperlib/src/NorvaneProcessor/CreatePlugInHandler.h"
#include "wrapperlib/src/NorvaneProcessor/ProcessorDescriptors.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <thread>

namespace Norvane::WrapperLib {

namespace {

/// The descriptor's library path ("folder\name.dll" in the content file) as a path of this
/// platform: "/" separators and the platform's library suffix.
std::string ToPlatformLibraryPath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return platform::MapLibraryName(path);
}

bool IsAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

} // namespace

PlugInsManager::PlugInsManager() = default;

// Members go in reverse declaration order: buffers, feedback lists, configuration, cache (cached
// processors, then the release worker), records, pre-processor handler, factories, modules.
PlugInsManager::~PlugInsManager() = default;

bool PlugInsManager::Init(IParametersModifier* parametersModifier,
                          JuceNorvaneLib::Performance::IPerformanceManager* performance,
                          IEngineHostController* hostController)
{
    mParametersModifier = parametersModifier;
    mPerformanceManager = performance;
    mHostController = hostController;
    mFactoriesLoaded = false;

    const ProcessorDescriptors& descriptors = *ProcessorDescriptors::GetInstance();
    const size_t descriptorCount = descriptors.GetCount();
    const size_t slotCount = descriptorCount == 1 ? 1 : kMaxSlots;
    for (std::vector<PluginSlot>* records : {&mCurrentSlots, &mPreviousSlots, &mNextSlots})
    {
        records->resize(slotCount);
        for (PluginSlot& record : *records)
        {
            record.mHandler.reset();
            record.mProcessorId = -1;
            record.mNeedsBinding = true;
        }
    }
    mFeedbackLists.resize(slotCount);
    mSharedFeedbackLists.resize(slotCount);
    for (uint32_t slot = 0; slot < kMaxSlots; ++slot)
    {
        mCurrentLocks[slot].store(kLockFree);
        mFeedbackLocks[slot].store(kLockFree);
    }

    for (size_t index = 0; index < descriptorCount; ++index)
    {
        const ProcessorDescriptor& descriptor = descriptors.GetDescriptor(static_cast<int32_t>(index));
        if (descriptor.mProcessorInstanceName.empty() || descriptor.mProcessorId != static_cast<int32_t>(index))
        {
            CLog::Log("description", CLog::Error, "one of the processor is bad");
            return false;
        }
        if (mFactories.count(descriptor.mProcessorId) != 0)
        {
            CLog::Log("description", CLog::Error, "twice the same ", "\n[LOG] ## ", "desc.mProcessorId", " = ",
                      descriptor.mProcessorId, "\n[LOG] ## ", "desc.mProcessorInstanceName", " = ",
                      descriptor.mProcessorInstanceName, " ProcessorDescriptor state:\n ", descriptors.ToString());
            return false;
        }
    }
    return true;
}

bool PlugInsManager::LoadPlugInsFactories()
{
    if (mFactoriesLoaded)
    {
        CLog::Log("internal", CLog::Error, "Plugins already loaded, no need to reload");
        return true;
    }
    const ProcessorDescriptors& descriptors = *ProcessorDescriptors::GetInstance();
    mPlugInFactories.resize(descriptors.GetCount());

    bool result = true;
    for (size_t index = 0; index < descriptors.GetCount(); ++index)
    {
        const auto id = static_cast<int32_t>(index);
        const ProcessorDescriptor& descriptor = descriptors.GetDescriptor(id);
        const std::string processorName = descriptor.mProcessorInstanceName;
        if (!LoadPlugInsFactory(id))
        {
            CLog::Log("internal", CLog::Error, "could not load the engine ", "\n[LOG] ## ", "processor_name.c_str()",
                      " = ", processorName);
            result = false;
            continue;
        }
        if (descriptor.mIsMain && !mCurrentSlots.empty())
            result = PutProcessorInstanceInSlot(mCurrentSlots[0], id, kMainInstrumentId) && result;
    }
    mFactoriesLoaded = true;
    InitEngineCache();
    return result;
}

std::optional<std::string> PlugInsManager::FindEngineLibrary(const std::string& relativePath)
{
    if (IsAbsolutePath(relativePath))
    {
        if (platform::PathExists(relativePath))
            return relativePath;
        CLog::Log("resources", CLog::Warning, "[CONF] File not found: ", relativePath);
        return std::nullopt;
    }
    Resources& resources = *Resources::GetInstance();
    resources.EnsureSearchList();
    std::vector<std::string> folders{resources.GetResourcesFolder()};
    for (const std::string& folder : resources.GetSearchList())
        folders.push_back(folder);
    std::string candidates;
    for (const std::string& folder : folders)
    {
        // An empty folder would be the current folder: an engine module planted there must never
        // be loaded.
        if (folder.empty())
            continue;
        const std::string candidate = folder + relativePath;
        if (platform::PathExists(candidate))
        {
            CLog::Log("resources", CLog::Info, "[CONF] File found on ", candidate);
            return candidate;
        }
        candidates += candidate + "\n";
    }
    CLog::Log("resources", CLog::Warning, "[CONF] File not found on ", candidates);
    return std::nullopt;
}

bool PlugInsManager::LoadPlugInsFactory(int32_t processorId)
{
    const ProcessorDescriptors& descriptors = *ProcessorDescriptors::GetInstance();
    if (processorId < 0 || static_cast<size_t>(processorId) >= descriptors.GetCount())
    {
        CLog::Log("process", CLog::Error, "invalid processor id");
        return false;
    }
    std::string libraryPath = descriptors.GetDescriptor(processorId).mProcessorType;
    if (libraryPath.empty())
        return false;
    libraryPath = ToPlatformLibraryPath(libraryPath);

    std::optional<std::string> fullPath = FindEngineLibrary(libraryPath);
    if (!fullPath && libraryPath.size() >= 3 && libraryPath.compare(0, 2, "./") == 0)
    {
        libraryPath = libraryPath.substr(2);
        fullPath = FindEngineLibrary(libraryPath);
    }
    if (!fullPath)
    {
        CLog::Log("process", CLog::Error, "unable to find lib: ", libraryPath);
        return false;
    }

    try
    {
        // Called on its own (before LoadPlugInsFactories sized the table) it makes room first.
        if (mPlugInFactories.size() < descriptors.GetCount())
            mPlugInFactories.resize(descriptors.GetCount());
        auto& module = mPlugInFactories[static_cast<size_t>(processorId)];
        // A module loaded before is unloaded only after its factories are gone.
        mFactories.erase(processorId);
        module = std::make_unique<DynamicLibrary>();
        ProcessorFactoryPair factories = LoadProcessorLibrary(*module, *fullPath);
        mFactories[processorId] = std::move(factories);
        return mFactories[processorId].mProcessorFactory != nullptr;
    }
    catch (const std::exception&)
    {
        CLog::Log("process", CLog::Error, "ERROR : exception caught");
        return false;
    }
}

bool PlugInsManager::PutProcessorInstanceInSlot(PluginSlot& record, int32_t processorId, int32_t instrumentId)
{
    const std::string key = instrumentId >= 0 ? JuceNorvaneLib::InstrumentTable::GetKey(
                                                    static_cast<uint32_t>(instrumentId))
                                              : std::string();
    CTiming timing("PutProcessorInstanceInSlot " + key, CLog::Info, "timing");
    if (mParametersModifier == nullptr)
        return false;

    if (record.mHandler)
    {
        if (record.mProcessorId == processorId)
            return SetUpPluginSlot(record);
        AddToCacheOrDestroy(record.Take());
    }
    if (processorId == -1)
    {
        record.mProcessorId = -1;
        return true;
    }
    if (mPluginCache.Take(processorId, record))
        return SetUpPluginSlot(record);
    if (CountAllInstances() >= mEngineCacheCapacity)
        EvictOneCachedProcessor();
    return CreateProcessorInSlot(record, processorId, instrumentId, instrumentId == kVersion1InstrumentId);
}

bool PlugInsManager::CreateProcessorInSlot(PluginSlot& record, int32_t processorId, int32_t instrumentId,
                                           bool forceVersion1)
{
    record.mHandler.reset();
    record.mProcessorId = processorId;

    const auto factories = mFactories.find(processorId);
    if (factories == mFactories.end())
    {
        CLog::Log("process", CLog::Error, "invalid processorid ", processorId, " for mPlugInFactories");
        return false;
    }
    if (factories->second.mProcessorFactory == nullptr)
    {
        CLog::Log("process", CLog::Error, "invalid handler ", processorId, " for mPlugInFactories");
        return false;
    }
    const std::string processorName = factories->second.mProcessorFactory->mName;
    {
        // The first multi handler creates the shared pre-processor handler; the cache fill runs
        // this on several threads.
        std::lock_guard<std::mutex> lock(mPreHandlerMutex);
        record.mHandler =
            CreatePlugInHandler(processorName, instrumentId, factories->second, mPreHandler, mPerformanceManager);
    }
    if (record.mHandler && record.mHandler->Initialize(forceVersion1))
    {
        record.mNeedsBinding = true;
        return SetUpPluginSlot(record);
    }
    CLog::Log("internal", CLog::Error, "could not init the engine ", processorName);
    return false;
}

bool PlugInsManager::SetUpPluginSlot(PluginSlot& record)
{
    if (!record.mHandler)
    {
        record.mSampleRate = 0.0f;
        record.mHostBlockSize.reset();
        return true;
    }
    bool result = true;
    // An unordered comparison (NaN) counts as equal.
    const bool rateDiffers = mSampleRate < record.mSampleRate || mSampleRate > record.mSampleRate;
    if (rateDiffers)
    {
        if (record.mHandler->SetSampleRate(mSampleRate))
            record.mSampleRate = mSampleRate;
        else
        {
            NORVANE_LOG_LOC("init", CLog::Error, "error when setting processor::setup on plug in handler ",
                            record.mHandler->GetProcessorName(), " ");
            record.mSampleRate = 0.0f;
            result = false;
        }
    }
    if (mHostBlockSize != record.mHostBlockSize)
    {
        if (record.mHandler->SetHostBlockSize(mHostBlockSize))
            record.mHostBlockSize = mHostBlockSize;
        else
        {
            NORVANE_LOG_LOC("init", CLog::Error, "error when setting processor::setup on plug in handler ",
                            record.mHandler->GetProcessorName(), " ");
            record.mHostBlockSize.reset();
            result = false;
        }
    }
    return result;
}

uint32_t PlugInsManager::LockRecord(LockWords& locks, WaitingFlags& waiting, bool lock, uint32_t slot)
{
    if (!lock)
        return locks[slot].exchange(kLockFree);
    // While the flag is up the audio side leaves the record alone, so this waits at most for the
    // block in progress.
    waiting[slot].store(1);
    uint32_t expected = kLockFree;
    while (!locks[slot].compare_exchange_strong(expected, kLockControl))
    {
        expected = kLockFree;
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(1));
    }
    return waiting[slot].exchange(0);
}

bool PlugInsManager::TryLockRecord(LockWords& locks, WaitingFlags& waiting, uint32_t slot)
{
    if (waiting[slot].load() != 0)
        return false;
    uint32_t expected = kLockFree;
    return locks[slot].compare_exchange_strong(expected, kLockAudio);
}

uint32_t PlugInsManager::LockSlot(bool lock, uint32_t slot)
{
    return LockRecord(mCurrentLocks, mCurrentWaiting, lock, slot);
}

bool PlugInsManager::TryLockForAudio(uint32_t slot)
{
    return TryLockRecord(mCurrentLocks, mCurrentWaiting, slot);
}

void PlugInsManager::UnlockFromAudio(uint32_t slot)
{
    mCurrentLocks[slot].store(kLockFree);
}

uint32_t PlugInsManager::LockPreviousSlot(bool lock, uint32_t slot)
{
    return LockRecord(mPreviousLocks, mPreviousWaiting, lock, slot);
}

bool PlugInsManager::TryLockPreviousForAudio(uint32_t slot)
{
    return TryLockRecord(mPreviousLocks, mPreviousWaiting, slot);
}

void PlugInsManager::UnlockPreviousFromAudio(uint32_t slot)
{
    mPreviousLocks[slot].store(kLockFree);
}

void PlugInsManager::ReleaseNextSlot(uint32_t slot)
{
    if (slot >= mNextSlots.size() || !mNextSlots[slot].mHandler)
        return;
    AddToCacheOrDestroy(mNextSlots[slot].Take());
}

} // namespace Norvane::WrapperLib
