// BaseController: the whole VST3 plug-in in one object - the VST3 component, the audio processor
// and the edit controller at once (SingleComponentEffect) - plus the program's own interfaces
// through which the editor, the MIDI managers, the preset manager and NKS hosts reach it.
//
// The factory creates it as the product's subclass; the host owns it through reference counting
// (the FObject count; its last release deletes the object through the virtual destructor, also
// after a host connected it to itself). queryInterface answers IMidiMapping and the two NKS
// interfaces itself (one more reference, the facet, kResultOk) and hands every other id to the
// SingleComponentEffect, which keeps the class identity "SingleComponentEffect" (isA).
//
// The object grows by subsystem: bases and members of the presets, the MIDI configuration, the
// editor and the engine host join it with their code. Until then their operations answer as the
// SDK base does, or with kResultFalse / false / null.
//
// Life (BaseControllerLifecycle.cpp): the constructor finds the instrument's files beside the
// module (InitResourceFiles); initialize reads the content XML (once per process and path), builds
// slot 0's parameters (exactly the ones the host sees), binds the reserved parameter ids and
// detects the host; terminate undoes it in reverse, after which the object can be initialised
// again. The parameters (BaseControllerParams.cpp): per slot, internal parameters and VST
// parameters (slot 0's in the SDK's container), reached by id through IParamManager; a live and a
// shadow set, the shadow one used only on the preset loader's worker while the loader prepares a
// preset (loader state 1).
//
// Lifetime: constructor, initialize, terminate and destructor run on the host's main thread, which
// the first object makes the module's JUCE message thread (BaseControllerInitFirst). process runs
// on the host's audio thread. No exception leaves a host call.
#pragma once

#include "jucenorvanelib/src/Midi/IMidiAssignmentManager.h"
#include "jucenorvanelib/src/Preset/PresetData.h"
#include "jucenorvanelib/src/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/Params/IParamListener.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterNotifier.h"
#include "wrapperlib/src/VST3/BaseControllerInitFirst.h"
#include "wrapperlib/src/VST3/IBaseController.h"
#include "wrapperlib/src/VST3/InstrumentSlot.h"
#include "wrapperlib/src/VST3/NKSInterfaces.h"
#include "wrapperlib/src/VST3/ReservedParamTables.h"
#include "wrapperlib/src/VST3/SingleComponentEffect.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/vstparameters.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace juce {
class Component;
}

namespace Norvane::JuceNorvaneLib {
class IPresetManager;
struct VariationInfo;
} // namespace Norvane::JuceNorvaneLib

namespace Norvane::JuceNorvaneLib::Performance {
class PerformanceManagerImpl;
class IPerformanceManager;
} // namespace Norvane::JuceNorvaneLib::Performance

namespace Norvane::WrapperLib {

class BaseControllerMessageListener;
class ContentLoader;
class JucedViewComp;
class MessageThreadBridge;
class OutputHWManager;
class OutputMidiManager;
class ParamMappingMgr;
class ParamValue;
class ProcessDataManager;
class RemoteController;

// What an encoder movement of a hardware controller amounts to: whole steps and the fraction kept
// for the next movement.
struct EncoderStep
{
    int32_t mSteps = 0;
    float mFraction = 0.0f;
};

class BaseController : public BaseControllerInitFirst,
                       public Steinberg::Vst::SingleComponentEffect,
                       public Steinberg::Vst::IMidiMapping,
                       public IBaseController,
                       public IParamManager,
                       public JuceNorvaneLib::IMidiAssignmentManager,
                       public IParamListener,
                       public IParametersModifier,
                       public nks::INKS1Plugin,
                       public nks::INKSMetadataPlugin
{
public:
    static constexpr int32_t kSlotCount = 3;
    static constexpr int32_t kDefaultInstrumentId = 103;

    BaseController();
    ~BaseController() override;

    // ----- FUnknown -----
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return FObject::addRef(); }
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE;

