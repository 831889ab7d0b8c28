// FakeParamActionHost: the plug-in object's face towards the parameter actions (IParamActionHost),
// for action tests. Parameters live in a TestParamManager; private origins come from its counter;
// the quiet-gate flags are plain members that tests set; the undo system and the preset manager
// are whatever the test installs (none by default); PostParamChange writes unless the value is
// already there; the engine processors are the host's own table, not the process-wide one.
//
//     TestParamManager manager;
//     FakeParamActionHost host(manager);
//     host.mPresetLoading = true;
//
// Test support only.
#pragma once

#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/actions/IParamActionHost.h"
#include "wrapperlib/src/testsupport/TestParamManager.h"

#include <array>
#include <stdexcept>

namespace Norvane::WrapperLib::testing {

class FakeParamActionHost : public IParamActionHost, public IParametersModifier
{
public:
    explicit FakeParamActionHost(TestParamManager& manager)
        : mManager(manager)
    {
    }

    // ----- IParamActionHost -----
    IParamManager& GetParamManager() override { return mManager; }
    IParametersModifier& GetParametersModifier() override { return *this; }
    uint32_t TakePrivateOrigin() override { return mManager.TakeNextOrigin(); }
    bool IsPresetLoading() const override { return mPresetLoading; }
    bool IsRestoringState() const override { return mRestoringState; }
    bool IsSlotBusy(uint32_t slot) const override { return slot < mSlotBusy.size() && mSlotBusy[slot]; }
    bool IsInitialised() const override { return mInitialised; }
    JuceNorvaneLib::IPresetManager* GetPresetManager() override { return mPresetManager; }
    JuceNorvaneLib::IUndoSystem* GetUndoSystem() override { return mUndoSystem; }
    bool PostParamChange(uint32_t origin, uint32_t paramId, ParamValue value) override
    {
        const std::optional<float> current = FindParamFloatValue(paramId);
        if (current && value.IsFloat() && *current == value.GetFloat())
            return true;
        return mManager.SetParamValue(origin, paramId, std::move(value));
    }
    const ProcessorDescriptors& GetProcessorDescriptors() const override { return mProcessorDescriptors; }

    // ----- IParametersModifier (the value reads) -----
    std::optional<float> FindParamFloatValue(uint32_t paramId) const override
    {
        try
        {
            const ParamValue& value = mManager.GetParamInterface(paramId).GetValue();
            return value.IsFloat() ? std::optional<float>(value.GetFloat()) : std::nullopt;
        }
        catch (const std::out_of_range&)
        {
            return std::nullopt;
        }
    }
    float GetParamValueAndChanged(uint32_t paramId, bool& changed) const override
    {
        changed = false;
        return GetParamFloatValue(paramId);
    }
    float GetParamFloatValue(uint32_t paramId) const override { return FindParamFloatValue(paramId).value_or(-1.0f); }
    bool InitDefaultPreset(const std::string&) override { return false; }
    VersionnedPresetConverter& GetPresetConverter() override { throw std::logic_error("no preset converter"); }
    bool IsSlotGuiVisible(uint32_t) const override { return false; }
    bool SlotHasInstrument(uint32_t slot) const override { return mManager.GetSlotInstrumentId(slot) != 0; }
    uint32_t GetSlotInstrumentId(uint32_t slot) const override
    {
        return static_cast<uint32_t>(mManager.GetSlotInstrumentId(slot));
    }
    void CommitShadowSlot(uint32_t, bool) override {}

    bool mPresetLoading = false;
    bool mRestoringState = false;
    std::array<bool, kSlotCount> mSlotBusy{};
    bool mInitialised = true;
    JuceNorvaneLib::IPresetManager* mPresetManager = nullptr;
    JuceNorvaneLib::IUndoSystem* mUndoSystem = nullptr;
    ProcessorDescriptors mProcessorDescriptors;

private:
    TestParamManager& mManager;
};

} // namespace Norvane::WrapperLib::testing
