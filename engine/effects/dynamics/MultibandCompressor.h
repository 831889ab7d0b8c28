// MultibandCompressor: three-band upward/downward compressor (effect type 10).
//
// The splitter cuts the (gain-scaled) input into low, mid and high bands; each band runs through
// its own CompressorUpDown, which detects on the full-band input for its gate; the three band
// outputs are summed. The container's own controls frame the whole: "Input" and "Output" gains
// (both scaled by "Amount" and smoothed per sample), the compensated input gain that is taken out
// of the sum again, and global controls forwarded to every band through the bands' own parameter
// setters ("Amount", "Attack", "Release", "Time", "KneeWidth", "RMS", "StereoLinked", "Mode" as
// "BelowEnabled"), so each band re-derives only what changed. "LowOnOff" / "HighOnOff" switch the
// splitter's outer bands; a band that is off is not run and contributes silence, and switching it
// resets its detectors.
//
// Parameters: 0 .. 4 the splitter "MultibandSplitter"'s, 5 .. 28 "CompressorLow"'s, 29 .. 52
// "CompressorMid"'s, 53 .. 76 "CompressorHigh"'s, then (names from MultibandCompressorParamNames)
// 77 "LowOnOff", 78 "HighOnOff", 79 "RMS", 80 "KneeWidth", 81 "StereoLinked", 82 "Output", 83 "Time",
// 84 "Amount", 85 "Stereo", 86 "Attack", 87 "Release", 88 "Input", 89 "Mode", 90 "ConfInGainCompensated".
// Inputs: 0, 1 audio; 2 .. 6 modulation of "Amount", "Attack", "Release", "Input", "Output"; 7 .. 9
// modulation of the low, mid and high band's "OutputGain". Outputs: 0, 1. With "Stereo" off only
// channel 0 is processed and output 1 is left untouched.
//
// Threading and real time: as Module. Construction needs the engine tables; Prepare (Init)
// allocates the work buffers; UpdateParameters and Process never allocate, lock or throw.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/units/MultibandSplitter.h"
#include "engine/effects/dynamics/CompressorUpDown.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class MultibandCompressor : public ModuleContainer<MultibandSplitter, CompressorUpDown, CompressorUpDown, CompressorUpDown>
{
public:
    static constexpr uint32_t kNumOwnParams = 14;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;
    enum OwnParam : uint32_t { kLowOnOff = 0, kHighOnOff, kRMS, kKneeWidth, kStereoLinked, kOutput, kTime, kAmount, kStereo, kAttack, kRelease, kInput, kMode, kConfInGainCompensated };

    /// Container inputs carrying modulation.
    enum Input : uint32_t { kAmountModInput = 2, kAttackModInput, kReleaseModInput, kInputModInput, kOutputModInput, kFirstBandGainModInput };

    explicit MultibandCompressor(std::string name);

    void Init(float sampleRate, int blockSize) override;
    /// Leaves the gain smoothers where they are; the children are reset by the container.
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

private:
    static constexpr int kNumBands = 3;

    /// Band b (0 low, 1 mid, 2 high): its compressor.
    CompressorUpDown& Band(int band) noexcept;
    /// 10^(gainDb × amount% / 100 / 20): the framing gains shrink to 0 dB with the amount.
    static float AmountScaledGain(float gainDb, float amountPercent) noexcept;
    /// Runs band b on its splitter outputs, or zeroes its buffers when the band is off.
    void RunBand(int band, bool on, const ProcessContext& context, uint32_t channels);

    SmootherInterpLPF mOutputGainSmoother;
    SmootherInterpLPF mInputGainSmoother;

    BlockBufferArray mBufferArray;
    float* mSplit[2 * kNumBands] = {};  ///< splitter outputs: low L, low R, mid L, mid R, high L, high R
    float* mBandOut[2 * kNumBands] = {};  ///< band compressor outputs, same order
    float* mOutputGain = nullptr;         ///< per-sample output gain
    float* mInputGain = nullptr;          ///< per-sample input gain
    float* mScaledInput[2] = {};          ///< input × input gain × input compensation

    uint32_t mChannelCount = 2;
    bool mBandOn[kNumBands] = {true, true, true};  ///< low and high follow their switches; mid always runs
    bool mStereo = true;
    float mInputCompensation = 0.0f;   ///< linear "ConfInGainCompensated"
    float mOutputCompensation = 0.0f;  ///< its inverse, applied to the sum
};

} // namespace Norvane::dsp
