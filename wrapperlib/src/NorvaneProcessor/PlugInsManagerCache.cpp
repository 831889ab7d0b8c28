// The engine manager's cache policy: capacity, per-id minimum and maximum counts, the fill at
// start-up on a pool of 4 threads, release into the cache or to the release worker, eviction.
#include "wrapperlib/src/NorvaneProcessor/PlugInsManager.h"

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "wrapperlib/src/NorvaneProcessor/ProcessorDescriptors.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Norvane::WrapperLib {

namespace {
constexpr size_t kCacheFillThreads = 4;
} // namespace

uint64_t PlugInsManager::CountInstances(int32_t processorId) const
{
    uint64_t count = mPluginCache.Count(processorId);
    for (const std::vector<PluginSlot>* records : {&mCurrentSlots, &mPreviousSlots, &mNextSlots})
        for (const PluginSlot& record : *records)
            if (record.mProcessorId == processorId)
                ++count;
    return count;
}

uint64_t PlugInsManager::CountAllInstances() const
{
    uint64_t count = mPluginCache.Size();
    for (const std::vector<PluginSlot>* records : {&mCurrentSlots, &mPreviousSlots, &mNextSlots})
        for (const PluginSlot& record : *records)
            if (record.mHandler)
                ++count;
    return count;
}

void PlugInsManager::CreateCachedProcessor(int32_t processorId, PluginSlot& record)
{
    const ProcessorDescriptor& descriptor = ProcessorDescriptors::GetInstance()->GetDescriptor(processorId);
    int32_t instrumentId = 0;
    if (descriptor.mIsMain)
        instrumentId = kMainInstrumentId;
    else
    {
        // A processor of another instrument carries the instrument's display name somewhere in
        // its library path.
        std::string path = descriptor.mProcessorType;
        std::replace(path.begin(), path.end(), '\\', '/');
        for (const std::filesystem::path& component : std::filesystem::path(path))
        {
            const int found = JuceNorvaneLib::InstrumentTable::IndexOfDisplayName(component.string());
            if (found != 0)
            {
                instrumentId = found;
                break;
            }
        }
    }
    if (!CreateProcessorInSlot(record, processorId, instrumentId, false))
        CLog::Log("init", CLog::Error, "Failed to create processor for ", descriptor.mProcessorInstanceName);
}

void PlugInsManager::InitEngineCache()
{
    if (mEngineCacheCapacity == 0)
    {
        mPluginCache.Clear();
        return;
    }
    mPluginCache.Reserve(mEngineCacheCapacity);

    // Trim each id to its maximum, counting the current records.
    for (auto& [processorId, counts] : mEngineCacheConfig)
    {
        counts.mMinCount = std::min(counts.mMinCount, counts.mMaxCount);
        uint64_t inSlots = 0;
        for (const PluginSlot& record : mCurrentSlots)
            if (record.mProcessorId == processorId)
                ++inSlots;
        uint64_t cached = mPluginCache.Count(processorId);
        while (cached > 0 && inSlots + cached > counts.mMaxCount)
        {
            mPluginCache.RemoveFirstOf(processorId);
            --cached;
        }
    }
    // Then the total to the capacity.
    uint64_t busy = 0;
    for (const PluginSlot& record : mCurrentSlots)
        if (record.mHandler)
            ++busy;
    uint64_t cached = mPluginCache.Size();
    while (cached > 0 && busy + cached > mEngineCacheCapacity)
    {
        mPluginCache.RemoveFirst();
        --cached;
    }

    CLog::Log("init", CLog::Notice, "Initializing audio engine cache...");
    std::vector<std::unique_ptr<PluginSlot>> created;
    {
        boost::asio::thread_pool pool(kCacheFillThreads);
        for (auto& [processorId, counts] : mEngineCacheConfig)
        {
            counts.mMinCount = std::min(counts.mMinCount, counts.mMaxCount);
            const uint64_t instances = CountInstances(processorId);
            const uint64_t wanted = counts.mMinCount > instances ? counts.mMinCount - instances : 0;
            const uint64_t used = busy + cached;
            const uint64_t free = mEngineCacheCapacity > used ? mEngineCacheCapacity - used : 0;
            const uint64_t count = std::min(wanted, free);
            for (uint64_t n = 0; n < count; ++n)
            {
                created.push_back(std::make_unique<PluginSlot>());
                PluginSlot* record = created.back().get();
                const int32_t id = processorId;
                boost::asio::post(pool, [this, id, record] { CreateCachedProcessor(id, *record); });
            }
            cached += count;
        }
        CTiming timing("Create " + std::to_string(created.size()) + " engines in cache", CLog::Notice, "timing");
        pool.join();
        for (std::unique_ptr<PluginSlot>& record : created)
            if (record->mHandler)
                mPluginCache.Insert(std::move(*record));
    }
}

bool PlugInsManager::AddToCacheOrDestroy(PluginSlot&& released)
{
    PluginSlot record = std::move(released);
    CTiming timing(
        "AddToCacheOrDestroy " + (record.mHandler ? record.mHandler->GetProcessorName() : std::string("Unknown")),
        CLog::Notice, "timing");
    const uint64_t sameId = CountInstances(record.mProcessorId);
    const uint64_t all = CountAllInstances();
    // The main descriptor's lookup logs "ProcessorDescriptors: main processor not found." and
    // yields the default descriptor when none is marked main.
    const ProcessorDescriptor& main = ProcessorDescriptors::GetInstance()->GetMainDescriptor();
    const bool isMain = record.mProcessorId == main.mProcessorId;

    // Looking an id up adds it with counts 0 and 0 when the configuration lacks it.
    const bool wanted =
        isMain || (mEngineCacheCapacity != 0 && sameId < mEngineCacheConfig[record.mProcessorId].mMaxCount);
    const bool room = wanted && (all < mEngineCacheCapacity || EvictOneCachedProcessor() || isMain);
    if (wanted && room)
    {
        mPluginCache.Insert(std::move(record));
        return true;
    }
    mPluginCache.Collect(std::move(record));
    return false;
}

bool PlugInsManager::EvictOneCachedProcessor()
{
    for (size_t position = 0; position < mPluginCache.Size(); ++position)
    {
        const int32_t processorId = mPluginCache.ProcessorIdAt(position);
        if (CountInstances(processorId) > mEngineCacheConfig[processorId].mMinCount)
        {
            mPluginCache.RemoveAt(position);
            return true;
        }
    }
    return false;
}

} // namespace Norvane::WrapperLib
