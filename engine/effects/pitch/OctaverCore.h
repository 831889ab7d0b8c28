// OctaverCore: the signal routing of the octaver effect type (OctaverDelay), a pitch-shifting
// delay with two voices (two PitchShiftDelay modules, run by the owner).
//
// Mode 0: voice 1 alone, with its own feedback. Modes 1 and 2: the voices' pitches add up to one
// octave up (1) or down (2); voice 1's output, times the feedback, feeds voice 2, and voice 2's
// output, times the feedback, returns to voice 1 in the next block, so the repeats climb or fall by
// an octave per round trip. Both voices' outputs are summed and mixed with the dry signal by one
// dry/wet control (0 dry, 0.5 both at unity, 1 wet).
//
// Per block the owner calls PlanVoices to get the values it writes to the voices' parameters,
// UpdateGains, then: FeedVoice1, run voice 1 on Voice1In/Voice1Out, then (modes 1 and 2) FeedVoice2
// and run voice 2 on Voice2In/Voice2Out, or (mode 0) SilenceVoice2; finally Mix.
// Init allocates; everything else is real-time safe.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/SmootherInterpLPF.h"

#include <cstdint>

namespace Norvane::dsp {

/// What the octaver writes to its voices' parameters for a mode and its own values.
struct OctaverVoicePlan
{
    float mPitch1 = 0.0f;     ///< voice 1 "PitchShift"
    float mPitch2 = 0.0f;     ///< voice 2 "PitchShift" (its range is widened to -36 .. 36)
    float mDetune1 = 0.0f;    ///< voice 1 "Detune"
    float mDetune2 = 0.0f;    ///< voice 2 "Detune"
    float mFeedback1 = 0.0f;  ///< voice 1 "Feedback" (voice 2's stays 0)
};

class OctaverCore
{
public:
    static constexpr int32_t kModeSingle = 0;
    static constexpr int32_t kModeOctaveUp = 1;
    static constexpr int32_t kModeOctaveDown = 2;

    OctaverCore();

    static OctaverVoicePlan PlanVoices(int32_t mode, float pitchShift, float detune, float feedback) noexcept;

    void Init(float sampleRate, int blockSize);
    /// Zeroes the voices' input and output buffers (the feedback path).
    void ClearState() noexcept;
    /// Fills the wet, dry and feedback gains of the block; reset jumps both smoothers.
    /// dryWet and feedback are the modulated plain values.
    void UpdateGains(int32_t mode, float dryWet, float feedback, bool reset) noexcept;

    /// Voice-1 input = input + feedback x voice 2's output of the previous block.
    void FeedVoice1(const float* inLeft, const float* inRight, uint32_t n) noexcept;
    /// Voice-2 input = voice-1 output x feedback.
    void FeedVoice2(uint32_t n) noexcept;
    /// Mode 0: voice 2 is silent.
    void SilenceVoice2() noexcept;
    /// output = (voice 1 + voice 2) x wet + input x dry. Outputs may share the input buffers.
    void Mix(const float* inLeft, const float* inRight, float* outLeft, float* outRight, uint32_t n) noexcept;

    float* Voice1In(int channel) noexcept { return mVoice1In[channel]; }
    float* Voice1Out(int channel) noexcept { return mVoice1Out[channel]; }
    float* Voice2In(int channel) noexcept { return mVoice2In[channel]; }
    float* Voice2Out(int channel) noexcept { return mVoice2Out[channel]; }

private:
    uint32_t mBlockSize = 0;
    SmootherInterpLPF mDryWet;
    SmootherInterpLPF mFeedback;
    BlockBufferArray mBufferArray;
    float* mWet = nullptr;
    float* mDry = nullptr;
    float* mFeedbackGain = nullptr;
    float* mVoice1In[2] = {nullptr, nullptr};
    float* mVoice1Out[2] = {nullptr, nullptr};
    float* mVoice2In[2] = {nullptr, nullptr};
    float* mVoice2Out[2] = {nullptr, nullptr};
};

} // namespace Norvane::dsp
