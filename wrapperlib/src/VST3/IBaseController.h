// IBaseController: the plug-in object's service interface for the rest of the plug-in module (the
// editor, the UI builders, the preset browser, the remote console). Operations are appended,
// never reordered.
//
// Threading: the message thread, unless an operation says otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib {
class PresetData;
namespace DeclarativeUI {
class UIBuilder;
}
} // namespace Norvane::JuceNorvaneLib

namespace Norvane::WrapperLib {

class InstrumentParamDesc;
struct SlotData;

class IBaseController
{
public:
    virtual ~IBaseController() = default;

    // Forms the instrument's parameter, actions, controller-MIDI and GUI file paths from the
    // module's file name.
    virtual void InitResourceFiles(const std::string& baseName) = 0;
    virtual bool BuildGUI(bool keepSizeCaches) = 0;
    virtual bool RebuildGUI() = 0;
    // Slot 0's UI builder; null while there is none.
    virtual JuceNorvaneLib::DeclarativeUI::UIBuilder* GetUIBuilder() = 0;
    // The parameter descriptors of the object's instrument; null while it has none.
    virtual const InstrumentParamDesc* GetCurrentInstrumentDescriptors() = 0;
    // The live or shadow view of a slot, whichever the calling thread uses.
    virtual SlotData GetSlotData(int32_t slot) = 0;
    virtual void UnloadSlotGUI(int32_t slot, bool notifyHidden) = 0;
    virtual bool BuildSlotGUI(int32_t slot, const std::string& instrumentName, bool light, bool keepSizeCaches) = 0;
    virtual std::string GetGUIErrorText(int32_t slot) = 0;
    virtual bool SetMonoInputOutput(bool monoInput, bool monoOutput) = 0;
    virtual bool setStateFromPresetData(const JuceNorvaneLib::PresetData& preset, bool restoreModified) = 0;
    virtual void ResetMidiControllerParam() = 0;
    // Whether applying the starting values at initialisation succeeded.
    virtual bool WasInitialStateApplied() = 0;
    virtual bool HasAnyMappedParam() = 0;
    virtual bool HasMappedInternalParam() = 0;
    virtual bool GenerateMacro(int32_t n, int32_t options) = 0;
    virtual void LoadMappingSlot(int32_t n, int32_t options) = 0;
    virtual void GetCurrentPresetData(JuceNorvaneLib::PresetData& out) = 0;
    virtual bool ExportParamNames(const std::string& path, int32_t slot) = 0;
    virtual bool GetParamInfo(int32_t id, uint32_t& flags, int32_t& valueCount, std::string& title) = 0;
    // True once after processing started (reads and clears the flag).
    virtual bool ConsumeProcessingStarted() = 0;
    virtual void SetUndoRecording(bool enabled, bool clearHistory) = 0;
    virtual bool IsUndoRecording() = 0;
    // Descriptor queries by parameter name.
    virtual bool HasParam(const std::string& name) = 0;
    virtual bool ParamHasFlag0x400(const std::string& name) = 0;
    virtual bool ParamHasFlag0x01(const std::string& name) = 0;
    virtual bool ParamHasFlag0x02Only(const std::string& name) = 0;
    virtual bool ParamHasFlag0x100(const std::string& name) = 0;
    virtual void Reserved30() = 0;
    virtual bool PrepareToSendToHardware(const JuceNorvaneLib::PresetData& preset, std::vector<std::string>& files,
                                         bool needsConversion) = 0;
};

} // namespace Norvane::WrapperLib
