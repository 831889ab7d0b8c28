// PolyBlepPhaseGenBase<1>: the phase generator of the anti-aliased oscillators.
//
// Turns a frequency into a phase ramp in [0, 1) and describes every discontinuity of that ramp
// with sub-sample timing, as the five channels of the phase bundle that the waveform cores read:
//   0 phase (cycles), 1 increment (cycles per sample, negative when running backwards),
//   2 reset flag (1 where the phase wrapped or was restarted by sync), 3 samples to the next
//   discontinuity, 4 samples since the last one (kNoDiscontinuity when unknown).
// As hard-sync master ("HSMaster") it reports its own wraps on channels 2 to 4; as slave ("HSSlave")
// it restarts at "HSPhase0" where its inputs 0 to 2 (a master's channels 2 to 4) flag a wrap, at
// the sub-sample position the master reports. Input 3 adds a frequency offset in Hz per sample
// ("FMOn"). An owner holds it as a member, sets its parameters by index and runs it with RunModule.
//
// Audio thread: UpdateParameters and Process allocate nothing and never throw. Block lengths are
// multiples of 4.
#pragma once

#include "engine/dsp/UnitModule.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

template <int NumLanes>
class PolyBlepPhaseGenBase : public UnitModule
{
    static_assert(NumLanes == 1, "only the single-lane phase generator is built");

public:
    static constexpr uint32_t kNumParams = 7;
    enum ParamIndex : uint32_t
    {
        kOn = 0,
        kFrequency = 1,
        kPhase0 = 2,
        kHSMaster = 3,
        kHSSlave = 4,
        kHSPhase0 = 5,
        kFMOn = 6,
    };
    static constexpr uint32_t kNumInputs = 4;
    static constexpr uint32_t kNumOutputs = 5;

    explicit PolyBlepPhaseGenBase(std::string name);

    void Init(float sampleRate, int blockSize) override;
    /// Restarts the phase at the normalised "Phase0".
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    float GetPhase() const noexcept { return phase; }

private:
    void ProcessConstantIncrement(float* outPhase, uint32_t n) noexcept;
    void ProcessFreeRunning(ProcessContext& context, const float* frequencyIn) noexcept;

    float sampleRate = 0.0f;
    float invSampleRate = 0.0f;
    float frequencyHz = -1.0f;
    float restartPhase = -1.0f;
    float baseIncrement = 0.0f;
    float period = 0.0f;
    float phase = 0.0f;
    bool isOn = false;
    bool hsMaster = false;
    bool hsSlave = false;
    bool fmOn = false;
};

extern template class PolyBlepPhaseGenBase<1>;

} // namespace Norvane::dsp
