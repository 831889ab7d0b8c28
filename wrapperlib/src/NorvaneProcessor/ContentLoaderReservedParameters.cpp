// ContentLoader: the parameters every instrument has whatever its content file declares (program
// change per MIDI channel, preset browsing and hardware controls, MPE expression, the MIDI CC
// helpers, MIDI learn, host type and polyphony limits), and the check of the mandatory series.
#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"

#include "basictools/log/CLog.h"
#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/StlUtils.h"
#include "wrapperlib/src/NorvaneProcessor/ParametersParsingHelper.h"
#include "wrapperlib/src/NorvaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace Norvane::WrapperLib {

namespace {

constexpr const char* kCategory = "description";
// Reported as the source of the reserved parameters' faults.
constexpr const char* kLoaderSource = "wrapperlib/src/NorvaneProcessor/ContentLoader";

// The host types, in the order of the host detection: the items of "PluginHostType".
const std::array<const char*, 48> kHostTypeNames{
    "Unknown Host",          "Ableton Live 6",        "Ableton Live 7",        "Ableton Live 8",
    "Ableton Live",          "Adobe Audition",        "Adobe Premiere",        "Apple Logic",
    "Ardour",                "Standalone Norvane",    "Bitwig Studio",         "Cakewalk Sonar 8",
    "Cakewalk Sonar",        "ProTools",              "DigitalPerformer",      "FruityLoops",
    "Garage Band",           "Magix Samplitude",      "Main Stage",            "Pyramix",
    "Muse Receptor",         "Reaper",                "Steinberg Cubase 4",    "Steinberg Cubase 5",
    "Steinberg Cubase 5 Bridged", "Steinberg Cubase 6", "Steinberg Cubase 7",  "Steinberg Cubase",
    "Steinberg Nuendo 3",    "Steinberg Nuendo 4",    "Steinberg Nuendo 5",    "Steinberg Nuendo",
    "Steinberg Wavelab 5",   "Steinberg Wavelab 6",   "Steinberg Wavelab 7",   "Steinberg Wavelab 8",
    "Steinberg Wavelab",     "Steinberg TestHost",    "Studio One",            "Tracktion 3",
    "Tracktion",             "WaveBurner",            "VBVSTScanner",          "Mixbus",
    "Reason",                "Komplete Kontrol",      "Maschine",              "Waveform",
};

// The storage letters of the reserved tables: S SavedInState, P SavedInPreset, F SavedInPrefFile,
// N NotSetModified, I IgnoreOnLoad, M MidiAssignable; the bits not named are clear.
enum Storage : uint32_t
{
    S = 1u << 0,
    P = 1u << 1,
    F = 1u << 2,
    N = 1u << 3,
    I = 1u << 4,
    M = 1u << 5,
};

void SetStorage(ParamDescriptor& descriptor, uint32_t storage)
{
    ParamFlags& flags = descriptor.mFlags;
    flags.Set(ParamFlag::SavedInState, (storage & S) != 0);
    flags.Set(ParamFlag::SavedInPreset, (storage & P) != 0);
    flags.Set(ParamFlag::SavedInPrefFile, (storage & F) != 0);
    flags.Set(ParamFlag::NotSetModified, (storage & N) != 0);
    flags.Set(ParamFlag::IgnoreOnLoad, (storage & I) != 0);
    flags.Set(ParamFlag::MidiAssignable, (storage & M) != 0);
}

void SetName(ParamDescriptor& descriptor, const std::string& name, const std::string& displayName = {})
{
    descriptor.mName = name;
    descriptor.mDisplayName = displayName.empty() ? name : displayName;
}

void AttachItems(ParamDescriptor& descriptor, InstrumentParamDesc& descriptors, std::vector<std::string> names,
                 bool withValues = false)
{
    ItemList& list = descriptors.AttachNewValueList(descriptor);
    if (withValues)
        for (size_t index = 0; index < names.size(); ++index)
            list.mValues.push_back(static_cast<int32_t>(index));
    list.mNames = std::move(names);
}

// "first" followed by the numbers 1..count ("All", "1" .. "16").
std::vector<std::string> NumberedItems(const std::string& first, int count, const std::string& prefix = {})
{
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count) + 1);
    names.push_back(first);
    for (int number = 1; number <= count; ++number)
        names.push_back(prefix + std::to_string(number));
    return names;
}

