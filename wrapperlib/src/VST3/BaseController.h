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
// The object grows by subsystem: bases and members of the parameter model, the presets, the
// MIDI configuration, the editor and the engine host join it with their code. Until then their
// operations answer as the SDK base does, or with kResultFalse / false / null.
//
// Lifetime: constructor, initialize, terminate and destructor run on the host's main thread, which
// the first object makes the module's JUCE message thread (BaseControllerInitFirst). process runs
// on the host's audio thread. No exception leaves a host call.
#pragma once

#include "wrapperlib/src/VST3/BaseControllerInitFirst.h"
#include "wrapperlib/src/VST3/IBaseController.h"
#include "wrapperlib/src/VST3/InstrumentSlot.h"
#include "wrapperlib/src/VST3/NKSInterfaces.h"
#include "wrapperlib/src/VST3/SingleComponentEffect.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/vstparameters.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace juce {
class Component;
}

namespace Norvane::JuceNorvaneLib::Performance {
class PerformanceManagerImpl;
class IPerformanceManager;
} // namespace Norvane::JuceNorvaneLib::Performance

namespace Norvane::WrapperLib {

class ContentLoader;
class JucedViewComp;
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

    // ----- IEditController2 -----
    Steinberg::tresult PLUGIN_API setKnobMode(Steinberg::Vst::KnobMode mode) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API openHelp(Steinberg::TBool onlyCheck) SMTG_OVERRIDE;
    // kResultOk; opening the about box (onlyCheck false) needs an open editor.
    Steinberg::tresult PLUGIN_API openAboutBox(Steinberg::TBool onlyCheck) SMTG_OVERRIDE;

    // ----- IUnitInfo -----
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
    virtual void CreatePresetBrowserController(const std::string& databasePath,
                                               const std::vector<std::string>& instrumentNames, bool useStore);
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
};

} // namespace Norvane::WrapperLib
