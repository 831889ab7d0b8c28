// The mapping manager's value arithmetic: what one mapping contributes to its destination, the
// base-value list, the forward computation of the engine side and the propagation of user edits of
// destinations, sources and mapping attributes to the companion parameters.
//
// A destination's value is clamp(base + sum of the contributions of its mappings, 0, 1); its base
// is its value without them. Companion writes use origin 8 (ignored by the manager's own listener),
// destination writes origin 9 and recomputations on behalf of another edit origin 2.
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

#include "basictools/log/CLog.h"
#include "basictools/math/mapping/InterpolateCurve.h"
#include "wrapperlib/src/Macros/MappingContribution.h"
#include "jucenorvanelib/src/Undo/IUndoSystem.h"
#include "wrapperlib/src/Macros/IMappingEditHost.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/InstrumentParamDesc.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Norvane::WrapperLib {

namespace {

using MappingContribution::ActiveSegments;
using MappingContribution::Clamp01;
using MappingContribution::Contribution;

int32_t At(const std::vector<int32_t>& list, size_t i)
{
    return i < list.size() ? list[i] : -1;
}

MappingTarget MakeTarget(const MappingFamily& family, size_t i)
{
    MappingTarget target;
    target.mSourceId = At(family.mSourceIds, i);
    target.mAmountParamId = At(family.mAmountParamIds, i);
    target.mBaseValueParamId = At(family.mBaseValueParamIds, i);
    target.mTotalValueParamId = At(family.mTotalValueParamIds, i);
    target.mMinValueParamId = At(family.mMinValueParamIds, i);
    target.mMaxValueParamId = At(family.mMaxValueParamIds, i);
    if (i < family.mEnvelopes.size())
        target.mEnvelope = family.mEnvelopes[i];
    else
        target.mEnvelope.mPointCountParamId = -1;
    return target;
}

} // namespace

bool MappingValueSnapshot::Read(int32_t id, float& out) const
{
    const auto bits = static_cast<uint32_t>(id);
    const uint32_t slot = GetSlotOfParamId(bits);
    if (id == -1 || slot >= 3)
        return false;
    const uint32_t index = GetLocalIndexOfParamId(bits) & ~kInternalParamIdBit;
    const bool internal = IsInternalParamId(bits);
    const float* values = internal ? mInternal[slot] : mVst[slot];
    const size_t count = internal ? mInternalCount[slot] : mVstCount[slot];
    if (values == nullptr || index >= count)
        return false;
    out = values[index];
    return true;
}

// ----- Helpers -----

float ParamMappingMgr::ValueOf(int32_t id) const
{
    if (id == -1)
        return 0.0f;
    try
    {
        const ParamValue& value = mController.GetParamInterface(static_cast<uint32_t>(id)).GetValue();
        return value.IsFloat() ? value.GetFloat() : 0.0f;
    }
    catch (const std::out_of_range&)
    {
        return 0.0f;
    }
}

void ParamMappingMgr::WriteFloat(uint32_t origin, int32_t id, float value)
{
    if (id != -1)
        mController.SetParamValue(origin, static_cast<uint32_t>(id), ParamValue(value));
}

const MappableSource* ParamMappingMgr::FindSource(int32_t id) const
{
    if (id == -1)
        return nullptr;
    const MappingSlotState* state = StateOfSlot(static_cast<int32_t>(GetSlotOfParamId(static_cast<uint32_t>(id))));
    if (state == nullptr)
        return nullptr;
    const auto it = state->mSources.find(id);
    return it != state->mSources.end() ? &it->second : nullptr;
}

bool ParamMappingMgr::IsTwoStep(int32_t id) const
{
    return id != -1 && mController.GetDescriptor(static_cast<uint32_t>(id)).GetItemCount() == 2;
}

int32_t ParamMappingMgr::FindIdInSlot(const std::string& name, uint32_t slot) const
{
    if (slot >= kSlotCount)
        return -1;
    const InstrumentParamDesc* descriptors = FindDescriptors(static_cast<int32_t>(mCurrent[slot].mInstrumentId));
    if (descriptors == nullptr)
        return -1;
    const std::optional<uint32_t> index = descriptors->FindIndexByName(name);
    return index ? ToParamId(slot, *index) : -1;
}

int32_t ParamMappingMgr::ToParamId(uint32_t slot, uint32_t localIndex)
{
    return static_cast<int32_t>(MakeVstParamId(slot, localIndex));
}