const ProcessorDescriptor& FindMainProcessor(const ContentLoader::ParametersParsingHelper& helper)
{
    const ProcessorDescriptor& main =
        ProcessorDescriptors::GetInstance()->FindDescriptor(helper.mMainProcessorInstance);
    if (main.mProcessorId < 0)
        throw CException("No main processor !", kLoaderSource, __LINE__);
    return main;
}

// A descriptor of the reserved tables: not sent to the engine, with the given storage and default.
ParamDescriptor MakeReserved(uint32_t storage, float defaultValue)
{
    ParamDescriptor descriptor;
    SetStorage(descriptor, storage);
    descriptor.mTransmission = ParamTransmission::NotTransmitted;
    descriptor.mDefaultValue.SetFloat(defaultValue);
    return descriptor;
}

ParamDescriptor MakeReservedData(uint32_t storage, std::vector<uint8_t> bytes)
{
    ParamDescriptor descriptor = MakeReserved(storage, 0.0f);
    descriptor.mDefaultValue.SetData(bytes.data(), bytes.size());
    return descriptor;
}

void SendToMainProcessor(ParamDescriptor& descriptor, const ProcessorDescriptor& main)
{
    descriptor.mTransmission = ParamTransmission::Processor;
    descriptor.mProcessorId = main.mProcessorId;
    descriptor.mProcessorParamName = descriptor.mName;
}

// Whether the content file is the one instrument whose "Previous Preset"/"Next Preset" controls
// are taken by other functions. The path is a Windows path: only backslashes separate.
bool IsKelbrinContent(const std::string& path)
{
    return stlutils::GetFileName(stlutils::RemoveExtension(path)) == "Kelbrin";
}

} // namespace

void ContentLoader::MakeProgramChangeDescriptor(ParamDescriptor& descriptor, ParametersParsingHelper& helper,
                                                int32_t channel)
{
    descriptor = MakeReserved(I, 0.0f);
    SetName(descriptor, "VST_ProgramChange_" + std::to_string(channel));
    descriptor.mHostFlags = kHostFlagProgramChange;
    std::vector<std::string> programs;
    programs.reserve(128);
    for (int program = 0; program < 128; ++program)
        programs.push_back(std::to_string(program));
    AttachItems(descriptor, helper.mDescriptors, std::move(programs));
}

