// DistoContainer<FilterModes>: the distortion effect (effect type 15): the shaper variant
// (DistoVariant, empty name), a multimode filter "Filter" before or after it, a 6 kHz "dark"
// low-pass, an input gain undone at the output and a smoothed dry/wet mix.
//
// FilterModes is the policy of the filter modes offered: kAllowedModes (the filter's allowed-mode
// list) and kModeByTypeAndSlope, indexed by "Filter_Slope" x 3 + "Filter_Type".
//
// Parameters: 0 .. 43 the variant's, 44 .. 55 the filter's, then 56 "DryWet", 57 "Type" (0 .. 15,
// linked to the variant's "InternalDistoType"), 58 "Filter_Routing", 59 "Filter_OnOff",
// 60 "Filter_Type", 61 "Filter_Slope", 62 "Filter_DarkOn", 63 "__InGainCompensated".
// Inputs: 0, 1 audio; 2 modulation of "DryWet"; 3 .. 5 shaper inputs; 6, 7 filter modulations.
// Outputs: 0, 1.
//
// Per block: the input is scaled by the input gain (undone at the output, so the gain drives the
// shaper while the dry share keeps its level); the filter runs before or after the shaper variant
// when it is on (off, it is not run and keeps its state); the optional dark low-pass (RBJ, 6 kHz,
// Q 1) filters the processed signal; the mix takes a per-sample dry/wet amount whose smoothing time
// depends on "Type" (0.05 s for the tube screamer and wavefolder, 0.002 s for the waveshaper,
// 0.005 s otherwise).
// Threading and real time: as Module; Init allocates the work buffers.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/effects/distortion/DistoVariant.h"
#include "engine/effects/filter/MultiModeFilter.h"

#include <array>
#include <cstdint>
#include <string>

namespace Norvane::Processor {

/// The filter modes of the product's distortion.
struct DistoDefaultFilterModes
{
    static constexpr std::array<int32_t, 15> kAllowedModes = {1, 2, 3, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    static constexpr std::array<int32_t, 9> kModeByTypeAndSlope = {1, 2, 3, 5, 6, 7, 9, 10, 11};
};

template <typename FilterModes>
class DistoContainer : public Norvane::dsp::ModuleContainer<DistoVariant, Norvane::dsp::MultiModeFilter>
{
    using Base = Norvane::dsp::ModuleContainer<DistoVariant, Norvane::dsp::MultiModeFilter>;

public:
    static constexpr uint32_t kNumOwnParams = 8;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;
    enum OwnParam : uint32_t { kDryWet = 0, kType, kFilterRouting, kFilterOnOff, kFilterType, kFilterSlope, kFilterDarkOn, kInGainCompensated };

    explicit DistoContainer(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(Norvane::dsp::ProcessContext& context) override;
    bool Process(Norvane::dsp::ProcessContext& context) override;

    /// The filter mode number for a filter type and slope (0 .. 2 each; out-of-range values clamp).
    static int32_t FilterModeOf(float typePlain, float slopePlain) noexcept;

    DistoVariant& GetVariant() noexcept { return GetChild<0>(); }
    Norvane::dsp::MultiModeFilter& GetFilter() noexcept { return GetChild<1>(); }

    /// Dry/wet smoothing time in seconds for a distortion type.
    static double DryWetTimeOfType(uint32_t type) noexcept;
    double GetDryWetTime() const noexcept { return mDryWetSmoother.mTime; }

private:
    void RunFilter(Norvane::dsp::ProcessContext& context, float* left, float* right, float* outLeft,
                   float* outRight) noexcept;

    bool mPreFilter = true;
    bool mFilterOn = false;
    bool mDark = false;
    Norvane::dsp::SmootherInterpLPF mDryWetSmoother;
    Norvane::dsp::BlockBufferArray mBuffers;
    float* mIntermediate[2] = {nullptr, nullptr};
    float* mDryWet = nullptr;
    float* mDry[2] = {nullptr, nullptr};
    // Dark low-pass: coefficients shared by both channels, two states per channel.
    float mDarkB0 = 0.0f, mDarkB1 = 0.0f, mDarkB2 = 0.0f, mDarkA1 = 0.0f, mDarkA2 = 0.0f;
    float mDarkState[2][2] = {};
    float mInputGain = 1.0f;
    float mInverseInputGain = 1.0f;
};

extern template class DistoContainer<DistoDefaultFilterModes>;

} // namespace Norvane::Processor
