// TestParamManager: an in-memory parameter manager for tests of everything that reads and writes
// parameters through `IParamManager` (controllers, actions, mapping manager, undo records).
//
// It builds, per slot, the live parameters of an instrument of the descriptor table: a `VstParam`
// per host-visible descriptor (slot 0's in a host `ParameterContainer`, as the plug-in does), an
// `InternalParam` per internal descriptor, all connected to one real `ParameterNotifier`; it fills
// the reserved-parameter tables by name and hands out private origins from 13 upwards.
//
//     TestInstrument instrument;                     // TestInstrument.h
//     instrument.AddVstFloat("Cutoff", 0.5f);
//     TestParamManager manager;
//     manager.SetSlotInstrument(0, instrument.GetId());
//     manager.SetParamValue(kOriginBookkeeping, 0, ParamValue(0.75f));
//
// An edit sets the value with notification on change (origins 1 and 4: no notification) and is
// recorded in GetAppliedEdits. Writes from a thread other than the constructing one (the message
// thread) are posted through the injected poster, by default the manager's own queue
// (RunPendingMessages runs them). Editor notifications, gestures and selections are recorded in
// GetCalls. BeginSlotBuild / CommitSlotBuild build a slot's next parameter set beside the live one,
// as a preset load does. It has no preset side (ForwardToPresetManager is false).
//
// Test support only; never linked into a module.
#pragma once

#include "basictools/log/CLog.h"
#include "jucenorvanelib/src/Midi/IMidiAssignmentManager.h"
#include "wrapperlib/src/Params/IParamListener.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/Params/InternalParam.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterNotifier.h"
#include "wrapperlib/src/Params/ReservedParams.h"
#include "wrapperlib/src/Params/VstParam.h"
#include "wrapperlib/src/testsupport/ManualMessageQueue.h"

#include "public.sdk/source/vst/vstparameters.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Norvane::WrapperLib::testing {

class TestParamManager;

// The MIDI-learn face of the test manager: learn mode and the selected parameter are written into
// slot 0's reserved internal parameters "MIDI Assign" and
// "CurrentParamIdSelectedForMidiCCAssignment" with origin 2, as the plug-in object does.
class TestMidiAssignmentManager : public JuceNorvaneLib::IMidiAssignmentManager
{
public:
    explicit TestMidiAssignmentManager(TestParamManager& manager)
        : mManager(manager)
    {
    }

    bool IsMidiAssignMode() const override { return mAssignMode; }
    inline void SetMidiAssignMode(bool on) override;
    inline void SetMidiAssignmentSelectedParamId(uint32_t paramId, bool flag) override;

    // The (id, flag) pairs given to SetMidiAssignmentSelectedParamId, in order.
    const std::vector<std::pair<uint32_t, bool>>& GetSelections() const { return mSelections; }

private:
    TestParamManager& mManager;
    bool mAssignMode = false;
    std::vector<std::pair<uint32_t, bool>> mSelections;
};

class TestParamManager : public IParamManager
{
public:
    using Poster = std::function<void(std::function<void()>)>;

    struct AppliedEdit
    {
        uint32_t mOrigin;
        uint32_t mParamId;
        ParamValue mValue;
    };

    // One recorded call: "BeginEdit", "EndEdit", "ValueEdited", "GestureBegan", "GestureEnded",
    // "SetLastSelectedParameterId", "ClearLastSelectedParameterId".
    struct Call
    {
        std::string mName;
        uint32_t mOrigin = 0;
        uint32_t mParamId = kNoParamId;
        void* mData = nullptr;
    };

    explicit TestParamManager(Poster poster = {})
        : mPoster(std::move(poster))
        , mMessageThread(std::this_thread::get_id())
        , mMidiAssignmentManager(*this)
    {
        if (!mPoster)
            mPoster = [this](std::function<void()> task) { mQueue.Post(std::move(task)); };
    }

