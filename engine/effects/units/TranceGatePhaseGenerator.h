// TranceGatePhaseGenerator: the step clock of the trance gate, one phase cycle per gate step.
//
// A phase-only generator (its Render does nothing): the gate reads its phase, trigger and cycle
// buffers. Rate type style 1 ("RateSyncedType" 0 free, 1 all rates, 2 straight, 3 triplet,
// 4 dotted) over the step table 1, 1/2, ..., 1/32 whole notes; input 0 modulates the rate once
// per block. It owns a BarReseter whose period ("ResetPeriod": 0 never, 1, 2, 4, 8, 16 bars) tells
// the gate when to restart its pattern and when to re-align it to the song position.
//
// "ResetOnFirstKeyPressed" switches between a song-locked free-running clock (off) and a
// retriggered loop restarted by "NoteOn" pulses (on).
//
// Parameters: 0-13 the generator base's, 14 "ResetPeriod", 15 "ResetOnFirstKeyPressed",
// 16 "NoteOn". Threading and real time: as IGenerator; construction allocates and needs the
// engine tables.
#pragma once

#include "engine/dsp/generators/IGenerator.h"
#include "engine/voices/arpeggiator/BarReseter.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class TranceGatePhaseGenerator : public IGenerator
{
public:
    enum OwnParam : uint32_t { kResetPeriod = kNumBaseParams, kResetOnFirstKeyPressed, kNoteOn };
    static constexpr uint32_t kNumParams = kNumBaseParams + 3;

    explicit TranceGatePhaseGenerator(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Render(ProcessContext& context) override;

    const BarReseter& GetBarReseter() const noexcept { return mBarReseter; }

private:
    /// Sets a normalised value on this generator and on the bar reseter.
    void SetOnBoth(uint32_t index, float normalized);

    BarReseter mBarReseter;
};

} // namespace Norvane::dsp
