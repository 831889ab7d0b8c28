// Wavefolder: the wave folder of the distortion (distortion type 9).
//
// Parameters (names from WavefolderParamNames): 0 "Type", 1 "Wet", 2 "Drive", 3 "OutputGain",
// 4 "Overload" (plain 0 .. 1; the distortion remaps "Drive" and "OutputGain" to decibels), 5 "Stereo"
// (stepped 0/1), 6 "Upsmp" (1), 7 "AntiAl" (1), 8 "AutoComp", 9 "eConfFeedbackOn", 10
// "ConfGainStagingIn", 11 "ConfGainStagingOut" (linear -60 .. 60 dB).
// Inputs: 0, 1 audio; 2 modulation of "Wet"; 3 of "Drive"; 4, 5 feedback. Outputs: 0, 1 audio; 2, 3
// the folded signal for the feedback path.
//
// The folding is WavefolderCore's (sine or triangle law, optionally at twice the rate, the
// triangle optionally anti-aliased); this module smooths the drive in dB (plus "ConfGainStagingIn"),
// the wet amount and the output gain (plus "ConfGainStagingOut"), ramps the tabulated automatic
// compensation over each block and holds "Overload" for about 50 ms. The feedback path reads
// inputs 4, 5 and writes outputs 2, 3 only where those buffers exist (inside the distortion the
// outputs are absent).
// Threading and real time: as UnitModule; Init allocates the work buffers.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/UnitModule.h"
#include "engine/effects/distortion/WavefolderCore.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class Wavefolder : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 12;
    enum Param : uint32_t { kType = 0, kWet, kDrive, kOutputGain, kOverload, kStereo, kUpsmp, kAntiAl, kAutoComp, kConfFeedbackOn, kConfGainStagingIn, kConfGainStagingOut };

    explicit Wavefolder(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

private:
    float CompensationGain(float driveDb) const noexcept;

    WavefolderCore mCore;
    SmootherInterpLPF mDriveSmoother;  ///< dB
    SmootherInterpLPF mWetSmoother;
    SmootherLPF mOutGainSmoother;      ///< linear, per sample
    BlockBufferArray mBuffers;
    float* mDrive = nullptr;  ///< dB, then linear
    float* mWet = nullptr;
    float* mQuarter = nullptr;
    float* mInverseQuarter = nullptr;
    float* mOutGain = nullptr;
    float* mComp = nullptr;
    float* mDriven = nullptr;
    float* mSpare = nullptr;
    float mLastComp = 1.0f;
    float mInvBlockSize = 1.0f;
    int32_t mHoldCounter = 0;
    int32_t mHoldLength = 0;
    uint32_t mChannels = 1;
    bool mAutoComp = false;
    bool mFeedback = false;
    float mGainStagingInDb = 0.0f;
    float mGainStagingOutDb = 0.0f;
};

} // namespace Norvane::dsp
