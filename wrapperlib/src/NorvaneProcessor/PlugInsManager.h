// PlugInsManager: the engine manager. It owns everything the plug-in module holds of the sound
// engine: the engine module loaded for each processor descriptor of the content file, the factory
// pair made by each module, the processors (through their handlers) in slot records, the engine
// cache with its release worker, and the binding of the plug-in's parameters to the engine's.
//
// Use (the plug-in object, in InitProcessing):
//
//     auto manager = std::make_unique<PlugInsManager>();
//     manager->Init(parametersModifier, performanceManager, hostController);
//     manager->LoadPlugInsFactories();          // main processor in current slot 0, cache filled
//     manager->mEngineCacheConfig = ...;        // from the engine_cache action, when there is one
//     manager->mEngineCacheCapacity = ...;
//     manager->InitEngineCache();
//     // under LockSlot(true, s) ... LockSlot(false, s):
//     manager->BindPluginSlot(manager->mCurrentSlots[s], presetScope, context, callback);
//
// Slots: 1 when the content file declares exactly one processor, else 3. Each slot has a current
// record (rendered by the audio side), a previous record (the outgoing one of an engine swap) and
// a next record (a preloaded processor). The lock arrays always have 3 entries.
//
// Slot lock protocol (current and previous records alike): a lock word (0 free, 1 audio side,
// 2 control thread) and a waiting flag. The audio side calls TryLockForAudio once per block and
// skips the slot when it fails; it never waits. A control thread calls LockSlot, which raises the
// waiting flag (so the audio side stops taking the slot) and retries every millisecond; it waits
// at most for the block in progress.
//
// Processors leave a slot by moving their record (constant time) into the cache or into the
// release worker's queue; none is ever destroyed on the audio thread.
//
// Destruction runs in reverse member order: warm-up buffers and feedback lists, the cache
// configuration, the cache (cached processors, then the release worker and its queue), the next,
// previous and current records, the pre-processor handler, the factories, and last the engine
// modules, so that no processor or factory outlives the module whose code it runs.
//
// Threading: one control thread at a time for everything but TryLockForAudio,
// UnlockFromAudio and FetchEngineFeedback (audio thread and slot threads; no lock, no
// allocation). InitEngineCache creates cached processors on a pool of 4 threads.
#pragma once

#include "wrapperlib/src/NorvaneProcessor/IEngineHostController.h"
#include "wrapperlib/src/NorvaneProcessor/LoadProcessorLibrary.h"
#include "wrapperlib/src/NorvaneProcessor/PluginCache.h"
#include "wrapperlib/src/NorvaneProcessor/PluginSlot.h"
#include "wrapperlib/src/NorvaneProcessor/PrePlugInHandler.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/InstrumentParamDesc.h"
#include "wrapperlib/src/Params/ParamValue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Norvane::WrapperLib {

class PlugInsManager
{
public:
    /// The lock arrays' size: the most slots an instrument has.
    static constexpr uint32_t kMaxSlots = 3;
    /// Lock words.
    static constexpr uint32_t kLockFree = 0;
    static constexpr uint32_t kLockAudio = 1;
    static constexpr uint32_t kLockControl = 2;
    /// The product's own instrument in the instrument table.
    static constexpr int32_t kMainInstrumentId = 103;
    /// The instrument whose processors are always driven as interface version 1.
    static constexpr int32_t kVersion1InstrumentId = 16;
    /// Global parameter id = slot * kSlotIdStride + local index.
    static constexpr uint32_t kSlotIdStride = 1000000;
    /// Engine name of a parameter that marks a preset load and is never bound.
    static constexpr const char* kPresetLoadingName = "PresetLoading";
    static constexpr const char* kAllSoundsOffName = "VST3_CtrlAllSoundsOff";
    /// VST parameters from the first MIDI CC helper minus this many up are reserved ones.
    static constexpr uint32_t kReservedVstParamsBeforeMidiHelpers = 94;

    /// Minimum and maximum number of processors of one id the cache policy aims for.
    struct EngineCacheCounts
    {
        uint32_t mMinCount = 0;
        uint32_t mMaxCount = 0;
    };

    /// One engine-driven parameter read back on the audio thread.
    struct FeedbackEntry
    {
        uint32_t mLocalIndex = 0;  ///< bit 31 for internal
        uint32_t mEngineId = 0;
        ParamValue mValue;         ///< the float of a float parameter
        int32_t mValueCount = 0;   ///< 0 = continuous
        /// A data parameter's bytes: storage sized when the list is built, mDataSize of it used.
        std::vector<uint8_t> mData;
        uint32_t mDataSize = 0;
        bool mIsData = false;
    };

