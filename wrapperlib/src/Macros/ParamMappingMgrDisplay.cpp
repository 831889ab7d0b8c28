// The mapping manager's display side: the names a source shows for what it drives (through chains
// of knobs), the host titles of knobs, the texts and signals of the parameter selectors and the
// reaction to a macro's new name. Message thread only.
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

#include "basictools/log/CLog.h"
#include "jucenorvanelib/src/Midi/MidiConfigManager.h"
#include "wrapperlib/src/Macros/IParamSelector.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include <algorithm>
#include <stdexcept>

namespace Norvane::WrapperLib {

namespace {

// Knob chains deeper than this can only be loops of mappings.
constexpr int kMaxDisplayDepth = 8;

std::string TextOf(const ParamValue& value)
{
    if (!value.IsData() || value.GetSize() == 0)
        return std::string();
    return std::string(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
}

} // namespace

void ParamMappingMgr::GetParamDisplayNameParts(int32_t id, std::string& name, std::string& prefix) const
{
    const ParamDescriptor& descriptor = mController.GetDescriptor(static_cast<uint32_t>(id));
    name = descriptor.mDisplayName;
    uint32_t slot = 0;
    if (!mDescriptorProxy.GetSlotIdFromParamId(static_cast<uint32_t>(id), slot) || slot >= kSlotCount)
        return;
    const uint32_t instrument = mCurrent[slot].mInstrumentId;
    if (instrument >= kInstrumentCount)
        throw std::out_of_range("ParamMappingMgr: instrument id out of range");
    const ParamMappingInstrumentData& data = mInstrumentData[instrument];

    bool displayRecord = false;
    for (const DisplayParamName& record : data.mDisplayParamNames)
    {
        if (FindIdInSlot(record.mName, slot) != id)
            continue;
        displayRecord = true;
        const int32_t shown = FindIdInSlot(record.mDisplayParamName, slot);
        if (shown == -1)
            break;
        try
        {
            const std::string text = TextOf(mController.GetParamInterface(static_cast<uint32_t>(shown)).GetValue());
            if (!text.empty())
                name = text;
        }
        catch (const std::out_of_range&)
        {
        }
        return;
    }
    if (!displayRecord)
        for (const ConditionalDisplayName& record : data.mDisplayNames)
        {
            if (record.mParam != descriptor.mName)
                continue;
            bool holds = record.mCondParam.empty();
            if (!holds)
            {
                const int32_t condition = FindIdInSlot(record.mCondParam, slot);
                if (condition != -1 && mController.GetDescriptor(static_cast<uint32_t>(condition)).GetItemCount() > 0)
                {
                    const auto n = static_cast<int64_t>(
                        mController.GetDescriptor(static_cast<uint32_t>(condition)).GetItemCount());
                    const double scaled = static_cast<double>(n) * static_cast<double>(ValueOf(condition));
                    const int64_t index = std::clamp<int64_t>(scaled > 0.0 ? static_cast<int64_t>(scaled) : 0, 0, n - 1);
                    holds = index == record.mCondDiscreteValue;
                }
            }
            if (holds)
            {
                name = record.mDisplayName;
                return;
            }
        }

    if ((descriptor.mMappingFlags & kMappingFlagMappable) == 0)
        return;
    const auto it = mCurrent[slot].mSources.find(id);
    if (it == mCurrent[slot].mSources.end())
        return;
    const MappableSource& source = it->second;
    if (source.mNbMapping < 2)
    {
        int32_t destination = -1;
        if (!GetMappingOfParamAt(id, destination, 0) || mDisplayDepth > kMaxDisplayDepth)
        {
            name.clear();
            return;
        }
        const uint32_t destinationSlot = GetSlotOfParamId(static_cast<uint32_t>(destination));
        if (source.mConfig != nullptr && destinationSlot < source.mConfig->mSlotPrefixes.size())
            prefix.append(source.mConfig->mSlotPrefixes[destinationSlot]);
        ++const_cast<ParamMappingMgr*>(this)->mDisplayDepth;
        GetParamDisplayNameParts(destination, name, prefix);
        --const_cast<ParamMappingMgr*>(this)->mDisplayDepth;
        return;
    }
    if (mWorkingSlot < kSlotCount)
    {
        const MappingSlotState& working = mCurrent[mWorkingSlot];
        const auto macro = std::find(working.mMacroIds.begin(), working.mMacroIds.end(), id);
        const auto k = static_cast<size_t>(macro - working.mMacroIds.begin());
        if (macro != working.mMacroIds.end() && k < working.mMacroNames.size() && !working.mMacroNames[k].empty())
            name = working.mMacroNames[k];
    }
}

std::string ParamMappingMgr::GetMappedParamDisplayName(int32_t id, bool withPrefix) const
{
    if (id == -1)
        return std::string();
    std::string name;
    std::string prefix;
    GetParamDisplayNameParts(id, name, prefix);
    if (!withPrefix)
        return name;
    return name.empty() ? std::string() : prefix.append(name);
}

void ParamMappingMgr::RefreshMappedTitles(int32_t source)
{
    if (source == -1 || mDisplayDepth > kMaxDisplayDepth)
        return;
    mController.SetParamTitle(static_cast<uint32_t>(source), GetMappedParamDisplayName(source, true));
    std::vector<MappingTarget> targets;
    FindMappingEntry(source, targets);
    ++mDisplayDepth;
    for (const MappingTarget& target : targets)
        if (target.mSourceId != -1 && target.mAmountParamId == -1)
            RefreshMappedTitles(target.mSourceId);
    --mDisplayDepth;
}

void ParamMappingMgr::UpdateSelectorsOfSource(int32_t source, int32_t destination, int32_t index)
{
    if (source == -1)
        return;
    const MappableSource* entry = FindSource(source);
    if (entry == nullptr)
        return;
    const uint32_t slot = GetSlotOfParamId(static_cast<uint32_t>(source));
    std::string name;
    std::string prefix;
    if (destination != -1)
    {
        const uint32_t destinationSlot = GetSlotOfParamId(static_cast<uint32_t>(destination));
        if (entry->mConfig != nullptr && destinationSlot < entry->mConfig->mSlotPrefixes.size())
            prefix = entry->mConfig->mSlotPrefixes[destinationSlot];
        GetParamDisplayNameParts(destination, name, prefix);
    }
    const auto selectors = mCurrent[slot].mSelectors.find(source);
    if (selectors == mCurrent[slot].mSelectors.end())
        return;
    const bool isMacro = entry->mNbMapping > 1;
    // A copy: a selector may unregister itself while it is told.
    const std::vector<IParamSelector*> list = selectors->second;
    for (IParamSelector* selector : list)
    {
        const auto mappingIndex = static_cast<int32_t>(selector->GetMappingIndex());
        // A whole-macro selector shows the macro's name, whatever entry changed.
        if (mappingIndex == -1 && isMacro)
        {
            std::string text = GetMappedParamDisplayName(source, false);
            if (text.empty())
                text = mController.GetDescriptor(static_cast<uint32_t>(source)).mDisplayName;
            selector->SetText(text);
            selector->Repaint();
        }
        else if (mappingIndex == index || (mappingIndex == -1 && entry->mNbMapping == 1))
        {
            if (selector->ShowsPrefix())
                selector->SetText(name.empty() ? std::string() : std::string(prefix).append(name));
            else
                selector->SetText(name);
            selector->Repaint();
            selector->SendIntSignal("SetParamDefined", name.empty() ? 0 : 1);
        }

        const int32_t described = destination != -1 ? destination : source;
        if (mController.GetDescriptor(static_cast<uint32_t>(described)).mNbMapping > 1)
        {
            const std::string& mappingParamName = mController.GetDescriptor(static_cast<uint32_t>(described)).mMappingParamName;
            const int32_t first = FindIdInSlot(mappingParamName, 0);
            const uint64_t count = mController.GetDescriptor(static_cast<uint32_t>(described)).mNbMapping;
            int32_t defined = 0;
            for (uint64_t k = 0; first != -1 && k < count && defined == 0; ++k)
                if (GetMappedDestId(first + static_cast<int32_t>(k), kMappingSlotAny) != -1)
                    defined = 1;
            selector->SendIntSignal("SetAssociatedMacroDefined", defined);
        }
    }
}

std::vector<CollectedMapping> ParamMappingMgr::CollectCurrentMappings() const
{
    std::vector<CollectedMapping> result;
    if (mWorkingSlot >= kSlotCount)
        return result;
    for (const auto& [name, family] : mCurrent[mWorkingSlot].mFamilies)
    {
        if (name == kGenericMappedFamily)
            continue;
        const bool hardware = name == kHardwareMappedFamily;
        int32_t previousSource = -1;
        int32_t runIndex = 0;
        for (size_t i = 0; i < family.mMappingParamIds.size(); ++i)
        {
            const int32_t source = i < family.mSourceIds.size() ? family.mSourceIds[i] : -1;
            if (!hardware)
            {
                result.push_back({source, GetMappedDestId(family.mMappingParamIds[i], kMappingSlotAny), -1,
                                  static_cast<int32_t>(i)});
                continue;
            }
            runIndex = source == previousSource ? runIndex + 1 : 0;
            previousSource = source;
            int32_t first = -1;
            int32_t second = -1;
            const bool mapped = GetMappingOfParam(source, first);
            if (mapped && !GetMappingOfParam(first, second))
                second = -1;
            result.push_back({source, mapped ? first : -1, second, runIndex});
        }
    }
    return result;
}

void ParamMappingMgr::RefreshAssignmentDisplays()
{
    if (mWorkingSlot >= kSlotCount)
        return;
    for (const CollectedMapping& mapping : CollectCurrentMappings())
    {
        const auto selectors = mCurrent[mWorkingSlot].mSelectors.find(mapping.mSource);
        if (selectors == mCurrent[mWorkingSlot].mSelectors.end())
            continue;
        for (IParamSelector* selector : selectors->second)
        {
            selector->SendIntSignal("SetNbDiscretizationSteps", 0);
            selector->SendIntSignal("SetBipolar", 0);
        }
        if (mMidiConfigManager == nullptr || mapping.mSecondDestination == -1 || mapping.mSource == -1 ||
            mMidiConfigManager->GetControllersForParam(static_cast<uint32_t>(mapping.mSource)).empty())
            continue;
        const uint32_t instrument = mCurrent[mWorkingSlot].mInstrumentId;
        if (instrument >= kInstrumentCount)
            continue;
        const ParamDescriptor& second = mController.GetDescriptor(static_cast<uint32_t>(mapping.mSecondDestination));
        const std::vector<std::string>& bipolar = mInstrumentData[instrument].mBipolar;
        const bool isBipolar = std::find(bipolar.begin(), bipolar.end(), second.mName) != bipolar.end();
        for (IParamSelector* selector : selectors->second)
        {
            if (isBipolar)
                selector->SendIntSignal("SetBipolar", 1);
            if (second.GetItemCount() == 2)
                selector->SendIntSignal("SetNbDiscretizationSteps", 2);
            if (selector->WasBuiltClickable())
            {
                selector->SetClickable(true);
                selector->SendIntSignal("EnableClick", 1);
            }
        }
    }
}

void ParamMappingMgr::OnMacroNameChanged(int32_t id)
{
    if (mSlotTabChangeIgnored || id == -1)
        return;
    if ((mController.GetDescriptor(static_cast<uint32_t>(id)).mMappingFlags & kMappingFlagMacroName) == 0)
        return;
    const uint32_t slot = GetSlotOfParamId(static_cast<uint32_t>(id));
    if (slot >= kSlotCount)
        return;
    MappingSlotState& state = mCurrent[slot];
    const auto found = std::find(state.mMacroNameIds.begin(), state.mMacroNameIds.end(), id);
    if (found == state.mMacroNameIds.end())
        return;
    const auto k = static_cast<size_t>(found - state.mMacroNameIds.begin());
    mUserChangedMacro = true;
    if (state.mMacroNames.size() <= k)
        state.mMacroNames.resize(k + 1);
    try
    {
        state.mMacroNames[k] = TextOf(mController.GetParamInterface(static_cast<uint32_t>(id)).GetValue());
    }
    catch (const std::out_of_range&)
    {
        state.mMacroNames[k].clear();
    }
    if (k >= state.mMacroIds.size())
        return;
    const int32_t macro = state.mMacroIds[k];
    UpdateSelectorsOfSource(macro, -1, -1);
    RefreshMappedTitles(macro);
    std::vector<MappingTarget> drivers;
    FindMappingEntry(macro, drivers);
    for (const MappingTarget& driver : drivers)
    {
        if (driver.mSourceId == -1)
            continue;
        UpdateSelectorsOfSource(driver.mSourceId, macro, -1);
        const std::vector<int32_t> upstream = GetSourcesMappedTo(driver.mSourceId);
        if (!upstream.empty())
            UpdateSelectorsOfSource(upstream.front(), driver.mSourceId, -1);
    }
}

void ParamMappingMgr::RecordParamSelector(int32_t source, IParamSelector* selector)
{
    if (source == -1 || selector == nullptr)
        return;
    const uint32_t slot = GetSlotOfParamId(static_cast<uint32_t>(source));
    if (slot < kSlotCount)
        mCurrent[slot].mSelectors[source].push_back(selector);
}

void ParamMappingMgr::UnrecordParamSelector(const std::string& sourceName, IParamSelector* selector)
{
    const int32_t id = FindIdInSlot(sourceName, 0);
    if (id == -1)
    {
        CLog::Log("parameters", CLog::Error, "ParamMappingMgr::RecordParamSelector : No ParamId found for parameter: ",
                  sourceName);
        return;
    }
    const auto it = mCurrent[0].mSelectors.find(id);
    if (it == mCurrent[0].mSelectors.end())
        return;
    std::vector<IParamSelector*>& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), selector), list.end());
}

} // namespace Norvane::WrapperLib