    // ----- IPluginBase (BaseControllerLifecycle.cpp) -----
    // The start-up sequence; kResultOk, or kResultFalse when a step fails (logged). A second call
    // on an initialised object in a native host does nothing (kResultOk).
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
    // Undoes initialize in reverse; catches everything (kResultFalse after logging).
    Steinberg::tresult PLUGIN_API terminate() SMTG_OVERRIDE;

    // ----- IEditController (BaseControllerQueries.cpp) -----
    // 0.0 for -1 or an unknown id (nothing logged); otherwise the VST parameter's float value.
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                     Steinberg::Vst::ParamValue value) SMTG_OVERRIDE;

    // ----- IEditController2 -----
    Steinberg::tresult PLUGIN_API setKnobMode(Steinberg::Vst::KnobMode mode) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API openHelp(Steinberg::TBool onlyCheck) SMTG_OVERRIDE;
    // kResultOk; opening the about box (onlyCheck false) needs an open editor.
    Steinberg::tresult PLUGIN_API openAboutBox(Steinberg::TBool onlyCheck) SMTG_OVERRIDE;

    // ----- IUnitInfo -----
    // The unit of an event input channel: bus 0, channels 0..15 -> units 1..16 (kResultFalse and
    // `unitId` untouched otherwise). BaseControllerPrograms.cpp.
    Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                               Steinberg::int32 busIndex, Steinberg::int32 channel,
                                               Steinberg::Vst::UnitID& unitId) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setUnitProgramData(Steinberg::int32 listOrUnitId, Steinberg::int32 programIndex,
                                                     Steinberg::IBStream* data) SMTG_OVERRIDE;

    // ----- IMidiMapping -----
    // The parameter that the current MIDI configuration gives a controller; kResultFalse while
    // there is no MIDI configuration.
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                              Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                              Steinberg::Vst::ParamID& id) SMTG_OVERRIDE;

    // ----- nks::INKS1Plugin -----
    // A vendor call of an NKS host; 0 (not handled) until the NKS host notifier joins.
    Steinberg::int64 PLUGIN_API vendorSpecific(Steinberg::int32 opcode, Steinberg::int64 value,
                                               void* data) SMTG_OVERRIDE;

    // ----- nks::INKSMetadataPlugin -----
    // The NKS metadata document; kResultFalse until the parameter model joins.
    Steinberg::tresult PLUGIN_API writeMetadata(Steinberg::IBStream* stream) SMTG_OVERRIDE;

    // ----- IBaseController -----
    void InitResourceFiles(const std::string& baseName) override;
    bool BuildGUI(bool keepSizeCaches) override;
    bool RebuildGUI() override;
    JuceNorvaneLib::DeclarativeUI::UIBuilder* GetUIBuilder() override;
    const InstrumentParamDesc* GetCurrentInstrumentDescriptors() override;
    SlotData GetSlotData(int32_t slot) override;
    void UnloadSlotGUI(int32_t slot, bool notifyHidden) override;
    bool BuildSlotGUI(int32_t slot, const std::string& instrumentName, bool light, bool keepSizeCaches) override;
    std::string GetGUIErrorText(int32_t slot) override;
    bool SetMonoInputOutput(bool monoInput, bool monoOutput) override;
    bool setStateFromPresetData(const JuceNorvaneLib::PresetData& preset, bool restoreModified) override;
    void ResetMidiControllerParam() override;
    bool WasInitialStateApplied() override { return mInitialStateApplied; }
    bool HasAnyMappedParam() override;
    bool HasMappedInternalParam() override;
    bool GenerateMacro(int32_t n, int32_t options) override;
    void LoadMappingSlot(int32_t n, int32_t options) override;
    void GetCurrentPresetData(JuceNorvaneLib::PresetData& out) override;
    bool ExportParamNames(const std::string& path, int32_t slot) override;
    bool GetParamInfo(int32_t id, uint32_t& flags, int32_t& valueCount, std::string& title) override;
    bool ConsumeProcessingStarted() override { return mProcessingStarted.exchange(false); }
    void SetUndoRecording(bool enabled, bool clearHistory) override;
    bool IsUndoRecording() override { return mUndoRecording; }
    bool HasParam(const std::string& name) override;
    bool ParamHasFlag0x400(const std::string& name) override;
    bool ParamHasFlag0x01(const std::string& name) override;
    bool ParamHasFlag0x02Only(const std::string& name) override;
    bool ParamHasFlag0x100(const std::string& name) override;
    void Reserved30() override {}
    bool PrepareToSendToHardware(const JuceNorvaneLib::PresetData& preset, std::vector<std::string>& files,
                                 bool needsConversion) override;

    // ----- IParamManager (BaseControllerParams.cpp) -----
    JuceNorvaneLib::IMidiAssignmentManager* GetMidiAssignmentManager() override { return this; }
    void SetLastSelectedParameterId(uint32_t paramId, bool clearAssignment, bool syncAssignMode) override;
    void ClearLastSelectedParameterId() override;
    uint32_t MIDICCAssignmentParamChanged() override;
    void BeginEdit(uint32_t origin, uint32_t paramId) override;
    void EndEdit(uint32_t origin, uint32_t paramId) override;
    bool SetParamValue(uint32_t origin, uint32_t paramId, ParamValue value) override;
    void NotifyEditorValueEdited(uint32_t paramId, void* data) override;
    void NotifyEditorGestureBegan(uint32_t paramId, void* data) override;
    void NotifyEditorGestureEnded(uint32_t paramId, void* data) override;
    void SetParamTitle(uint32_t paramId, const std::string& title) override;
    void SetParamDefaultNormalizedValue(uint32_t paramId, float value) override;
    void SetParamMappedRange(uint32_t paramId, const MappingTools::MappedRange& range) override;
    void SetParamUnit(uint32_t paramId, const std::string& unit) override;
    uint32_t RegisterController(uint32_t paramId, IParamListener* listener) override;
    void UnregisterController(uint32_t paramId, IParamListener* listener) override;
    void ChangeRegisteredController(IParamListener* listener, uint32_t oldParamId, uint32_t newParamId) override;
    ParamInterface& GetParamInterface(uint32_t paramId) override;
    const ParamInterface& GetParamInterface(uint32_t paramId) const override;
    ParamInterface& AddParamListener(uint32_t paramId, IParamListener* listener) override;
    bool AddReservedInternalParamListener(size_t index, uint32_t slot, IParamListener* listener) override;
    bool RemoveReservedInternalParamListener(size_t index, uint32_t slot, IParamListener* listener) override;
    bool AddOptionalReservedParamListener(size_t index, uint32_t slot, IParamListener* listener) override;
    bool RemoveOptionalReservedParamListener(size_t index, uint32_t slot, IParamListener* listener) override;
    ParamInterface* GetOptionalReservedParamInterface(size_t index, uint32_t slot) override;
    const ParamInterface* GetOptionalReservedParamInterface(size_t index, uint32_t slot) const override;
    ParamInterface& GetReservedVstParamInterface(size_t index, uint32_t slot) override;
    ParamInterface& GetReservedInternalParamInterface(size_t index, uint32_t slot) override;
    const ParamInterface& GetReservedVstParamInterface(size_t index, uint32_t slot) const override;
    const ParamInterface& GetReservedInternalParamInterface(size_t index, uint32_t slot) const override;
    std::optional<uint32_t> GetOptionalReservedParamId(size_t index, uint32_t slot) const override;
    std::optional<uint32_t> GetReservedInternalParamId(size_t index, uint32_t slot) const override;
    std::optional<uint32_t> GetReservedVstParamId(size_t index, uint32_t slot) const override;
    bool HasReservedVstParam(size_t index, uint32_t slot) const override;
    bool HasReservedInternalParam(size_t index, uint32_t slot) const override;
    const ParamDescriptor& GetDescriptor(uint32_t paramId) const override;
    bool IsLoading() const override;
    bool ForwardToPresetManager(int32_t first, int32_t second, int32_t third) override;
    void Reserved39() override {}
    void RemoveParamListener(uint32_t paramId, IParamListener* listener) override;

    // ----- IMidiAssignmentManager -----
    bool IsMidiAssignMode() const override { return mMidiAssignMode; }
    // Writes "MIDI Assign" of slot 0 (1.0 or 0.0, origin 2) when the instrument has it.
    void SetMidiAssignMode(bool on) override;
    // Writes "CurrentParamIdSelectedForMidiCCAssignment" of slot 0 (the id, -1.0 for none).
    void SetMidiAssignmentSelectedParamId(uint32_t paramId, bool flag) override;

    // ----- IParamListener -----
    // Changes of slot 0's reserved parameters; the hardware-controller mapping joins here later.
    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override;

    // ----- IParametersModifier -----
    std::optional<float> FindParamFloatValue(uint32_t paramId) const override;
    float GetParamValueAndChanged(uint32_t paramId, bool& changed) const override;
    float GetParamFloatValue(uint32_t paramId) const override;
    void GetParamDataAndChanged(uint32_t paramId, uint64_t& size, const uint8_t*& data,
                                bool& changed) const override;
    bool GetParamDataPointer(uint32_t paramId, uint64_t& size, const uint8_t*& data) const override;
    // The bytes of a parameter's value (4 for a float); an empty view for an unknown id.
    std::string_view GetParamStringValue(uint32_t paramId) const;
    // Reads the default preset of a bank (DefaultPresetFiles.h) into the default preset record;
    // false when none was found or read. BaseControllerPresets.cpp.
    bool InitDefaultPreset(const std::string& bankName) override;
    // This product's converter: version 1, converts nothing.
    VersionnedPresetConverter& GetPresetConverter() override;
    // Converts a preset in place (for the preset wrapper and the hardware preset transfer) through
    // GetPresetConverter, with the context of its own part and the descriptors of `instrumentId`.
    bool ConvertPreset(JuceNorvaneLib::PresetData& preset, int32_t kind, int32_t instrumentId);
    bool IsSlotGuiVisible(uint32_t slot) const override;
    bool SlotHasInstrument(uint32_t slot) const override;
    uint32_t GetSlotInstrumentId(uint32_t slot) const override;
    bool IsLoaderContext() const override { return UsesShadowSet(); }
    // Makes the slot's prepared (shadow) parameter set live: records, reserved tables and the
    // notifier's staged listeners (slots 1 and 2; slot 0's host-visible container stays).
    void CommitShadowSlot(uint32_t slot, bool swap) override;

    // ----- Slot parameter sets (BaseControllerParams.cpp) -----
    // Creates the parameter objects of a slot from the instrument's descriptors (0: empties it) and
    // binds the slot's reserved ids. Building the instrument the slot already holds does nothing.
    bool BuildSlotParameters(const SlotData& slotData, int32_t instrumentId);
    // Re-announces the values of slot `slot` (0 or -1: every slot that needs it) to their
    // listeners with `kind` as the origin, then calls `done`.
    void NotifySlotParams(int32_t slot, int32_t kind, const std::function<void()>& done);
    // The parameter object of an id in a slot view, or null (logged: "Param not found (wrong id) ").
    BaseParameter* FindParam(const SlotData& slotData, uint32_t paramId) const;
    // The same through the view of the id's slot, live or shadow by the calling thread.
    BaseParameter* FindParam(uint32_t paramId) const;
    // The reserved id tables of the calling thread's set (live, or shadow on the loader's worker).
    const ReservedParamTables& GetReservedTables() const { return mReservedTables[UsesShadowSet() ? 1 : 0]; }
    ReservedParamTables& GetReservedTables(bool shadow) { return mReservedTables[shadow ? 1 : 0]; }
    ParameterNotifier& GetParameterNotifier() { return mParameterNotifier; }

    // ----- The preset loader's worker (until the preset manager joins, tests drive these) -----
    // Marks the calling thread as the asynchronous preset loader's worker (thread-local).
    static void SetPresetLoaderWorkerThread(bool isWorker);
    static bool IsPresetLoaderWorkerThread();
    // The loader's state; 1 while it prepares a preset in the shadow set.
    void SetPresetLoaderState(int32_t state) { mPresetLoaderState.store(state); }
    // Whether the calling thread works on the shadow set.
    bool UsesShadowSet() const;

    // ----- Life -----
    bool IsInitialized() const { return mIsInitialized.load(); }
    bool IsTerminating() const { return mIsTerminating.load(); }
    const std::string& GetParamXMLPath() const { return mParamXML; }
    const std::string& GetActionsXMLPath() const { return mActionsXML; }
    const std::string& GetControllersMidiXMLPath() const { return mControllersMidiXML; }
    const std::string& GetGUIXMLPath() const { return mGUIXML; }
    // The name of the module file without a leading "lib" (the base of InitResourceFiles).
    static std::string ModuleBaseFileName(const std::string& modulePath);
    // The "tmp" folder that initialize creates beside the resources folder.
    const std::string& GetTmpFolder() const { return mTmpFolder; }
    std::optional<uint32_t> GetPanicParamId() const { return mPanicParamId; }
    // The MIDI controller chosen at start-up (empty when none was).
    const std::string& GetMidiControllerName() const { return mMidiControllerName; }
    // The controller to select: with no output device the stored preference when it is one of the
    // generic controllers, else "Generic MIDI Controller"; with two or more devices and a
    // preference the current controller; otherwise the first device.
    static std::string ChooseMidiControllerName(const std::vector<std::string>& devices,
                                                const std::string& preference,
                                                const std::string& currentControllerName);

    // Speaks `text` through JUCE's accessibility announcements while the process-wide flag is set
    // (JUCE announces nothing on Linux). Message thread. BaseControllerServices.cpp.
    static void AccessibilityAnnounce(std::string_view text);

    // ----- Accessibility state -----
    // Writes "1" or "0" to the state file (replacing it; nothing when it cannot be written) and sets
    // the process-wide accessibility flag.
    void SaveAccessibilityState(bool enabled);
    // Present when the file can be read: true when its first line is exactly "1".
    std::optional<bool> LoadAccessibilityState() const;
    const std::string& GetAccessibilityStatePath() const { return mAccessibilityStatePath; }
    // The flag shared by every plug-in object of the process (false at load).
    static bool IsAccessibilityEnabled();

    // ----- The object's own virtual operations -----
    // Whether the host is the maker's AAX adapter (a product may answer differently).
    virtual bool IsAAXHost();
    // Sends a value from the editor to the engine.
    virtual void SendParamToProcessorFromUI(int32_t id, const ParamValue& value);
    // A preset browser event from a hardware controller; true when it was taken.
    virtual bool HandleBrowserEvent(int32_t event, int32_t a, int32_t b);
    virtual ParamMappingMgr* GetParamMappingMgr();
    // The steps of an encoder movement of `delta` (no steps until the MIDI controllers join).
    virtual EncoderStep GetEncoderStep(int32_t delta);
    // Re-announces a slot's parameter values to their listeners.
    virtual void RefreshSlot(int32_t slot, int32_t kind, bool done);
    virtual void PostControllerMessage(int32_t type, int32_t id, float value);
    virtual void SetGUIVisible(bool visible);
    // The parameter id that the current MIDI configuration gives a controller, or -1.
    virtual int32_t GetParamOfController(int32_t controller, int32_t channel);
    virtual bool CanLearnController(int32_t controller, int32_t channel);
    virtual void LearnControllerFromCC(int32_t controller, int32_t channel);
    virtual bool GetParamFromRpnMessage(int32_t& outId, float& outValue, const uint8_t* message);
    // Makes a UI builder for a slot and returns it to the caller.
    virtual JuceNorvaneLib::DeclarativeUI::UIBuilder* NewUIBuilder(int32_t slot, const std::string& name,
                                                                    juce::Component* parent);
    virtual void CreateViewComponent();
    // Makes the UI builder of a slot and keeps it in the slot's record.
    virtual void MakeUIBuilder(int32_t slot, const std::string& name, juce::Component* parent);
    // Makes the preset browser controller and hands it to the preset manager (kept by the object
    // while there is no preset manager), then starts it.
    virtual void CreatePresetBrowserController(const std::string& databasePath,
                                               const std::vector<std::string>& instrumentNames, bool useStore);
    // The preset manager; null until the object has one.
    virtual JuceNorvaneLib::IPresetManager* GetPresetManager();
    // The browser controller: the preset manager's when there is a preset manager (null when it has
    // none), else the one the object keeps.
    JuceNorvaneLib::PresetBrowserController* GetPresetBrowserController();
    virtual bool UseSoundStoreController();
    // Clears the SDK base's unit list and program-list list (not the program-list index map).
    virtual void ClearUnitsAndProgramLists();
    virtual void RefreshHardwareBrowser();
    // Whether the audio path copies its input to its output while it cannot process.
    virtual bool PassesInputThrough();
    virtual void ShowHardwareText(const std::string& text);
    virtual void CreateOutputMidiManager();
    virtual void CreateOutputHWManager();
    // A content loader for an instrument's parameter XML; the caller owns it.
    virtual ContentLoader* CreateContentLoader(int32_t instrumentId, bool option,
                                               const std::vector<std::string>& list);
    virtual void DumpNKSMetadata();
    virtual void CreateRemoteController();
    // Creates the engine host; false when it failed.
    virtual bool InitProcessing();
    virtual ProcessDataManager* CreateProcessDataManager();

    // ----- The message thread (BaseControllerMessages.cpp) -----
    // Hands work to the message thread as a posted message (types of
    // BaseControllerMessageListener::MessageType): off the message thread it is queued; on it, or
    // while there is no message manager or listener, it runs at once inside the caller.
    void PostToMessageThread(int32_t type, int32_t first, int32_t second, ParamValue value);
    // The work of a posted message; unknown types do nothing. Message thread.
    virtual void HandlePostedMessage(int32_t type, int32_t first, int32_t second, const ParamValue& value);
    // The work of the listener's numbered timers. Message thread.
    virtual void HandleTimer(int32_t timerId);
    // A parameter change with the edit rules of a posted change; until those join, SetParamValue.
    virtual bool PostParamChange(uint32_t origin, uint32_t paramId, ParamValue value);
    // Applies the state that setState received (posted after a successful read).
    virtual void ApplyReceivedState();
    // The editor's message about an unsupported sample rate.
    virtual void ShowUnsupportedSampleRateMessage();
    // Loads the default preset of the bus layout `value` (1.0 "Mono", 0.5 "MonoToStereo", 0.0
    // "Stereo" - the last only in hosts of category 10) unless a state was received.
    void LoadMonoStereoDefaultPreset(const ParamValue& value);
    // Writes `value` to slot 0's internal parameters named "Variations" (origin 2).
    void SetVariations(float value);
    // With a preset manager and a variation row: the current preset identity's variation index
    // becomes trunc((number of names - 1) * value), stored back as kind 103.
    void UpdatePresetVariation(float value, const JuceNorvaneLib::VariationInfo* variations);
    OutputMidiManager* GetOutputMidiManager() { return mOutputMidiManager.get(); }
    OutputHWManager* GetOutputHWManager() { return mOutputHWManager.get(); }
    BaseControllerMessageListener* GetMessageListener() { return mMessageListener.get(); }
    MessageThreadBridge* GetMessageThreadBridge() { return mMessageThreadBridge.get(); }
    // Whether setState read a state successfully (then no default preset is loaded over it).
    bool IsStateReceived() const { return mStateReceived.load(); }
    const JuceNorvaneLib::PresetData& GetDefaultPreset() const { return mDefaultPreset; }
    // The presets root folder (the preset model's); the preset database lies in it ("db.db3").
    virtual std::string GetPresetsRoot();

    // ----- Host identification -----
    bool IsAUWrapperHost() const;
    bool IsVST2WrapperHost() const;
    bool IsStandaloneHost() const;
    // True when the host is none of the maker's four wrappers.
    bool IsNativeVST3Host();
    const std::string& GetHostName() const { return mHostName; }
    int32_t GetHostCategory() const { return mHostCategory; }
    // The host application told from the running executable (GUI/HostDetection.h), read anew on
    // every call; any thread.
    static int32_t DetectHost();
    // The display name of a host id; id 0 gives the running executable's file name. (The name the
    // host reports of itself is GetHostName() above.)
    static std::string GetHostName(int32_t hostId);
    static bool IsAbletonLiveHost(int32_t hostId);

    // ----- Editor services -----
    // Plays (on) or releases a note of the on-screen keyboard: the keyboard-note parameter
    // "KeyboardNote1" + noteOffset. A release of a note that is already off is skipped unless
    // forced. Does nothing until the parameter model joins. Message thread.
    virtual void PlayKeyboardNote(int32_t noteOffset, bool on, bool force);
    // Recomputes the NKS key colours that depend on a parameter, all keys for -1. Does nothing
    // until the NKS host notifier joins. Message thread.
    virtual void UpdateNKSKeyColors(int32_t paramId);
    // One-shot timer that runs the first key-colour update in NKS hosts (GUI/NKSColorUpdaterTimer.h).
    class NKSColorUpdaterTimer;

    JuceNorvaneLib::Performance::IPerformanceManager* GetPerformanceManager();

