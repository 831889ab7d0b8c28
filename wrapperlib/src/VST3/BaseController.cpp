#include "wrapperlib/src/VST3/BaseController.h"

#include "wrapperlib/src/GUI/HostDetection.h"
#include "wrapperlib/src/Midi/OutputHWManager.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/VST3/HostIdentification.h"
#include "wrapperlib/src/VST3/MessageThreadBridge.h"

#include "jucenorvanelib/src/Preset/IPresetManager.h"
#include "jucenorvanelib/src/PresetBrowser/InMemoryPresetBrowserController.h"

#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"
#include "jucenorvanelib/src/Performance/PerformanceManagerImpl.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace Norvane::WrapperLib {

using namespace Steinberg;

// Entry and exit traces: "In : " / "Out : " + "File.cpp:line [function] " + details.
// The line numbers are fixed: log readers match them.
#define BASECONTROLLER_TRACE_AT(category, direction, line, function, ...)                                          \
    CLog::Log((category), CLog::Debug, direction, ::CLogDetail::BaseName(__FILE__), ":", line, " [", function, "] " \
              __VA_OPT__(, ) __VA_ARGS__)

BaseController::BaseController()
    : mPerformanceManager(std::make_unique<JuceNorvaneLib::Performance::PerformanceManagerImpl>())
{
    // The descriptor array always knows the default instrument (its entry stays empty until a
    // content file is read).
    InstrumentParamDescArray* descriptors = InstrumentParamDescArray::GetInstance();
    if (!descriptors->Contains(kDefaultInstrumentId))
        descriptors->CreateInstrument(kDefaultInstrumentId);

    // The first object of the process loads "log.conf" through the resource search list.
    LoadLogConf();
    BASECONTROLLER_TRACE_AT("init", "In : ", 487, "BaseController", static_cast<const void*>(this));
    if (BaseControllerInitFirst::GetLiveCount() == 1)
        PostBootFirstMessage();

    InitResourceFiles(ModuleBaseFileName(Resources::GetModulePath()));
    mAccessibilityStatePath = Resources::GetInstance()->GetProgramDataPath() + "/Norvane/AccessibilityState.txt";
}

BaseController::~BaseController()
{
    // First: messages still queued for the listener are dropped with it.
    mMessageListener.reset();
    mAlive->store(false);
    try
    {
        BASECONTROLLER_TRACE_AT("exit", "In : ", 586, "~BaseController", static_cast<const void*>(this),
                                " FirstCtorLastDtor::Id ", BaseControllerInitFirst::GetLiveCount());
        if (mPlugView != nullptr)
            CLog::Log("internal", CLog::Error, "Condition failed  => ", "mPlugView == 0", "\n", "in file : ",
                      ::CLogDetail::BaseName(__FILE__), ":", "587", "\n",
                      "PlugView should have been reset in terminate");
        if (mNKSHost != nullptr)
            mNKSHost->release();
        mNKSHost = nullptr;
    }
    catch (...)
    {
    }
    // The last object destroys the logger (it is made again on next use).
    ReleaseLogConf();
}

namespace {

// The module's load: the first use of the steady clock when the module's statics are made.
const std::chrono::steady_clock::time_point gModuleLoadTime = std::chrono::steady_clock::now();

std::atomic<uint8_t> gAccessibilityEnabled{0};

} // namespace

void BaseController::PostBootFirstMessage()
{
    // The time from the module's load to the first message the message thread runs.
    std::shared_ptr<std::atomic<bool>> alive = mAlive;
    juce::MessageManager::callAsync([this, alive] {
        if (!alive->load() || mPerformanceManager == nullptr)
            return;
        const auto elapsed = std::chrono::steady_clock::now() - gModuleLoadTime;
        const float seconds =
            static_cast<float>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) * 1e-9f;
        mPerformanceManager->AddNamedDataPoint("Boot first message", "s", seconds);
    });
}

// ----- Instrument files -----

std::string BaseController::ModuleBaseFileName(const std::string& modulePath)
{
    std::string name = std::filesystem::path(modulePath).filename().string();
    if (name.rfind("lib", 0) == 0)
        name.erase(0, 3);
    return name;
}