    /// A slot's feedback lists: A holds parameters saved in state, preset or preference file,
    /// B the others (read back only on request).
    struct FeedbackList
    {
        std::vector<FeedbackEntry> mSaved;
        std::vector<FeedbackEntry> mOthers;
        int32_t mProcessorId = -1;
    };

    PlugInsManager();
    ~PlugInsManager();
    PlugInsManager(const PlugInsManager&) = delete;
    PlugInsManager& operator=(const PlugInsManager&) = delete;

    // ----- Set-up -----

    /// Stores the plug-in object's interfaces (the controller may be null: no markers, no
    /// controller values, no parameter objects), sizes and empties the slots, checks the
    /// processor descriptors. False (logged) for a bad or repeated descriptor.
    bool Init(IParametersModifier* parametersModifier, JuceNorvaneLib::Performance::IPerformanceManager* performance,
              IEngineHostController* hostController = nullptr);
    /// Loads every descriptor's module once, creates the main processor in current slot 0 for
    /// instrument 103 and fills the cache. A second call logs and answers true.
    bool LoadPlugInsFactories();
    /// Resolves and loads one descriptor's engine module and makes its factories.
    bool LoadPlugInsFactory(int32_t processorId);
    /// Gives `record` a processor of `processorId` (-1 empties it): keeps a matching one, else
    /// releases the old one and takes one from the cache or creates it.
    bool PutProcessorInstanceInSlot(PluginSlot& record, int32_t processorId, int32_t instrumentId);
    /// Creates and initialises a new processor in the emptied record.
    bool CreateProcessorInSlot(PluginSlot& record, int32_t processorId, int32_t instrumentId, bool forceVersion1);
    /// Applies the manager's sample rate and host block size to the record's handler when they
    /// differ from what the record last applied.
    bool SetUpPluginSlot(PluginSlot& record);

    // ----- Slot locks -----

    /// Control thread. Lock: raises the waiting flag, takes the lock word from 0 to 2 (sleeping
    /// 1 ms between attempts), clears the flag and answers its previous value. Unlock: stores 0
    /// and answers the previous lock word.
    uint32_t LockSlot(bool lock, uint32_t slot);
    /// Audio side: one compare-exchange 0 -> 1 unless the waiting flag is up. Never waits.
    bool TryLockForAudio(uint32_t slot);
    void UnlockFromAudio(uint32_t slot);
    /// The same protocol on the previous records (the outgoing processor of an engine swap).
    uint32_t LockPreviousSlot(bool lock, uint32_t slot);
    bool TryLockPreviousForAudio(uint32_t slot);
    void UnlockPreviousFromAudio(uint32_t slot);
    /// Moves the next record's processor, if any, into the cache or the release queue.
    void ReleaseNextSlot(uint32_t slot);

    // ----- Cache (PlugInsManagerCache.cpp) -----

    /// Trims the cache to the configuration and capacity, then creates the missing minimum
    /// counts on a pool of 4 threads.
    void InitEngineCache();
    /// True when the record went into the cache, false when it was queued for destruction.
    bool AddToCacheOrDestroy(PluginSlot&& record);
    /// Removes the oldest cached entry whose id has more instances than its minimum.
    bool EvictOneCachedProcessor();
    /// Records of the three vectors with this id (with or without a handler), plus cache entries.
    uint64_t CountInstances(int32_t processorId) const;
    /// Records of the three vectors holding a handler, plus cache entries.
    uint64_t CountAllInstances() const;

    // ----- Binding (PlugInsManagerBinding.cpp) -----

    /// Binds a slot record and pushes the values of the scope (preset scope: the preset lists,
    /// else the state lists), pulsing all-sounds-off, then warms the processor up with one
    /// ProcessV1. True when every binding succeeded.
    bool BindPluginSlot(PluginSlot& record, bool presetScope, const SlotContext& context,
                        const BindingCallback& callback = {});
    /// Binds every parameter of the slot's instrument once per record; a second call answers true.
    bool BindSlotParameters(PluginSlot& record, const SlotContext& context);
    bool InitBindingParamId(PluginSlot& record, uint32_t globalId, uint32_t slot, uint32_t localIndex,
                            const ParamDescriptor& descriptor, InstrumentParamDesc& set, const SlotContext& context);
    bool ReportUnboundParameter(InstrumentParamDesc& set, uint32_t localIndex, const ParamDescriptor& descriptor,
                                const PlugInHandler& handler);
    void BuildFeedbackLists(const SlotContext& context, int32_t processorId, const PlugInHandler& handler);
    void SendAllParameters(const SlotContext& context, PlugInHandler& handler, bool presetScope,
                           const BindingCallback& callback);
    /// Audio thread: reads the engine values of the slot's feedback lists; false when the slot
    /// is out of range, empty or its feedback lock is taken.
    bool FetchEngineFeedback(uint32_t slot);

