// The reserved parameter tables: parameters that the framework or the instrument defines under
// fixed names and that the plug-in finds, per slot, by their index in these tables. The indices are
// part of the parameter-manager interface (IParamManager.h): callers pass them as numbers.
//
//   - reserved host-visible parameters (34): added by the content loader to every instrument;
//   - reserved internal parameters (25): likewise, hidden from the host;
//   - host MIDI parameters (14): registered as per-channel MIDI parameters;
//   - optional reserved parameters (69): an instrument may define them, host-visible or internal;
//     a name ending in 1 can stand for the first of a run of parameters whose ids follow it.
//
// Constant tables; usable from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace Norvane::WrapperLib {

constexpr size_t kReservedVstParamCount = 34;
constexpr size_t kReservedInternalParamCount = 25;
constexpr size_t kHostMidiParamCount = 14;
constexpr size_t kOptionalReservedParamCount = 69;

extern const std::array<std::string_view, kReservedVstParamCount> kReservedVstParamNames;
extern const std::array<std::string_view, kReservedInternalParamCount> kReservedInternalParamNames;
extern const std::array<std::string_view, kHostMidiParamCount> kHostMidiParamNames;
extern const std::array<std::string_view, kOptionalReservedParamCount> kOptionalReservedParamNames;

// Indices of kReservedVstParamNames.
namespace ReservedVstParam {
enum : size_t
{
    kMPEPitchBend0 = 0,
    kMPEAftertouch0 = 1,
    kMPEBrightness0 = 2,
    kVSTProgramChange0 = 3,
    kSelectPresetTimeout = 4,
    kBrowsePreset = 5,
    kValidatePreset = 6,
    kBrowseFilter = 7,
    kValidateFilter = 8,
    kSelectMultiFilter = 9,
    kClearFilters = 10,
    kActiveFilterPreset = 11,
    kActiveFilterCategory = 12,
    kBrowseBack = 13,
    kSendValuesToMIDIController = 14,
    kPreviousPreset = 15,
    kNextPreset = 16,
    kHWControllerShift = 17,
    kOctMinus = 18,
    kOctPlus = 19,
    kSelectPalisadeMk2Filter = 20,
    kMPEGlobalBrightness = 21,
    kHardwareSaveControl = 22,
    kHardwareUndoControl = 23,
    kHardwareRedoControl = 24,
    kHardwareDisplayControl1 = 25,
    kHardwareDisplayControl2 = 26,
    kHardwareDisplayControl3 = 27,
    kHardwareDisplayControl4 = 28,
    kHardwareDisplayControl5 = 29,
    kHardwareDisplayControl6 = 30,
    kHardwareDisplayControl7 = 31,
    kHardwareDisplayControl8 = 32,
    kHardwareBackControl = 33,
};
} // namespace ReservedVstParam

// Indices of kReservedInternalParamNames.
namespace ReservedInternalParam {
enum : size_t
{
    kMapped0 = 0,
    kHWMapped0 = 1,
    kMIDIAssign = 2,
    kCurrentParamIdSelectedForMidiCCAssignment = 3,
    kParamIdMidiAssignmentChanged = 4,
    kMIDIChannel = 5,
    kCPU = 6,
    kMIDIController = 7,
    kMidiControllerName = 8,
    kHardwareDisplay = 9,
    kPreviewMode = 10,
    kHardwarePalisadeMk2FilterMode = 11,
    kHardwarePalisadeMk2FilterDisplay = 12,
    kMIDITakeOverMode = 13,
    kGUIVisible = 14,
    kPluginHostType = 15,
    kPolyLimiter = 16,
    kPolyBudget = 17,
    kPolyMaxAllowedCPU = 18,
    kHardwareMappingChanged = 19,
    kEnableAccessibility = 20,
    kHardwareReceiveSoftConnect = 21,
    kHardwareSendSoftConnect = 22,
    kWarnSafetyClip = 23,
    kGlobalInputMidiChannel = 24,
};
} // namespace ReservedInternalParam

// Indices of kOptionalReservedParamNames.
namespace OptionalReservedParam {
enum : size_t
{
    kKeyboardNote1 = 0,
    kNoteColor1 = 1,
    kSlotActive1 = 2,
    kControllerTabSelect1 = 3,
    kPresetLoading = 4,
    kPresetMode = 5,
    kGUISize = 6,
    kAntiAliasing = 7,
    kFrameLimiter = 8,
    kMono = 9,
    kMonoInput = 10,
    kMonoOutput = 11,
    kMapAssignModeOn = 12,
    kMapControllerTab = 13,
    kMacroEdited = 14,
    kCurrentMapAssignTargetParamId = 15,
    kMacroAssignedParamIdChanged = 16,
    kFirstPlayableNote = 17,
    kMultiCore = 18,
    kStandaloneTempo = 19,
    kStandaloneTempoExternalSync = 20,
    kSplitMode = 21,
    kSplitPoint = 22,
    kBassOnOff = 23,
    kGreyKeys = 24,
    kLowerSplit = 25,
    kUpperSplit = 26,
    kMIDIMode = 27,
    kPianoModel = 28,
    kSlot1LowNote = 29,
    kSlot1HighNote = 30,
    kSlot1MidiChannel = 31,
    kSlot1Transpose = 32,
    kSlot1TransposeOctave = 33,
    kSlot2LowNote = 34,
    kSlot2HighNote = 35,
    kSlot2MidiChannel = 36,
    kSlot2Transpose = 37,
    kSlot2TransposeOctave = 38,
    kStartPage = 39,
    kSplitPointMode = 40,
    kSplitPointSwap = 41,
    kSplitOnOff = 42,
    kParamTransferAssignModeOn = 43,
    kMPEEnabled = 44,
    kMPEGlobalChannel = 45,
    kMPENoteChannelsNb = 46,
    kMPESlideCC = 47,
    kMPESlideMode = 48,
    kLatencyUpdated = 49,
    kFirmwareUpdate = 50,
    kHardwarePartLEDControl = 51,
    kHardwareDisplayLEDControl1 = 52,
    kHardwareDisplayLEDControl2 = 53,
    kHardwareDisplayLEDControl3 = 54,
    kHardwareDisplayLEDControl4 = 55,
    kUrlAudioStreamerPlay = 56,
    kHardwareSaveLEDControl = 57,
    kHardwareUndoLEDControl = 58,
    kHardwareRedoLEDControl = 59,
    kControlPartShortcuts = 60,
    kHWOctaveMinusLEDColor = 61,
    kHWOctavePlusLEDColor = 62,
    kHWTransposeMinusLEDColor = 63,
    kHWTransposePlusLEDColor = 64,
    kTransposeMinus = 65,
    kTransposePlus = 66,
    kMIDIControllerLock = 67,
    kMidiEvent = 68,
};
} // namespace OptionalReservedParam

} // namespace Norvane::WrapperLib
