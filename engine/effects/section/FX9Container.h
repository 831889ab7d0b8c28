// FX9Container<1,1>: the effect section, the last module of the engine's tree.
//
// It takes the summed voice output, passes it through four effect slots (FXVariant "FX1" .. "FX4")
// and writes the engine output:
//   - "FX_Enable" off: the output is the input, bit for bit; switching it off clears every slot;
//   - serial routing ("FX_Routing" 0): the slots run in the bus order (OrderableBus) on the input
//     scaled by g = 10^("__FX_InGainCompensated" / 20); a slot in send mode passes its input on
//     and its wet output is added to a send return, which is added to the output once; the result
//     is scaled by 1/g;
//   - parallel routing (1): out = b1 (FX2 after FX1) + b2 (FX4 after FX3), both applied to g x in,
//     with bi = 0.5 x 10^("FX_Bus<i>_Volume" / 20) / g, each smoothed by a 5 ms one-pole.
// Before each block every slot's input list is filled: entries 0, 1 the (compensated) audio, entry
// 111 the slot's amount modulation, and the entries of the slot's current effect type with the
// slot's amount and eight generic modulations (RouteSlotModulation).
//
// Parameters: slot k's 559 from 559 k, then 2236 "FX_Routing", 2237 "FX_Enable",
// 2238 "__FX_InGainCompensated" (-40 .. 40 dB), 2239 "FX_Bus1_Volume", 2240 "FX_Bus2_Volume"
// (-80 .. 24 dB). Inputs (38): 0, 1 audio; 2 + k the amount modulation of slot k; 6 + 8k .. 13 + 8k
// its generic modulations G0 .. G7. Outputs: 0, 1.
//
// The template arguments select nothing else; only FX9Container<1,1> exists.
// Threading and real time: audio thread; Prepare allocates, processing does not.
#pragma once

#include "engine/dsp/SmootherLPF.h"
#include "engine/effects/section/FXVariant.h"
#include "engine/effects/section/OrderableBus.h"

#include <array>
#include <cstdint>
#include <string>

namespace Norvane::Processor {

using FXSlotBus = Norvane::engine::OrderableBus<FXVariant, FXVariant, FXVariant, FXVariant>;

template <int VariantCount, int SectionKind>
class FX9Container : public FXSlotBus
{
public:
    enum OwnParam : uint32_t { kRouting = 0, kEnable, kInGainCompensated, kBus1Volume, kBus2Volume };
    static constexpr uint32_t kNumOwnParams = 5;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;
    static constexpr uint32_t kNumSectionInputs = 38;
    static constexpr float kBusGainSeconds = 0.005f;

    explicit FX9Container(bool vibrato = false);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(Norvane::dsp::ProcessContext& context) override;
    bool Process(Norvane::dsp::ProcessContext& context) override;

    /// Flat id of own parameter `own`.
    static constexpr uint32_t OwnId(uint32_t own) noexcept { return kNumChildParams + own; }

    /// Writes the section's modulation inputs for slot k into the slot's input list entries of
    /// effect type t. The empty type and unknown types write nothing.
    void RouteSlotModulation(const Norvane::dsp::ProcessContext& context, uint32_t slot, uint32_t type) noexcept;
    /// Slot k's list of 112 input pointers (as filled for the last block).
    const std::array<float*, FXVariant::kNumInputs>& GetSlotInputs(uint32_t slot) const noexcept { return mSlotInputs[slot]; }
    FXVariant& GetSlot(uint32_t slot) noexcept;

protected:
    bool ProcessSlot(Norvane::dsp::ProcessContext& context, uint32_t slot, float* const input[2],
                     float* const output[2]) override;

private:
    bool RunSlot(Norvane::dsp::ProcessContext& context, uint32_t slot, float* left, float* right);

    bool mVibrato;
    uint32_t mRouting = 0;
    bool mKeepInput = false;
    float mInGain = 1.0f;
    float mInvInGain = 1.0f;
    Norvane::dsp::SmootherLPF mBus1Gain;
    Norvane::dsp::SmootherLPF mBus2Gain;
    std::array<std::array<float*, FXVariant::kNumInputs>, 4> mSlotInputs{};
    Norvane::dsp::BlockBufferArray mSectionBuffers;
    float* mScratch[2] = {};
    float* mSecond[2] = {};  ///< send return (serial) or second bus (parallel)
    float* mCompensated[2] = {};
    float* mBus1Ramp = nullptr;
    float* mBus2Ramp = nullptr;
};

extern template class FX9Container<1, 1>;

} // namespace Norvane::Processor
