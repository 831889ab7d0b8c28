// Sequencer: the step sequencer of the modulator slots.
//
// Up to 16 steps, each a value in [0, 1] plus a random offset, played forward, backward, ping-pong
// (each end step twice in a row) or in random order, one step per cycle of its phase generator. The
// output glides into each step along a raised cosine over the first "Smooth" fraction of the step
// (from the preceding step in step order), is made bipolar on request and scaled by "Scale". The
// random offsets are drawn on "Regenerate", automatically every 1, 2, 4 or 8 bars ("RegenMode",
// counted by a second, bar-long phase generator), can be added into the steps ("ApplyRandom") or
// cleared ("ResetRandom"); the steps rotate with "ShiftLeft" / "ShiftRight". Editing a step's value
// clears its offset.
//
// A container of two SeqPhaseHelpers: the step clock (empty name, so its "Mode" reads
// "<prefix>_Mode") and "BarCounterPhaseHelper". Flat indices: step clock 0-13, bar counter 14-27,
// then the 45 own parameters (28-72). Inputs: 0 rate modulation of the step clock, 1 "Scale"
// modulation. One output, written once per block (its first value): the sequencer runs at control
// rate.
//
// Values the sequencer rewrites itself (shifted and applied steps, offsets) are written without
// raising their changed flags; the listener is told so that the editor can be updated.
//
// Threading and real time: as ModuleContainer. Construction allocates; UpdateParameters and Process
// run on the audio thread without allocating, locking or throwing. Needs the engine tables.
#pragma once

#include "engine/dsp/ModuleContainer.h"
#include "engine/voices/modslots/ModulatorSlotListener.h"
#include "engine/voices/modslots/SeqPhaseHelper.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::engine {

class Sequencer : public dsp::ModuleContainer<SeqPhaseHelper, SeqPhaseHelper>
{
public:
    using Base = dsp::ModuleContainer<SeqPhaseHelper, SeqPhaseHelper>;

    static constexpr uint32_t kNumSteps = 16;

    /// Own parameters (flat index = kNumChildParams + own index).
    enum OwnParam : uint32_t
    {
        kLength = 0,
        kOutCurrentStep,
        kSmooth,
        kLoopMode,
        kRandomAmount,
        kScale,
        kBipolar,
        kRegenMode,
        kRegenerate,
        kApplyRandom,
        kResetRandom,
        kShiftLeft,
        kShiftRight,
        kStepVal,                             ///< + i for "Step<i+1>_Val"
        kStepRandomVal = kStepVal + kNumSteps, ///< + i for "Step<i+1>_RandomVal"
        kNumOwnParams = kStepRandomVal + kNumSteps
    };
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;

    /// Flat indices of the step clock's parameters the modulator slot drives.
    static constexpr uint32_t kClockMode = dsp::IGenerator::kMode;
    static constexpr uint32_t kClockGateIn = dsp::IGenerator::kGateIn;
    static constexpr uint32_t kClockSppHardFollow = dsp::IGenerator::kSppHardFollow;

    /// "LoopMode" values.
    enum LoopMode : int32_t
    {
        kForward = 0,
        kBackward,
        kPingPong,
        kRandom
    };

    static constexpr uint32_t kNumInputs = 2;
    static constexpr uint32_t kRateInput = 0;
    static constexpr uint32_t kScaleInput = 1;

    explicit Sequencer(std::string name);

    void Init(float sampleRate, int blockSize) override;
    /// Restarts the step clock, restarts the bar count, turns ping-pong forward and regenerates.
    void Reset(bool full) override;
    bool UpdateParameters(dsp::ProcessContext& context) override;
    bool Process(dsp::ProcessContext& context) override;

    /// v(i) = clamp("Step<i+1>_Val" + "Step<i+1>_RandomVal", 0, 1); i below 16.
    float GetStepValue(uint32_t i) noexcept;
    /// Draws new random offsets (not in the first block) and tells the listener.
    void Regenerate() noexcept;

    void SetListener(SequencerListener* listener, uint32_t slot) noexcept
    {
        mListener = listener;
        mSlot = slot;
    }
    void SetRandomSeed(uint32_t seed) noexcept;

    uint32_t GetCurrentStep() const noexcept { return mCurrentStep; }
    /// The last block started step 0 of the sequence.
    bool IsSequenceStart() const noexcept { return mSequenceStart; }
    int32_t GetBarCount() const noexcept { return mBarCount; }
    float GetRawRandom(uint32_t i) const noexcept { return mRawRandom[i]; }
    SeqPhaseHelper& GetStepClock() noexcept { return GetChild<0>(); }
    SeqPhaseHelper& GetBarCounter() noexcept { return GetChild<1>(); }

private:
    static std::vector<dsp::ModuleParam> MakeOwnParams();
    float OwnPlain(uint32_t own) noexcept { return mParams[own].GetPlain(); }
    bool Rising(uint32_t own) noexcept { return IsOwnParamChanged(own) && OwnPlain(own) > 0.5f; }
    /// Writes an own parameter's plain value without raising its changed flag.
    void WriteOwn(uint32_t own, float plain) noexcept { mParams[own].WritePlain(plain, false); }
    uint32_t Length() noexcept;
    void Shift(bool left, uint32_t length) noexcept;
    void NextStep(uint32_t length) noexcept;
    void TellStepValues() noexcept;
    void TellRandomValues() noexcept;

    std::array<float, kNumSteps> mRawRandom{}; ///< last drawn numbers in [-1, 1), one per step
    uint32_t mRandomState = 1;
    static constexpr std::array<int32_t, 5> kRegenBars = {0, 1, 2, 4, 8};
    int32_t mBarCount = -1;
    int32_t mLoopMode = kForward;
    uint32_t mCurrentStep = 0;
    bool mBackward = false;
    bool mSequenceStart = false;
    SequencerListener* mListener = nullptr;
    uint32_t mSlot = 0;
};

} // namespace Norvane::engine
