// MultiModeFilter: the 21-mode filter (first-order, state-variable cascades, combs) of the filter effect and the
// distortion.
//
// Parameters: 0 "Stereo", 1 "Mode" (a position in the allowed-mode list), 2 "Freq", 3 "CombFreq",
// 4 "Q", 5 "Gain", 6 "FMAmount", 7 "ConfBypassOnOpen", 8 "ConfFadeOnModeChange",
// 9 "ConfGainCompensationOn", 10 "BassComp", 11 "ConfFMAudioRate".
// Inputs: 0, 1 audio; 2 FM signal; 3 .. 6 modulation of the cutoff, "Q", "Gain", "FMAmount".
// Outputs: 0, 1.
//
// The owner installs its allowed-mode list with SetModes right after construction; "Mode" then
// steps over the list's positions. The signal path and its control logic (coefficient glides, FM,
// make-up gain, saturation, the 25-block fade on mode and BassComp switches, bypass when fully open)
// are MultiModeFilterCore's; this module reads the parameters and their modulation inputs into it.
// An "FMAmount" above 0 without an FM input (the filter effect passes none) does no FM.
// Threading and real time: as UnitModule; SetModes and Init allocate.
#pragma once

#include "engine/dsp/UnitModule.h"
#include "engine/effects/filter/MultiModeFilterCore.h"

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
    MultiModeFilterCore::Controls ReadControls(const ProcessContext& context) noexcept;
    bool Switch(uint32_t index) noexcept { return mParams[index].GetPlain() > 0.5f; }

    MultiModeFilterCore mCore;
    bool mFadeOnModeChange = false;
    std::vector<int32_t> mAllowedModes;
    std::array<float, kNumModes> mModePosition{};
    bool mInitialised = false;
};

} // namespace Norvane::dsp
