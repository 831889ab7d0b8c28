// IEngineHostController: what the engine manager asks of the plug-in object beyond its parameter
// values (those come through IParametersModifier).
//
// The plug-in object implements it and hands it to PlugInsManager::Init. It answers:
//   - the loading kind and the two per-slot loading-marker tables (VST and internal; kind 1
//     selects the internal table), whose parameter is held at 1.0 while a slot is bound;
//   - per slot, whether the audio thread should read back every engine-listener parameter, not
//     only the saved ones (IsEngineReadBackRequested);
//   - per slot, up to three controller values that follow every full send of values;
//   - the live parameter objects of a slot (SlotContext): current value and modified flag.
//
// Threading: IsEngineReadBackRequested is called on the audio thread (and the slot threads) and
// must not lock, allocate or block. Everything else is called on the control thread that binds a
// slot while the plug-in object holds that slot's lock.
#pragma once

#include "wrapperlib/src/Params/ParamValue.h"

#include <array>
#include <cstdint>
#include <optional>

namespace Norvane::WrapperLib {

/// The slot a binding works on: its instrument (index of the instrument table), its index and
/// the plug-in object's kind flag for the record. The parameter objects behind it are reached
/// through IEngineHostController::GetSlotParamValue and IsSlotParamModified.
struct SlotContext
{
    int32_t mInstrumentId = 0;
    uint32_t mSlotIndex = 0;
    bool mKind = false;
};

/// Up to three (global parameter id, value) pairs of a slot's controllers; an empty entry is
/// absent.
struct SlotControllerState
{
    struct Entry
    {
        uint32_t mParamId = 0;
        float mValue = 0.0f;
    };
    std::array<std::optional<Entry>, 3> mEntries;
};

/// Called three times around a full send of values (before collecting, after collecting, after
/// sending) when enabled.
struct BindingCallback
{
    void (*mFunction)(void* userData) = nullptr;
    void* mUserData = nullptr;
    bool mEnabled = false;

    void operator()() const
    {
        if (mEnabled && mFunction != nullptr)
            mFunction(mUserData);
    }
};

class IEngineHostController
{
public:
    /// Loading-marker tables have an entry for slots 0 to 2.
    static constexpr uint32_t kMarkerSlotCount = 3;

    virtual ~IEngineHostController() = default;

    /// 1 selects the internal loading-marker table, anything else the VST table.
    virtual uint32_t GetLoadingKind() const = 0;
    /// The slot's loading-marker parameter (global id) in the VST (`internalTable` false) or the
    /// internal table; -1 for none. Only asked for slots below kMarkerSlotCount.
    virtual int32_t GetLoadingMarkerParamId(bool internalTable, uint32_t slot) const = 0;
    /// Audio thread: read back all engine-listener parameters of the slot, not only the saved
    /// ones.
    virtual bool IsEngineReadBackRequested(uint32_t slot) const = 0;
    virtual SlotControllerState GetSlotControllerState(uint32_t slot) const = 0;
    /// The current value of the slot's parameter at `localIndex` (bit 31 for internal; slot 0's
    /// VST parameters are the plug-in's own store); null when there is no such object.
    virtual const ParamValue* GetSlotParamValue(const SlotContext& context, uint32_t localIndex) const = 0;
    /// Whether the parameter object was changed since its slot was loaded.
    virtual bool IsSlotParamModified(const SlotContext& context, uint32_t localIndex) const = 0;
    /// Message thread, after each output drain: applies the engine-driven parameter values that
    /// the engine manager collected.
    virtual void FlushEngineFeedback() = 0;
    /// Message thread: while a preset is being loaded into the slot for preview, the instrument
    /// of that preset (the preview instrument table); none otherwise.
    virtual std::optional<int32_t> GetPreviewInstrumentId(uint32_t slot) const = 0;
};

} // namespace Norvane::WrapperLib