bool ContentLoader::AddVstReservedParameters(ParametersParsingHelper& helper, bool withMidiCcHelpers)
{
    InstrumentParamDesc& descriptors = helper.mDescriptors;
    for (int32_t channel = 0; channel < 16; ++channel)
    {
        ParamDescriptor programChange;
        MakeProgramChangeDescriptor(programChange, helper, channel);
        helper.AddParam(std::move(programChange));
    }

    // Preset browsing and hardware-controller buttons: read-only for the host, never saved.
    ParamDescriptor control = MakeReserved(I, 0.5f);
    control.mHostFlags = kHostFlagReadOnly;
    const auto add = [&](const std::string& name, const std::string& displayName, bool midiAssignable) {
        SetName(control, name, displayName);
        control.mFlags.Set(ParamFlag::MidiAssignable, midiAssignable);
        helper.AddParam(control);
    };
    add("Select Preset Timeout", "", false);
    add("Browse Preset", "Navigate through presets", true);
    add("Validate Preset", "Select Preset", true);
    add("Browse Filter", "Navigate through filters", true);
    add("Validate Filter", "Add/Remove selected filter", true);
    for (const char* name : {"Select Multi Filter", "Clear Filters", "Active Filter Preset", "Active Filter Category",
                             "Browse Back", "SendValuesToMIDIController"})
        add(name, "", false);
    control.mDefaultValue.SetFloat(0.0f);
    if (IsKelbrinContent(mFileName))
    {
        add("Unused", "", false);
        add("Unused2", "", false);
    }
    else
    {
        add("Previous Preset", "", true);
        add("Next Preset", "", true);
    }
    for (const char* name : {"HW Controller Shift", "Select PalisadeMk2 Filter", "Oct Minus", "Oct Plus"})
        add(name, "", false);
    add("HardwareSaveControl", "Saves the current preset", true);
    add("HardwareUndoControl", "Undo the last action", true);
    add("HardwareRedoControl", "Redo the last action", true);
    for (int number = 1; number <= 8; ++number)
        add("HardwareDisplayControl" + std::to_string(number), "", false);
    add("HardwareBackControl", "", false);

    // MPE expression per channel, sent to the main processor.
    const ProcessorDescriptor& main = FindMainProcessor(helper);
    ParamDescriptor expression = MakeReserved(I, 0.5f);
    expression.mHostFlags = kHostFlagMidiCCHelper;
    expression.mProcessorId = main.mProcessorId;
    expression.mTransmission = ParamTransmission::Processor;
    const auto addExpression = [&](const std::string& name, int32_t channel, int32_t controller) {
        SetName(expression, name);
        expression.mProcessorParamName = name;
        helper.AddParam(expression);
        descriptors.RegisterMidiControllerAssignment(name, channel, controller);
    };
    expression.mMapping.SetRange(-1.0f, 1.0f);
    for (int32_t channel = 0; channel < 16; ++channel)
        addExpression("MPE_PitchBend_" + std::to_string(channel), channel, 129);
    expression.mMapping.SetRange(0.0f, 1.0f);
    for (int32_t channel = 0; channel < 16; ++channel)
        addExpression("MPE_Aftertouch_" + std::to_string(channel), channel, 128);
    for (int32_t channel = 0; channel < 16; ++channel)
        addExpression("MPE_Brightness_" + std::to_string(channel), channel, 74);
    addExpression("MPE_GlobalBrightness", -1, 74);

    // Only the content file can declare these two; without them nothing is bound.
    descriptors.RegisterMidiControllerAssignment("VST3_PitchBend", -1, 129);
    descriptors.RegisterMidiControllerAssignment("VST3_AfterTouch", -1, 128);

    if (withMidiCcHelpers)
    {
        // The parameters through which a VST3 host delivers MIDI controllers: the helper of
        // (channel c, controller k) is mFirstMIDIHelper + (c - 1) * 130 + k.
        descriptors.mFirstMIDIHelper = static_cast<uint32_t>(descriptors.mVstParamDescriptors.size());
        for (uint32_t channel = 1; channel <= 16; ++channel)
        {
            for (uint32_t controller = 0; controller < InstrumentParamDesc::kMidiCCHelperControllers; ++controller)
            {
                ParamDescriptor helperParam = MakeReserved(0, -1.0f);
                SetName(helperParam,
                        "MIDI CC helper " + std::to_string(controller) + " [" + std::to_string(channel) + "]");
                helperParam.mHostFlags = kHostFlagMidiCCHelper;
                helperParam.mResetValue = -1.0f;
                helper.AddParam(std::move(helperParam));
            }
        }
    }
    return true;
}