    ~TestParamManager() override
    {
        // Listeners that outlive the manager must not reach the parameters or the notifier.
        mNotifier.Close();
    }

    // ----- Set-up and inspection -----

    // Builds the slot's parameters from the instrument's descriptors (0: no instrument) and binds
    // the reserved tables by name. The listeners of a rebuilt slot other than 0 forget their
    // registrations there.
    void SetSlotInstrument(uint32_t slot, int32_t instrumentId)
    {
        if (slot >= ParameterNotifier::kSlotCount)
            return;
        if (slot != 0)
            mNotifier.ForgetSlot(slot, false);
        BuildSlot(mSlots[slot], slot, instrumentId);
    }

    // Builds a new parameter set for the slot beside the live one, as a preset load does. Until
    // CommitSlotBuild the slot's lookups, descriptors and reserved tables are the new set's, and
    // listeners registered on the slot's ids wait in the notifier's staging map.
    void BeginSlotBuild(uint32_t slot, int32_t instrumentId)
    {
        if (slot >= ParameterNotifier::kSlotCount)
            return;
        mNotifier.ForgetSlot(slot, true);
        BuildSlot(mStagingSlots[slot], slot, instrumentId);
        mBuilding[slot] = true;
    }

    // Switches the slot to the set built by BeginSlotBuild: the listeners of the old set (slots
    // other than 0) forget their registrations, the staged ones become active.
    void CommitSlotBuild(uint32_t slot)
    {
        if (slot >= ParameterNotifier::kSlotCount || !mBuilding[slot])
            return;
        if (slot != 0)
            mNotifier.ForgetSlot(slot, false);
        std::swap(mSlots[slot], mStagingSlots[slot]);
        mStagingSlots[slot] = Slot();
        mBuilding[slot] = false;
        mNotifier.CommitStaging(slot);
    }

    bool IsBuildingSlot(uint32_t slot) const { return slot < mBuilding.size() && mBuilding[slot]; }

    // The instrument of the slot (the one being built while a new set is built).
    int32_t GetSlotInstrumentId(uint32_t slot) const
    {
        return slot < mSlots.size() ? CurrentSlot(slot).mInstrumentId : 0;
    }

    ParameterNotifier& GetNotifier() { return mNotifier; }
    // Slot 0's host-visible parameters (of the live set).
    Steinberg::Vst::ParameterContainer& GetHostParameters() { return *mSlots[0].mHostParameters; }
    ManualMessageQueue& GetMessageQueue() { return mQueue; }
    // Runs the writes posted from other threads (default poster only).
    size_t RunPendingMessages() { return mQueue.RunPending(); }
    bool IsMessageThread() const { return std::this_thread::get_id() == mMessageThread; }

    // A private origin for an action, from the counter shared with RegisterController.
    uint32_t TakeNextOrigin() { return mNextOrigin++; }
    uint32_t PeekNextOrigin() const { return mNextOrigin; }

    void SetLoading(bool loading) { mLoading = loading; }
    // Whether the host gave a component handler (title changes then ask it to reload titles).
    void SetHasComponentHandler(bool has) { mHasComponentHandler = has; }
    int GetTitleRestartCount() const { return mTitleRestartCount; }

    TestMidiAssignmentManager& GetTestMidiAssignmentManager() { return mMidiAssignmentManager; }
    uint32_t GetLastSelectedParameterId() const { return mLastSelectedParameterId; }
    const std::vector<AppliedEdit>& GetAppliedEdits() const { return mAppliedEdits; }
    const std::vector<Call>& GetCalls() const { return mCalls; }
    void ClearRecords()
    {
        mAppliedEdits.clear();
        mCalls.clear();
    }

