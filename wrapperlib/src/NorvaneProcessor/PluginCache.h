// PluginCache: the engine manager's cache of idle processors and its release worker.
//
// The cache keeps slot records (PluginSlot) whose processors are not in a slot, keyed by
// processor id, and remembers the order they came in (oldest first) so that the engine manager
// can evict the oldest one. A processor of interface version 6 or later is told when it enters
// the cache (OnEnterCache, "Reserved32" in the interface header) and when it leaves it into a
// slot (OnLeaveCache, "Reserved33").
//
// The release worker, PluginGC, is a thread named "PluginGC" that destroys the records handed to
// Collect, so that no processor is ever destroyed on the thread that let it go (least of all the
// audio thread). Collect moves the record into a queue under a mutex and wakes the worker.
//
// The policy (capacity, minimum and maximum counts, which entry to evict) is the engine
// manager's (PlugInsManager, PlugInsManagerCache.cpp); this class only stores, takes and
// releases.
//
// Destruction: the cached records are destroyed on the destroying thread first, then the worker
// is stopped (a batch in progress finishes) and joined, then the records still queued are
// destroyed on the destroying thread.
//
// Threading: everything but Collect belongs to one control thread at a time (the engine manager
// serialises it); Collect may be called from any control thread. Never the audio thread.
#pragma once

#include "basictools/thread/WorkerThread.h"
#include "wrapperlib/src/NorvaneProcessor/PluginSlot.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Norvane::WrapperLib {

class PluginCache
{
public:
    /// The release worker: destroys collected records on its own thread.
    class PluginGC : public WorkerThread<PluginGC>
    {
    public:
        static constexpr const char* kThreadName = "PluginGC";

        PluginGC();
        /// Stops the worker, then destroys the records still queued on the calling thread.
        ~PluginGC() override;

        /// Queues the record for destruction on the worker (any control thread).
        void Collect(PluginSlot&& record);
        /// Records queued and not yet destroyed.
        size_t GetQueuedCount() const;

    private:
        friend class WorkerThread<PluginGC>;
        /// The worker's batch: destroys every queued handler in queue order.
        void Execute();

        mutable std::mutex mGarbageMutex;
        std::vector<PluginSlot> mGarbage;
    };

    /// Starts the release worker; throws std::system_error when its thread cannot be created.
    PluginCache();
    ~PluginCache();
    PluginCache(const PluginCache&) = delete;
    PluginCache& operator=(const PluginCache&) = delete;

    /// Notifies OnEnterCache and stores the record under its processor id as the newest entry.
    void Insert(PluginSlot&& record);
    /// Moves the first cached record of `processorId` into `destination` (whose former content is
    /// collected), notifying OnLeaveCache; false when none is cached.
    bool Take(int32_t processorId, PluginSlot& destination);
    /// Removes the entry at `position` of the insertion order (0 = oldest) and collects its
    /// record when it holds a handler.
    void RemoveAt(size_t position);
    /// Removes the first entry of `processorId` in the map's order; false when none.
    bool RemoveFirstOf(int32_t processorId);
    /// Removes the first entry in the map's iteration order; false when empty.
    bool RemoveFirst();
    /// Room for `capacity` entries at a load factor of at most 1 (entries re-inserted, and
    /// notified again, in their order when the map must grow).
    void Reserve(size_t capacity);
    /// Destroys every cached record on the calling thread.
    void Clear();

    /// Queues a record for destruction on the release worker.
    void Collect(PluginSlot&& record) { mGC.Collect(std::move(record)); }

    size_t Size() const { return mEntries.size(); }
    size_t Count(int32_t processorId) const { return mEntries.count(processorId); }
    /// The processor id of the entry at `position` of the insertion order (0 = oldest).
    int32_t ProcessorIdAt(size_t position) const { return mOrder[position]->mProcessorId; }
    /// The cached record at `position` of the insertion order.
    const PluginSlot& RecordAt(size_t position) const { return *mOrder[position]; }
    size_t GetBucketCount() const { return mEntries.bucket_count(); }
    PluginGC& GetReleaseWorker() { return mGC; }

    /// OnEnterCache (`enter`) or OnLeaveCache on the record's processor, for interface version 6
    /// and later.
    static void Notify(const PluginSlot& record, bool enter);

private:
    using EntryMap = std::unordered_multimap<int32_t, PluginSlot>;

    /// Erases the map entry holding `record` and its place in the insertion order; collects it.
    void Remove(EntryMap::iterator entry);

    PluginGC mGC;
    EntryMap mEntries;
    // Oldest first; every entry exactly once. Element addresses of an unordered container stay
    // valid when it rehashes (its iterators do not), so the order keeps addresses.
    std::vector<PluginSlot*> mOrder;
};

} // namespace Norvane::WrapperLib
