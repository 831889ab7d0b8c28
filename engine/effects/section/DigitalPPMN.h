// DigitalPPMN<Channels>: peak programme meter with instant attack and a release of 20 dB in 1.7 s.
//
// The product processor runs one ("DigitalPPM", two channels) on the engine's final output and
// copies its readings into "VU_LevelLeft" and "VU_LevelRight". Inputs: Channels audio buffers;
// no outputs. Parameters "Level1" .. "Level<Channels>" (plain 0 .. 1) hold the readings, written by
// the meter after every block (clamped to 0 .. 1) while its state keeps the true peak.
//
// Per sample and channel: state = |x| when |x| is above it, else state = |x| k + state e, with
// k = ln(10) / 1.7 / sample rate and e = exp(-k): a silent input lets the reading fall by 20 dB in
// 1.7 s at any sample rate.
//
// Threading and real time: as UnitModule; Process allocates nothing.
#pragma once

#include "engine/dsp/UnitModule.h"

#include <array>
#include <cstdint>
#include <string>

namespace Norvane::dsp {

template <uint32_t Channels>
class DigitalPPMN : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = Channels;
    /// ln(10) / 1.7: 20 dB of release in 1.7 s.
    static constexpr float kReleasePerSecond = 1.3544618f;

    explicit DigitalPPMN(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    /// The unclamped peak state of a channel.
    float GetPeak(uint32_t channel) const noexcept { return mState[channel]; }

private:
    float mInput = 0.0f;   ///< k: weight of the input during the release
    float mRelease = 0.0f; ///< e = exp(-k)
    std::array<float, Channels> mState{};
};

extern template class DigitalPPMN<2>;

} // namespace Norvane::dsp
