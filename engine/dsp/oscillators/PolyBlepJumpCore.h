// PolyBlepJumpCore: what the saw and pulse cores share.
//
// Both read a phase bundle (inputs 0 to 4, see PolyBlepPhaseGenBase) and smooth hard-sync restarts
// as jumps between two latched phases: S, the phase before the discontinuity just passed, and O,
// the phase predicted for the one ahead. This base holds their switches "on", "HSSlave", "AAOn" and
// "FMOn" (the first two reset the core when they change), the restart phase "HSPhase0", the
// latched phases and the per-sample copies of them that the synced path reads. "on", "HSSlave",
// "HSPhase0" and "AAOn" are parameters 0 to 3 of both cores; each core says where its "FMOn" is.
//
// Audio thread: Reset, UpdateSwitches and TrackJumpPhases allocate nothing and never throw; Init
// allocates the per-sample arrays.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/UnitModule.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::dsp {

class PolyBlepJumpCore : public UnitModule
{
public:
    void Init(float sampleRate, int blockSize) override;
    /// Forgets the latched jump phase and clears the per-sample arrays.
    void Reset(bool full) override;

protected:
    PolyBlepJumpCore(std::string name, uint32_t numInputs, uint32_t numOutputs,
                     const std::vector<std::string>& paramNames, uint32_t fmOnIndex);

    /// Takes the switches whose parameters changed ("on" and "HSSlave" reset the core).
    void UpdateSwitches();
    /// Pass 1 of the synced path: a reported discontinuity moves O into S; O is predicted for the
    /// discontinuity ahead from the phase the oscillator will have reached by then. Fills
    /// lastJumpPerSample and nextJumpPerSample for the n samples.
    void TrackJumpPhases(const ProcessContext& context, uint32_t n) noexcept;

    float restartPhase = -1.0f;   ///< H
    float lastJumpPhase = 0.0f;   ///< S
    float nextJumpPhase = 0.0f;   ///< O
    int blockSize = 0;
    BlockBufferArray scratch;
    float* lastJumpPerSample = nullptr;
    float* nextJumpPerSample = nullptr;
    bool isOn = false;
    bool hsSlave = false;
    bool aaOn = false;
    bool fmOn = false;

private:
    uint32_t mFmOnIndex;
};

} // namespace Norvane::dsp