// ----- Contributions -----

float ParamMappingMgr::ContributionWith(const MappingTarget& target, bool twoStep) const
{
    return Contribution(target, twoStep, [this](int32_t id) { return ValueOf(id); });
}

float ParamMappingMgr::GetMappingContribution(const MappingTarget& target, int32_t destination) const
{
    return ContributionWith(target, IsTwoStep(destination));
}

float ParamMappingMgr::SumMappingContributions(const std::vector<MappingTarget>& targets, int32_t destination) const
{
    if (destination == -1)
        return 0.0f;
    const bool twoStep = IsTwoStep(destination);
    float sum = 0.0f;
    for (const MappingTarget& target : targets)
        sum += ContributionWith(target, twoStep);
    return sum;
}

int32_t ParamMappingMgr::FindMappingEntry(int32_t destination, std::vector<MappingTarget>& out) const
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        for (const auto& [name, family] : mCurrent[slot].mFamilies)
        {
            // The generic and hardware families are not listened to: their mapping parameters
            // are read. The others keep their decoded destinations up to date.
            const bool fixed = family.mKind == kFamilyFixed;
            int32_t decodeSlot = kMappingSlotAny;
            if (fixed)
            {
                const MappingFamilyConfig* config = FindFamilyConfig(name);
                const int32_t configSlot = config != nullptr ? config->mSlot : kMappingSlotCurrent;
                decodeSlot = configSlot == kMappingSlotCurrent ? static_cast<int32_t>(slot) : configSlot;
            }
            const size_t count = fixed ? family.mMappingParamIds.size() : family.mDestinationIds.size();
            for (size_t i = 0; i < count; ++i)
            {
                const int32_t mapped =
                    fixed ? GetMappedDestId(family.mMappingParamIds[i], decodeSlot) : family.mDestinationIds[i];
                if (mapped != destination)
                    continue;
                const int32_t source = At(family.mSourceIds, i);
                if (family.mKind == kFamilyPerSlot)
                {
                    const auto owner = mCurrent[0].mSources.find(source);
                    if (owner == mCurrent[0].mSources.end())
                        continue;
                    const uint32_t ownerSlot = owner->second.mMappedSlot < 0
                                                   ? slot
                                                   : static_cast<uint32_t>(owner->second.mMappedSlot);
                    if (ownerSlot != mCurrentSlot)
                        continue;
                }
                if (source == -1)
                    continue;
                if (out.size() >= kMaxTargetsPerDestination)
                    throw std::length_error("more than 36 mappings reach one destination");
                out.push_back(MakeTarget(family, i));
            }
        }
    }
    return destination;
}

bool ParamMappingMgr::FindMappingOfSource(int32_t source, uint64_t n, int32_t& mappingParam, MappingTarget& target,
                                          std::pair<std::string, uint64_t>& familyRef) const
{
    if (mWorkingSlot >= kSlotCount)
        return false;
    const MappableSource* entry = FindSource(source);
    if (entry == nullptr || n >= entry->mNbMapping || entry->mConfig == nullptr)
        return false;
    const auto it = mCurrent[mWorkingSlot].mFamilies.find(entry->mConfig->mName);
    if (it == mCurrent[mWorkingSlot].mFamilies.end())
        return false;
    const MappingFamily& family = it->second;
    uint64_t seen = 0;
    for (size_t j = 0; j < family.mSourceIds.size() && j < family.mMappingParamIds.size(); ++j)
    {
        if (family.mSourceIds[j] != source || seen++ != n)
            continue;
        mappingParam = family.mMappingParamIds[j];
        target = MakeTarget(family, j);
        familyRef = {it->first, j};
        return true;
    }
    return false;
}

// ----- Base values -----

std::optional<float> ParamMappingMgr::FindBaseValue(int32_t id) const
{
    for (const BaseValue& entry : mBaseValues)
        if (entry.mId == id)
            return entry.mBase;
    return std::nullopt;
}

float ParamMappingMgr::GetOrAddBaseValue(int32_t id, float value)
{
    if (const std::optional<float> base = FindBaseValue(id))
        return *base;
    mBaseValues.push_back({id, value});
    PublishEngineView();
    return value;
}

void ParamMappingMgr::SetBaseValue(int32_t id, float base)
{
    for (BaseValue& entry : mBaseValues)
        if (entry.mId == id)
        {
            entry.mBase = base;
            PublishEngineView();
            return;
        }
    mBaseValues.push_back({id, base});
    PublishEngineView();
}

