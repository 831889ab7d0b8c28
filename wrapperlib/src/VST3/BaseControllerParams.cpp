// BaseController: the slot parameter sets, their lookup by id and the parameter access interface.
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"

#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/Params/VersionnedPresetConverter.h"
#include "jucenorvanelib/src/Preset/PresetData.h"

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"

#include <juce_events/juce_events.h>

#include <stdexcept>
#include <string>

namespace Norvane::WrapperLib {

using namespace Steinberg;

namespace {

thread_local bool tIsPresetLoaderWorker = false;

// Behaviour flags of a descriptor (ParamFlags bits) that decide which values a slot refresh
// announces.
constexpr uint32_t kFlagSavedInState = 0x01;
constexpr uint32_t kFlagSavedInPreset = 0x02;
constexpr uint32_t kFlagIgnoreOnLoad = 0x10;
constexpr uint32_t kFlagOptimizeLoad = 0x800;

// Slot refresh kinds.
constexpr int32_t kRefreshPresetLoaded = 4;
constexpr int32_t kRefreshChangedOnly = 1;

// Writes a parameter without the host hearing of it: origin 1 keeps the host's value.
bool IsQuietOrigin(uint32_t origin)
{
    return origin == kOriginPluginQuiet || origin == kOriginPresetLock;
}

} // namespace

// ----- The preset loader's worker -----

void BaseController::SetPresetLoaderWorkerThread(bool isWorker)
{
    tIsPresetLoaderWorker = isWorker;
}

bool BaseController::IsPresetLoaderWorkerThread()
{
    return tIsPresetLoaderWorker;
}

bool BaseController::UsesShadowSet() const
{
    return tIsPresetLoaderWorker && mPresetLoaderState.load() == 1;
}

// ----- Slot parameter sets -----

bool BaseController::BuildSlotParameters(const SlotData& slotData, int32_t instrumentId)
{
    InstrumentSlot& slot = *slotData.mSlot;
    const uint32_t slotId = static_cast<uint32_t>(slotData.mSlotId);
    // initialize names slot 0's instrument before its parameters exist: the id alone does not mean
    // that the slot holds them.
    const bool holdsParameters = !slot.mInternalParameters.empty()
                                 || (slotId == 0 ? slotData.mVstParameters->getParameterCount() > 0
                                                 : !slot.mVstParameters.empty());
    if (instrumentId != 0 && slot.mInstrumentId == instrumentId && holdsParameters)
        return true;

    if (slotId != 0)
        mParameterNotifier.ForgetSlot(slotId, slotData.mUsesShadowSet);

    slot.mInternalParameters.clear();
    const InstrumentParamDesc* descriptors =
        instrumentId != 0 ? &InstrumentParamDescArray::GetInstance()->Find(instrumentId) : nullptr;
    if (descriptors != nullptr)
    {
        CTiming timing("Add internal params", CLog::Notice, "timing");
        slot.mInternalParameters.reserve(descriptors->mInternalParamDescriptors.size());
        uint32_t index = 0;
        for (const ParamDescriptor& descriptor : descriptors->mInternalParamDescriptors)
            slot.mInternalParameters.emplace_back(MakeInternalParamId(slotId, index++), descriptor,
                                                  &mParameterNotifier);
    }

    if (slotId == 0)
        slotData.mVstParameters->removeAll();
    else
        slot.mVstParameters.clear();
    if (descriptors != nullptr)
    {
        CTiming timing("Add vst params", CLog::Notice, "timing");
        uint32_t index = 0;
        for (const ParamDescriptor& descriptor : descriptors->mVstParamDescriptors)
        {
            const uint32_t id = MakeVstParamId(slotId, index++);
            // Slot 0's parameters are the host's: the container owns them, in descriptor order.
            if (slotId == 0)
                slotData.mVstParameters->addParameter(new VstParam(id, descriptor, &mParameterNotifier));
            else
                slot.mVstParameters.emplace_back(id, descriptor, &mParameterNotifier);
        }
    }

    BindReservedParameters(instrumentId, mReservedTables[slotData.mUsesShadowSet ? 1 : 0], slotId);
    slot.mInstrumentId = instrumentId;
    return true;
}

BaseParameter* BaseController::FindParam(const SlotData& slotData, uint32_t paramId) const
{
    if (slotData.mSlot != nullptr)
    {
        const InstrumentSlot& slot = *slotData.mSlot;
        const uint32_t slotOffset = static_cast<uint32_t>(slotData.mSlotId) * kParamIdSlotStride;
        if (IsInternalParamId(paramId))
        {
            const uint32_t index = InternalParamIds::GetParamIndex(paramId) - slotOffset;
            if (index < slot.mInternalParameters.size())
                return const_cast<InternalParam*>(&slot.mInternalParameters[index]);
        }
        else if (slotData.mSlotId == 0)
        {
            if (slotData.mVstParameters != nullptr
                && paramId < static_cast<uint32_t>(slotData.mVstParameters->getParameterCount()))
                return static_cast<VstParam*>(
                    slotData.mVstParameters->getParameterByIndex(static_cast<int32>(paramId)));
        }
        else
        {
            const uint32_t index = paramId - slotOffset;
            if (index < slot.mVstParameters.size())
                return const_cast<VstParam*>(&slot.mVstParameters[index]);
        }
    }
    CLog::Log("internal", CLog::Error, "Param not found (wrong id) ", "\n[LOG] ## ", "inParamId", " = ", paramId,
              "\n[LOG] ## ", "InternalParamIds::GetParamIndex(inParamId)", " = ",
              InternalParamIds::GetParamIndex(paramId), "\n[LOG] ## ",
              "inSlotData.mSlot->mInternalParameters.size()", " = ",
              slotData.mSlot != nullptr ? slotData.mSlot->mInternalParameters.size() : 0, "\n[LOG] ## ",
              "inSlotData.mVstParameters->getParameterCount()", " = ",
              slotData.mVstParameters != nullptr ? slotData.mVstParameters->getParameterCount() : 0, "\n[LOG] ## ",
              "inSlotData.mSlot->mInstrumentUI", " = ",
              slotData.mSlot != nullptr ? slotData.mSlot->mInstrumentUI : std::string(), "\n[LOG] ## ",
              "inSlotData.mSlotId", " = ", slotData.mSlotId);
    return nullptr;
}

BaseParameter* BaseController::FindParam(uint32_t paramId) const
{
    if (paramId == kNoParamId)
        return nullptr;
    const uint32_t slot = GetSlotOfParamId(paramId);
    // GetSlotData picks the live or shadow set for the calling thread; it changes nothing.
    const SlotData slotData = const_cast<BaseController*>(this)->GetSlotData(
        slot < static_cast<uint32_t>(kSlotCount) ? static_cast<int32_t>(slot) : -1);
    return FindParam(slotData, paramId);
}

void BaseController::NotifySlotParams(int32_t slot, int32_t kind, const std::function<void()>& done)
{
    for (int32_t current = 0; current < kSlotCount; ++current)
    {
        if (slot > 0 && current != slot)
            continue;
        SlotData slotData = GetSlotData(current);
        InstrumentSlot& record = *slotData.mSlot;
        if (!record.mNeedsRefresh || (slot <= 0 && record.mInstrumentId == 0))
            continue;

        const bool marksLoading = current != 0 && !mBindingParameters;
        const std::optional<uint32_t> presetLoading =
            GetOptionalReservedParamId(OptionalReservedParam::kPresetLoading, static_cast<uint32_t>(current));
        if (marksLoading && presetLoading)
        {
            CLog::Log("gui", CLog::Notice, "[Controller] set param PresetLoading to 1");
            SetParamValue(kOriginMappingDerived, *presetLoading, ParamValue(1.0f));
        }

        record.mNeedsRefresh = false;
        const InstrumentParamDesc* descriptors =
            InstrumentParamDescArray::GetInstance()->FindOrNull(record.mInstrumentId);
        if (descriptors != nullptr)
        {
            const uint32_t origin = static_cast<uint32_t>(kind);
            for (InternalParam& param : record.mInternalParameters)
            {
                const uint32_t index = InternalParamIds::GetParamIndex(param.GetId())
                                       - static_cast<uint32_t>(current) * kParamIdSlotStride;
                const uint32_t flags = descriptors->GetDescriptor(index | kInternalParamIdBit).mFlags.GetBits();
                if ((flags & kFlagIgnoreOnLoad) != 0)
                    continue;
                if ((flags & kFlagOptimizeLoad) != 0 && !param.IsNotificationPending())
                    continue;
                if (kind == kRefreshPresetLoaded && (flags & kFlagSavedInPreset) == 0
                    && !((flags & kFlagSavedInState) != 0 && mIsInitialized.load() && mBindingParameters))
                    continue;
                param.AnnounceValue(origin);
            }
            auto announceVst = [&](BaseParameter& param, uint32_t index) {
                const uint32_t flags = descriptors->GetDescriptor(index).mFlags.GetBits();
                if ((flags & kFlagIgnoreOnLoad) != 0)
                    return;
                const bool changedOnly = (flags & kFlagOptimizeLoad) != 0;
                if (kind == kRefreshPresetLoaded
                    && ((flags & kFlagSavedInPreset) == 0 || (changedOnly && !param.IsNotificationPending())))
                    return;
                if (kind == kRefreshChangedOnly && changedOnly && !param.IsNotificationPending())
                    return;
                param.AnnounceValue(origin);
            };
            if (current == 0)
            {
                const int32 count = slotData.mVstParameters->getParameterCount();
                for (int32 index = 0; index < count; ++index)
                    announceVst(*static_cast<VstParam*>(slotData.mVstParameters->getParameterByIndex(index)),
                                static_cast<uint32_t>(index));
            }
            else
            {
                uint32_t index = 0;
                for (VstParam& param : record.mVstParameters)
                    announceVst(param, index++);
            }
        }

        if (done)
            done();
        if (marksLoading && presetLoading)
        {
            CLog::Log("gui", CLog::Notice, "[Controller] set param PresetLoading to 0");
            SetParamValue(kOriginMappingDerived, *presetLoading, ParamValue(0.0f));
        }
    }
}

void BaseController::RefreshSlot(int32_t slot, int32_t kind, bool /*done*/)
{
    if (slot <= 0)
        for (InstrumentSlot& record : mSlots)
            record.mNeedsRefresh = true;
    else if (slot < kSlotCount)
        mSlots[static_cast<size_t>(slot)].mNeedsRefresh = true;
    NotifySlotParams(slot, kind, {});
}

void BaseController::CommitShadowSlot(uint32_t slot, bool swap)
{
    if (slot == 0 || slot >= static_cast<uint32_t>(kSlotCount) || !swap)
        return;
    // Slots 1 and 2: the prepared records and reserved ids become live, the listeners of the old
    // set forget it and the staged ones become active.
    mParameterNotifier.ForgetSlot(slot, false);
    std::swap(mSlots[slot], mLoaderSlots[slot]);
    CommitShadowReservedTables(mReservedTables[0], mReservedTables[1], slot);
    mParameterNotifier.CommitStaging(slot);
    // Part n (SlotActive<n>) is slot n - 1, as initialize pairs them.
    SetSlotActive(static_cast<int32_t>(slot) + 1, mSlots[slot].mInstrumentId);
}

void BaseController::RegisterOnIds(uint32_t first, uint32_t count)
{
    for (uint32_t offset = 0; offset < count; ++offset)
        if (FindParam(first + offset) != nullptr)
            mParameterNotifier.AddListener(first + offset, this, false);
}

void BaseController::RegisterReservedParamListeners()
{
    const ReservedParamTables& tables = mReservedTables[0];
    const uint32_t instrumentRuns[] = {128, 128, 2, 3};
    for (size_t index = 0; index < kOptionalReservedParamCount; ++index)
        if (const auto& id = tables.mInstrument[0][index])
            RegisterOnIds(*id, index < 4 ? instrumentRuns[index] : 1);
    for (size_t index = 0; index < kReservedVstParamCount; ++index)
        if (const auto& id = tables.mVst[0][index])
            RegisterOnIds(*id, index < 4 ? 16 : 1);
    for (size_t index = 0; index < kReservedInternalParamCount; ++index)
        if (const auto& id = tables.mInternal[0][index])
            RegisterOnIds(*id, index < 2 ? 20 : 1);
}

// ----- IParamManager -----

void BaseController::SetLastSelectedParameterId(uint32_t paramId, bool /*clearAssignment*/, bool /*syncAssignMode*/)
{
    mLastSelectedParameterId = paramId;
}

void BaseController::ClearLastSelectedParameterId()
{
    SetLastSelectedParameterId(kNoParamId, false, false);
}

uint32_t BaseController::MIDICCAssignmentParamChanged()
{
    const std::optional<uint32_t> id =
        GetReservedInternalParamId(ReservedInternalParam::kCurrentParamIdSelectedForMidiCCAssignment, 0);
    const BaseParameter* param = id ? FindParam(*id) : nullptr;
    if (param == nullptr || !param->GetValue().IsFloat())
        return kNoParamId;
    const float selected = param->GetValue().GetFloat();
    return selected == -1.0f ? kNoParamId : static_cast<uint32_t>(static_cast<int64_t>(selected));
}

void BaseController::BeginEdit(uint32_t /*origin*/, uint32_t /*paramId*/) {}

void BaseController::EndEdit(uint32_t /*origin*/, uint32_t /*paramId*/) {}

bool BaseController::SetParamValue(uint32_t origin, uint32_t paramId, ParamValue value)
{
    // Parameters change on the message thread only: another thread's write is posted there (and
    // dropped when this object is gone by then).
    if (juce::MessageManager* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        messageManager != nullptr && !messageManager->isThisTheMessageThread())
    {
        // Without a listener (before initialize) the write is dropped when this object is gone.
        if (mMessageListener == nullptr)
        {
            std::shared_ptr<std::atomic<bool>> alive = mAlive;
            juce::MessageManager::callAsync([this, alive, origin, paramId, value = std::move(value)]() mutable {
                if (alive->load())
                    SetParamValue(origin, paramId, std::move(value));
            });
            return true;
        }
        PostToMessageThread(0, static_cast<int32_t>(origin), static_cast<int32_t>(paramId), std::move(value));
        return true;
    }
    // The edit rules (undo, host gestures, engine queue) join with the parameter edits; here the
    // value is stored and announced.
    uint32_t slot = 0;
    if (!mDescriptorProxy.GetSlotIdFromParamId(paramId, slot))
        return false;
    BaseParameter* param = FindParam(paramId);
    if (param == nullptr)
        return false;
    param->SetValue(std::move(value), origin, IsQuietOrigin(origin) ? ParamNotification::kNever
                                                                    : ParamNotification::kOnChange);
    return true;
}

void BaseController::NotifyEditorValueEdited(uint32_t /*paramId*/, void* /*data*/) {}

void BaseController::NotifyEditorGestureBegan(uint32_t /*paramId*/, void* /*data*/) {}

void BaseController::NotifyEditorGestureEnded(uint32_t /*paramId*/, void* /*data*/) {}

void BaseController::SetParamTitle(uint32_t paramId, const std::string& title)
{
    if (paramId == kNoParamId)
        return;
    BaseParameter* param = FindParam(paramId);
    if (param == nullptr || param->GetName() == title)
        return;
    param->SetName(title.empty() ? GetDescriptor(paramId).mDisplayName : title);
    if (componentHandler != nullptr && mIsInitialized.load() && !IsInternalParamId(paramId) && !mPresetLoading
        && !mBindingParameters)
        componentHandler->restartComponent(Vst::kParamTitlesChanged);
}

void BaseController::SetParamDefaultNormalizedValue(uint32_t paramId, float value)
{
    if (BaseParameter* param = FindParam(paramId))
        param->SetDefaultNormalizedValue(value);
}

namespace {

// The descriptor of a live parameter, for the edits that change it with the parameter.
ParamDescriptor* FindDescriptorForUpdate(int32_t instrumentId, uint32_t paramId)
{
    InstrumentParamDesc* descriptors = InstrumentParamDescArray::GetInstance()->FindOrNull(instrumentId);
    const uint32_t local = GetLocalIndexOfParamId(paramId);
    if (descriptors == nullptr || !descriptors->IsIndexInRange(local))
        return nullptr;
    return IsInternalParamId(local) ? &descriptors->mInternalParamDescriptors[InternalParamIds::GetParamIndex(local)]
                                    : &descriptors->mVstParamDescriptors[local];
}

} // namespace

void BaseController::SetParamMappedRange(uint32_t paramId, const MappingTools::MappedRange& range)
{
    BaseParameter* param = FindParam(paramId);
    if (param == nullptr)
        return;
    if (!IsInternalParamId(paramId))
        static_cast<VstParam*>(param)->SetMappedRange(range);
    if (ParamDescriptor* descriptor = FindDescriptorForUpdate(GetSlotInstrumentId(GetSlotOfParamId(paramId)), paramId))
        CopyMappedRangeSettings(descriptor->mMapping, range);
}

void BaseController::SetParamUnit(uint32_t paramId, const std::string& unit)
{
    BaseParameter* param = FindParam(paramId);
    if (param == nullptr)
        return;
    if (!IsInternalParamId(paramId))
        static_cast<VstParam*>(param)->SetUnit(unit);
    else
        param->SetUnit(unit);
    if (ParamDescriptor* descriptor = FindDescriptorForUpdate(GetSlotInstrumentId(GetSlotOfParamId(paramId)), paramId))
        descriptor->mUnit = unit;
}

uint32_t BaseController::RegisterController(uint32_t paramId, IParamListener* listener)
{
    if (paramId != kNoParamId)
        mParameterNotifier.AddListener(paramId, listener, UsesShadowSet());
    return mNextRegistration++;
}

void BaseController::UnregisterController(uint32_t paramId, IParamListener* listener)
{
    if (paramId == kNoParamId)
        return;
    if (FindParam(paramId) != nullptr)
    {
        mParameterNotifier.RemoveListener(paramId, listener);
        return;
    }
    CLog::Log("internal", CLog::Error, "\n[LOG] ## ", "inParamId", " = ", paramId, "\n[LOG] ## ",
              "InternalParamIds::GetParamIndex(inParamId)", " = ", InternalParamIds::GetParamIndex(paramId),
              ::CLogDetail::BaseName(__FILE__), ":", __LINE__, " [ ",
              "Norvane::WrapperLib::BaseController::UnregisterController", " ] ");
}

void BaseController::ChangeRegisteredController(IParamListener* listener, uint32_t oldParamId, uint32_t newParamId)
{
    if (oldParamId != kNoParamId)
    {
        if (FindParam(oldParamId) != nullptr)
            mParameterNotifier.RemoveListener(oldParamId, listener);
        else
            CLog::Log("internal", CLog::Error, "\n[LOG] ## ", "inOldParamId", " = ", oldParamId, "\n[LOG] ## ",
                      "InternalParamIds::GetParamIndex(inOldParamId)", " = ",
                      InternalParamIds::GetParamIndex(oldParamId), ::CLogDetail::BaseName(__FILE__), ":", __LINE__,
                      " [ ", "Norvane::WrapperLib::BaseController::ChangeRegisteredController", " ] ");
    }
    if (newParamId != kNoParamId)
        mParameterNotifier.AddListener(newParamId, listener, UsesShadowSet());
}

void BaseController::ThrowParamNotFound(uint32_t paramId) const
{
    CLog::Log("internal", CLog::Error, "paraminterface is null ", "\n[LOG] ## ", "inParamId", " = ", paramId,
              "\n[LOG] ## ", "InternalParamIds::IsInternalParam(inParamId)", " = ", paramId >> 31);
    throw std::out_of_range("ParamInterface " + std::to_string(paramId) + " not found");
}

ParamInterface& BaseController::GetParamInterface(uint32_t paramId)
{
    BaseParameter* param = paramId != kNoParamId ? FindParam(paramId) : nullptr;
    if (param == nullptr)
        ThrowParamNotFound(paramId);
    return *param;
}

const ParamInterface& BaseController::GetParamInterface(uint32_t paramId) const
{
    return const_cast<BaseController*>(this)->GetParamInterface(paramId);
}

ParamInterface& BaseController::AddParamListener(uint32_t paramId, IParamListener* listener)
{
    ParamInterface& param = GetParamInterface(paramId);
    mParameterNotifier.AddListener(paramId, listener, UsesShadowSet());
    return param;
}

void BaseController::RemoveParamListener(uint32_t paramId, IParamListener* listener)
{
    if (listener == nullptr)
        return;
    if (ParameterNotifier* notifier = listener->GetRegisteredNotifier(paramId))
        notifier->RemoveListener(paramId, listener);
}

bool BaseController::AddReservedInternalParamListener(size_t index, uint32_t slot, IParamListener* listener)
{
    const std::optional<uint32_t> id = GetReservedInternalParamId(index, slot);
    if (!id)
        return false;
    AddParamListener(*id, listener);
    return true;
}

bool BaseController::RemoveReservedInternalParamListener(size_t index, uint32_t slot, IParamListener* listener)
{
    const std::optional<uint32_t> id = GetReservedInternalParamId(index, slot);
    if (!id)
        return false;
    RemoveParamListener(*id, listener);
    return true;
}

bool BaseController::AddOptionalReservedParamListener(size_t index, uint32_t slot, IParamListener* listener)
{
    const std::optional<uint32_t> id = GetOptionalReservedParamId(index, slot);
    if (!id)
        return false;
    AddParamListener(*id, listener);
    return true;
}

bool BaseController::RemoveOptionalReservedParamListener(size_t index, uint32_t slot, IParamListener* listener)
{
    const std::optional<uint32_t> id = GetOptionalReservedParamId(index, slot);
    if (!id)
        return false;
    RemoveParamListener(*id, listener);
    return true;
}

ParamInterface* BaseController::GetOptionalReservedParamInterface(size_t index, uint32_t slot)
{
    const std::optional<uint32_t> id = GetOptionalReservedParamId(index, slot);
    return id ? &GetParamInterface(*id) : nullptr;
}

const ParamInterface* BaseController::GetOptionalReservedParamInterface(size_t index, uint32_t slot) const
{
    return const_cast<BaseController*>(this)->GetOptionalReservedParamInterface(index, slot);
}

ParamInterface& BaseController::GetReservedVstParamInterface(size_t index, uint32_t slot)
{
    const std::optional<uint32_t> id = GetReservedVstParamId(index, slot);
    if (!id)
        throw std::out_of_range("ParamInterface for reserved vst "
                                + std::string(index < kReservedVstParamCount ? kReservedVstParamNames[index] : "")
                                + " not found");
    return GetParamInterface(*id);
}

ParamInterface& BaseController::GetReservedInternalParamInterface(size_t index, uint32_t slot)
{
    const std::optional<uint32_t> id = GetReservedInternalParamId(index, slot);
    if (!id)
        throw std::out_of_range(
            "ParamInterface for reserved internal "
            + std::string(index < kReservedInternalParamCount ? kReservedInternalParamNames[index] : "") + " not found");
    return GetParamInterface(*id);
}

const ParamInterface& BaseController::GetReservedVstParamInterface(size_t index, uint32_t slot) const
{
    return const_cast<BaseController*>(this)->GetReservedVstParamInterface(index, slot);
}

const ParamInterface& BaseController::GetReservedInternalParamInterface(size_t index, uint32_t slot) const
{
    return const_cast<BaseController*>(this)->GetReservedInternalParamInterface(index, slot);
}

std::optional<uint32_t> BaseController::GetOptionalReservedParamId(size_t index, uint32_t slot) const
{
    if (slot >= ReservedParamTables::kSlotCount || index >= kOptionalReservedParamCount)
        return std::nullopt;
    return GetReservedTables().mInstrument[slot][index];
}

std::optional<uint32_t> BaseController::GetReservedInternalParamId(size_t index, uint32_t slot) const
{
    if (slot >= ReservedParamTables::kSlotCount || index >= kReservedInternalParamCount)
        return std::nullopt;
    return GetReservedTables().mInternal[slot][index];
}

std::optional<uint32_t> BaseController::GetReservedVstParamId(size_t index, uint32_t slot) const
{
    if (slot >= ReservedParamTables::kSlotCount || index >= kReservedVstParamCount)
        return std::nullopt;
    return GetReservedTables().mVst[slot][index];
}

bool BaseController::HasReservedVstParam(size_t index, uint32_t slot) const
{
    return GetReservedVstParamId(index, slot).has_value();
}

bool BaseController::HasReservedInternalParam(size_t index, uint32_t slot) const
{
    return GetReservedInternalParamId(index, slot).has_value();
}

const ParamDescriptor& BaseController::GetDescriptor(uint32_t paramId) const
{
    const uint32_t slot = GetSlotOfParamId(paramId);
    if (slot >= static_cast<uint32_t>(kSlotCount))
        return mDescriptorProxy.mDefaultDescriptor;
    return mDescriptorProxy.GetDescriptor(paramId, static_cast<int32_t>(GetSlotInstrumentId(slot)));
}

bool BaseController::IsLoading() const
{
    for (const InstrumentSlot& slot : mSlots)
        if (slot.mEditorBeingBuilt)
            return true;
    return mPresetLoading || mBindingParameters;
}

bool BaseController::ForwardToPresetManager(int32_t /*first*/, int32_t /*second*/, int32_t /*third*/)
{
    return false;
}

// ----- IMidiAssignmentManager -----

void BaseController::SetMidiAssignMode(bool on)
{
    mMidiAssignMode = on;
    if (const std::optional<uint32_t> id = GetReservedInternalParamId(ReservedInternalParam::kMIDIAssign, 0))
        SetParamValue(kOriginBookkeeping, *id, ParamValue(on ? 1.0f : 0.0f));
}

void BaseController::SetMidiAssignmentSelectedParamId(uint32_t paramId, bool flag)
{
    const std::optional<uint32_t> id =
        GetReservedInternalParamId(ReservedInternalParam::kCurrentParamIdSelectedForMidiCCAssignment, 0);
    if (id)
        SetParamValue(kOriginBookkeeping, *id,
                      ParamValue(paramId == kNoParamId ? -1.0f : static_cast<float>(paramId)));
    NotifySelection(paramId, flag);
}

// ----- IParamListener -----

void BaseController::ParamChangedNotification(uint32_t /*paramId*/, const ParamValue& /*value*/, uint32_t /*origin*/)
{
}

// ----- IParametersModifier -----

std::optional<float> BaseController::FindParamFloatValue(uint32_t paramId) const
{
    const BaseParameter* param = FindParam(paramId);
    if (param == nullptr || !param->GetValue().IsFloat())
        return std::nullopt;
    return param->GetValue().GetFloat();
}

float BaseController::GetParamValueAndChanged(uint32_t paramId, bool& changed) const
{
    const BaseParameter* param = FindParam(paramId);
    if (param == nullptr)
    {
        changed = false;
        return -1.0f;
    }
    changed = param->IsNotificationPending();
    return param->GetValue().GetFloat();
}

float BaseController::GetParamFloatValue(uint32_t paramId) const
{
    return FindParamFloatValue(paramId).value_or(-1.0f);
}

void BaseController::GetParamDataAndChanged(uint32_t paramId, uint64_t& size, const uint8_t*& data,
                                            bool& changed) const
{
    const BaseParameter* param = FindParam(paramId);
    size = param != nullptr ? param->GetValue().GetSize() : 0;
    data = param != nullptr ? param->GetValue().GetData() : nullptr;
    changed = param != nullptr && param->IsNotificationPending();
}

bool BaseController::GetParamDataPointer(uint32_t paramId, uint64_t& size, const uint8_t*& data) const
{
    bool changed = false;
    GetParamDataAndChanged(paramId, size, data, changed);
    return data != nullptr;
}

std::string_view BaseController::GetParamStringValue(uint32_t paramId) const
{
    uint64_t size = 0;
    const uint8_t* data = nullptr;
    if (!GetParamDataPointer(paramId, size, data))
        return {};
    return {reinterpret_cast<const char*>(data), static_cast<size_t>(size)};
}

VersionnedPresetConverter& BaseController::GetPresetConverter()
{
    static VersionnedPresetConverter converter(1);
    return converter;
}

bool BaseController::ConvertPreset(JuceNorvaneLib::PresetData& preset, int32_t kind, int32_t instrumentId)
{
    PresetConversionContext context;
    context.mProxy = &mDescriptorProxy;
    context.mDescriptors = CSingleton<InstrumentParamDescArray>::GetInstance()->FindOrNull(instrumentId);
    context.mKind = kind;
    context.mPreset = &preset;
    context.mSlotId = &preset.mId;
    return GetPresetConverter().Convert(context);
}

bool BaseController::IsSlotGuiVisible(uint32_t slot) const
{
    return slot < static_cast<uint32_t>(kSlotCount) && mGuiVisible[slot].load() != 0;
}

bool BaseController::SlotHasInstrument(uint32_t slot) const
{
    return GetSlotInstrumentId(slot) != 0;
}

uint32_t BaseController::GetSlotInstrumentId(uint32_t slot) const
{
    if (slot >= static_cast<uint32_t>(kSlotCount))
        return 0;
    const auto& slots = UsesShadowSet() ? mLoaderSlots : mSlots;
    return static_cast<uint32_t>(slots[slot].mInstrumentId);
}

// ----- Steps that later subsystems fill -----

void BaseController::BindEngineParameters(const SlotData& /*slotData*/) {}

void BaseController::ApplySlotPreferences(int32_t /*slot*/) {}

void BaseController::SaveSlotPreferences(int32_t /*slot*/) {}

void BaseController::LoadSlotPreferences(int32_t /*slot*/) {}

void BaseController::LoadActions(const SlotData& /*slotData*/, const std::string& /*actionsFile*/) {}

} // namespace Norvane::WrapperLib