bool ContentLoader::AddInternalReservedParameters(ParametersParsingHelper& helper)
{
    InstrumentParamDesc& descriptors = helper.mDescriptors;
    const ProcessorDescriptor& main = FindMainProcessor(helper);

    // Rows that an older content file may still declare itself: its own declaration is kept.
    const auto addUnlessDeclared = [&](ParamDescriptor descriptor) {
        if (descriptors.FindIndexByName(descriptor.mName))
        {
            CLog::Log(kCategory, CLog::Warning, "Internal parameter ", descriptor.mName,
                      " is automatically added on the ContentLoader - please remove it from the param xml file");
            return;
        }
        helper.AddParam(std::move(descriptor));
    };

    {
        ParamDescriptor cpu = MakeReserved(N, 0.0f);
        SetName(cpu, "CPU");
        addUnlessDeclared(std::move(cpu));

        ParamDescriptor channel = MakeReserved(S | F | N, 0.0f);
        SetName(channel, "MIDI Channel");
        channel.mTextDesc = "Defines the instrument input MIDI channel";
        if (!descriptors.FindIndexByName(channel.mName))
            AttachItems(channel, descriptors, NumberedItems("All", 16));
        addUnlessDeclared(std::move(channel));

        ParamDescriptor assign = MakeReserved(N | I, 0.0f);
        SetName(assign, "MIDI Assign");
        assign.mTextDesc = "Enables the MIDI learn mode";
        if (!descriptors.FindIndexByName(assign.mName))
            AttachItems(assign, descriptors, {"Off", "On"});
        addUnlessDeclared(std::move(assign));

        ParamDescriptor assignmentChanged = MakeReservedData(N | I, std::vector<uint8_t>(24, 0));
        SetName(assignmentChanged, "ParamIdMidiAssignmentChanged");
        addUnlessDeclared(std::move(assignmentChanged));

        ParamDescriptor selected = MakeReserved(N | I, -1.0f);
        SetName(selected, "CurrentParamIdSelectedForMidiCCAssignment");
        addUnlessDeclared(std::move(selected));
    }

    if (mOrreryParams)
    {
        // The slots of the modulation mapping: each holds the 32-bit id of its target, -1 for none.
        ParamDescriptor mapped = MakeReservedData(S | P, std::vector<uint8_t>(4, 0xFF));
        mapped.mMappingFlags = kMappingFlagIsMappingParam;
        for (const char* prefix : {"__Mapped__", "__HW_Mapped__"})
        {
            for (int slot = 0; slot < 20; ++slot)
            {
                SetName(mapped, prefix + std::to_string(slot));
                helper.AddParam(mapped);
            }
        }
    }

    const auto add = [&](ParamDescriptor descriptor) { helper.AddParam(std::move(descriptor)); };
    const auto onOff = std::vector<std::string>{"Off", "On"};

    ParamDescriptor controller = MakeReserved(I, 0.5f);
    SetName(controller, "MIDI Controller");
    controller.mTextDesc = "Sets the MIDI Controller type for the MIDI mapping";
    controller.mHostFlags = kHostFlagReadOnly;
    AttachItems(controller, descriptors,
                mMidiControllerNames.empty() ? std::vector<std::string>{"None"} : mMidiControllerNames);
    add(std::move(controller));

    ParamDescriptor controllerName = MakeReservedData(S | N, std::vector<uint8_t>(32, 0));
    SetName(controllerName, "MidiControllerName");
    controllerName.mHostFlags = kHostFlagReadOnly;
    add(std::move(controllerName));

    ParamDescriptor display = MakeReservedData(N, std::vector<uint8_t>(1024, 0));
    SetName(display, "Hardware Display");
    add(std::move(display));

    ParamDescriptor preview = MakeReserved(N, 0.0f);
    SetName(preview, "Preview Mode");
    add(std::move(preview));

    ParamDescriptor filterDisplay = MakeReserved(N, 0.0f);
    SetName(filterDisplay, "Hardware PalisadeMk2 Filter Display");
    AttachItems(filterDisplay, descriptors, NumberedItems("Off", 9, "Btn"));
    add(std::move(filterDisplay));

    ParamDescriptor filterMode = MakeReserved(N, 0.0f);
    SetName(filterMode, "Hardware PalisadeMk2 Filter Mode");
    AttachItems(filterMode, descriptors, {"Category", "Preset"});
    add(std::move(filterMode));

    ParamDescriptor takeOver = MakeReserved(F | N, 1.0f);
    SetName(takeOver, "MIDITakeOverMode", "Fader Pick-Up Mode");
    AttachItems(takeOver, descriptors, {"None", "Hook", "Scale"});
    add(std::move(takeOver));

    ParamDescriptor guiVisible = MakeReserved(N, 0.0f);
    SetName(guiVisible, "GUI Visible");
    SendToMainProcessor(guiVisible, main);
    AttachItems(guiVisible, descriptors, onOff);
    add(std::move(guiVisible));

    ParamDescriptor hostType = MakeReserved(N, 0.0f);
    SetName(hostType, "PluginHostType");
    AttachItems(hostType, descriptors, std::vector<std::string>(kHostTypeNames.begin(), kHostTypeNames.end()));
    add(std::move(hostType));

    ParamDescriptor polyLimiter = MakeReserved(N, 0.0f);
    SetName(polyLimiter, "PolyLimiter");
    SendToMainProcessor(polyLimiter, main);
    AttachItems(polyLimiter, descriptors, NumberedItems("None", 512), true);
    add(std::move(polyLimiter));

    ParamDescriptor polyBudget = MakeReserved(N, 0.0f);
    SetName(polyBudget, "PolyBudget");
    SendToMainProcessor(polyBudget, main);
    AttachItems(polyBudget, descriptors, NumberedItems("None", 1000), true);
    add(std::move(polyBudget));

    ParamDescriptor maxCpu = MakeReserved(N, 0.0f);
    SetName(maxCpu, "PolyMaxAllowedCPU");
    SendToMainProcessor(maxCpu, main);
    add(std::move(maxCpu));

    ParamDescriptor mappingChanged = MakeReserved(P, 0.0f);
    SetName(mappingChanged, "HardwareMappingChanged");
    AttachItems(mappingChanged, descriptors, onOff);
    add(std::move(mappingChanged));

    ParamDescriptor accessibility = MakeReserved(N | I, 0.0f);
    SetName(accessibility, "EnableAccessibility");
    AttachItems(accessibility, descriptors, onOff);
    add(std::move(accessibility));

    ParamDescriptor receiveSoftConnect = MakeReserved(N | I, 1.0f);
    SetName(receiveSoftConnect, "HardwareReceiveSoftConnect", "Hardware Receive Soft Connect");
    receiveSoftConnect.mHostFlags = kHostFlagReadOnly;
    AttachItems(receiveSoftConnect, descriptors, onOff);
    add(std::move(receiveSoftConnect));

    ParamDescriptor sendSoftConnect = MakeReserved(N | I, 1.0f);
    SetName(sendSoftConnect, "HardwareSendSoftConnect", "Hardware Send Soft Connect");
    sendSoftConnect.mHostFlags = kHostFlagReadOnly;
    AttachItems(sendSoftConnect, descriptors, onOff);
    add(std::move(sendSoftConnect));

    ParamDescriptor safetyClip = MakeReserved(N, 0.0f);
    SetName(safetyClip, "WarnSafetyClip");
    add(std::move(safetyClip));

    ParamDescriptor globalChannel = MakeReserved(S | F | N, 0.0f);
    SetName(globalChannel, "GlobalInputMidiChannel");
    globalChannel.mTextDesc = "Defines the global input MIDI channel";
    AttachItems(globalChannel, descriptors, NumberedItems("All", 16));
    add(std::move(globalChannel));
    return true;
}