namespace {

// The name without its extension: the part after the last "." when that "." follows the last
// path separator.
std::string WithoutExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    const size_t separator = name.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return name;
    return name.substr(0, dot);
}

std::string FolderOf(const std::string& path)
{
    return path.empty() ? std::string() : std::filesystem::path(path).parent_path().string();
}

// The full path of a resource found through the resource search list, or empty.
std::string FindResourceFile(const std::string& name)
{
    std::string folder;
    if (!Resources::GetInstance()->FindFile(name, folder, false))
        return {};
    return folder + name;
}

void LogFileNotFound(const char* line, const char* fileKey, const std::string& fileName, const char* pathKey,
                     const std::string& path)
{
    CLog::Log("description", CLog::Error, "Condition failed  => ", "fileStatus", "\n", "in file : ",
              ::CLogDetail::BaseName(__FILE__), ":", line, "\n", "[XML] File not found, unlock and exit.", "\n",
              "[LOG] ## ", fileKey, " = ", fileName, "\n", "[LOG] ## ", pathKey, " = ", path);
}

} // namespace

void BaseController::InitResourceFiles(const std::string& baseName)
{
    const std::string base = WithoutExtension(baseName);

    mParamXML = FindResourceFile(base + ".xml");
    if (mParamXML.empty())
        LogFileNotFound("539", "filename", base + ".xml", "mParamXML", mParamXML);

    mActionsXML = FindResourceFile(base + "_actions.xml");
    if (mActionsXML.empty())
        CLog::Log("description", CLog::Notice, "There's no parameter actions XML.");

    const std::string folder = FolderOf(mParamXML);
    mControllersMidiXML.clear();
    for (const char* candidate : {"/controllers/controllers.prefmidi.xml", "/controllers/controllers-common.prefmidi.xml"})
    {
        std::error_code error;
        if (std::filesystem::is_regular_file(folder + candidate, error))
        {
            mControllersMidiXML = folder + candidate;
            break;
        }
    }

    mGUIXML = FindResourceFile(base + "_gui.xml");
    if (mGUIXML.empty())
        LogFileNotFound("558", "filename_gui", base + "_gui.xml", "mGUIXML", mGUIXML);

    CLog::Log("description", CLog::Notice, "Set Resources Folder to : ", folder);
    Resources::GetInstance()->SetResourcesFolder(folder);
    // "plugin.pref.xml" in the "tmp" folder beside the resources folder.
    const std::string resourcesFolder = Resources::GetInstance()->GetResourcesFolder();
    mSlots[0].mPreferences.SetFilePath(resourcesFolder);
    mLoaderSlots[0].mPreferences.SetFilePath(resourcesFolder);
}

// ----- IPluginBase -----

