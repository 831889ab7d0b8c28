// ModulatorSlotLayout: the fixed layout of a modulator slot, shared by every ModulatorSlot
// instantiation: its member types, its own parameters, its channel map, its type and reset-source
// tables, and the product's set-up of the generic modulators.
//
// A slot's flat index space: Sequencer 0-72, function cloner 73-464, random-and-hold cloner
// 465-484, DADSR cloner 485-509, voice modulator 510-523, then the twelve own parameters 524-535.
//
// Channels: 174 inputs, each the matrix buffer of one of the slot's destinations (sequencer 0-1;
// the cloners' nine groups of 2, 5 and 12 inputs from 2, 20 and 65, groups 0-7 per voice and
// group 8 the shared instance; voice modulator 173) and 9 outputs (voices 0-7, then the shared
// output 8).
//
// Construction-time code only (the set-up functions allocate and may throw).
#pragma once

#include "engine/dsp/ModuleParam.h"
#include "engine/dsp/generators/DADSR.h"
#include "engine/dsp/generators/RandomAndHold.h"
#include "engine/voices/ModuleCloner.h"
#include "engine/voices/modslots/Sequencer.h"
#include "engine/voices/modslots/VoiceModulator.h"
#include "engine/voices/modulation/ModFunction.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace Norvane::engine {

using SlotFunctionCloner = ModuleCloner<ModFunction<72, 1>, 8, 1, 0>;
using SlotRandomCloner = ModuleCloner<dsp::RandomAndHold, 8, 1, 0>;
using SlotDadsrCloner = ModuleCloner<dsp::DADSR, 8, 1, 0>;

struct ModulatorSlotLayout
{
    /// Own parameters (flat index = 524 + own index).
    enum SlotParam : uint32_t
    {
        kOffOn = 0,
        kType,
        kFunctionPlayMode,
        kFunctionFeedbackNextPoint,
        kFunctionFeedbackPosition,
        kDadsrFeedbackNextPoint,
        kDadsrFeedbackPosition,
        kRandomRateType,
        kFunctionResetSource,
        kRandomResetSource,
        kSequencerResetSource,
        kDadsrResetSource,
        kNumSlotParams
    };

    /// Modulator types, in the order of the slot's members.
    enum ModulatorType : int32_t
    {
        kTypeSequencer = 0,
        kTypeFunction,
        kTypeRandomAndHold,
        kTypeDADSR,
        kTypeVoiceModulator,
        kNumTypes
    };

    /// Reset codes: what restarts a modulator.
    enum ResetCode : int32_t
    {
        kResetFree = 0,        ///< nothing
        kResetOwnVoice = 1,    ///< the note-on of the instance's own voice (polyphonic)
        kResetEveryNote = 2,   ///< every note-on, shared instance
        kResetFirstNote = 3,   ///< a note-on while no other note is held, shared instance
        kResetArpeggio = 4,    ///< each restart of the arpeggio
        kResetFirstOther = 5,  ///< the gates of the first of the two other slots
        kResetSecondOther = 6, ///< the gates of the second of the two other slots
    };

    static constexpr uint32_t kNumVoices = 8;
    static constexpr uint32_t kDestinationsPerSlot = 19;
    /// The last destination (the voice modulator's "Scale") stays global.
    static constexpr uint32_t kPolyDestinations = 18;

    static constexpr uint32_t kSequencerInputs = 0;
    static constexpr uint32_t kFunctionInputs = 2;
    static constexpr uint32_t kRandomInputs = 20;
    static constexpr uint32_t kDadsrInputs = 65;
    static constexpr uint32_t kVoiceModulatorInput = 173;
    static constexpr uint32_t kNumSlotInputs = 174;
    static constexpr uint32_t kNumSlotOutputs = 9;
    static constexpr uint32_t kSharedOutput = 8;

    /// Destination offset (within the slot's 19) of each input of one cloner group; -1 where the
    /// input is not connected.
    static constexpr std::array<int32_t, 2> kFunctionGroupDestinations = {2, 3};
    static constexpr std::array<int32_t, 5> kRandomGroupDestinations = {4, 6, 5, 7, 8};
    static constexpr std::array<int32_t, 12> kDadsrGroupDestinations = {10, -1, 11, -1, 12, 13, -1, 9, 14, 15, 16, 17};

    /// Reset-source parameter value -> reset code, per modulator.
    static constexpr std::array<int32_t, 6> kFunctionResetCodes = {1, 2, 3, 4, 5, 6};
    static constexpr std::array<int32_t, 7> kRandomResetCodes = {0, 1, 2, 3, 4, 5, 6};
    static constexpr std::array<int32_t, 6> kSequencerResetCodes = {0, 2, 3, 4, 5, 6};
    static constexpr std::array<int32_t, 4> kDadsrResetCodes = {1, 2, 3, 4};

    template <std::size_t M>
    static int32_t CodeAt(const std::array<int32_t, M>& codes, float plain) noexcept
    {
        const auto index = static_cast<std::size_t>(std::clamp(plain, 0.0f, static_cast<float>(M - 1)));
        return codes[index];
    }

    /// The twelve own parameters as constructed ("Type" with the four types a slot starts with).
    static std::vector<dsp::ModuleParam> MakeSlotParams();
    /// Function copies: control rate, no envelope mode, the modulators' tempo-sync table.
    static void ConfigureFunctions(SlotFunctionCloner& cloner);
    /// Random-and-hold copies: control rate, 0.05-200 Hz free rate, five rate types, sync table.
    static void ConfigureRandoms(SlotRandomCloner& cloner);
    /// DADSR copies: the product's time ranges, curves and tracking amounts.
    static void ConfigureEnvelopes(SlotDadsrCloner& cloner);
};

} // namespace Norvane::engine
