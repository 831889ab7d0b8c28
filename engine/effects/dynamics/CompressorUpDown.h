// CompressorUpDown: upward/downward compressor of one band (the bands of the multiband compressor).
//
//
// Parameters: 0 "ConfOnlyComputeGain", 1 "InputGain", 2 "OutputGain", 3 "AttackGR", 4 "ReleaseGR",
// 5 "EnvFollowerAttack", 6 "EnvFollowerRelease", 7 "ThresholdBelow", 8 "ThresholdAbove",
// 9 "RatioBelow", 10 "RatioAbove", 11 "KneeWidth", 12 "StereoMode", 13 "RMS", 14 "Amount", 15 "Time",
// 16 .. 19 "OutInputLevelL", "OutInputLevelR", "OutOutputLevelL", "OutOutputLevelR" (written by the
// module), 20 "LinkedInputGains", 21 "Attack", 22 "Release", 23 "BelowEnabled".
// Inputs: 0, 1 band signal; 2, 3 detection signal; 4 modulation of "OutputGain". Outputs: 0, 1.
//
// The gain computer is UpDownCompressorCore; the dynamics base multiplies the band inputs into the
// gains it writes ("ConfOnlyComputeGain" stays 0). Meters are published once per block.
// Threading and real time: as UnitModule; Prepare allocates, the rest is real-time safe.
#pragma once

#include "engine/effects/dynamics/DynamicsModuleInterface.h"
#include "engine/effects/dynamics/UpDownCompressorCore.h"

#include <array>

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class CompressorUpDown
    : public DynamicsModuleInterface<DynamicsTools::SmootherFixed, DynamicsTools::SmootherFixed, DynamicsTools::SmootherAR,
                                     DynamicsTools::SmootherAR, DynamicsTools::SmootherAR>
{
public:
    static constexpr uint32_t kNumParams = 24;
    enum Param : uint32_t { kConfOnlyComputeGain = 0, kInputGain, kOutputGain, kAttackGR, kReleaseGR, kEnvFollowerAttack, kEnvFollowerRelease, kThresholdBelow, kThresholdAbove, kRatioBelow, kRatioAbove, kKneeWidth, kStereoMode, kRMS, kAmount, kTime, kOutInputLevelL, kOutInputLevelR, kOutOutputLevelL, kOutOutputLevelR, kLinkedInputGains, kAttack, kRelease, kBelowEnabled };

    explicit CompressorUpDown(std::string name);
    /// The lower-threshold polynomial in the below factor fb: c0 + c1 fb + c2 fb^2 (dB).
    void SetLowerThresholdPolynomial(float c0, float c1, float c2) noexcept
    {
        mLowerThreshold = {c0, c1, c2};
        mCore.SetLowerThresholdPolynomial(c0, c1, c2);
    }
    const std::array<float, 3>& GetLowerThresholdPolynomial() const noexcept { return mLowerThreshold; }

protected:
    void InitDynamics(float sampleRate, uint32_t blockSize) override;
    void ClearDynamicsState() override;
    bool UpdateDynamicsParameters(ProcessContext& context) override;
    void ProcessDynamics(ProcessContext& context) override;

private:
    float ScaledCoefficient(uint32_t baseParam, uint32_t factorParam) noexcept;

    std::array<float, 3> mLowerThreshold{};
    UpDownCompressorCore mCore;
    bool mLinkedInputGains = true;
};

} // namespace Norvane::dsp