tresult PLUGIN_API BaseController::initialize(FUnknown* context)
{
    // A native host that initialises twice gets the first result; a wrapper runs the sequence
    // again (and stops where the SDK base refuses a second context).
    if (mIsInitialized.load() && IsNativeVST3Host())
        return kResultOk;

    // The host context's run loop services the message queue from now on; without one, the host
    // calls do (this one included).
    if (mMessageThreadBridge == nullptr)
        mMessageThreadBridge = std::make_unique<MessageThreadBridge>();
    mMessageThreadBridge->Attach(context);
    const MessageThreadBridge::ScopedHostCall hostCall(mMessageThreadBridge.get());
    BASECONTROLLER_TRACE_AT("init", "In : ", 610, "initialize");
    CLog::Log("description", CLog::Notice, "VST3 64 bits");
    try
    {
        StartGUI();
        mMessageListener = std::make_unique<BaseControllerMessageListener>(this);
        mMessageListener->postMessage(new juce::Message());
        mParameterNotifier.Reopen();
        CreateOutputMidiManager();
        mInstrumentId = kDefaultInstrumentId;

        if (hostContext != nullptr)
            return kResultFalse;
        if (SingleComponentEffect::initialize(context) != kResultOk)
            return kResultFalse;

        if (mNKSHost != nullptr)
            mNKSHost->release();
        mNKSHost = nullptr;
        if (context != nullptr && IsNativeVST3Host())
        {
            void* host = nullptr;
            if (context->queryInterface(nks::kHostVendorInterfaceId, &host) == kResultOk)
                mNKSHost = static_cast<FUnknown*>(host);
        }

        CreateTmpFolder();
        LoadSlotPreferences(0);
        SetupPresetDatabase();
        CreateOutputHWManager();
        // The controller names of the controllers MIDI file join with the MIDI output manager.
        mControllerNames.clear();

        if (mSlots[0].mInstrumentId == 0)
            mSlots[0].mInstrumentId = kDefaultInstrumentId;
        mLoaderSlots[0].mInstrumentId = mSlots[0].mInstrumentId;
        const int32_t instrumentId = mSlots[0].mInstrumentId;

        mContentLoader.reset(CreateContentLoader(instrumentId, true, mControllerNames));
        mContentLoader->SetHostTypeDetector([] { return DetectHost(); });

        mHostName = HostIdentification::ReadHostName(context);

        if (mContentLoader->Load(mParamXML, mHostName) == MultiThreadLoader::Failed)
            return kResultFalse;
        if (const InstrumentParamDesc* descriptors = InstrumentParamDescArray::GetInstance()->FindOrNull(instrumentId))
            mInstrumentVersion = descriptors->mInstrumentVersionGenerated;

        InitDefaultPreset("");
        // Building the instrument the slot holds already (a wrapper's second pass) does nothing.
        if (!BuildSlotParameters(GetSlotData(0), instrumentId))
            return kResultFalse;
        BuildProgramLists();
        LoadActions(GetSlotData(0), "");
        if (!InitProcessing())
            return kResultFalse;

        {
            mBindingParameters = true;
            struct ClearFlag
            {
                bool& mFlag;
                ~ClearFlag() { mFlag = false; }
            } clearBinding{mBindingParameters};
            BindEngineParameters(GetSlotData(0));
        }
        ApplySlotPreferences(0);

        RegisterReservedParamListeners();
        mPanicParamId = InstrumentParamDescArray::GetInstance()->FindParamIndexByName(instrumentId, "Panic");
        mHostCategory = HostIdentification::HostCategoryOfKind(DetectHost());
        LoadMIDIConfigs(true);
        if (!mControllersMidiXML.empty())
        {
            LoadFallbackMIDIConfigs(mControllersMidiXML, false);
            const std::filesystem::path userCopy = std::filesystem::path(mTmpFolder) / "controllers.prefmidi.xml";
            std::error_code error;
            if (std::filesystem::is_regular_file(userCopy, error))
                LoadFallbackMIDIConfigs(userCopy.string(), true);
            // The MIDI output and hardware managers take their controllers from the same file when
            // they join the object; until then no MIDI output device is listed.
            SelectMidiController({}, {});
        }

        mIsInitialized.store(true);
        mIsTerminating.store(false);

        for (int32_t slot = 1; slot <= kSlotCount; ++slot)
            SetSlotActive(slot, mSlots[static_cast<size_t>(slot - 1)].mInstrumentId);
        InitAccessibility();

        BASECONTROLLER_TRACE_AT("init", "Out : ", 1031, "initialize");
        return kResultOk;
    }
    catch (const std::exception& exception)
    {
        CLog::Log("internal", CLog::Error, "assert fail  => ", exception.what(), "\n", "at file : ",
                  ::CLogDetail::BaseName(__FILE__), ":", "1036", "\n");
    }
    catch (...)
    {
        CLog::Log("internal", CLog::Error, "assert fail  => ", "false", "\n", "at file : ",
                  ::CLogDetail::BaseName(__FILE__), ":", "1041", "\n");
    }
    return kResultFalse;
}

std::string BaseController::ChooseMidiControllerName(const std::vector<std::string>& devices,
                                                     const std::string& preference,
                                                     const std::string& currentControllerName)
{
    if (devices.empty())
    {
        for (const char* generic : {"Generic MIDI Controller", "Generic 9 Knobs", "Generic 9 Knobs + 9 Faders"})
            if (preference == generic)
                return preference;
        return "Generic MIDI Controller";
    }
    if (devices.size() >= 2 && !preference.empty())
        return currentControllerName;
    return devices.front();
}

