#include "wrapperlib/src/actions/EngineCache.h"

#include "basictools/stlutils/CException.h"
#include "jucenorvanelib/src/DeclarativeUI/ExpandTemplatesWithCallback.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"
#include "wrapperlib/src/actions/IParamActionHost.h"

#include <string>

namespace Norvane::WrapperLib {

namespace XMLUtils = JuceNorvaneLib::XMLUtils;
namespace DeclarativeUI = JuceNorvaneLib::DeclarativeUI;

std::unique_ptr<EngineCache> EngineCache::Create(xml_tools::Node& element, IParamActionHost& host,
                                                 DeclarativeUI::SShared& shared)
{
    const auto& constants = shared.GetDoubleConstants();
    const auto maxCount = XMLUtils::GetRequiredBoundedAttribute<unsigned>("max_count", &element, nullptr, constants,
                                                                          "engine_cache", 4294967295u);

    ProcessorCountsMap counts;
    DeclarativeUI::ExpandTemplatesWithCallback(
        element, shared, "instrument",
        [&](xml_tools::Node& instrument) {
            const std::string name = shared.GetRequiredAttribute("name", &instrument, nullptr, "");
            const ProcessorDescriptor& descriptor = host.GetProcessorDescriptors().FindDescriptor(name);
            if (descriptor.mProcessorId < 0)
                NORVANE_THROW("Instrument name '" + name + "' not linked to an audio processor.");
            ProcessorCounts& entry = counts[descriptor.mProcessorId];
            entry.mMinCount = XMLUtils::GetBoundedAttribute<unsigned>("min_count", &instrument, nullptr,
                                                                      entry.mMinCount, constants, 4294967295u);
            entry.mMaxCount = XMLUtils::GetBoundedAttribute<unsigned>("max_count", &instrument, nullptr,
                                                                      entry.mMaxCount, constants, 4294967295u);
        },
        DeclarativeUI::kExpandForActions);

    std::unique_ptr<EngineCache> cache(new EngineCache(std::move(counts), maxCount));

    if (XMLUtils::GetElementBoolAttribute("smooth_transition", element, false, constants))
    {
        // Compared as written: no constants, no expression.
        const xml_tools::Attribute* kindAttribute = element.first_attribute("transition_kind");
        const std::string kind = kindAttribute ? std::string(kindAttribute->value(), kindAttribute->value_size())
                                               : std::string("auto");
        if (kind == "switch_at_first_note")
            cache->mTransitionKind = kTransitionSwitchAtFirstNote;
        else if (kind == "play_both")
            cache->mTransitionKind = kTransitionPlayBoth;
        else if (kind == "auto")
            cache->mTransitionKind = kTransitionAuto;
        else
            NORVANE_THROW("EngineCache: unknown preset transition kind: \"" + kind + "\"");
    }
    cache->mWaitForAsyncLoad = XMLUtils::GetElementBoolAttribute("wait_for_async_load", element, false, constants);
    return cache;
}

EngineCache::EngineCache(ProcessorCountsMap processorCounts, uint32_t maxCount)
    : mProcessorCounts(std::move(processorCounts))
    , mMaxCount(maxCount)
{
}

void EngineCache::ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin)
{
    (void)paramId;
    (void)value;
    (void)origin;
}

void HandOverEngineCache(const EngineCache* slot0Cache, IEngineCacheTarget& target)
{
    if (!slot0Cache)
        return;
    target.SetProcessorCacheCounts(slot0Cache->GetProcessorCounts(), slot0Cache->GetMaxCount());
    if (target.IsEngineModuleLoaded())
        target.InitProcessorCache();
    target.SetPresetTransition(slot0Cache->GetTransitionKind(), slot0Cache->GetWaitForAsyncLoad());
}

SmoothTransitionSettings GetSmoothTransitionSettings(const EngineCache* slot0Cache)
{
    if (!slot0Cache || slot0Cache->GetTransitionKind() == EngineCache::kTransitionNone)
        return {EngineCache::kTransitionAuto, slot0Cache && slot0Cache->GetWaitForAsyncLoad()};
    return {slot0Cache->GetTransitionKind(), slot0Cache->GetWaitForAsyncLoad()};
}

} // namespace Norvane::WrapperLib