    // The parameter object of an id, or null (the lookup of the plug-in object).
    BaseParameter* FindParam(uint32_t paramId)
    {
        if (paramId == kNoParamId)
            return nullptr;
        const uint32_t slot = GetSlotOfParamId(paramId);
        if (slot >= mSlots.size())
            return nullptr;
        Slot& data = CurrentSlot(slot);
        if (IsInternalParamId(paramId))
        {
            const uint32_t index = InternalParamIds::GetParamIndex(paramId) - slot * kParamIdSlotStride;
            return index < data.mInternalParams.size() ? &data.mInternalParams[index] : nullptr;
        }
        VstParam* vst = FindVstParam(paramId);
        return vst;
    }

    VstParam* FindVstParam(uint32_t paramId)
    {
        if (paramId == kNoParamId || IsInternalParamId(paramId))
            return nullptr;
        const uint32_t slot = GetSlotOfParamId(paramId);
        if (slot >= mSlots.size())
            return nullptr;
        Slot& data = CurrentSlot(slot);
        if (slot == 0)
        {
            Steinberg::Vst::ParameterContainer& host = *data.mHostParameters;
            if (paramId >= static_cast<uint32_t>(host.getParameterCount()))
                return nullptr;
            return static_cast<VstParam*>(host.getParameterByIndex(static_cast<Steinberg::int32>(paramId)));
        }
        const uint32_t index = paramId - slot * kParamIdSlotStride;
        return index < data.mVstParams.size() ? &data.mVstParams[index] : nullptr;
    }

    // ----- IParamManager -----

    JuceNorvaneLib::IMidiAssignmentManager* GetMidiAssignmentManager() override { return &mMidiAssignmentManager; }

    void SetLastSelectedParameterId(uint32_t paramId, bool, bool) override
    {
        mLastSelectedParameterId = paramId;
        mCalls.push_back({"SetLastSelectedParameterId", 0, paramId, nullptr});
    }

    void ClearLastSelectedParameterId() override
    {
        mLastSelectedParameterId = kNoParamId;
        mCalls.push_back({"ClearLastSelectedParameterId", 0, kNoParamId, nullptr});
    }

    uint32_t MIDICCAssignmentParamChanged() override
    {
        const std::optional<uint32_t> id =
            GetReservedInternalParamId(ReservedInternalParam::kCurrentParamIdSelectedForMidiCCAssignment, 0);
        const BaseParameter* param = id ? FindParam(*id) : nullptr;
        if (param == nullptr)
            return kNoParamId;
        const ParamValue& value = param->GetValue();
        if (!value.IsFloat() && value.GetSize() != 4)
        {
            CLog::Log("midi", CLog::Error,
                      "MIDICCAssignmentParamChanged - current id selected has a size which is different of 4");
            return kNoParamId;
        }
        const float selected = value.GetFloat();
        if (selected == -1.0f)
            return kNoParamId;
        return static_cast<uint32_t>(static_cast<int64_t>(selected));
    }

    void BeginEdit(uint32_t origin, uint32_t paramId) override
    {
        mCalls.push_back({"BeginEdit", origin, paramId, nullptr});
        if (IsInternalParamId(paramId) || paramId >= kParamIdSlotStride)
            return;
        CLog::Log("parameters", CLog::Info, "[BeginEdit] ", paramId);
        if (mOpenGesture != kNoParamId && mOpenGesture != paramId)
            CLog::Log("parameters", CLog::Warning, "[BeginEdit] Currently editing param ", mOpenGesture,
                      " while receiving another param ", paramId);
        mOpenGesture = paramId;
    }

    void EndEdit(uint32_t origin, uint32_t paramId) override
    {
        mCalls.push_back({"EndEdit", origin, paramId, nullptr});
        if (paramId == mOpenGesture)
            mOpenGesture = kNoParamId;
    }

