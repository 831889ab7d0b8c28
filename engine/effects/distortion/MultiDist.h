// MultiDist: the multi-curve shaper of twelve distortion types (sixteen static curves chosen through an
// allowed-type list).
//
// Parameters: 0 "Stereo", 1 "DistType" (a position in the allowed-type list), 2 "Drive" (0 .. 60 dB),
// 3 "OutputGain" (-24 .. 3 dB), 4 "AutoComp", 5 "ConfFeedbackOn", 6 "ConfGainStagingIn",
// 7 "ConfGainStagingOut" (-60 .. 60 dB), 8 "ConfAntiAl", 9 "ConfUpsamp".
// Inputs: 0, 1 audio; 2 modulation of "Drive"; 3, 4 feedback. Outputs: 0, 1 audio; 2, 3 the shaped
// signal before the output gain (feedback path).
//
// The signal path is MultiDistCore's (drive, 2x IIR resampling, curve with optional antiderivative
// anti-aliasing, output gain); this module smooths the drive in dB and the output gain (0.002 s,
// one-block ramps), ramps the generated per-curve compensation (MultiDistCompensation, held at the
// table's ends) over each block, and runs the feedback path only where inputs 3, 4 and outputs
// 2, 3 exist (inside the distortion the outputs are absent).
// Threading and real time: as UnitModule; Init allocates the work buffers and resamplers. The
// resamplers need the engine tables (BuildEngineTables) before Init.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/UnitModule.h"
#include "engine/effects/distortion/MultiDistCore.h"
#include <array>
#include <vector>

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class MultiDist : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 10;
    enum Param : uint32_t { kStereo = 0, kDistType, kDrive, kOutputGain, kAutoComp, kConfFeedbackOn, kConfGainStagingIn, kConfGainStagingOut, kConfAntiAl, kConfUpsamp };

    explicit MultiDist(std::string name);
    static constexpr uint32_t kNumCurves = 16;

    /// Installs the allowed curve numbers (each 0 .. 15): "DistType" becomes stepped over the list's
    /// positions at position 0, and each curve's position is recorded (-1 when absent). Not real-time.
    void SetTypes(const std::vector<int32_t>& curves);
    /// The curve in use: the list entry at the integer part of "DistType" (0 while the list is empty).
    int32_t GetCurrentCurve() noexcept;
    int32_t GetCurvePosition(uint32_t curve) const noexcept { return curve < kNumCurves ? mCurvePosition[curve] : -1; }

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

private:
    float CompensationGain(float driveDb) const noexcept;

    MultiDistCore mCore;
    SmootherInterpLPF mDriveSmoother;    ///< dB
    SmootherInterpLPF mOutGainSmoother;  ///< linear
    BlockBufferArray mBuffers;
    float* mDriveDb = nullptr;
    float* mOutGain = nullptr;
    float* mComp = nullptr;
    float mLastComp = 1.0f;
    float mInvBlockSize = 1.0f;
    uint32_t mChannels = 2;
    bool mAutoComp = true;
    bool mFeedback = false;
    float mGainStagingInDb = 0.0f;
    float mGainStagingOutDb = 0.0f;
    std::vector<int32_t> mAllowedCurves;
    std::array<int32_t, kNumCurves> mCurvePosition{};
};

} // namespace Norvane::dsp
