// IParametersModifier: the plug-in object's internal view of raw parameter values and of its
// processor slots, used by the parameter actions and the preset model.
//
// Value reads do not throw: an unknown id (or 0xFFFFFFFF) gives an empty optional, -1.0, or a null
// pointer with size 0. The slot queries read the staging set while a new set of instruments is
// being built on the calling thread (the asynchronous preset loader), else the active set.
//
// Threading: the value reads and slot queries may run on the preset loader's worker thread; the
// rest on the message thread or while the plug-in initialises.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Norvane::WrapperLib {

class PolyLimiter;
class VersionnedPresetConverter;

class IParametersModifier
{
public:
    virtual ~IParametersModifier() = default;

    // The float value; empty when the parameter is unknown or holds data.
    virtual std::optional<float> FindParamFloatValue(uint32_t paramId) const = 0;
    // GetFloat of the value, and the parameter's pending-notification flag; -1.0 for an unknown id.
    virtual float GetParamValueAndChanged(uint32_t paramId, bool& changed) const = 0;
    // The value when it is a float; -1.0 for an unknown id or a data value.
    virtual float GetParamFloatValue(uint32_t paramId) const = 0;
    // The value's bytes, size (4 for a float) and pending flag; 0, null, false when unknown.
    virtual void GetParamDataAndChanged(uint32_t paramId, uint64_t& size, const uint8_t*& data, bool& changed) const
    {
        (void)paramId;
        size = 0;
        data = nullptr;
        changed = false;
    }
    // The same without the pending flag; false (0, null) when unknown.
    virtual bool GetParamDataPointer(uint32_t paramId, uint64_t& size, const uint8_t*& data) const
    {
        (void)paramId;
        size = 0;
        data = nullptr;
        return false;
    }
    // Loads the featured default preset of a bank into the plug-in object's default preset.
    virtual bool InitDefaultPreset(const std::string& bankName) = 0;
    virtual VersionnedPresetConverter& GetPresetConverter() = 0;
    // Whether the slot's editor is on screen (also written into "GUI Visible").
    virtual bool IsSlotGuiVisible(uint32_t slot) const = 0;
    virtual bool SlotHasInstrument(uint32_t slot) const = 0;
    virtual uint32_t GetSlotInstrumentId(uint32_t slot) const = 0;
    // True while a new parameter set is being built on the calling thread.
    virtual bool IsLoaderContext() const { return false; }
    // The slot's poly limiter; null for slot 3 or above or without one.
    virtual PolyLimiter* GetPolyLimiter(uint32_t slot)
    {
        (void)slot;
        return nullptr;
    }
    // Switches the slot to its newly built parameter set (`swap`) and commits it.
    virtual void CommitShadowSlot(uint32_t slot, bool swap) = 0;
    // The installed content changed: reload the sound store's pack list and tell the preset side
    // (on the message thread).
    virtual void OnContentChanged() {}
    // Gives every slot's samples manager the sample folder of the current preset pack.
    virtual void UpdateSampleFolders() {}
};

} // namespace Norvane::WrapperLib