void ParamMappingMgr::CopyBaseValues(std::vector<std::pair<int32_t, float>>& out) const
{
    const size_t start = mBaseValues.size();
    for (size_t i = 0; i < start; ++i)
    {
        const size_t now = mBaseValues.size();
        if (now != start)
        {
            CLog::Log("parameters", CLog::Error, "Base Value size change during the process. Previous size was:'",
                      start, "', new size is:'", now, "'");
            if (now < start)
                return;
        }
        out.emplace_back(mBaseValues[i].mId, mBaseValues[i].mBase);
    }
}

// ----- Forward computation (engine side) -----

float ParamMappingMgr::DestinationBaseForEngine(int32_t destination, int32_t source, float value,
                                                const std::vector<MappingTarget>& targets,
                                                const MappingValueSnapshot* snapshot, MappingEngineCaches& caches) const
{
    const auto read = [&](int32_t id) {
        float v = 0.0f;
        return snapshot != nullptr && snapshot->Read(id, v) ? v : ValueOf(id);
    };
    const auto stored = [&](int32_t id) -> std::optional<float> {
        for (const auto& [cachedId, base] : caches.mBases)
            if (cachedId == id)
                return base;
        return FindBaseValue(id);
    };
    const auto store = [&](int32_t id, float base) {
        for (auto& entry : caches.mBases)
            if (entry.first == id)
            {
                entry.second = base;
                return;
            }
        caches.mBases.emplace_back(id, base);
    };

    const auto own = std::find_if(targets.begin(), targets.end(),
                                  [source](const MappingTarget& target) { return target.mSourceId == source; });
    if (own != targets.end() && own->mAmountParamId == -1)
    {
        // A direct mapping: the source sets the base.
        store(destination, value);
        return value;
    }
    if (const std::optional<float> base = stored(destination))
        return *base;
    const float base = own == targets.end() ? read(destination) : read(own->mMinValueParamId);
    store(destination, base);
    return base;
}

void ParamMappingMgr::ComputeMappedDestination(int32_t destination, int32_t source, float value,
                                               const MappingValueSnapshot* snapshot,
                                               std::vector<std::pair<int32_t, float>>& out, MappingEngineCaches& caches,
                                               int depth) const
{
    auto cached = caches.mTargets.find(destination);
    if (cached == caches.mTargets.end())
    {
        std::vector<MappingTarget> targets;
        targets.reserve(kMaxTargetsPerDestination);
        FindMappingEntry(destination, targets);
        cached = caches.mTargets.emplace(destination, std::move(targets)).first;
    }
    std::vector<MappingTarget>& targets = cached->second;
    for (MappingTarget& target : targets)
    {
        float v = -1.0f;
        target.mSourceValueOverride = snapshot != nullptr && snapshot->Read(target.mSourceId, v) ? v : -1.0f;
        if (target.mSourceId == source)
            target.mSourceValueOverride = value;
    }

    const float base = DestinationBaseForEngine(destination, source, value, targets, snapshot, caches);
    const auto read = [&](int32_t id) {
        float v = 0.0f;
        return snapshot != nullptr && snapshot->Read(id, v) ? v : ValueOf(id);
    };
    const bool twoStep = IsTwoStep(destination);
    float sum = 0.0f;
    for (const MappingTarget& target : targets)
        sum += Contribution(target, twoStep, read);
    const float mapped = Clamp01(base + sum);
    out.emplace_back(destination, mapped);
    for (const MappingTarget& target : targets)
        if (target.mSourceId != -1 && target.mAmountParamId == -1)
            out.emplace_back(target.mSourceId, base);

    // Macros driving macros: a mappable destination is a source in turn.
    if ((mController.GetDescriptor(static_cast<uint32_t>(destination)).mMappingFlags & kMappingFlagMappable) != 0)
        ComputeForSource(destination, mapped, snapshot, out, caches, depth + 1);
}