void BaseController::SelectMidiController(const std::vector<std::string>& devices, const std::string& currentName)
{
    mMidiControllerName.clear();
    const std::optional<uint32_t> id = GetReservedInternalParamId(ReservedInternalParam::kMIDIController, 0);
    if (!id)
        return;
    // The slot preference "MidiController" joins with the slot preferences.
    mMidiControllerName = ChooseMidiControllerName(devices, {}, currentName);
    const BaseParameter* param = FindParam(*id);
    if (param == nullptr)
        return;
    const std::vector<std::string>& names = param->GetValueNames();
    const auto found = std::find(names.begin(), names.end(), mMidiControllerName);
    if (found == names.end())
        return;
    const size_t index = static_cast<size_t>(found - names.begin());
    const float value = names.size() > 1 ? static_cast<float>(index) / static_cast<float>(names.size() - 1) : 0.0f;
    SetParamValue(kOriginBookkeeping, *id, ParamValue(value));
    SelectMIDIConfig(mMidiControllerName);
}

void BaseController::CreateTmpFolder()
{
    // The resources folder ends in "/": its parent is the folder that holds it.
    std::string resources = Resources::GetInstance()->GetResourcesFolder();
    while (!resources.empty() && resources.back() == '/')
        resources.pop_back();
    std::error_code error;
    const std::filesystem::path tmp = std::filesystem::path(resources).parent_path() / "tmp";
    if (!resources.empty() && (std::filesystem::is_directory(tmp, error) || std::filesystem::create_directories(tmp, error)))
    {
        mTmpFolder = tmp.string();
        return;
    }
    // A bundle installed read-only: the product's folder under the program data.
    const std::filesystem::path fallback = std::filesystem::path(Resources::GetInstance()->GetProgramDataPath())
                                           / "Norvane" / Resources::GetInstance()->GetProductName() / "tmp";
    CLog::Log("init", CLog::Warning, "Could not create the tmp folder ", tmp.string(), " (", error.message(),
              "); using ", fallback.string());
    std::filesystem::create_directories(fallback, error);
    mTmpFolder = fallback.string();
}

tresult PLUGIN_API BaseController::terminate()
{
    const MessageThreadBridge::ScopedHostCall hostCall(mMessageThreadBridge.get());
    BASECONTROLLER_TRACE_AT("exit", "In : ", 1492, "terminate");
    mIsTerminating.store(true);
    tresult result = kResultFalse;
    try
    {
        ClearDataParameters();

        // The editor view: the host's last release destroys it (editorDestroyed clears mPlugView).
        while (mPlugView != nullptr)
            if (mPlugView->release() == 0)
                mPlugView = nullptr;

        mParameterNotifier.Close();
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
            SaveSlotPreferences(slot);

        for (InstrumentSlot& slot : mSlots)
        {
            slot.mVstParameters.clear();
            slot.mInternalParameters.clear();
            slot.mInstrumentId = 0;
            slot.mInstrumentUI.clear();
        }

        BASECONTROLLER_TRACE_AT("exit", "Out : ", 1602, "terminate");
        if (mNKSHost != nullptr)
            mNKSHost->release();
        mNKSHost = nullptr;

        result = SingleComponentEffect::terminate();
        mIsInitialized.store(false);
    }
    catch (const std::exception& exception)
    {
        CLog::Log("internal", CLog::Error, "could not terminate with exception : ", exception.what());
    }
    catch (...)
    {
        CLog::Log("internal", CLog::Error, "could not terminate");
    }
    if (result == kResultFalse)
    {
        parameters.removeAll();
        removeAllBusses();
        EditControllerEx1::terminate();
    }
    // Before the last object deletes the message manager.
    if (mMessageThreadBridge != nullptr)
        mMessageThreadBridge->Detach();
    StopGUI();
    return result;
}

void BaseController::ClearDataParameters()
{
    // The data-valued internal parameters of every slot with an instrument get an 8-byte zero block,
    // as the engine's values: nothing keeps pointers into freed engine memory.
    static const uint8_t kZeroBlock[8] = {};
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        const InstrumentSlot& record = mSlots[static_cast<size_t>(slot)];
        if (slot != 0 && record.mInstrumentId == 0)
            continue;
        const InstrumentParamDesc* descriptors = InstrumentParamDescArray::GetInstance()->FindOrNull(record.mInstrumentId);
        if (descriptors == nullptr)
            continue;
        for (const IndexedDescriptor& entry : descriptors->GetStateParams(ParamGroup::InternalData))
            if (entry.first < record.mInternalParameters.size())
                SetParamValue(kOriginEngine, MakeInternalParamId(static_cast<uint32_t>(slot), entry.first),
                              ParamValue(kZeroBlock, sizeof(kZeroBlock)));
    }
}