    uint32_t GetSlotCount() const { return static_cast<uint32_t>(mCurrentSlots.size()); }
    PluginCache& GetCache() { return mPluginCache; }
    bool AreFactoriesLoaded() const { return mFactoriesLoaded; }

    // ----- Data shared with the plug-in object, the mixer and the process-data manager -----

    IParametersModifier* mParametersModifier = nullptr;
    JuceNorvaneLib::Performance::IPerformanceManager* mPerformanceManager = nullptr;
    IEngineHostController* mHostController = nullptr;
    float mSampleRate = 44100.0f;
    std::optional<uint32_t> mHostBlockSize;
    bool mFactoriesLoaded = false;
    /// Preset transition kind: 0 none, 1 switch at first note, 2 play both, 3 auto.
    uint32_t mTransitionKind = 0;
    bool mWaitForAsyncLoad = false;

    // Declaration order is destruction order reversed: modules die last.
    std::vector<std::unique_ptr<DynamicLibrary>> mPlugInFactories;
    std::map<int32_t, ProcessorFactoryPair> mFactories;
    std::unique_ptr<PrePlugInHandler> mPreHandler;
    std::vector<PluginSlot> mCurrentSlots;
    std::vector<PluginSlot> mPreviousSlots;
    std::vector<PluginSlot> mNextSlots;
    PluginCache mPluginCache;
    std::unordered_map<int32_t, EngineCacheCounts> mEngineCacheConfig;
    uint32_t mEngineCacheCapacity = 0;

    std::array<std::atomic<uint32_t>, kMaxSlots> mFeedbackLocks{};
    std::atomic<bool> mFeedbackFetched{false};
    std::vector<FeedbackList> mFeedbackLists;
    std::vector<FeedbackList> mSharedFeedbackLists;

    std::array<std::atomic<uint32_t>, kMaxSlots> mCurrentLocks{};
    std::array<std::atomic<uint8_t>, kMaxSlots> mCurrentWaiting{};
    std::array<std::atomic<uint32_t>, kMaxSlots> mPreviousLocks{};
    std::array<std::atomic<uint8_t>, kMaxSlots> mPreviousWaiting{};

private:
    using LockWords = std::array<std::atomic<uint32_t>, kMaxSlots>;
    using WaitingFlags = std::array<std::atomic<uint8_t>, kMaxSlots>;
    static uint32_t LockRecord(LockWords& locks, WaitingFlags& waiting, bool lock, uint32_t slot);
    static bool TryLockRecord(LockWords& locks, WaitingFlags& waiting, uint32_t slot);

    struct BufferSet
    {
        std::vector<std::vector<float>> mBuffers;
        std::vector<float*> mPointers;
    };
    static void ResizeBufferSet(BufferSet& set, uint32_t count, uint32_t samples);

    /// The library's full path when found in the resources folder or a non-empty search-list
    /// folder (never the current folder).
    static std::optional<std::string> FindEngineLibrary(const std::string& relativePath);
    void CreateCachedProcessor(int32_t processorId, PluginSlot& record);
    /// The handler's own number of discrete values of an engine id (0 when continuous).
    static uint32_t OwnValueCount(const PlugInHandler& handler, uint32_t engineId);
    uint32_t ValueCountFor(const PlugInHandler& handler, const ParamDescriptor& descriptor) const;
    /// The current value of a parameter as the engine should get it (scaled for listed values).
    std::optional<float> ScaledCurrentValue(const SlotContext& context, uint32_t localIndex,
                                            const ParamDescriptor& descriptor, const PlugInHandler& handler) const;
    void WarmUp(PlugInHandler& handler);

    std::mutex mPreHandlerMutex;  ///< serialises handler creation on the cache fill's pool
    BufferSet mWarmUpInputs;
    BufferSet mWarmUpOutputs;
    BufferSet mWarmUpFeedback;
};

} // namespace Norvane::WrapperLib
