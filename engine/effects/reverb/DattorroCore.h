// DattorroCore: the plate reverb tank (mono in, stereo out), the core of the reverb effect.
//
// Parameters: 0 "Predelay" (s), 1 "E_Id1", 2 "E_Id2", 3 "Decay", 4 "E_Dd1", 5 "E_Dd2", 6 "Damping",
// 7 "E_Excursion", 8 "E_MKFosc", 9 "E_MDFosc", 10 "E_Size", 11 "SmoothTimeDelay", 12 "Freeze".
// Inputs: 0 mono audio; 1 .. 4 modulation of "Decay", "E_Size", "Predelay", "Damping"; 5 size offset
// (its first sample x 0.1 is added to the size, which stays within 0.1 .. 1.9). Outputs: 0, 1.
//
// The module forwards changed parameters to a PlateReverbCore (coefficients, oscillator rates,
// excursion, smoothing time, freeze) and hands it the modulated decay, damping, predelay and size
// of every block. The reverb effect runs it as its only child, with an empty module name.
//
// Threading and real time: as UnitModule; Init allocates the lines.
#pragma once

#include "engine/dsp/UnitModule.h"
#include "engine/effects/reverb/PlateReverbCore.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class DattorroCore : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 13;
    enum Param : uint32_t { kPredelay = 0, kE_Id1, kE_Id2, kDecay, kE_Dd1, kE_Dd2, kDamping, kE_Excursion, kE_MKFosc, kE_MDFosc, kE_Size, kSmoothTimeDelay, kFreeze };
    enum Input : uint32_t { kInAudio = 0, kModDecay, kModSize, kModPredelay, kModDamping, kInSizeOffset };

    explicit DattorroCore(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    const PlateReverbCore& GetPlate() const noexcept { return mPlate; }

private:
    PlateReverbCore mPlate;
};

} // namespace Norvane::dsp
