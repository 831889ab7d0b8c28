#include "wrapperlib/src/VST3/BaseController.h"

#include "wrapperlib/src/GUI/HostDetection.h"
#include "wrapperlib/src/VST3/HostIdentification.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"
#include "jucenorvanelib/src/Performance/PerformanceManagerImpl.h"

namespace Norvane::WrapperLib {

using namespace Steinberg;

// Entry and exit traces: "In : " / "Out : " + "File.cpp:line [function] " + details.
#define BASECONTROLLER_TRACE(category, direction, ...)                                                            \
    CLog::Log((category), CLog::Debug, direction, ::CLogDetail::BaseName(__FILE__), ":", __LINE__, " [", __func__, \
              "] ", __VA_ARGS__)

BaseController::BaseController()
    : mPerformanceManager(std::make_unique<JuceNorvaneLib::Performance::PerformanceManagerImpl>())
{
    // The first object of the process loads "log.conf" through the resource search list.
    LoadLogConf();
    BASECONTROLLER_TRACE("init", "In : ", static_cast<const void*>(this));
}

BaseController::~BaseController()
{
    try
    {
        BASECONTROLLER_TRACE("exit", "In : ", static_cast<const void*>(this), " FirstCtorLastDtor::Id ",
                             BaseControllerInitFirst::GetLiveCount());
        if (mPlugView != nullptr)
            CLog::Log("internal", CLog::Error, "Condition failed  => ", "mPlugView == 0", "\n", "in file : ",
                      ::CLogDetail::BaseName(__FILE__), ":", __LINE__, "\n",
                      "PlugView should have been reset in terminate");
    }
    catch (...)
    {
    }
    // The last object destroys the logger (it is made again on next use).
    ReleaseLogConf();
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

void BaseController::InitResourceFiles(const std::string& /*baseName*/) {}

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
    data.mSlot = &mSlots[static_cast<size_t>(slot)];
    data.mVstParameters = slot == 0 ? &parameters : nullptr;
    data.mSlotId = slot;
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

bool BaseController::SetMonoInputOutput(bool /*monoInput*/, bool /*monoOutput*/)
{
    return false;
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

bool BaseController::ExportParamNames(const std::string& /*path*/, int32_t /*slot*/)
{
    return false;
}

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

bool BaseController::HasParam(const std::string& /*name*/)
{
    return false;
}

bool BaseController::ParamHasFlag0x400(const std::string& /*name*/)
{
    return false;
}

bool BaseController::ParamHasFlag0x01(const std::string& /*name*/)
{
    return false;
}

bool BaseController::ParamHasFlag0x02Only(const std::string& /*name*/)
{
    return false;
}

bool BaseController::ParamHasFlag0x100(const std::string& /*name*/)
{
    return false;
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

bool BaseController::HandleBrowserEvent(int32_t event, int32_t /*a*/, int32_t /*b*/)
{
    // Without a preset browser controller only events 0, 5 and 11 are refused.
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

void BaseController::RefreshSlot(int32_t /*slot*/, int32_t /*kind*/, bool /*done*/) {}

void BaseController::PostControllerMessage(int32_t /*type*/, int32_t /*id*/, float /*value*/) {}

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

void BaseController::CreatePresetBrowserController(const std::string& /*databasePath*/,
                                                   const std::vector<std::string>& /*instrumentNames*/,
                                                   bool /*useStore*/)
{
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

void BaseController::CreateOutputMidiManager() {}

void BaseController::CreateOutputHWManager() {}

ContentLoader* BaseController::CreateContentLoader(int32_t /*instrumentId*/, bool /*option*/,
                                                   const std::vector<std::string>& /*list*/)
{
    return nullptr;
}

void BaseController::DumpNKSMetadata() {}

void BaseController::CreateRemoteController() {}

bool BaseController::InitProcessing()
{
    return false;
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
