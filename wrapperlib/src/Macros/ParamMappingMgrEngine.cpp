// The mapping manager's engine side: the message thread publishes an immutable view of the mapping
// structure and the base values (`PublishEngineView`, on every change); the engine side reads it
// through a single hazard pointer and never touches the message thread's structures or the
// parameters. A replaced view is freed once the hazard pointer no longer names it.
//
// One engine thread at a time may call the engine entry points.
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/src/Macros/MappingContribution.h"
#include "wrapperlib/src/Params/IParamManager.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace Norvane::WrapperLib {

void ParamMappingMgr::PublishEngineView()
{
    auto view = std::make_unique<MappingEngineView>();
    view->mGeneration = ++mViewGeneration;
    for (const BaseValue& entry : mBaseValues)
        view->mBases.emplace_back(entry.mId, entry.mBase);
    for (const MappingSlotState& state : mCurrent)
        for (const auto& [source, mappable] : state.mSources)
        {
            std::vector<int32_t>& destinations = view->mSourceDestinations[source];
            for (uint64_t n = 0; n < mappable.mNbMapping; ++n)
            {
                int32_t destination = -1;
                if (destinations.size() < MappingEngineCaches::kMaxDestinationsPerSource &&
                    GetNthMappedDest(source, mappable, destination, n))
                    destinations.push_back(destination);
            }
        }
    for (const auto& [source, destinations] : view->mSourceDestinations)
        for (int32_t destination : destinations)
        {
            if (view->mDestinations.count(destination) != 0)
                continue;
            MappingEngineView::Destination& entry = view->mDestinations[destination];
            try
            {
                FindMappingEntry(destination, entry.mTargets);
            }
            catch (const std::length_error&)
            {
                CLog::Log("parameters", CLog::Error, "ParamMappingMgr: more than 36 mappings reach parameter ",
                          destination, "; the first 36 apply");
            }
            entry.mTwoStep = IsTwoStep(destination);
            entry.mMappable =
                (mController.GetDescriptor(static_cast<uint32_t>(destination)).mMappingFlags & kMappingFlagMappable) != 0;
        }

    MappingEngineView* old = mEngineView.exchange(view.release());
    if (old != nullptr)
        mRetiredViews.push_back(old);
    const MappingEngineView* held = mEngineHazard.load();
    for (auto it = mRetiredViews.begin(); it != mRetiredViews.end();)
    {
        if (*it != held)
        {
            delete *it;
            it = mRetiredViews.erase(it);
        }
        else
            ++it;
    }
}

const MappingEngineView* ParamMappingMgr::AcquireEngineView() const
{
    const MappingEngineView* view = mEngineView.load();
    for (;;)
    {
        mEngineHazard.store(view);
        const MappingEngineView* again = mEngineView.load();
        if (again == view)
            return view;
        view = again;
    }
}

void ParamMappingMgr::ReleaseEngineView() const
{
    mEngineHazard.store(nullptr);
}

void ParamMappingMgr::CopyBaseValuesForEngine(std::vector<std::pair<int32_t, float>>& out) const
{
    if (const MappingEngineView* view = AcquireEngineView())
        out.insert(out.end(), view->mBases.begin(), view->mBases.end());
    ReleaseEngineView();
}

void ParamMappingMgr::EngineForSource(const MappingEngineView& view, int32_t source, float value,
                                      const MappingValueSnapshot& snapshot,
                                      std::vector<std::pair<int32_t, float>>& out, MappingEngineCaches& caches,
                                      int depth) const
{
    if (depth > kMaxChainDepth)
        return;
    const auto destinations = view.mSourceDestinations.find(source);
    if (destinations == view.mSourceDestinations.end())
        return;
    const auto read = [&snapshot](int32_t id) {
        float v = 0.0f;
        return snapshot.Read(id, v) ? v : 0.0f;
    };
    for (int32_t destination : destinations->second)
    {
        const auto found = view.mDestinations.find(destination);
        if (found == view.mDestinations.end())
            continue;
        const MappingEngineView::Destination& entry = found->second;
        const MappingTarget* own = nullptr;
        for (const MappingTarget& target : entry.mTargets)
            if (target.mSourceId == source)
            {
                own = &target;
                break;
            }

        // The base: a direct mapping's source sets it; else the stored one, else the current
        // value (or the entry's minimum), stored in the caches.
        float base = 0.0f;
        auto cached = std::find_if(caches.mBases.begin(), caches.mBases.end(),
                                   [destination](const auto& e) { return e.first == destination; });
        if (own != nullptr && own->mAmountParamId == -1)
        {
            base = value;
            if (cached != caches.mBases.end())
                cached->second = value;
            else
                caches.mBases.emplace_back(destination, value);
        }
        else if (cached != caches.mBases.end())
            base = cached->second;
        else
        {
            const auto stored = std::find_if(view.mBases.begin(), view.mBases.end(),
                                             [destination](const auto& e) { return e.first == destination; });
            if (stored != view.mBases.end())
                base = stored->second;
            else
            {
                base = own == nullptr ? read(destination) : read(own->mMinValueParamId);
                caches.mBases.emplace_back(destination, base);
            }
        }

        float sum = 0.0f;
        for (const MappingTarget& target : entry.mTargets)
        {
            const float c = target.mSourceId == source ? value : read(target.mSourceId);
            sum += MappingContribution::ContributionAt(target, entry.mTwoStep, c, read);
        }
        const float mapped = MappingContribution::Clamp01(base + sum);
        out.emplace_back(destination, mapped);
        for (const MappingTarget& target : entry.mTargets)
            if (target.mSourceId != -1 && target.mAmountParamId == -1)
                out.emplace_back(target.mSourceId, base);
        if (entry.mMappable)
            EngineForSource(view, destination, mapped, snapshot, out, caches, depth + 1);
    }
}

void ParamMappingMgr::ComputeMappedDestinationsForEngine(int32_t source, float value,
                                                         const MappingValueSnapshot& snapshot,
                                                         std::vector<std::pair<int32_t, float>>& out,
                                                         MappingEngineCaches& caches) const
{
    if (const MappingEngineView* view = AcquireEngineView())
    {
        // Bases stored for an older view may shadow the ones the message thread has since set.
        if (caches.mViewGeneration != view->mGeneration)
        {
            caches.mBases.clear();
            caches.mViewGeneration = view->mGeneration;
        }
        EngineForSource(*view, source, value, snapshot, out, caches, 0);
    }
    ReleaseEngineView();
}

} // namespace Norvane::WrapperLib
