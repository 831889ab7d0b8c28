// Compressor: single-band compressor with knee, look-ahead, side-chain and gain-reduction floor (effect type 9).
//
//
// Parameters: 0 "ConfOnlyComputeGain" (1: the module writes its output itself), 1 "Wet",
// 2 "InGainCompensated", 3 "InputGain", 4 "OutputGain", 5 "Attack", 6 "Release", 7 "Threshold",
// 8 "Ratio", 9 "RatioInfinite", 10 "KneeWidth", 11 "Makeup", 12 "StereoMode", 13 "OutGainReduction"
// (written by the module), 14 "LevelMeasureSmoothAR", 15 "LevelMeasureAtMs", 16 "LevelMeasureReMs",
// 17 "LookaheadEnable", 18 "LookaheadTimeMs", 19 "ConfStereo", 20 "SideChain", 21 "GRLimitEnable",
// 22 "GRLimit".
// Inputs: 0, 1 audio; 2 .. 5 modulation of "Wet", "Release", "Threshold", "Ratio"; 6, 7 side-chain.
// Outputs: 0, 1.
//
// The signal path is CompressorCore: per-sample peak detection (optionally smoothed), hard or soft
// knee, attack/release of the reduction, optional look-ahead, make-up, floor and dry/wet. The
// module writes finished audio ("ConfOnlyComputeGain" stays 1) and publishes the reduction as
// "OutGainReduction" once per block. "SideChain" without a connected input 6 acts as off.
// Threading and real time: as UnitModule; Prepare allocates, the rest is real-time safe.
#pragma once

#include "engine/effects/dynamics/CompressorCore.h"
#include "engine/effects/dynamics/DynamicsModuleInterface.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class Compressor : public DynamicsModuleInterface<DynamicsTools::SmootherAR, DynamicsTools::SmootherAR>
{
public:
    static constexpr uint32_t kNumParams = 23;
    enum Param : uint32_t { kConfOnlyComputeGain = 0, kWet, kInGainCompensated, kInputGain, kOutputGain, kAttack, kRelease, kThreshold, kRatio, kRatioInfinite, kKneeWidth, kMakeup, kStereoMode, kOutGainReduction, kLevelMeasureSmoothAR, kLevelMeasureAtMs, kLevelMeasureReMs, kLookaheadEnable, kLookaheadTimeMs, kConfStereo, kSideChain, kGRLimitEnable, kGRLimit };

    explicit Compressor(std::string name);

protected:
    void InitDynamics(float sampleRate, uint32_t blockSize) override;
    void ClearDynamicsState() override;
    bool UpdateDynamicsParameters(ProcessContext& context) override;
    void ProcessDynamics(ProcessContext& context) override;

private:
    float InputGainTarget() noexcept;
    float OutputGainTarget() noexcept;

    CompressorCore mCore;
};

} // namespace Norvane::dsp