protected:
    // The engine slot lock of the engine host joins with it; until then the steps that hold it
    // (binding the engine parameters, applying the slot preferences) run unlocked.
    virtual void BindEngineParameters(const SlotData& slotData);
    virtual void ApplySlotPreferences(int32_t slot);
    virtual void SaveSlotPreferences(int32_t slot);
    virtual void LoadSlotPreferences(int32_t slot);
    // Decides the instruments the preset browser shows (the "database" element of the GUI XML) and
    // the database path (presets root + "/db.db3"), then creates the browser controller; false
    // when the GUI XML cannot be read or has no "rootnode". Unknown instrument names throw
    // CException. The ids are appended to `instrumentIds`. BaseControllerPresets.cpp.
    virtual bool SetupPresetDatabase(std::vector<int32_t>& instrumentIds);
    bool SetupPresetDatabase()
    {
        mBrowserInstrumentIds.clear();
        return SetupPresetDatabase(mBrowserInstrumentIds);
    }
    virtual void BuildProgramLists();
    virtual void LoadActions(const SlotData& slotData, const std::string& actionsFile);
    // Writes "SlotActive<part>" (1.0 when `active` - an instrument id - is not 0) and logs it. Part
    // n is slot n - 1: initialize passes (n, instrument of slot n - 1), a committed slot s passes
    // (s + 1, its instrument).
    virtual void SetSlotActive(int32_t part, int32_t active);
    // Joins and leaves the JUCE GUI instances of the process (the editor's toolkit).
    void StartGUI();
    void StopGUI();
    // Chooses the MIDI controller and writes it into "MIDI Controller" (when one of its values) and
    // the MIDI configuration.
    void SelectMidiController(const std::vector<std::string>& devices, const std::string& currentName);
    // Posts the "Boot first message" measure to the message thread (the process's first object).
    void PostBootFirstMessage();
    // Creates the "tmp" folder beside the resources folder (mTmpFolder).
    void CreateTmpFolder();
    // Start-up of the accessibility flag: from the state file when it can be read (then also into
    // "EnableAccessibility"), else the file is written from the parameter.
    void InitAccessibility();
    // The listener registrations of initialize: slot 0's reserved parameters.
    void RegisterReservedParamListeners();
    // Registers this object once on `count` consecutive ids from `first` that name parameters.
    void RegisterOnIds(uint32_t first, uint32_t count);
    // Clears the data-valued internal parameters of the slots (terminate).
    void ClearDataParameters();
    [[noreturn]] void ThrowParamNotFound(uint32_t paramId) const;

    ParameterNotifier mParameterNotifier;
    std::unique_ptr<JuceNorvaneLib::Performance::PerformanceManagerImpl> mPerformanceManager;
    std::string mParamXML;
    std::string mActionsXML;
    std::string mControllersMidiXML;
    std::string mGUIXML;
    Steinberg::Vst::EditorView* mPlugView = nullptr; // set by createView, cleared by editorDestroyed
    std::array<InstrumentSlot, kSlotCount> mSlots;
    std::array<InstrumentSlot, kSlotCount> mLoaderSlots;
    Steinberg::Vst::ParameterContainer mLoaderParameters;
    std::array<std::atomic<uint8_t>, kSlotCount> mGuiVisible{};
    std::string mHostName;     // the host's application name, UTF-8
    int32_t mHostCategory = 0; // from the detected host kind
    int32_t mInstrumentId = 0;
    bool mUndoRecording = true;
    std::string mInstrumentVersion;
    bool mInitialStateApplied = true;
    bool mBindingParameters = false;
    std::atomic<bool> mProcessingStarted{false};
    std::atomic<bool> mSlotsActive{false};
    bool mSampleRateSupported = true;
    float mMinSampleRate = 44100.0f;
    float mMaxSampleRate = 384000.0f;

    std::atomic<bool> mIsInitialized{false};
    std::atomic<bool> mIsTerminating{false};
    std::array<ReservedParamTables, 2> mReservedTables; // live, shadow
    InstrumentParamDescProxy mDescriptorProxy;
    std::unique_ptr<ContentLoader> mContentLoader;
    std::vector<std::string> mControllerNames; // from the controllers MIDI file
    std::string mAccessibilityStatePath;
    std::string mTmpFolder;
    std::string mMidiControllerName;
    std::optional<uint32_t> mPanicParamId;
    std::atomic<int32_t> mPresetLoaderState{0};
    bool mPresetLoading = false;
    bool mMidiAssignMode = false;
    bool mSelectingPart = false;
    uint32_t mLastSelectedParameterId = kNoParamId;
    // The running registration count of RegisterController (private origins from 13).
    uint32_t mNextRegistration = 13;
    Steinberg::FUnknown* mNKSHost = nullptr;
    // The instruments the preset browser shows (SetupPresetDatabase).
    std::vector<int32_t> mBrowserInstrumentIds;
    // The browser controller made while there is no preset manager to hold it.
    std::unique_ptr<JuceNorvaneLib::PresetBrowserController> mOwnPresetBrowserController;
    std::unique_ptr<OutputMidiManager> mOutputMidiManager;
    std::unique_ptr<OutputHWManager> mOutputHWManager;
    std::unique_ptr<BaseControllerMessageListener> mMessageListener;
    std::unique_ptr<MessageThreadBridge> mMessageThreadBridge;
    std::atomic<bool> mStateReceived{false};
    // The default preset of the current bank, read by InitDefaultPreset.
    JuceNorvaneLib::PresetData mDefaultPreset;
    // Cleared by the destructor: work posted to the message thread checks it before touching us.
    std::shared_ptr<std::atomic<bool>> mAlive = std::make_shared<std::atomic<bool>>(true);
};

} // namespace Norvane::WrapperLib
