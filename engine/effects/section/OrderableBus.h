// OrderableBus<Slots...>: four effect slots run one after another in an order that can change.
//
// The slots are children named "FX1" .. "FX4" (slot index k is "FX" k+1); slot k's parameters take
// flat ids from kChildOffsets[k], the bus's own parameters (handed over by the derived section)
// follow. The order is four bytes, the slot index processed at positions 0 .. 3 (initially 0, 1, 2,
// 3). It arrives through SetOrder from the engine data parameter "FXBusProcessingOrder":
//   - before the first processed block (or right after Prepare or a reset) it applies at once;
//   - later it becomes pending: the bus output fades to silence over 5 ms with the old order still
//     running, then the new order is taken over, every slot is reset and the output fades back in;
//   - a string with a repeated slot index is replaced by the identity order, which becomes pending
//     without a fade (the slots are still reset);
//   - a byte outside 0 .. 3 or a string shorter than four bytes is refused: the current order stays
//     and the refusal is logged. Only the first four bytes of a longer string are read.
// How one slot is wired (serial insert or send) is the derived class's ProcessSlot.
//
// Declared inputs 38, outputs 2. Threading and real time: audio thread; Init allocates the
// position buffers; SetOrder logs only when it refuses a string.
#pragma once

#include "basictools/log/CLog.h"
#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/ModuleVariant.h"
#include "engine/dsp/SmootherSRL.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Norvane::engine {

template <typename... Slots>
class OrderableBus : public Norvane::dsp::ModuleContainer<Slots...>
{
    using Base = Norvane::dsp::ModuleContainer<Slots...>;

public:
    static constexpr uint32_t kNumSlots = static_cast<uint32_t>(sizeof...(Slots));
    static constexpr float kOrderFadeSeconds = 0.005f;
    using Order = std::array<uint8_t, kNumSlots>;

    OrderableBus(std::string name, std::vector<Norvane::dsp::ModuleParam> ownParams)
        : Base(std::move(name), 38, 2, SlotNames(), std::move(ownParams))
    {
        mFade.mTime = kOrderFadeSeconds;
        mFade.mSpan = 1.0f;
        mFade.Reset(1.0f);
        mOrder = IdentityOrder();
    }

    /// Takes the order from "FXBusProcessingOrder" data: the slot index at each position.
    /// Audio thread, between blocks.
    void SetOrder(const uint8_t* bytes, uint32_t length)
    {
        if (bytes == nullptr || length < kNumSlots)
        {
            CLog::Log("audio_engine", CLog::Error, "OrderableBus::SetOrder: order of ", length,
                      " bytes refused, the processing order is kept");
            return;
        }
        for (uint32_t i = 0; i < kNumSlots; ++i)
            if (bytes[i] >= kNumSlots)
            {
                CLog::Log("audio_engine", CLog::Error, "OrderableBus::SetOrder: slot index ", static_cast<int>(bytes[i]),
                          " at position ", i, " refused, the processing order is kept");
                return;
            }
        bool valid = true;
        for (uint32_t i = 0; i + 1 < kNumSlots && valid; ++i)
            for (uint32_t j = i + 1; j < kNumSlots; ++j)
                if (bytes[i] == bytes[j])
                    valid = false;
        Order order = IdentityOrder();
        if (valid)
            for (uint32_t i = 0; i < kNumSlots; ++i)
                order[i] = bytes[i];
        if (this->mFirstBlock)
        {
            mOrder = order;
            return;
        }
        mPendingOrder = order;
        mPending = true;
        if (valid)
            mFade.SetCurrentAndTarget(1.0f, 0.0f);
    }

    const Order& GetOrder() const noexcept { return mOrder; }
    bool IsOrderPending() const noexcept { return mPending; }
    const Norvane::dsp::SmootherSRL& GetOrderFade() const noexcept { return mFade; }

    void Init(float sampleRate, int blockSize) override
    {
        Norvane::dsp::AllocateBlockBuffers(blockSize, mBusBuffers, mPositionBuffers, mFadeRamp);
        mFade.mSampleRate = sampleRate;
        mFade.mStepLength = 1;
        mFade.UpdateCoefficients();
    }

    void Reset(bool) override
    {
        mFade.Reset(1.0f);
        if (mPending)
        {
            mOrder = mPendingOrder;
            mPending = false;
        }
    }

    bool UpdateParameters(Norvane::dsp::ProcessContext&) override { return true; }

    bool Process(Norvane::dsp::ProcessContext& context) override
    {
        // Even positions write buffers 0 (left) and 2 (right), odd ones 1 and 3; the last position
        // writes the bus outputs.
        float* input[2] = {context.mInputs[0], context.mInputs[1]};
        for (uint32_t position = 0; position < kNumSlots; ++position)
        {
            float* output[2];
            if (position + 1 == kNumSlots)
            {
                output[0] = context.mOutputs[0];
                output[1] = context.mOutputs[1];
            }
            else
            {
                output[0] = mPositionBuffers[position & 1];
                output[1] = mPositionBuffers[2 + (position & 1)];
            }
            ProcessSlot(context, mOrder[position], input, output);
            input[0] = output[0];
            input[1] = output[1];
        }
        if (!mPending && mFade.IsSettled())
            return true;
        if (mFade.IsSettled())
        {
            mOrder = mPendingOrder;
            mPending = false;
            this->ForEachChild([](auto& slot) { slot.ResetModule(false); });
            mFade.SetTarget(1.0f);
        }
        ApplyGainRamp(context.mNumSamples, context.mOutputs[0], context.mOutputs[1], mFade, mFadeRamp);
        return true;
    }

protected:
    /// Runs slot `slot` on `input` (left, right) writing `output`.
    virtual bool ProcessSlot(Norvane::dsp::ProcessContext& context, uint32_t slot, float* const input[2],
                             float* const output[2]) = 0;

    /// Calls function(slot module) for slot index k (nothing for k outside the slots).
    template <typename Function>
    bool VisitSlot(uint32_t k, Function&& function)
    {
        return VisitSlotImpl(k, function, std::index_sequence_for<Slots...>{});
    }

private:
    static typename Base::ChildNames SlotNames()
    {
        typename Base::ChildNames names;
        for (uint32_t k = 0; k < kNumSlots; ++k)
            names[k] = "FX" + std::to_string(k + 1);
        return names;
    }

    static Order IdentityOrder() noexcept
    {
        Order order{};
        for (uint32_t k = 0; k < kNumSlots; ++k)
            order[k] = static_cast<uint8_t>(k);
        return order;
    }

    template <typename Function, std::size_t... Is>
    bool VisitSlotImpl(uint32_t k, Function& function, std::index_sequence<Is...>)
    {
        return ((k == Is && (function(this->template GetChild<Is>()), true)) || ...);
    }

    Order mOrder{};
    Order mPendingOrder{};
    bool mPending = false;
    Norvane::dsp::SmootherSRL mFade;  ///< 5 ms fade of the bus output around an order change
    Norvane::dsp::BlockBufferArray mBusBuffers;
    float* mPositionBuffers[4] = {};
    float* mFadeRamp = nullptr;
};

} // namespace Norvane::engine
