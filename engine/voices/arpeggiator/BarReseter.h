// BarReseter: a small tempo-synced clock that tells its owner when a new period of a chosen musical
// length begins, and when, after a restart, the owner should re-align itself to the host's song
// position.
//
// The owner picks the period with the plain value of "RateSynced" (an index into the sync table
// given at construction, durations in whole notes), runs the reseter like any module once per block
// (RunModule: UpdateParameters, then Process), and afterwards reads the two flags:
//   GetResetFlag()   a new period started at the first step of the block just processed;
//   GetResyncFlag()  the block just processed was the first after a restart (ResetState, also
//                    through Reset), hard follow is on and the song position is valid.
// It runs at control rate (one step per block), tempo-synced and free running, locked to the song
// position while the transport plays. No inputs, no outputs, only the 14 generator parameters.
//
// Used by the arpeggiator (bar retrigger) and by the trance gate's phase generator (pattern
// restart). Threading and real time: as IGenerator; construction allocates.
#pragma once

#include "engine/dsp/generators/IGenerator.h"

#include <cstdint>
#include <vector>

namespace Norvane::dsp {

class BarReseter : public IGenerator
{
public:
    static constexpr uint32_t kNumParams = kNumBaseParams;

    /// hardFollow sets "SppHardFollow"; syncTable becomes the table of "RateSynced".
    BarReseter(bool hardFollow, const std::vector<float>& syncTable);
    ~BarReseter() override;

    /// Arms the resync flag for the next processed block, then restarts the clock.
    void ResetState(bool full) override;
    bool Render(ProcessContext& context) override;

    bool GetResetFlag() const noexcept { return mResetFlag; }
    bool GetResyncFlag() const noexcept { return mResyncFlag; }

private:
    bool mResetFlag = false;     ///< a new period started at the first step of the last block
    bool mResyncFlag = false;    ///< the last block followed a restart (hard follow, valid position)
    bool mResyncPending = false; ///< a restart happened since the last processed block
};

} // namespace Norvane::dsp
