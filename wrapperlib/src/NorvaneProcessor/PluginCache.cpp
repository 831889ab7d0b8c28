#include "wrapperlib/src/NorvaneProcessor/PluginCache.h"

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"

#include <algorithm>
#include <cmath>

namespace Norvane::WrapperLib {

using namespace Norvane::Processor;

namespace {
constexpr size_t kInitialBuckets = 8;
constexpr size_t kGarbageReserve = 10;
constexpr uint32_t kFirstCacheAwareVersion = 6;
} // namespace

// ----- PluginGC -----

PluginCache::PluginGC::PluginGC()
{
    mGarbage.reserve(kGarbageReserve);
}

PluginCache::PluginGC::~PluginGC()
{
    Stop();
    // The queue left behind dies here, on the destroying thread, with mGarbage.
}

void PluginCache::PluginGC::Collect(PluginSlot&& record)
{
    {
        std::lock_guard<std::mutex> lock(mGarbageMutex);
        mGarbage.push_back(std::move(record));
    }
    Signal();
}

size_t PluginCache::PluginGC::GetQueuedCount() const
{
    std::lock_guard<std::mutex> lock(mGarbageMutex);
    return mGarbage.size();
}

void PluginCache::PluginGC::Execute()
{
    if (IsStopRequested())
        return;
    CTiming timing("PluginGC::Execute ", CLog::Notice, "timing");
    std::lock_guard<std::mutex> lock(mGarbageMutex);
    for (PluginSlot& record : mGarbage)
        record.mHandler.reset();
    mGarbage.clear();
}

// ----- PluginCache -----

PluginCache::PluginCache()
    : mEntries(kInitialBuckets)
{
    mEntries.max_load_factor(1.0f);
    mGC.Start(PluginGC::kThreadName);
}

PluginCache::~PluginCache()
{
    // Cached processors first, on this thread; the worker (declared first) stops afterwards.
    Clear();
}

void PluginCache::Notify(const PluginSlot& record, bool enter)
{
    if (!record.mHandler)
        return;
    IProcessor* processor = record.mHandler->GetProcessor();
    if (processor == nullptr || record.mHandler->GetInfo().mVersion < kFirstCacheAwareVersion)
        return;
    auto& cacheAware = static_cast<IProcessor_V6&>(*processor);
    if (enter)
        cacheAware.Reserved32();
    else
        cacheAware.Reserved33();
}

void PluginCache::Insert(PluginSlot&& record)
{
    Notify(record, true);
    const int32_t id = record.mProcessorId;
    auto entry = mEntries.emplace(id, std::move(record));
    mOrder.push_back(&entry->second);
}

bool PluginCache::Take(int32_t processorId, PluginSlot& destination)
{
    auto entry = mEntries.find(processorId);
    if (entry == mEntries.end())
        return false;
    destination.Swap(entry->second);
    if (entry->second.mHandler)
        mGC.Collect(entry->second.Take());
    mOrder.erase(std::find(mOrder.begin(), mOrder.end(), &entry->second));
    mEntries.erase(entry);
    Notify(destination, false);
    return true;
}

void PluginCache::Remove(EntryMap::iterator entry)
{
    mOrder.erase(std::find(mOrder.begin(), mOrder.end(), &entry->second));
    if (entry->second.mHandler)
        mGC.Collect(entry->second.Take());
    mEntries.erase(entry);
}

void PluginCache::RemoveAt(size_t position)
{
    PluginSlot* record = mOrder[position];
    auto range = mEntries.equal_range(record->mProcessorId);
    for (auto entry = range.first; entry != range.second; ++entry)
        if (&entry->second == record)
        {
            Remove(entry);
            return;
        }
}

bool PluginCache::RemoveFirstOf(int32_t processorId)
{
    auto entry = mEntries.find(processorId);
    if (entry == mEntries.end())
        return false;
    Remove(entry);
    return true;
}

bool PluginCache::RemoveFirst()
{
    if (mEntries.empty())
        return false;
    Remove(mEntries.begin());
    return true;
}

void PluginCache::Reserve(size_t capacity)
{
    const auto room = static_cast<size_t>(std::floor(static_cast<double>(mEntries.bucket_count()) *
                                                     static_cast<double>(mEntries.max_load_factor())));
    if (capacity <= room)
        return;
    if (mEntries.empty())
    {
        mEntries.reserve(capacity);
        return;
    }
    std::vector<PluginSlot> records;
    records.reserve(mOrder.size());
    for (PluginSlot* record : mOrder)
        records.push_back(record->Take());
    mOrder.clear();
    mEntries.clear();
    mEntries.reserve(capacity);
    for (PluginSlot& record : records)
        Insert(std::move(record));
}

void PluginCache::Clear()
{
    mOrder.clear();
    mEntries.clear();
}

} // namespace Norvane::WrapperLib