    bool SetParamValue(uint32_t origin, uint32_t paramId, ParamValue value) override
    {
        if (!IsMessageThread())
        {
            mPoster([this, origin, paramId, value = std::move(value)]() mutable {
                SetParamValue(origin, paramId, std::move(value));
            });
            return true;
        }
        uint32_t slot = 0;
        if (!mProxy.GetSlotIdFromParamId(paramId, slot))
            return false;
        BaseParameter* param = FindParam(paramId);
        if (param == nullptr)
            return false;
        mAppliedEdits.push_back({origin, paramId, value});
        const bool quiet = origin == kOriginPluginQuiet || origin == kOriginPresetLock;
        param->SetValue(std::move(value), origin, quiet ? ParamNotification::kNever : ParamNotification::kOnChange);
        return true;
    }

    void NotifyEditorValueEdited(uint32_t paramId, void* data) override
    {
        mCalls.push_back({"ValueEdited", 0, paramId, data});
    }
    void NotifyEditorGestureBegan(uint32_t paramId, void* data) override
    {
        mCalls.push_back({"GestureBegan", 0, paramId, data});
    }
    void NotifyEditorGestureEnded(uint32_t paramId, void* data) override
    {
        mCalls.push_back({"GestureEnded", 0, paramId, data});
    }

    void SetParamTitle(uint32_t paramId, const std::string& title) override
    {
        BaseParameter* param = FindParam(paramId);
        if (param == nullptr || param->GetName() == title)
            return;
        param->SetName(title.empty() ? GetDescriptor(paramId).mDisplayName : title);
        if (!IsInternalParamId(paramId) && mHasComponentHandler && !mLoading)
            ++mTitleRestartCount;
    }

    void SetParamDefaultNormalizedValue(uint32_t paramId, float value) override
    {
        if (BaseParameter* param = FindParam(paramId))
            param->SetDefaultNormalizedValue(value);
    }

    void SetParamMappedRange(uint32_t paramId, const MappingTools::MappedRange& range) override
    {
        if (FindParam(paramId) == nullptr)
            return;
        if (VstParam* vst = FindVstParam(paramId))
            vst->SetMappedRange(range);
        if (ParamDescriptor* descriptor = FindDescriptorForUpdate(paramId))
            CopyMappedRangeSettings(descriptor->mMapping, range);
    }

    void SetParamUnit(uint32_t paramId, const std::string& unit) override
    {
        BaseParameter* param = FindParam(paramId);
        if (param == nullptr)
            return;
        if (VstParam* vst = FindVstParam(paramId))
            vst->SetUnit(unit);
        else
            param->SetUnit(unit);
        if (ParamDescriptor* descriptor = FindDescriptorForUpdate(paramId))
            descriptor->mUnit = unit;
    }

    uint32_t RegisterController(uint32_t paramId, IParamListener* listener) override
    {
        if (paramId != kNoParamId)
            mNotifier.AddListener(paramId, listener, false);
        return mNextOrigin++;
    }

    void UnregisterController(uint32_t paramId, IParamListener* listener) override
    {
        if (paramId == kNoParamId)
            return;
        if (FindParam(paramId) == nullptr)
        {
            CLog::Log("internal", CLog::Error, "UnregisterController: no parameter ", paramId);
            return;
        }
        mNotifier.RemoveListener(paramId, listener);
    }

    void ChangeRegisteredController(IParamListener* listener, uint32_t oldParamId, uint32_t newParamId) override
    {
        if (oldParamId != kNoParamId)
        {
            if (FindParam(oldParamId) != nullptr)
                mNotifier.RemoveListener(oldParamId, listener);
            else
                CLog::Log("internal", CLog::Error, "ChangeRegisteredController: no parameter ", oldParamId);
        }
        if (newParamId != kNoParamId)
            mNotifier.AddListener(newParamId, listener, false);
    }

    ParamInterface& GetParamInterface(uint32_t paramId) override
    {
        BaseParameter* param = FindParam(paramId);
        if (param == nullptr)
        {
            CLog::Log("internal", CLog::Error, "paraminterface is null ", paramId);
            throw std::out_of_range("ParamInterface " + std::to_string(paramId) + " not found");
        }
        return *param;
    }

