// EngineCache ("engine_cache" in the actions file): the settings of the engine host's cache of
// sound-engine processors, carried from the actions file to the engine host. It listens to no
// parameter and writes nothing; the plug-in object keeps one per slot and, when processing starts,
// hands slot 0's settings to the engine host.
//
//     <engine_cache max_count="6" smooth_transition="1" transition_kind="play_both">
//       <instrument name="KestrelVoice" min_count="1" max_count="3"/>
//     </engine_cache>
//
// Immutable after creation. Threading: created and read on the thread that initialises the
// plug-in object.
#pragma once

#include "basictools/xml/XMLTools.h"
#include "wrapperlib/src/actions/IParamAction.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
class SShared;
}

namespace Norvane::WrapperLib {

class IParamActionHost;

class EngineCache : public IParamAction
{
public:
    // How a preset change that needs another processor is carried out.
    enum TransitionKind : int32_t
    {
        kTransitionNone = 0,
        kTransitionSwitchAtFirstNote = 1,
        kTransitionPlayBoth = 2,
        kTransitionAuto = 3,
    };

    // The least and most instances of one engine processor to keep.
    struct ProcessorCounts
    {
        uint32_t mMinCount = 0;
        uint32_t mMaxCount = 4;

        bool operator==(const ProcessorCounts&) const = default;
    };

    // Per engine processor index (ProcessorDescriptor::mProcessorId).
    using ProcessorCountsMap = std::unordered_map<int32_t, ProcessorCounts>;

    // Throws CException for a missing "max_count" ("engine_cache: Attribute (max_count) required
    // not defined") or "name", a processor name that no engine processor carries ("Instrument name
    // '<name>' not linked to an audio processor.") and an unknown "transition_kind"
    // ("EngineCache: unknown preset transition kind: \"<kind>\"").
    static std::unique_ptr<EngineCache> Create(xml_tools::Node& element, IParamActionHost& host,
                                               JuceNorvaneLib::DeclarativeUI::SShared& shared);

    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override;

    const ProcessorCountsMap& GetProcessorCounts() const { return mProcessorCounts; }
    uint32_t GetMaxCount() const { return mMaxCount; }
    int32_t GetTransitionKind() const { return mTransitionKind; }
    bool GetWaitForAsyncLoad() const { return mWaitForAsyncLoad; }

private:
    EngineCache(ProcessorCountsMap processorCounts, uint32_t maxCount);

    ProcessorCountsMap mProcessorCounts;
    uint32_t mMaxCount;
    int32_t mTransitionKind = kTransitionNone;
    bool mWaitForAsyncLoad = false;
};

// What the engine host offers for the hand-over of the cache settings; the engine manager
// implements it.
class IEngineCacheTarget
{
public:
    virtual ~IEngineCacheTarget() = default;

    // Replaces the per-processor counts and the overall maximum of the processor cache.
    virtual void SetProcessorCacheCounts(const EngineCache::ProcessorCountsMap& counts, uint32_t maxCount) = 0;
    virtual bool IsEngineModuleLoaded() const = 0;
    // Sets the cache up again from its counts (empties it for a maximum of 0).
    virtual void InitProcessorCache() = 0;
    virtual void SetPresetTransition(int32_t transitionKind, bool waitForAsyncLoad) = 0;
};

// When processing starts: slot 0's cache (null: none, and nothing happens) gives the engine host
// its counts and maximum, re-initialises a cache whose engine module is already loaded, then sets
// the transition kind and the wait flag.
void HandOverEngineCache(const EngineCache* slot0Cache, IEngineCacheTarget& target);

// The settings that switching smooth preset transitions on uses: slot 0's kind, or automatic when
// it is 0 or there is no cache, and its wait flag (false without a cache).
struct SmoothTransitionSettings
{
    int32_t mTransitionKind;
    bool mWaitForAsyncLoad;
};
SmoothTransitionSettings GetSmoothTransitionSettings(const EngineCache* slot0Cache);

} // namespace Norvane::WrapperLib