void BaseController::StartGUI() {}

void BaseController::StopGUI() {}

bool BaseController::IsAccessibilityEnabled()
{
    return gAccessibilityEnabled.load() != 0;
}

void BaseController::SaveAccessibilityState(bool enabled)
{
    const std::filesystem::path path(mAccessibilityStatePath);
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (file.is_open())
            file << (enabled ? "1" : "0");
        if (file.is_open() && file.flush())
        {
            file.close();
            std::error_code error;
            std::filesystem::rename(temporary, path, error);
            if (error)
                std::filesystem::remove(temporary, error);
        }
    }
    gAccessibilityEnabled.store(enabled ? 1 : 0);
}

std::optional<bool> BaseController::LoadAccessibilityState() const
{
    std::ifstream file(mAccessibilityStatePath);
    if (!file.is_open())
        return std::nullopt;
    std::string line;
    std::getline(file, line);
    return line == "1";
}

void BaseController::InitAccessibility()
{
    const std::optional<uint32_t> id = GetReservedInternalParamId(ReservedInternalParam::kEnableAccessibility, 0);
    if (!id)
        return;
    if (const std::optional<bool> stored = LoadAccessibilityState())
    {
        gAccessibilityEnabled.store(*stored ? 1 : 0);
        SetParamValue(kOriginBookkeeping, *id, ParamValue(*stored ? 1.0f : 0.0f));
        return;
    }
    const BaseParameter* param = FindParam(*id);
    SaveAccessibilityState(param != nullptr && param->GetValue().IsFloat() && param->GetValue().GetFloat() > 0.5f);
}

// ----- FUnknown -----

tresult PLUGIN_API BaseController::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, Vst::IMidiMapping::iid, Vst::IMidiMapping)
    QUERY_INTERFACE(iid, obj, nks::INKS1Plugin::iid, nks::INKS1Plugin)
    QUERY_INTERFACE(iid, obj, nks::INKSMetadataPlugin::iid, nks::INKSMetadataPlugin)
    return SingleComponentEffect::queryInterface(iid, obj);
}

uint32 PLUGIN_API BaseController::release()
{
    // FObject's count: reaching zero deletes the object through its virtual destructor.
    return FObject::release();
}

// ----- IEditController2 -----

tresult PLUGIN_API BaseController::setKnobMode(Vst::KnobMode mode)
{
    hostKnobMode = mode;
    return kResultOk;
}

tresult PLUGIN_API BaseController::openHelp(TBool /*onlyCheck*/)
{
    return kResultFalse;
}

tresult PLUGIN_API BaseController::openAboutBox(TBool /*onlyCheck*/)
{
    // Opening it (onlyCheck false) asks the open editor's UI builder; without an editor nothing opens.
    return kResultOk;
}

// ----- IUnitInfo -----

tresult PLUGIN_API BaseController::setUnitProgramData(int32 /*listOrUnitId*/, int32 /*programIndex*/,
                                                      IBStream* /*data*/)
{
    return kResultFalse;
}

// ----- IMidiMapping -----

tresult PLUGIN_API BaseController::getMidiControllerAssignment(int32 /*busIndex*/, int16 /*channel*/,
                                                               Vst::CtrlNumber /*midiControllerNumber*/,
                                                               Vst::ParamID& /*id*/)
{
    return kResultFalse;
}

// ----- NKS -----

int64 PLUGIN_API BaseController::vendorSpecific(int32 /*opcode*/, int64 /*value*/, void* /*data*/)
{
    return 0;
}

tresult PLUGIN_API BaseController::writeMetadata(IBStream* /*stream*/)
{
    return kResultFalse;
}

// ----- IBaseController -----

bool BaseController::BuildGUI(bool /*keepSizeCaches*/)
{
    return false;
}

bool BaseController::RebuildGUI()
{
    return false;
}

JuceNorvaneLib::DeclarativeUI::UIBuilder* BaseController::GetUIBuilder()
{
    return nullptr;
}