void ParamMappingMgr::ComputeForSource(int32_t source, float value, const MappingValueSnapshot* snapshot,
                                       std::vector<std::pair<int32_t, float>>& out, MappingEngineCaches& caches,
                                       int depth) const
{
    if (depth > kMaxChainDepth)
        return;
    auto cached = caches.mDestinations.find(source);
    if (cached == caches.mDestinations.end())
    {
        std::vector<int32_t> destinations;
        destinations.reserve(MappingEngineCaches::kMaxDestinationsPerSource);
        for (const MappingSlotState& state : mCurrent)
        {
            const auto entry = state.mSources.find(source);
            if (entry == state.mSources.end())
                continue;
            for (uint64_t n = 0; n < entry->second.mNbMapping; ++n)
            {
                int32_t destination = -1;
                if (destinations.size() < MappingEngineCaches::kMaxDestinationsPerSource &&
                    GetNthMappedDest(source, entry->second, destination, n))
                    destinations.push_back(destination);
            }
        }
        cached = caches.mDestinations.emplace(source, std::move(destinations)).first;
    }
    for (int32_t destination : cached->second)
        ComputeMappedDestination(destination, source, value, snapshot, out, caches, depth);
}

void ParamMappingMgr::ComputeMappedDestinations(int32_t source, float value, const MappingValueSnapshot* snapshot,
                                                std::vector<std::pair<int32_t, float>>& out,
                                                MappingEngineCaches& caches) const
{
    ComputeForSource(source, value, snapshot, out, caches, 0);
}

// ----- Edits of destinations and sources (message thread) -----

bool ParamMappingMgr::IsListenedDestination(int32_t id) const
{
    if (mSlotSelectionRunning || mSlotSelectionBlocked)
        return true;
    return mCurrentSlot < kSlotCount && mCurrent[mCurrentSlot].mListenedDestinations.count(id) != 0;
}

void ParamMappingMgr::PropagateToDirectSources(const std::vector<MappingTarget>& targets, int32_t destination,
                                               float value, float total)
{
    if (!IsListenedDestination(destination))
        return;
    for (const MappingTarget& target : targets)
    {
        if (target.mSourceId == -1 || target.mAmountParamId != -1)
            continue;
        WriteFloat(kOriginMappingDerived, target.mSourceId, value);
        for (int32_t other : GetSourcesMappedTo(target.mSourceId))
        {
            WriteFloat(kOriginMappingDerived, other, value);
            int32_t totalParam = -1;
            if (GetTotalValueParamOfSource(other, totalParam))
                WriteFloat(kOriginMappingDerived, totalParam, total);
        }
        UpdateSelectorsOfSource(target.mSourceId, destination, 0);
        RefreshMappedTitles(target.mSourceId);
    }
    WriteFloat(kOriginMappingDerived, destination, total);
}

void ParamMappingMgr::WriteMappingCompanions(const std::vector<MappingTarget>& targets, int32_t destination,
                                             float base, float value)
{
    for (const MappingTarget& target : targets)
    {
        if (target.mSourceId == -1 || target.mAmountParamId == -1)
            continue;
        const float bipolar = 2.0f * ValueOf(target.mAmountParamId) - 1.0f;
        WriteFloat(kOriginMappingDerived, target.mBaseValueParamId, base);
        WriteFloat(kOriginMappingDerived, target.mTotalValueParamId, value);
        WriteFloat(kOriginMappingDerived, destination, value);
        WriteFloat(kOriginMappingDerived, target.mMinValueParamId, base);
        // Not clamped: the maximum shows where the amount would take the base.
        WriteFloat(kOriginMappingDerived, target.mMaxValueParamId, base + bipolar);
    }
}

void ParamMappingMgr::UpdateBaseFromDestination(uint32_t origin, uint32_t paramId, float value)
{
    const auto destination = static_cast<int32_t>(paramId);
    mUserChangedMacro = true;
    std::vector<MappingTarget> targets;
    FindMappingEntry(destination, targets);
    const float unclamped = value - SumMappingContributions(targets, destination);
    const float base = Clamp01(unclamped);
    SetBaseValue(destination, unclamped);

    PropagateToDirectSources(targets, destination, base, value);
    WriteMappingCompanions(targets, destination, unclamped, value);

    if (!IsListenedDestination(destination))
        return;
    const bool internalOrigin = origin >= 1 && origin <= 10;
    if (!internalOrigin)
        for (const MappingTarget& target : targets)
            if (target.mSourceId != -1 && target.mAmountParamId == -1)
                WriteFloat(kOriginMappingDestination, target.mSourceId, base);
    if (origin <= kOriginMappingUserEdit - 1)
        return;
    const bool discrete = mController.GetDescriptor(paramId).GetItemCount() > 0;
    for (const MappingTarget& target : targets)
    {
        if (target.mSourceId == -1 || target.mAmountParamId == -1)
            continue;
        const uint32_t sourceSlot = GetSlotOfParamId(static_cast<uint32_t>(target.mSourceId));
        if (sourceSlot != 1 && sourceSlot != 2)
            continue;
        const MappingEnvelope& envelope = target.mEnvelope;
        if (discrete && mEditHost != nullptr && envelope.mXPointCount >= 2 && envelope.mYPointCount >= 2)
        {
            // A discrete destination set by hand: the part's macro no longer shapes it.
            const auto post = [&](int32_t id, float v) { mEditHost->PostParamChange(kOriginMappingDerived, static_cast<uint32_t>(id), v); };
            post(envelope.mXPointIds[0], 0.0f);
            post(envelope.mYPointIds[0], 0.0f);
            post(envelope.mXPointIds[1], 0.0f);
            post(envelope.mYPointIds[1], 0.0f);
            post(envelope.mPointCountParamId, 1.0f / static_cast<float>(envelope.mXPointCount));
        }
        WriteFloat(kOriginMappingDestination, destination, value);
    }
}

