// ParamEq<Bands>: parametric equaliser with Bands state-variable bands (effect type 13 uses five).
//
// Parameters (band words followed by the band number 1 .. Bands): 0 "Stereo", 1 "Scale",
// 2 "SmoothOn", then "On1".., "Mode1".. (0 low-pass, 1 band-pass, 2 high-pass, 3 low shelf, 4 bell,
// 5 high shelf), "Gain1".. (-20 .. 20 dB), "Cutoff1".. (20 .. 20000 Hz), "Q1".. (0.1 .. 20), each
// group Bands long.
// Inputs: 0, 1 audio; 2 modulation of "Scale"; then Bands inputs each modulating "Cutoff", "Gain"
// and "Q" of the bands (3 + 3 Bands in all). Outputs: 0, 1.
//
// The signal path is ParamEqCore: five zero-delay-feedback state-variable bands whose coefficients
// glide across each block.
// Threading and real time: as UnitModule.
#pragma once

#include "engine/dsp/UnitModule.h"
#include "engine/effects/eq/ParamEqCore.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

template <uint32_t Bands>
class ParamEq : public UnitModule
{
public:
    static constexpr uint32_t kNumBands = Bands;
    static constexpr uint32_t kNumParams = 3 + 5 * Bands;
    static constexpr uint32_t kNumInputs = 3 + 3 * Bands;
    enum Param : uint32_t { kStereo = 0, kScale, kSmoothOn, kFirstOn };
    static constexpr uint32_t kFirstMode = kFirstOn + Bands;
    static constexpr uint32_t kFirstGain = kFirstMode + Bands;
    static constexpr uint32_t kFirstCutoff = kFirstGain + Bands;
    static constexpr uint32_t kFirstQ = kFirstCutoff + Bands;

    explicit ParamEq(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

private:
    ParamEqCore<Bands> mCore;
};

extern template class ParamEq<5>;

} // namespace Norvane::dsp