    const ParamInterface& GetParamInterface(uint32_t paramId) const override
    {
        return const_cast<TestParamManager*>(this)->GetParamInterface(paramId);
    }

    ParamInterface& AddParamListener(uint32_t paramId, IParamListener* listener) override
    {
        ParamInterface& param = GetParamInterface(paramId);
        mNotifier.AddListener(paramId, listener, IsBuildingSlot(GetSlotOfParamId(paramId)));
        return param;
    }

    bool AddReservedInternalParamListener(size_t index, uint32_t slot, IParamListener* listener) override
    {
        return AddIfPresent(GetReservedInternalParamId(index, slot), listener);
    }

    bool RemoveReservedInternalParamListener(size_t index, uint32_t slot, IParamListener* listener) override
    {
        return RemoveIfPresent(GetReservedInternalParamId(index, slot), listener);
    }

    bool AddOptionalReservedParamListener(size_t index, uint32_t slot, IParamListener* listener) override
    {
        return AddIfPresent(GetOptionalReservedParamId(index, slot), listener);
    }

    bool RemoveOptionalReservedParamListener(size_t index, uint32_t slot, IParamListener* listener) override
    {
        return RemoveIfPresent(GetOptionalReservedParamId(index, slot), listener);
    }

    ParamInterface* GetOptionalReservedParamInterface(size_t index, uint32_t slot) override
    {
        const std::optional<uint32_t> id = GetOptionalReservedParamId(index, slot);
        return id ? &GetParamInterface(*id) : nullptr;
    }

    const ParamInterface* GetOptionalReservedParamInterface(size_t index, uint32_t slot) const override
    {
        return const_cast<TestParamManager*>(this)->GetOptionalReservedParamInterface(index, slot);
    }

    ParamInterface& GetReservedVstParamInterface(size_t index, uint32_t slot) override
    {
        const std::optional<uint32_t> id = GetReservedVstParamId(index, slot);
        if (!id)
            throw std::out_of_range("ParamInterface for reserved vst " + NameAt(kReservedVstParamNames, index) +
                                    " not found");
        return GetParamInterface(*id);
    }

    ParamInterface& GetReservedInternalParamInterface(size_t index, uint32_t slot) override
    {
        const std::optional<uint32_t> id = GetReservedInternalParamId(index, slot);
        if (!id)
            throw std::out_of_range("ParamInterface for reserved internal " +
                                    NameAt(kReservedInternalParamNames, index) + " not found");
        return GetParamInterface(*id);
    }

    const ParamInterface& GetReservedVstParamInterface(size_t index, uint32_t slot) const override
    {
        return const_cast<TestParamManager*>(this)->GetReservedVstParamInterface(index, slot);
    }

    const ParamInterface& GetReservedInternalParamInterface(size_t index, uint32_t slot) const override
    {
        return const_cast<TestParamManager*>(this)->GetReservedInternalParamInterface(index, slot);
    }

    std::optional<uint32_t> GetOptionalReservedParamId(size_t index, uint32_t slot) const override
    {
        return slot < mSlots.size() ? Lookup(CurrentSlot(slot).mOptional, index) : std::nullopt;
    }

    std::optional<uint32_t> GetReservedInternalParamId(size_t index, uint32_t slot) const override
    {
        return slot < mSlots.size() ? Lookup(CurrentSlot(slot).mInternal, index) : std::nullopt;
    }

    std::optional<uint32_t> GetReservedVstParamId(size_t index, uint32_t slot) const override
    {
        return slot < mSlots.size() ? Lookup(CurrentSlot(slot).mVst, index) : std::nullopt;
    }

    bool HasReservedVstParam(size_t index, uint32_t slot) const override
    {
        return GetReservedVstParamId(index, slot).has_value();
    }
    bool HasReservedInternalParam(size_t index, uint32_t slot) const override
    {
        return GetReservedInternalParamId(index, slot).has_value();
    }