const InstrumentParamDesc* BaseController::GetCurrentInstrumentDescriptors()
{
    return nullptr;
}

SlotData BaseController::GetSlotData(int32_t slot)
{
    SlotData data;
    if (slot < 0 || slot >= kSlotCount)
        return data;
    const bool shadow = UsesShadowSet();
    data.mSlot = shadow ? &mLoaderSlots[static_cast<size_t>(slot)] : &mSlots[static_cast<size_t>(slot)];
    data.mVstParameters = shadow ? &mLoaderParameters : &parameters;
    data.mSlotId = slot;
    data.mUsesShadowSet = shadow;
    return data;
}

void BaseController::UnloadSlotGUI(int32_t /*slot*/, bool /*notifyHidden*/) {}

bool BaseController::BuildSlotGUI(int32_t /*slot*/, const std::string& /*instrumentName*/, bool /*light*/,
                                  bool /*keepSizeCaches*/)
{
    return false;
}

std::string BaseController::GetGUIErrorText(int32_t /*slot*/)
{
    return {};
}

bool BaseController::setStateFromPresetData(const JuceNorvaneLib::PresetData& /*preset*/, bool /*restoreModified*/)
{
    return false;
}

void BaseController::ResetMidiControllerParam() {}

bool BaseController::HasAnyMappedParam()
{
    return false;
}

bool BaseController::HasMappedInternalParam()
{
    return false;
}

bool BaseController::GenerateMacro(int32_t /*n*/, int32_t /*options*/)
{
    return false;
}

void BaseController::LoadMappingSlot(int32_t /*n*/, int32_t /*options*/) {}

void BaseController::GetCurrentPresetData(JuceNorvaneLib::PresetData& /*out*/) {}

bool BaseController::GetParamInfo(int32_t /*id*/, uint32_t& /*flags*/, int32_t& /*valueCount*/,
                                  std::string& /*title*/)
{
    return false;
}

void BaseController::SetUndoRecording(bool enabled, bool /*clearHistory*/)
{
    // Clearing the history joins with the undo system.
    mUndoRecording = enabled;
}

bool BaseController::PrepareToSendToHardware(const JuceNorvaneLib::PresetData& /*preset*/,
                                             std::vector<std::string>& /*files*/, bool /*needsConversion*/)
{
    return false;
}

// ----- The object's own virtual operations -----

bool BaseController::IsAAXHost()
{
    return HostIdentification::IsAAXHostName(mHostName);
}

void BaseController::SendParamToProcessorFromUI(int32_t /*id*/, const ParamValue& /*value*/) {}

bool BaseController::HandleBrowserEvent(int32_t event, int32_t a, int32_t b)
{
    if (JuceNorvaneLib::IPresetManager* presetManager = GetPresetManager(); presetManager != nullptr)
    {
        // Throws when the preset manager has no browser controller yet.
        return presetManager->GetPresetBrowserController().HandleEvent(event, a, b);
    }
    // Without a preset manager only events 0, 5 and 11 are refused.
    return event != 0 && event != 5 && event != 11;
}

ParamMappingMgr* BaseController::GetParamMappingMgr()
{
    return nullptr;
}

EncoderStep BaseController::GetEncoderStep(int32_t /*delta*/)
{
    return {};
}

void BaseController::SetGUIVisible(bool visible)
{
    mGuiVisible[0].store(visible ? 1 : 0);
}

int32_t BaseController::GetParamOfController(int32_t /*controller*/, int32_t /*channel*/)
{
    return -1;
}

bool BaseController::CanLearnController(int32_t /*controller*/, int32_t /*channel*/)
{
    return true;
}

void BaseController::LearnControllerFromCC(int32_t /*controller*/, int32_t /*channel*/) {}

bool BaseController::GetParamFromRpnMessage(int32_t& /*outId*/, float& /*outValue*/, const uint8_t* /*message*/)
{
    return false;
}

JuceNorvaneLib::DeclarativeUI::UIBuilder* BaseController::NewUIBuilder(int32_t /*slot*/, const std::string& /*name*/,
                                                                        juce::Component* /*parent*/)
{
    return nullptr;
}

void BaseController::CreateViewComponent() {}

void BaseController::MakeUIBuilder(int32_t /*slot*/, const std::string& /*name*/, juce::Component* /*parent*/) {}

