// MultibandSplitter: three-band split of a mono or stereo signal with two fourth-order
// Linkwitz-Riley crossovers.
//
// Each crossover is a pair of identical second-order Butterworth sections per branch (LP, LP /
// HP, HP), so both branches are -6 dB at the crossover frequency and sum flat in magnitude. With
// "LowOnOff" the low band is split off at "LowMidCrossover"; with "HighOnOff" the high band is
// taken from the unsplit input at "MidHighCrossover" and the mid band is low-passed there. With
// both off the mid outputs carry the input unchanged and the low and high outputs are silent.
//
// Inputs: 0 left, 1 right. Outputs: 0 low L, 1 low R, 2 mid L, 3 mid R, 4 high L, 5 high R.
// With "Stereo" off only channel 0 is processed; channel 1's outputs are left untouched. Any
// output may be the input buffer of its channel.
//
// Parameter names are the engine's MultibandSplitter list (the engine tables must be built).
// Threading and real time: as Module; every call after construction is real-time safe.
#pragma once

#include "engine/dsp/UnitModule.h"
#include "engine/dsp/units/BiquadDF1.h"

#include <array>
#include <cstdint>
#include <string>

namespace Norvane::dsp {

class MultibandSplitter : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 5;
    enum Param : uint32_t { kLowMidCrossover = 0, kMidHighCrossover, kLowOnOff, kHighOnOff, kStereo };

    explicit MultibandSplitter(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

private:
    /// One Linkwitz-Riley crossover: two low-pass and two high-pass sections per channel.
    struct Crossover
    {
        BiquadCoefficients mLowPass;
        BiquadCoefficients mHighPass;
        // [channel][section]
        std::array<std::array<BiquadState, 2>, 2> mLowPassState{};
        std::array<std::array<BiquadState, 2>, 2> mHighPassState{};

        void Design(float frequencyHz, float sampleRate) noexcept;
        void Clear() noexcept;
        float LowPass(uint32_t channel, float x) noexcept
        {
            return mLowPassState[channel][1].Process(mLowPass, mLowPassState[channel][0].Process(mLowPass, x));
        }
        float HighPass(uint32_t channel, float x) noexcept
        {
            return mHighPassState[channel][1].Process(mHighPass, mHighPassState[channel][0].Process(mHighPass, x));
        }
    };

    float mSampleRate = 1.0f;
    uint32_t mChannels = 2;
    bool mLowOn = true;
    bool mHighOn = true;
    Crossover mLowMid;
    Crossover mMidHigh;
};

} // namespace Norvane::dsp