    const ParamDescriptor& GetDescriptor(uint32_t paramId) const override
    {
        const uint32_t slot = GetSlotOfParamId(paramId);
        if (slot >= mSlots.size())
            return mProxy.mDefaultDescriptor;
        return mProxy.GetDescriptor(paramId, CurrentSlot(slot).mInstrumentId);
    }

    bool IsLoading() const override { return mLoading; }
    bool ForwardToPresetManager(int32_t, int32_t, int32_t) override { return false; }
    void Reserved39() override {}

    void RemoveParamListener(uint32_t paramId, IParamListener* listener) override
    {
        if (FindParam(paramId) != nullptr)
            mNotifier.RemoveListener(paramId, listener);
    }

private:
    template <size_t N>
    static std::array<uint32_t, N> MakeAbsentIds()
    {
        std::array<uint32_t, N> ids;
        ids.fill(kNoParamId);
        return ids;
    }

    // One parameter set of a slot.
    struct Slot
    {
        int32_t mInstrumentId = 0;
        // Slot 0's host-visible parameters, owned by the host's container.
        std::unique_ptr<Steinberg::Vst::ParameterContainer> mHostParameters =
            std::make_unique<Steinberg::Vst::ParameterContainer>();
        // Slots 1 and 2's host-visible parameters.
        std::vector<VstParam> mVstParams;
        std::vector<InternalParam> mInternalParams;
        // The reserved tables: global ids, kNoParamId when absent.
        std::array<uint32_t, kReservedVstParamCount> mVst = MakeAbsentIds<kReservedVstParamCount>();
        std::array<uint32_t, kReservedInternalParamCount> mInternal = MakeAbsentIds<kReservedInternalParamCount>();
        std::array<uint32_t, kOptionalReservedParamCount> mOptional = MakeAbsentIds<kOptionalReservedParamCount>();
    };

    Slot& CurrentSlot(uint32_t slot) { return mBuilding[slot] ? mStagingSlots[slot] : mSlots[slot]; }
    const Slot& CurrentSlot(uint32_t slot) const { return mBuilding[slot] ? mStagingSlots[slot] : mSlots[slot]; }

    void BuildSlot(Slot& data, uint32_t slot, int32_t instrumentId)
    {
        data.mInstrumentId = instrumentId;
        data.mVstParams.clear();
        data.mInternalParams.clear();
        data.mHostParameters->removeAll();

        const InstrumentParamDesc* descriptors = InstrumentParamDescArray::GetInstance()->FindOrNull(instrumentId);
        if (descriptors != nullptr)
        {
            data.mVstParams.reserve(descriptors->mVstParamDescriptors.size());
            for (uint32_t i = 0; i < descriptors->mVstParamDescriptors.size(); ++i)
            {
                const uint32_t id = MakeVstParamId(slot, i);
                if (slot == 0)
                    data.mHostParameters->addParameter(
                        new VstParam(id, descriptors->mVstParamDescriptors[i], &mNotifier));
                else
                    data.mVstParams.emplace_back(id, descriptors->mVstParamDescriptors[i], &mNotifier);
            }
            data.mInternalParams.reserve(descriptors->mInternalParamDescriptors.size());
            for (uint32_t i = 0; i < descriptors->mInternalParamDescriptors.size(); ++i)
                data.mInternalParams.emplace_back(MakeInternalParamId(slot, i),
                                                  descriptors->mInternalParamDescriptors[i], &mNotifier);
        }
        BindTable(data.mOptional, kOptionalReservedParamNames, instrumentId, slot);
        BindTable(data.mVst, kReservedVstParamNames, instrumentId, slot);
        BindTable(data.mInternal, kReservedInternalParamNames, instrumentId, slot);
    }