void ParamMappingMgr::ApplyBaseValue(uint32_t origin, int32_t destination, float base)
{
    if (destination == -1)
        return;
    mUserChangedMacro = true;
    std::vector<MappingTarget> targets;
    FindMappingEntry(destination, targets);
    const float value = Clamp01(base + SumMappingContributions(targets, destination));
    SetBaseValue(destination, base);
    PropagateToDirectSources(targets, destination, base, value);
    WriteMappingCompanions(targets, destination, base, value);

    if (origin < 1 || origin > 10)
    {
        const auto id = static_cast<uint32_t>(destination);
        const bool hostVisibleOfSlot0 = id < kParamIdSlotStride;
        const bool gesture = hostVisibleOfSlot0 && !(mEditHost != nullptr && mEditHost->IsGestureInProgress());
        if (gesture)
            mController.BeginEdit(kOriginMappingUserEdit, id);
        WriteFloat(kOriginMappingDestination, destination, value);
        if (gesture)
            mController.EndEdit(kOriginMappingUserEdit, id);
        if (hostVisibleOfSlot0 && mEditHost != nullptr)
            mEditHost->NotifyPresetParamChanged(id);
    }

    const uint32_t slot = GetSlotOfParamId(static_cast<uint32_t>(destination));
    const MappableSource* macro = FindSource(destination);
    if ((slot == 1 || slot == 2) && macro != nullptr && macro->mNbMapping > 1)
        for (uint64_t n = 0; n < macro->mNbMapping; ++n)
        {
            int32_t next = -1;
            if (GetMappingOfParamAt(destination, next, n) && next != destination)
                ApplyBaseValue(kOriginBookkeeping, next, GetOrAddBaseValue(next, ValueOf(next)));
        }
}

