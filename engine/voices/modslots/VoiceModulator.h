// VoiceModulator<8, 8>: the modulator slots' per-voice constant source. It holds up to eight values
// ("Value1" to "Value8") and gives each new voice one of the first "ValuesNb" of them, by
// "AssignMode": 0 round robin (successive notes take values 0, 1, 2, ... whatever voice they land
// on), 1 by note (a note that already owns a value gets it again, otherwise the value used longest
// ago), 2 random. Output v is the voice's value (2x - 1 when "Bipolar") times "Scale" (modulated by
// input 0), for the voices below "Polyphony"; the others are left untouched. "Randomize" draws eight
// new values and tells the listener.
//
// The module does its whole work in UpdateParameters, and only when something can have changed (a
// parameter, the first block, a new assignment, a connected "Scale" input); Process does nothing.
// VoiceModulator8<8> is the form the slots hold; it behaves identically.
//
// Threading and real time: as UnitModule. Construction allocates; AssignValue, ResetAssign,
// UpdateParameters and Process run on the audio thread without allocating or throwing.
#pragma once

#include "engine/dsp/UnitModule.h"
#include "engine/voices/modslots/ModulatorSlotListener.h"

#include <array>
#include <cstdint>
#include <string>

namespace Norvane::engine {

template <uint32_t NumValues, uint32_t NumVoices>
class VoiceModulator;

template <>
class VoiceModulator<8, 8> : public dsp::UnitModule
{
public:
    static constexpr uint32_t kNumValues = 8;
    static constexpr uint32_t kNumVoices = 8;

    enum Param : uint32_t
    {
        kValuesNb = 0,
        kPolyphony,
        kAssignMode,
        kBipolar,
        kRandomize,
        kScale,
        kValue, ///< + i for "Value<i+1>"
        kNumParamsTotal = kValue + kNumValues
    };
    static constexpr uint32_t kNumParams = kNumParamsTotal;

    enum AssignMode : int32_t
    {
        kRoundRobin = 0,
        kByNote,
        kRandom
    };

    static constexpr uint8_t kNoNote = 255;

    /// 1 input ("Scale" modulation), 8 outputs (one per voice).
    explicit VoiceModulator(std::string name);

    void Init(float sampleRate, int blockSize) override;
    /// The assignment reset, keeping the assignment mode in force.
    void Reset(bool full) override;
    bool UpdateParameters(dsp::ProcessContext& context) override;
    bool Process(dsp::ProcessContext& context) override;

    /// Mode in force from "AssignMode", no last value, no notes, ages 0-7, age counter 8. The
    /// values already given to voices stay.
    void ResetAssign() noexcept;
    /// Chooses the value of a new voice; an index beyond the voices is ignored.
    void AssignValue(uint32_t voice, uint8_t note) noexcept;
    /// A legato start: resets the assignment if "AssignMode" changed, and in round-robin mode
    /// records the note as the note of the voice's value.
    void KeepValue(uint32_t voice, uint8_t note) noexcept;

    void SetListener(VoiceModulatorListener* listener, uint32_t slot) noexcept
    {
        mListener = listener;
        mSlot = slot;
    }
    void SetRandomSeed(uint32_t seed) noexcept;

    uint32_t GetValueOfVoice(uint32_t voice) const noexcept { return mValueOfVoice[voice]; }
    int32_t GetAssignMode() const noexcept { return mAssignMode; }
    /// Outputs 0 .. n - 1 were written by the last UpdateParameters (0 when it wrote nothing).
    uint32_t GetWrittenVoiceCount() const noexcept { return mWrittenVoices; }

private:
    void ResetAssignState() noexcept;
    uint32_t ValuesNb() noexcept;

    std::array<uint32_t, kNumVoices> mValueOfVoice{};
    std::array<uint8_t, kNumValues> mNoteOfValue{};
    std::array<uint32_t, kNumValues> mAgeOfValue{};
    uint32_t mAgeCounter = kNumValues;
    uint32_t mRandomState = 1;
    int32_t mRoundRobin = -1; ///< the last value given in round-robin mode
    int32_t mAssignMode = kRoundRobin;
    bool mBipolar = false;
    bool mNoteChanged = false;
    uint32_t mWrittenVoices = 0;
    VoiceModulatorListener* mListener = nullptr;
    uint32_t mSlot = 0;
};

template <uint32_t NumVoices>
class VoiceModulator8;

template <>
class VoiceModulator8<8> : public VoiceModulator<8, 8>
{
public:
    using VoiceModulator<8, 8>::VoiceModulator;
};

} // namespace Norvane::engine
