// MultiModeFilter: the 21-mode filter (first-order, state-variable cascades, combs) of the filter effect and the
//
// distortion.
//
// Parameters: 0 "Stereo", 1 "Mode" (a position in the allowed-mode list), 2 "Freq", 3 "CombFreq",
// 4 "Q", 5 "Gain", 6 "FMAmount", 7 "ConfBypassOnOpen", 8 "ConfFadeOnModeChange",
// 9 "ConfGainCompensationOn", 10 "BassComp", 11 "ConfFMAudioRate".
// Inputs: 0, 1 audio; 2 FM signal; 3 .. 6 modulation of the cutoff, "Q", "Gain", "FMAmount".
// Outputs: 0, 1.
//
// The signal processing is not written yet: Process passes the input through unchanged.
// Threading and real time: as UnitModule.
#pragma once

#include "engine/dsp/UnitModule.h"
#include <array>
#include <vector>

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class MultiModeFilter : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 12;
    enum Param : uint32_t { kStereo = 0, kMode, kFreq, kCombFreq, kQ, kGain, kFMAmount, kConfBypassOnOpen, kConfFadeOnModeChange, kConfGainCompensationOn, kBassComp, kConfFMAudioRate };

    explicit MultiModeFilter(std::string name);
    static constexpr uint32_t kNumModes = 21;

    /// Installs the allowed mode numbers (distinct, 0 .. 20): "Mode" becomes stepped over the list's
    /// positions at position 0 and the position table is rebuilt (-1 for modes not in the list).
    /// Refused after the first Init. Not real-time.
    void SetModes(const std::vector<int32_t>& modes);
    /// Position of mode number `mode` in the allowed list; -1 when absent or out of range.
    float GetModePosition(int32_t mode) const noexcept
    {
        return mode >= 0 && mode < static_cast<int32_t>(kNumModes) ? mModePosition[mode] : -1.0f;
    }
    /// The mode number at the integer part of "Mode" (clamped to the list; 0 while it is empty).
    int32_t GetCurrentMode() noexcept;

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

private:
    std::vector<int32_t> mAllowedModes;
    std::array<float, kNumModes> mModePosition{};
    bool mInitialised = false;
};

} // namespace Norvane::dsp
