// IParamActionHost: what the parameter actions need of the plug-in object. The plug-in object
// implements it; tests fake it.
//
// Besides the parameter manager and the raw value reads, it exposes the state that decides the
// actions' quiet gate (QuietGate.h): the preset-loading and state-restoring flags, the busy flags
// of the three processor slots and the undo system.
//
// Threading: message thread, or the thread that reads an actions file.
#pragma once

#include "wrapperlib/src/NorvaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/Params/ParamValue.h"

#include <cstdint>

namespace Norvane::JuceNorvaneLib {
class IPresetManager;
class IUndoSystem;
} // namespace Norvane::JuceNorvaneLib

namespace Norvane::WrapperLib {

class IParamManager;
class IParametersModifier;

class IParamActionHost
{
public:
    static constexpr uint32_t kSlotCount = 3;

    virtual ~IParamActionHost() = default;

    virtual IParamManager& GetParamManager() = 0;
    virtual IParametersModifier& GetParametersModifier() = 0;

    // The next private change origin (13, 14, ...), from the counter that also numbers the editor's
    // controllers (`IParamManager::RegisterController`); never reused.
    virtual uint32_t TakePrivateOrigin() = 0;

    // A preset is being loaded (the plug-in object's `PresetLoading` flag).
    virtual bool IsPresetLoading() const = 0;
    // A saved state is being applied (`setStateFromPresetData`).
    virtual bool IsRestoringState() const = 0;
    // The busy flag of processor slot 0, 1 or 2.
    virtual bool IsSlotBusy(uint32_t slot) const = 0;
    // The plug-in object has finished its initialisation.
    virtual bool IsInitialised() const = 0;

    // Null when the plug-in object has none (yet).
    virtual JuceNorvaneLib::IPresetManager* GetPresetManager() = 0;
    virtual JuceNorvaneLib::IUndoSystem* GetUndoSystem() = 0;

    // Writes a parameter unless it already holds the value (see IParamManager::SetParamValue for
    // threads); false when the kinds differ or the parameter does not exist.
    virtual bool PostParamChange(uint32_t origin, uint32_t paramId, ParamValue value) = 0;

    // The engine processors that the instrument's content file declares.
    virtual const ProcessorDescriptors& GetProcessorDescriptors() const { return *ProcessorDescriptors::GetInstance(); }
};

} // namespace Norvane::WrapperLib