void ParamMappingMgr::PropagateSourceEdit(uint32_t origin, int32_t source, float value)
{
    if (mPropagationDepth > kMaxChainDepth)
        return;
    int32_t destination = -1;
    if (source == -1 || !GetMappingOfParamAt(source, destination, 0))
        return;
    struct DepthGuard
    {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(mPropagationDepth);

    const ParamDescriptor& sourceDescriptor = mController.GetDescriptor(static_cast<uint32_t>(source));
    const bool knob = (sourceDescriptor.mMappingFlags & kMappingFlagMappable) != 0 &&
                      sourceDescriptor.mNbMapping == 1 && sourceDescriptor.mMappedSlot == -1;
    const bool recorded = origin == kOriginMidiController || origin > kOriginHostGesture;
    const auto recordUndo = [&](int32_t id, int32_t flag) {
        if (recorded && mEditHost != nullptr)
            mEditHost->RecordParamUndo(origin, static_cast<uint32_t>(id), value, flag);
    };

    const ParamDescriptor& destinationDescriptor = mController.GetDescriptor(static_cast<uint32_t>(destination));
    if ((destinationDescriptor.mMappingFlags & kMappingFlagMappable) == 0)
    {
        uint32_t applyOrigin = kOriginMappingDerived;
        if (knob)
        {
            recordUndo(destination, 0);
            applyOrigin = origin == kOriginHost || origin == kOriginMidiController ? kOriginBookkeeping
                                                                                   : kOriginMappingUserEdit;
        }
        else
            SetBaseValue(source, value);
        ApplyBaseValue(applyOrigin, destination, value);
        ApplyLinkedValues(destination);
        return;
    }
    const bool singleMapping = destinationDescriptor.mNbMapping == 1;
    if (singleMapping)
    {
        recordUndo(destination, 0);
        PropagateSourceEdit(origin, destination, value);
    }
    else
    {
        recordUndo(source, 1);
        SetBaseValue(destination, value);
        ApplyBaseValue(kOriginMappingDerived, destination, value);
        SetSourceAndDestinations(destination, ValueOf(destination));
    }
    if (origin != kOriginMidiController && origin < kOriginHostGesture)
        return;
    const auto id = static_cast<uint32_t>(destination);
    const bool gesture = knob && origin != kOriginMidiController &&
                         !(mEditHost != nullptr && mEditHost->IsGestureInProgress());
    if (gesture)
        mController.BeginEdit(kOriginMappingUserEdit, id);
    if (mEditHost != nullptr)
        mEditHost->NotifyPresetParamChanged(id);
    WriteFloat(origin == kOriginMidiController ? kOriginMappingDerived : kOriginMappingDestination, destination,
               singleMapping ? value : ValueOf(destination));
    if (gesture)
        mController.EndEdit(kOriginMappingUserEdit, id);
}

void ParamMappingMgr::SetSourceAndDestinations(int32_t source, float value)
{
    const MappableSource* entry = FindSource(source);
    if (entry == nullptr || mController.GetDescriptor(static_cast<uint32_t>(source)).mNbMapping == 1)
        return;
    WriteFloat(kOriginMappingDerived, source, value);
    for (uint64_t n = 0; n < entry->mNbMapping; ++n)
    {
        int32_t destination = -1;
        if (GetMappingOfParamAt(source, destination, n))
            ApplyBaseValue(kOriginBookkeeping, destination, GetOrAddBaseValue(destination, ValueOf(destination)));
    }
}

void ParamMappingMgr::OnMappingAttributeEdited(uint32_t origin, int32_t paramId)
{
    const ParamDescriptor& descriptor = mController.GetDescriptor(static_cast<uint32_t>(paramId));
    const uint32_t slot = GetSlotOfParamId(static_cast<uint32_t>(paramId));
    int32_t destination = -1;
    bool found = false;
    for (const MappingSlotState& state : mCurrent)
    {
        for (const auto& [id, source] : state.mSources)
        {
            if (EffectiveSlot(source.mMappedSlot) != slot || source.mName != descriptor.mMappableParamName)
                continue;
            const uint64_t n = descriptor.mMappingIndex < 0 ? 0 : static_cast<uint64_t>(descriptor.mMappingIndex);
            found = GetNthMappedDest(id, source, destination, n);
            break;
        }
        if (found)
            break;
    }
    if (!found)
        return;

    std::vector<MappingTarget> targets;
    FindMappingEntry(destination, targets);
    const bool twoNames = mController.GetDescriptor(static_cast<uint32_t>(destination)).GetItemCount() == 2;
    for (const MappingTarget& target : targets)
    {
        if (target.mMinValueParamId == -1 || target.mMaxValueParamId == -1)
            break;
        if (twoNames)
        {
            if (ValueOf(target.mMinValueParamId) != 0.0f)
                WriteFloat(kOriginMappingDerived, target.mMinValueParamId, 0.0f);
            if (ValueOf(target.mMaxValueParamId) != 1.0f)
                WriteFloat(kOriginMappingDerived, target.mMaxValueParamId, 1.0f);
        }
        const float low = ValueOf(target.mMinValueParamId);
        const float amount = (ValueOf(target.mMaxValueParamId) - low + 1.0f) * 0.5f;
        if (paramId == target.mMinValueParamId)
        {
            WriteFloat(kOriginMappingDerived, target.mBaseValueParamId, low);
            WriteFloat(kOriginMappingDerived, target.mAmountParamId, amount);
            ApplyBaseValue(origin, destination, low);
            return;
        }
        if (paramId == target.mMaxValueParamId)
            WriteFloat(kOriginMappingDerived, target.mAmountParamId, amount);
    }
    ApplyBaseValue(origin, destination, GetOrAddBaseValue(destination, ValueOf(destination)));
}

bool ParamMappingMgr::InsertEnvelopeMidPoint(const MappingEnvelope& envelope, float x, float y)
{
    const size_t points = std::min(envelope.mXPointCount, envelope.mYPointCount);
    if (points < 2 || envelope.mPointCountParamId == -1)
        return false;
    const size_t n = std::min(ActiveSegments(envelope.mXPointCount, ValueOf(envelope.mPointCountParamId)), points - 1);
    for (size_t i = 0; i < n; ++i)
    {
        const float x0 = ValueOf(envelope.mXPointIds[i]);
        const float x1 = ValueOf(envelope.mXPointIds[i + 1]);
        const float y0 = ValueOf(envelope.mYPointIds[i]);
        const float y1 = ValueOf(envelope.mYPointIds[i + 1]);
        if (x0 <= x && x <= x1 &&
            ((y0 == y1 && y0 == y) || (x0 != x1 && MappingTools::InterpolateCurve(x0, y0, x1, y1, x, 0.0f) == y)))
            return false;
    }
    if (n == 1 && points >= 3 && x != ValueOf(envelope.mXPointIds[1]))
    {
        const float oldX = ValueOf(envelope.mXPointIds[1]);
        const float oldY = ValueOf(envelope.mYPointIds[1]);
        WriteFloat(kOriginMappingDerived, envelope.mPointCountParamId, 2.0f / static_cast<float>(envelope.mXPointCount));
        WriteFloat(kOriginMappingDerived, envelope.mXPointIds[2], oldX);
        WriteFloat(kOriginMappingDerived, envelope.mYPointIds[2], oldY);
    }
    WriteFloat(kOriginMappingDerived, envelope.mXPointIds[1], x);
    WriteFloat(kOriginMappingDerived, envelope.mYPointIds[1], y);
    return true;
}

void ParamMappingMgr::FitMacroToCurrentValues(int32_t macro, uint64_t entry)
{
    if (mWorkingSlot >= kSlotCount)
        return;
    if (macro < 0)
        macro = GetCurrentMacroIndex();
    if (macro < 0)
        return;
    MappingFamily* found = FindMacroFamily(mCurrent[mWorkingSlot], static_cast<uint32_t>(macro));
    if (found == nullptr || entry >= found->mMappingParamIds.size())
        return;
    const MappingFamily& family = *found;
    const MappingFamilyConfig* config = FindFamilyConfig("Macro" + std::to_string(macro + 1) + "_Mapped");
    const int32_t decodeSlot = config == nullptr || config->mSlot == kMappingSlotAny ? kMappingSlotAny
                               : config->mSlot == kMappingSlotCurrent            ? static_cast<int32_t>(mWorkingSlot)
                                                                                  : config->mSlot;
    const auto destinationOf = [&](size_t k) { return GetMappedDestId(family.mMappingParamIds[k], decodeSlot); };
    const int32_t destination = destinationOf(entry);
    const int32_t source = At(family.mSourceIds, entry);
    if (destination == -1 || source == -1)
        return;
    const MappingTarget target = MakeTarget(family, entry);
    const MappingEnvelope& envelope = target.mEnvelope;
    const auto segmentsOf = [&](const MappingEnvelope& e) {
        const size_t points = std::min(e.mXPointCount, e.mYPointCount);
        if (points < 2 || e.mPointCountParamId == -1)
            return size_t{0};
        return std::min(ActiveSegments(e.mXPointCount, ValueOf(e.mPointCountParamId)), points - 1);
    };

    bool allTwoStep = true;
    for (size_t k = 0; k < family.mMappingParamIds.size(); ++k)
    {
        const int32_t d = destinationOf(k);
        if (d != -1 && !IsTwoStep(d))
            allTwoStep = false;
    }
    if (allTwoStep)
    {
        WriteFloat(kOriginMappingDerived, target.mMinValueParamId, 0.0f);
        WriteFloat(kOriginMappingDerived, target.mMaxValueParamId, 1.0f);
        WriteFloat(kOriginMappingDerived, target.mAmountParamId, 1.0f);
        std::vector<std::pair<float, float>> intervals{{0.0f, 1.0f}};
        for (size_t k = 0; k < family.mMappingParamIds.size() && k < family.mEnvelopes.size(); ++k)
        {
            const int32_t d = destinationOf(k);
            if (d == -1)
                continue;
            const MappingEnvelope& e = family.mEnvelopes[k];
            const float current = ValueOf(d);
            std::vector<std::pair<float, float>> next;
            for (size_t j = 0; j < segmentsOf(e); ++j)
            {
                if (ValueOf(e.mYPointIds[j]) != current)
                    continue;
                const float x0 = ValueOf(e.mXPointIds[j]);
                const float x1 = ValueOf(e.mXPointIds[j + 1]);
                for (const auto& [low, high] : intervals)
                {
                    const float lo = std::max(low, x0);
                    const float hi = std::min(high, x1);
                    if (lo < hi)
                        next.emplace_back(lo, hi);
                }
            }
            intervals = std::move(next);
        }
        if (intervals.empty())
        {
            WriteFloat(kOriginMappingDerived, source, 1.0f);
            for (size_t k = 0; k <= entry && k < family.mEnvelopes.size(); ++k)
            {
                const int32_t d = destinationOf(k);
                if (d == -1)
                    continue;
                const MappingEnvelope& e = family.mEnvelopes[k];
                const size_t n = segmentsOf(e);
                if (n < e.mYPointCount)
                    WriteFloat(kOriginMappingDerived, e.mYPointIds[n], ValueOf(d));
            }
        }
        else
            WriteFloat(kOriginMappingDerived, source, intervals.front().first);
        return;
    }

    const float total = ValueOf(target.mTotalValueParamId);
    const float low = ValueOf(target.mMinValueParamId);
    const float range = ValueOf(target.mMaxValueParamId) - low;
    WriteFloat(kOriginMappingDerived, target.mAmountParamId, (range + 1.0f) * 0.5f);
    const float t = range == 0.0f ? 1.0f : (total - low) / range;

    size_t mapped = 0;
    for (size_t k = 0; k < family.mMappingParamIds.size() && k < kMaxTargetsPerDestination && mapped < 2; ++k)
        if (destinationOf(k) != -1)
            ++mapped;
    if (mapped < 2)
    {
        for (size_t j = 0; j < segmentsOf(envelope); ++j)
        {
            const float x0 = ValueOf(envelope.mXPointIds[j]);
            const float x1 = ValueOf(envelope.mXPointIds[j + 1]);
            const float y0 = ValueOf(envelope.mYPointIds[j]);
            const float y1 = ValueOf(envelope.mYPointIds[j + 1]);
            if (y0 == y1)
            {
                if (y0 == t)
                {
                    WriteFloat(kOriginMappingDerived, source, x0);
                    break;
                }
                continue;
            }
            if (t >= std::min(y0, y1) && t <= std::max(y0, y1))
            {
                WriteFloat(kOriginMappingDerived, source, x0 + (x1 - x0) * (t - y0) / (y1 - y0));
                break;
            }
        }
        // No active segment reaches t: the macro keeps its value.
    }
    else if (envelope.mXPointCount >= 2 && envelope.mYPointCount >= 2)
    {
        const float c = ValueOf(source);
        if (c == 1.0f)
        {
            WriteFloat(kOriginMappingDerived, envelope.mPointCountParamId, 1.0f / static_cast<float>(envelope.mXPointCount));
            WriteFloat(kOriginMappingDerived, envelope.mYPointIds[1], t);
            WriteFloat(kOriginMappingDerived, envelope.mXPointIds[1], 1.0f);
        }
        else
        {
            const bool flat = ValueOf(envelope.mYPointIds[0]) == ValueOf(envelope.mYPointIds[1]);
            if (InsertEnvelopeMidPoint(envelope, c, t) && flat)
            {
                WriteFloat(kOriginMappingDerived, envelope.mYPointIds[0], t);
                WriteFloat(kOriginMappingDerived, envelope.mXPointIds[1], c >= 0.5f ? c : 0.5f);
            }
        }
    }
    ApplyBaseValue(kOriginBookkeeping, destination, low);
}

void ParamMappingMgr::ApplyLinkedValues(int32_t destination)
{
    if (mWorkingSlot >= kSlotCount)
        return;
    const uint32_t instrument = mCurrent[mWorkingSlot].mInstrumentId;
    if (instrument >= kInstrumentCount)
        return;
    for (const ParamLink& link : mInstrumentData[instrument].mLinks)
    {
        if (FindIdInSlot(link.mName, mWorkingSlot) != destination)
            continue;
        const auto apply = [&](const std::string& name, float ifValue, float value) {
            const int32_t linked = FindIdInSlot(name, mWorkingSlot);
            if (linked == -1 || (ifValue != -1.0f && ValueOf(linked) != ifValue))
                return false;
            WriteFloat(kOriginBookkeeping, linked, value);
            return true;
        };
        if (apply(link.mLinkedParam, link.mLinkedIfValue, link.mLinkedValue))
            apply(link.mLinkedParam2, link.mLinkedIfValue2, link.mLinkedValue2);
    }
}

} // namespace Norvane::WrapperLib