    template <size_t N>
    static std::optional<uint32_t> Lookup(const std::array<uint32_t, N>& table, size_t index)
    {
        if (index >= N || table[index] == kNoParamId)
            return std::nullopt;
        return table[index];
    }

    template <size_t N>
    static std::string NameAt(const std::array<std::string_view, N>& names, size_t index)
    {
        return index < N ? std::string(names[index]) : std::string();
    }

    template <size_t N>
    static void BindTable(std::array<uint32_t, N>& table, const std::array<std::string_view, N>& names,
                          int32_t instrumentId, uint32_t slot)
    {
        for (size_t i = 0; i < N; ++i)
            table[i] = instrumentId == 0 ? kNoParamId
                                         : InstrumentParamDescArray::GetInstance()
                                               ->FindParamIdByName(instrumentId, slot, names[i])
                                               .value_or(kNoParamId);
    }

    ParamDescriptor* FindDescriptorForUpdate(uint32_t paramId)
    {
        const uint32_t slot = GetSlotOfParamId(paramId);
        InstrumentParamDesc* descriptors =
            InstrumentParamDescArray::GetInstance()->FindOrNull(CurrentSlot(slot).mInstrumentId);
        const uint32_t localIndex = GetLocalIndexOfParamId(paramId);
        if (descriptors == nullptr || !descriptors->IsIndexInRange(localIndex))
            return nullptr;
        return &descriptors->GetDescriptorForNorvaneMandatoryParameter(localIndex);
    }

    bool AddIfPresent(std::optional<uint32_t> paramId, IParamListener* listener)
    {
        if (!paramId || FindParam(*paramId) == nullptr)
            return false;
        AddParamListener(*paramId, listener);
        return true;
    }

    bool RemoveIfPresent(std::optional<uint32_t> paramId, IParamListener* listener)
    {
        if (!paramId || FindParam(*paramId) == nullptr)
            return false;
        RemoveParamListener(*paramId, listener);
        return true;
    }

    // Declared first: destroyed last, after every parameter that points to it.
    ParameterNotifier mNotifier;
    ManualMessageQueue mQueue;
    Poster mPoster;
    std::thread::id mMessageThread;
    InstrumentParamDescProxy mProxy;
    std::array<Slot, ParameterNotifier::kSlotCount> mSlots;
    std::array<Slot, ParameterNotifier::kSlotCount> mStagingSlots;
    std::array<bool, ParameterNotifier::kSlotCount> mBuilding{};
    TestMidiAssignmentManager mMidiAssignmentManager;
    uint32_t mNextOrigin = kFirstPrivateOrigin;
    uint32_t mLastSelectedParameterId = kNoParamId;
    uint32_t mOpenGesture = kNoParamId;
    bool mLoading = false;
    bool mHasComponentHandler = false;
    int mTitleRestartCount = 0;
    std::vector<AppliedEdit> mAppliedEdits;
    std::vector<Call> mCalls;
};

inline void TestMidiAssignmentManager::SetMidiAssignMode(bool on)
{
    mAssignMode = on;
    if (const std::optional<uint32_t> id = mManager.GetReservedInternalParamId(ReservedInternalParam::kMIDIAssign, 0))
        mManager.SetParamValue(kOriginBookkeeping, *id, ParamValue(on ? 1.0f : 0.0f));
}

inline void TestMidiAssignmentManager::SetMidiAssignmentSelectedParamId(uint32_t paramId, bool flag)
{
    const std::optional<uint32_t> id =
        mManager.GetReservedInternalParamId(ReservedInternalParam::kCurrentParamIdSelectedForMidiCCAssignment, 0);
    if (id)
        mManager.SetParamValue(kOriginBookkeeping, *id,
                               ParamValue(paramId == kNoParamId ? -1.0f : static_cast<float>(paramId)));
    mSelections.emplace_back(paramId, flag);
}

} // namespace Norvane::WrapperLib::testing
