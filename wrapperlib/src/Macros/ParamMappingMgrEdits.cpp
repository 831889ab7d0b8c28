// The mapping manager's mapping and macro edits: assigning a destination to one mapping index of a
// source (recorded for undo), assigning the touched parameter to the current macro, choosing the
// map-assign target, offering the selectable destinations of a source and the macro selection.
//
// Message thread only. `SetMapping` is re-entrant: it unmaps other macros' entries through itself
// and is called back by undo and redo.
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

#include "basictools/log/CLog.h"
#include "jucenorvanelib/src/Undo/IUndoSystem.h"
#include "wrapperlib/src/GUI/IMacroContentPanel.h"
#include "wrapperlib/src/Macros/IMappingEditHost.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ReservedParams.h"

#include <algorithm>
#include <stdexcept>

namespace Norvane::WrapperLib {

uint32_t ParamMappingMgr::GetCurrentMappingPage(int32_t kind) const
{
    switch (kind)
    {
    case kFamilyOnePage:
        return 0;
    case kFamilyPerInstrument:
        return mWorkingSlot < kSlotCount ? mCurrent[mWorkingSlot].mInstrumentId : 0;
    case kFamilyPerSlot:
        return mWorkingSlot;
    default:
        break;
    }
    std::string text = "unknown param mapping type";
    text.append(std::to_string(kind));
    NORVANE_LOG_LOC("parameters", CLog::Error, text);
    throw std::out_of_range(text);
}

int32_t ParamMappingMgr::GetCurrentMacroIndex() const
{
    const ParamInterface* macroEdited = mController.GetOptionalReservedParamInterface(OptionalReservedParam::kMacroEdited, 0);
    if (macroEdited == nullptr)
        return -1;
    const auto n = static_cast<int64_t>(macroEdited->GetNbDiscreteValues());
    if (n < 1)
        return 0;
    const ParamValue& value = macroEdited->GetValue();
    const float v = value.IsFloat() ? value.GetFloat() : 0.0f;
    const double scaled = static_cast<double>(n) * static_cast<double>(v);
    const int64_t index = scaled > 0.0 ? static_cast<int64_t>(scaled) : 0;
    return static_cast<int32_t>(std::clamp<int64_t>(index, 0, n - 1));
}

void ParamMappingMgr::SelectMacro(int32_t index)
{
    const ParamInterface* macroEdited = mController.GetOptionalReservedParamInterface(OptionalReservedParam::kMacroEdited, 0);
    const std::optional<uint32_t> id = ReservedId(OptionalReservedParam::kMacroEdited);
    if (macroEdited == nullptr || !id)
        return;
    const auto last = static_cast<int64_t>(macroEdited->GetNbDiscreteValues()) - 1;
    const float value = last <= 0 ? 0.0f : static_cast<float>(index) / static_cast<float>(last);
    mController.SetParamValue(kOriginMappingUserEdit, *id, ParamValue(value));
}

void ParamMappingMgr::ResetMappingParams(const MappingTarget& target)
{
    if (target.mAmountParamId == -1)
        return;
    WriteFloat(kOriginMappingDerived, target.mAmountParamId, 1.0f);
    WriteFloat(kOriginMappingDerived, target.mBaseValueParamId, 0.0f);
    WriteFloat(kOriginMappingDerived, target.mTotalValueParamId, 0.0f);
    WriteFloat(kOriginMappingDerived, target.mMinValueParamId, 0.0f);
    WriteFloat(kOriginMappingDerived, target.mMaxValueParamId, 1.0f);
    const MappingEnvelope& envelope = target.mEnvelope;
    if (envelope.mXPointCount < 2 || envelope.mYPointCount < 2)
        return;
    // A straight line over one segment.
    WriteFloat(kOriginMappingDerived, envelope.mXPointIds[0], 0.0f);
    WriteFloat(kOriginMappingDerived, envelope.mYPointIds[0], 0.0f);
    WriteFloat(kOriginMappingDerived, envelope.mXPointIds[1], 1.0f);
    WriteFloat(kOriginMappingDerived, envelope.mYPointIds[1], 1.0f);
    WriteFloat(kOriginMappingDerived, envelope.mPointCountParamId, 1.0f / static_cast<float>(envelope.mXPointCount));
}

void ParamMappingMgr::SetMapping(int32_t source, int32_t destination, int32_t n)
{
    const MappableSource* entry = FindSource(source);
    if (entry == nullptr || entry->mConfig == nullptr)
        return;
    if (n == -1)
    {
        if (entry->mNbMapping > 1)
            return;
        n = 0;
    }
    if (n < 0 || static_cast<uint64_t>(n) >= entry->mNbMapping)
        return;
    int32_t mappingParam = -1;
    MappingTarget target;
    std::pair<std::string, uint64_t> familyRef;
    if (!FindMappingOfSource(source, static_cast<uint64_t>(n), mappingParam, target, familyRef))
        return;

    mUserChangedMacro = true;
    int32_t slot = entry->mConfig->mSlot;
    if (slot == kMappingSlotCurrent)
        slot = static_cast<int32_t>(EffectiveSlot(entry->mMappedSlot));
    const int32_t previous = GetMappedDestId(mappingParam, slot);

    JuceNorvaneLib::IUndoSystem* undo = mEditHost != nullptr ? mEditHost->GetUndoSystem() : nullptr;
    // The unmapping of other macros' entries below joins this step's transaction.
    struct TransactionScope
    {
        JuceNorvaneLib::IUndoSystem* mUndo = nullptr;
        ~TransactionScope()
        {
            if (mUndo != nullptr)
                mUndo->EndTransaction(false);
        }
    } transaction;
    if (undo != nullptr && !undo->IsBusy() && destination != previous)
    {
        std::string name = mController.GetDescriptor(static_cast<uint32_t>(source)).mDisplayName;
        name.append(" : ").append(GetMappedParamDisplayName(previous, true));
        name.append(" --> ").append(GetMappedParamDisplayName(destination, true));
        if (!undo->IsInTransaction())
        {
            undo->BeginTransaction(name, true);
            transaction.mUndo = undo;
        }
        undo->AddLambdaChange(
            [this, source, destination, n] {
                SetMapping(source, destination, n);
                SelectMapAssignTarget(source);
                return true;
            },
            [this, source, previous, n] {
                SetMapping(source, previous, n);
                SelectMapAssignTarget(source);
                return true;
            },
            name);
    }

    WriteMappingParam(mappingParam, slot, destination, familyRef.first, familyRef.second);
    const bool macroMapping = entry->mNbMapping >= 2;
    if (previous != -1)
    {
        if (!macroMapping)
            PropagateSourceEdit(kOriginBookkeeping, previous, GetOrAddBaseValue(previous, ValueOf(previous)));
        else
        {
            ResetMappingParams(target);
            UpdateBaseFromDestination(kOriginBookkeeping, static_cast<uint32_t>(previous), ValueOf(previous));
        }
    }

    if (destination != -1)
    {
        ListenToDestination(destination);
        if (!macroMapping)
            PropagateSourceEdit(kOriginBookkeeping, destination, GetOrAddBaseValue(destination, ValueOf(destination)));
        else
        {
            // A destination is driven by at most one macro mapping: unmap it everywhere else.
            const uint32_t macroCount = MacroCount(0);
            for (uint32_t stateSlot = 0; stateSlot < kSlotCount; ++stateSlot)
                for (uint32_t k = 1; k <= macroCount; ++k)
                {
                    std::string familyName = "Macro";
                    familyName.append(std::to_string(k)).append("_Mapped");
                    const auto it = mCurrent[stateSlot].mFamilies.find(familyName);
                    if (it == mCurrent[stateSlot].mFamilies.end())
                        continue;
                    const MappingFamilyConfig* config = FindFamilyConfig(familyName);
                    const int32_t decodeSlot = config == nullptr || config->mSlot == kMappingSlotAny
                                                   ? kMappingSlotAny
                                                   : static_cast<int32_t>(stateSlot);
                    const MappingFamily& family = it->second;
                    for (size_t i = 0; i < family.mMappingParamIds.size() && i < family.mSourceIds.size(); ++i)
                    {
                        const int32_t owner = family.mSourceIds[i];
                        const auto index = static_cast<int32_t>(
                            std::count(family.mSourceIds.begin(), family.mSourceIds.begin() + static_cast<ptrdiff_t>(i), owner));
                        if (owner == source && index == n)
                            continue;
                        if (GetMappedDestId(family.mMappingParamIds[i], decodeSlot) == destination)
                            SetMapping(owner, -1, index);
                    }
                }
            ResetMappingParams(target);
            WriteFloat(kOriginMappingDerived, target.mTotalValueParamId, ValueOf(destination));
            WriteFloat(kOriginMappingDerived, target.mAmountParamId, 1.0f);
            WriteFloat(kOriginMappingDerived, target.mBaseValueParamId, 0.0f);
            WriteFloat(kOriginMappingDerived, target.mMinValueParamId, 0.0f);
            WriteFloat(kOriginMappingDerived, target.mMaxValueParamId, 1.0f);
            SetBaseValue(destination, 0.0f);
            // Fit the macro that owns the entry (the edited macro when the source is not a macro
            // of the working slot) so that the sound does not jump.
            int32_t macro = -1;
            if (mWorkingSlot < kSlotCount)
            {
                const std::vector<int32_t>& macros = mCurrent[mWorkingSlot].mMacroIds;
                const auto it = std::find(macros.begin(), macros.end(), source);
                if (it != macros.end())
                    macro = static_cast<int32_t>(it - macros.begin());
            }
            FitMacroToCurrentValues(macro, static_cast<uint64_t>(n));
        }
    }

    UpdateSelectorsOfSource(source, destination, n);
    RefreshMappedTitles(source);
    for (const CollectedMapping& mapping : CollectCurrentMappings())
        if (mapping.mDestination == source)
        {
            UpdateSelectorsOfSource(mapping.mSource, source, n);
            break;
        }
    RefreshMacroPanel();
}

bool ParamMappingMgr::IsMacroParam(int32_t id) const
{
    int32_t destination = -1;
    return FindSource(id) != nullptr && GetMappingOfParamAt(id, destination, 0) &&
           mController.GetDescriptor(static_cast<uint32_t>(destination)).mNbMapping > 1;
}

bool ParamMappingMgr::IsMappableParam(int32_t id) const
{
    if (FindSource(id) == nullptr)
        return false;
    int32_t destination = -1;
    if (GetMappingOfParamAt(id, destination, 0))
        return (mController.GetDescriptor(static_cast<uint32_t>(destination)).mMappingFlags & kMappingFlagMappable) == 0;
    return mCurrentSlot == 0;
}

int32_t ParamMappingMgr::SelectMapAssignTarget(int32_t source)
{
    const uint32_t slot = source == -1 ? 0 : GetSlotOfParamId(static_cast<uint32_t>(source));
    const MappingSlotState* state = StateOfSlot(static_cast<int32_t>(slot));
    const MappableSource* entry = nullptr;
    if (state != nullptr)
    {
        const auto it = state->mSources.find(source);
        if (it != state->mSources.end())
            entry = &it->second;
    }
    const ParamDescriptor* descriptor =
        entry != nullptr ? &mController.GetDescriptor(static_cast<uint32_t>(source)) : nullptr;
    if (entry == nullptr || (descriptor->mMappingFlags & kMappingFlagMappable) == 0 || entry->mNbMapping != 1)
        mMapAssignTarget = -1;
    else if ((descriptor->mMappingFlags & kMappingFlagMapAssignable) != 0)
        mMapAssignTarget = source;
    else if (int32_t first = -1; GetMappingOfParamAt(source, first, 0))
        mMapAssignTarget = first;
    else
    {
        // Descriptor order (host-visible, then internal, by index), so that the choice does not
        // depend on the hash map's order.
        std::vector<int32_t> candidates;
        for (const auto& [id, unused] : state->mSources)
            candidates.push_back(id);
        std::sort(candidates.begin(), candidates.end(),
                  [](int32_t a, int32_t b) { return static_cast<uint32_t>(a) < static_cast<uint32_t>(b); });
        constexpr uint32_t kBoth = kMappingFlagMappable | kMappingFlagMapAssignable;
        for (int32_t candidate : candidates)
        {
            const ParamDescriptor& d = mController.GetDescriptor(static_cast<uint32_t>(candidate));
            int32_t unusedDestination = -1;
            if ((d.mMappingFlags & kBoth) == kBoth && d.mMappedSlot == static_cast<int32_t>(mCurrentSlot) &&
                !GetMappingOfParamAt(candidate, unusedDestination, 0))
            {
                mMapAssignTarget = candidate;
                SetMapping(source, candidate, 0);
                break;
            }
        }
    }

    if (ReservedId(OptionalReservedParam::kCurrentMapAssignTargetParamId))
    {
        float shown = -1.0f;
        if (mMapAssignTarget != -1 && entry != nullptr && entry->mNbMapping <= 1)
        {
            int32_t first = -1;
            if (GetMappingOfParamAt(mMapAssignTarget, first, 0))
                shown = static_cast<float>(first);
        }
        WriteReserved(OptionalReservedParam::kCurrentMapAssignTargetParamId, ParamValue(shown));
    }
    return mMapAssignTarget;
}

int32_t ParamMappingMgr::SelectMapAssignTargetByName(const std::string& name)
{
    const int32_t id = FindIdInSlot(name, 0);
    if (id == -1)
        return -1;
    SetMapAssignMode(true);
    int32_t target = SelectMapAssignTarget(id);
    int32_t first = -1;
    if (IsMacroParam(id))
    {
        mMapAssignTarget = -1;
        target = -1;
    }
    else if (IsMappableParam(id) && GetMappingOfParamAt(id, first, 0))
    {
        mMapAssignTarget = id;
        target = first;
        SetCurrentMapAssignTarget(first);
    }
    if (target != -1)
        if (const std::optional<uint32_t> selected = mController.GetReservedInternalParamId(
                ReservedInternalParam::kCurrentParamIdSelectedForMidiCCAssignment, 0))
            mController.SetParamValue(kOriginBookkeeping, *selected, ParamValue(static_cast<float>(target)));
    return -1;
}

void ParamMappingMgr::AssignToCurrentMacro(int32_t paramId)
{
    if (paramId == -1 || mCurrentSlot >= kSlotCount)
        return;
    const int32_t macro = GetCurrentMacroIndex();
    if (macro < 0)
        return;
    const MappingFamily* live = FindMacroFamily(mCurrent[mCurrentSlot], static_cast<uint32_t>(macro));
    if (live == nullptr || live->mMappingParamIds.empty())
        return;
    const MappingFamily family = *live;
    if (mCurrentSlot != 0 && GetSlotOfParamId(static_cast<uint32_t>(paramId)) == 0)
    {
        CLog::Log("macro", CLog::Warning, "Cannot assign main parameter on a macro of a part.");
        return;
    }
    for (int32_t mappingParam : family.mMappingParamIds)
        if (GetMappedDestId(mappingParam, kMappingSlotAny) == paramId)
        {
            SetCurrentMapAssignTarget(paramId);
            RefreshMacroPanel();
            return;
        }
    size_t free = family.mMappingParamIds.size();
    while (free > 0 && GetMappedDestId(family.mMappingParamIds[free - 1], kMappingSlotAny) == -1)
        --free;
    if (free == family.mMappingParamIds.size() || family.mSourceIds.empty())
        return;

    mMapAssignTarget = family.mSourceIds[0];
    SetMapping(family.mSourceIds[0], paramId, static_cast<int32_t>(free));
    SetCurrentMapAssignTarget(paramId);
    if (mMacroPanel != nullptr)
    {
        if (mMacroPanel->IsAssignmentActive())
            mMacroPanel->DeactivateAssignment();
        SetMapAssignMode(false);
        SetCurrentMapAssignTarget(-1);
        NotifyMacroAssignedParamIdChanged(-1, 0);
        RefreshMacroPanel();
    }
    if (MappingFamily* current = FindMacroFamily(mCurrent[mCurrentSlot], static_cast<uint32_t>(macro));
        current != nullptr && free < current->mDestinationIds.size())
        current->mDestinationIds[free] = GetMappedDestId(current->mMappingParamIds[free], kMappingSlotAny);
}

bool ParamMappingMgr::SetMappingByName(const std::string& sourceName, const std::string& destinationName, int32_t n,
                                       int32_t depth)
{
    SetMapAssignMode(false);
    const int32_t source = FindIdInSlot(sourceName, 0);
    const MappableSource* entry = FindSource(source);
    if (entry == nullptr || entry->mConfig == nullptr)
        return false;
    int32_t slot = entry->mConfig->mSlot;
    if (slot == kMappingSlotCurrent || slot == kMappingSlotAny)
        slot = static_cast<int32_t>(EffectiveSlot(entry->mMappedSlot));
    int32_t destination = FindIdInSlot(destinationName, static_cast<uint32_t>(slot));
    const bool found = destination != -1;
    while (destination != -1 && depth > 0 &&
           (mController.GetDescriptor(static_cast<uint32_t>(destination)).mMappingFlags & kMappingFlagMappable) != 0)
    {
        int32_t next = -1;
        if (!GetMappingOfParam(destination, next))
        {
            destination = -1;
            break;
        }
        destination = next;
        --depth;
    }
    if (const std::optional<uint32_t> changed =
            mController.GetReservedInternalParamId(ReservedInternalParam::kHardwareMappingChanged, mCurrentSlot))
        mController.SetParamValue(kOriginMappingUserEdit, *changed, ParamValue(1.0f));
    SetMapping(source, destination, n);
    if (mEditHost != nullptr)
        mEditHost->MarkPresetModified();
    return found;
}

std::vector<SelectableDestination> ParamMappingMgr::GetSelectableDestinations(const std::string& sourceName,
                                                                              bool withPrefix)
{
    std::vector<SelectableDestination> result;
    if (mWorkingSlot >= kSlotCount)
        return result;
    const MappableSource* entry = FindSource(FindIdInSlot(sourceName, 0));
    if (entry == nullptr || entry->mConfig == nullptr)
        return result;
    const MappingFamilyConfig& config = *entry->mConfig;
    const uint32_t page = GetCurrentMappingPage(config.mKind);
    if (page >= config.mPages.size())
        return result;
    std::vector<DefaultMappingEntry> candidates = config.mPages[page];
    const auto family = mCurrent[mWorkingSlot].mFamilies.find(config.mName);
    if (family != mCurrent[mWorkingSlot].mFamilies.end())
        for (const std::string& name : family->second.mMappedOutsideDefaults)
        {
            DefaultMappingEntry extra;
            extra.mName = name;
            candidates.push_back(std::move(extra));
        }

    for (const DefaultMappingEntry& candidate : candidates)
    {
        if (!candidate.mSelectable || candidate.mName == "-")
            continue;
        const auto slot = config.mSlot == kMappingSlotCurrent || config.mSlot == kMappingSlotAny
                              ? EffectiveSlot(entry->mMappedSlot)
                              : static_cast<uint32_t>(config.mSlot);
        const int32_t id = FindIdInSlot(candidate.mName, slot);
        if (id == -1)
            continue;
        std::string text = withPrefix && slot < config.mSlotPrefixes.size() ? config.mSlotPrefixes[slot] : std::string();
        text.append(GetMappedParamDisplayName(id, withPrefix));
        if (text.empty())
            continue;
        const ParamDescriptor& descriptor = mController.GetDescriptor(static_cast<uint32_t>(id));
        const bool mappable = (descriptor.mMappingFlags & kMappingFlagMappable) != 0;
        int32_t macroNumber = 0;
        if (mappable && GetMacroNumber(id, macroNumber))
            continue;
        result.push_back({mappable ? descriptor.mMappedSlot : 0, candidate.mName, std::move(text)});
    }
    return result;
}

bool ParamMappingMgr::GetMacroNumber(int32_t id, int32_t& out) const
{
    for (size_t guard = 0; guard < 16 && id != -1; ++guard)
    {
        const MappingSlotState* state = StateOfSlot(static_cast<int32_t>(GetSlotOfParamId(static_cast<uint32_t>(id))));
        if (state == nullptr)
            return false;
        const auto it = std::find(state->mMacroIds.begin(), state->mMacroIds.end(), id);
        if (it != state->mMacroIds.end())
        {
            out = static_cast<int32_t>(it - state->mMacroIds.begin()) + 1;
            return true;
        }
        int32_t next = -1;
        if (!GetMappingOfParam(id, next))
            return false;
        id = next;
    }
    return false;
}

} // namespace Norvane::WrapperLib