void BaseController::CreatePresetBrowserController(const std::string& databasePath,
                                                   const std::vector<std::string>& instrumentNames,
                                                   bool /*useStore*/)
{
    // The sound store's controller is the same in-memory controller until the store exists.
    JuceNorvaneLib::IPresetManager* presetManager = GetPresetManager();
    auto controller = std::make_unique<JuceNorvaneLib::InMemoryPresetBrowserController>(databasePath, presetManager,
                                                                                      instrumentNames);
    JuceNorvaneLib::InMemoryPresetBrowserController& created = *controller;
    if (presetManager != nullptr)
    {
        presetManager->SetPresetBrowserController(std::move(controller));
        mOwnPresetBrowserController.reset();
    }
    else
    {
        mOwnPresetBrowserController = std::move(controller);
    }
    created.Init(1, true, 0);
}

JuceNorvaneLib::IPresetManager* BaseController::GetPresetManager()
{
    return nullptr;
}

JuceNorvaneLib::PresetBrowserController* BaseController::GetPresetBrowserController()
{
    if (JuceNorvaneLib::IPresetManager* presetManager = GetPresetManager(); presetManager != nullptr)
        return presetManager->HasPresetBrowserController() ? &presetManager->GetPresetBrowserController() : nullptr;
    return mOwnPresetBrowserController.get();
}

bool BaseController::UseSoundStoreController()
{
    return false;
}

void BaseController::ClearUnitsAndProgramLists()
{
    units.clear();
    programLists.clear();
}

void BaseController::RefreshHardwareBrowser() {}

bool BaseController::PassesInputThrough()
{
    return false;
}

void BaseController::ShowHardwareText(const std::string& /*text*/) {}

void BaseController::CreateOutputMidiManager()
{
    mOutputMidiManager = std::make_unique<OutputMidiManager>(this);
}

void BaseController::CreateOutputHWManager()
{
    // The undo system's listener registration joins with the undo system.
    mOutputHWManager = std::make_unique<OutputHWManager>(this);
}

ContentLoader* BaseController::CreateContentLoader(int32_t instrumentId, bool option,
                                                   const std::vector<std::string>& list)
{
    // The loader's parsing context covers the instrument's descriptors when the array knows it.
    return new ContentLoader(instrumentId, option, list);
}

void BaseController::DumpNKSMetadata() {}

void BaseController::CreateRemoteController() {}

bool BaseController::InitProcessing()
{
    // The engine host joins here; until then the object initialises without an engine.
    return true;
}

ProcessDataManager* BaseController::CreateProcessDataManager()
{
    return nullptr;
}

// ----- Host identification -----

bool BaseController::IsAUWrapperHost() const
{
    return HostIdentification::IsAUWrapperHostName(mHostName);
}

bool BaseController::IsVST2WrapperHost() const
{
    return HostIdentification::IsVST2WrapperHostName(mHostName);
}

bool BaseController::IsStandaloneHost() const
{
    return HostIdentification::IsStandaloneHostName(mHostName);
}

bool BaseController::IsNativeVST3Host()
{
    return !IsAUWrapperHost() && !IsVST2WrapperHost() && !IsStandaloneHost() && !IsAAXHost();
}

int32_t BaseController::DetectHost()
{
    return HostDetection::DetectHost(platform::GetExecutablePath());
}

std::string BaseController::GetHostName(int32_t hostId)
{
    // Only the unknown host needs the executable's path (its name is the file name).
    if (hostId > HostDetection::kUnknownHost && hostId < HostDetection::kHostCount)
        return HostDetection::GetHostName(hostId, {});
    return HostDetection::GetHostName(hostId, platform::GetExecutablePath());
}

bool BaseController::IsAbletonLiveHost(int32_t hostId)
{
    return HostDetection::IsAbletonLiveHost(hostId);
}

// ----- Editor services -----

void BaseController::PlayKeyboardNote(int32_t /*noteOffset*/, bool /*on*/, bool /*force*/) {}

void BaseController::UpdateNKSKeyColors(int32_t /*paramId*/) {}

JuceNorvaneLib::Performance::IPerformanceManager* BaseController::GetPerformanceManager()
{
    return mPerformanceManager.get();
}

} // namespace Norvane::WrapperLib
