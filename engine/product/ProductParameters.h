// The product processor's own parameters: 59 product parameters and 24 voice-modulator feedback
// parameters, appended after the host control parameters (flat ids 14632 .. 14714 in the product).
//
// ProductParam is the position among the 83. Data parameters (function breakpoints, gate steps,
// rhythmic patterns, the editor feedback blocks, per-voice values) are declared as plain 0 .. 1
// parameters so that every id has a name and a value; their blocks travel through the adapter's
// parameter-data operations.
//
// Set-up only: building the lists allocates.
#pragma once

#include "engine/dsp/ModuleParam.h"

#include <cstdint>
#include <vector>

namespace Norvane::Processor {

enum ProductParam : uint32_t
{
    kMacro1 = 0,                                    ///< + k for macro k+1 (4)
    kMacro1OffOn = kMacro1 + 4,                     ///< + k (4)
    kModulatorFunctionData1 = kMacro1OffOn + 4,     ///< + slot (3)
    kGateSteps1 = kModulatorFunctionData1 + 3,      ///< + effect slot (4)
    kGateTies1 = kGateSteps1 + 4,                   ///< + effect slot (4)
    kArpRhythmicPattern1 = kGateTies1 + 4,          ///< + arpeggiator (4)
    kRemapModulationWheelData = kArpRhythmicPattern1 + 4,
    kRemapKeyboardTrackingData,
    kRemapVelocityData,
    kRemapReleaseVelocityData,
    kRemapMpeSlideData,
    kRemapAftertouchData,
    kPolyMaxAllowedCpu,
    kFeedbackChunk,
    kFloatFeedbacks,
    kDestAssigned,
    kFxBusProcessingOrder,
    kUnisonOn,
    kUnisonDetune,
    kUnisonSpread,
    kUnisonVoices,
    kPolyphony,
    kPolyMode,
    kPitchBendRange,
    kMasterTuneFactor,
    kPan,
    kLevel,
    kVcaFeedback,
    kPortamentoMode,
    kVintage,
    kDispersionPitch,
    kDispersionCutoff,
    kDispersionReso,
    kDispersionEnv,
    kDispersionDrive,
    kDispVoiceValuePitchOsc1,
    kDispVoiceValuePitchOsc2,
    kDispVoiceValueCutoff,
    kDispVoiceValueReso,
    kDispVoiceValueEnv1,
    kDispVoiceValueEnv2,
    kDispVoiceValueDrive,
    kNumProductParams,
    kVoiceModulatorFeedback1 = kNumProductParams,  ///< + 8 (slot - 1) + (voice - 1)
    kNumProductAdditionalParams = kVoiceModulatorFeedback1 + 24
};
static_assert(kNumProductParams == 59, "59 product parameters");
static_assert(kNumProductAdditionalParams == 83, "83 parameters of the product in all");

/// The 59 product parameters in ProductParam order.
std::vector<dsp::ModuleParam> MakeProductParameters();
/// The 24 feedback parameters "Modulator<m>_VoiceModulator_Feedback<v>", m = 1..3 outer, v = 1..8.
std::vector<dsp::ModuleParam> MakeVoiceModulatorFeedbackParameters();

} // namespace Norvane::Processor