namespace {

// The series name1 .. name128 must stand at consecutive indices from name1 when name1 exists.
bool CheckSeries(const InstrumentParamDesc& descriptors, const std::string& name, const std::string& message)
{
    const std::optional<uint32_t> first = descriptors.FindIndexByName(name + "1");
    if (!first)
        return true;
    for (uint32_t number = 1; number <= 128; ++number)
    {
        if (descriptors.GetDescriptor(*first + number - 1).mName != name + std::to_string(number))
        {
            CLog::Log(kCategory, CLog::Error, message);
            return false;
        }
    }
    return true;
}

// The parameter is never saved and a preset never sets it.
void MakeNotLoaded(InstrumentParamDesc& descriptors, uint32_t index)
{
    ParamFlags& flags = descriptors.GetDescriptorForNorvaneMandatoryParameter(index).mFlags;
    flags.Clear(ParamFlag::SavedInState);
    flags.Clear(ParamFlag::SavedInPreset);
    flags.Set(ParamFlag::IgnoreOnLoad);
}

} // namespace

bool CheckNorvaneMandatoryParameterDescriptors(ContentLoader& loader)
{
    InstrumentParamDesc& descriptors = InstrumentParamDescArray::GetInstance()->Find(loader.GetInstrumentId());
    if (const std::optional<uint32_t> presetLoading = descriptors.FindIndexByName("PresetLoading"))
        MakeNotLoaded(descriptors, *presetLoading);

    if (!CheckSeries(descriptors, "KeyboardNote",
                     "[XML] One parameter KeyboardNote is defined - 128 need to be defined to handle the keyboard gui "
                     "automatically"))
        return false;
    if (!CheckSeries(descriptors, "NoteColor",
                     "[XML] One parameter NoteColor is defined - 128 need to be defined (NoteColor1 to NoteColor128) "
                     "to colour the keyboard gui automatically"))
        return false;

    if (!loader.IsPrimaryLoad() || Resources::IsTestHost())
        return true;

    for (const char* name : {"VST3_CtrlAllSoundsOff", "VST3_CtrlAllNotesOff"})
    {
        const std::optional<uint32_t> index = descriptors.FindIndexByName(name);
        if (!index)
        {
            CLog::Log(kCategory, CLog::Error, "[XML] Cannot find mandatory parameter ", name);
            return false;
        }
        MakeNotLoaded(descriptors, *index);
    }
    return true;
}

} // namespace Norvane::WrapperLib
