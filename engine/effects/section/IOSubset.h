// IOSubset<T, I, O>: shows module T to its owner with I inputs and O outputs.
//
// T is constructed as usual; its declared counts are then set to I and O. UpdateParameters and
// Process hand T a context with the caller's first I input pointers and the caller's first O output
// pointers followed by null pointers up to the output count T was written for (its unused outputs,
// such as a feedback send, are absent); every other context field is copied. All other operations,
// the destructor included, are T's.
//
// Real time: the pointer lists are sized at construction; the calls allocate nothing.
#pragma once

#include "engine/dsp/ProcessContext.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace Norvane::engine {

template <typename T, uint32_t I, uint32_t O>
class IOSubset : public T
{
public:
    static constexpr uint32_t kNumParams = T::kNumParams;

    template <typename... Args>
    explicit IOSubset(Args&&... args) : T(std::forward<Args>(args)...)
    {
        mWrappedOutputs = this->mNumOutputs;
        mOutputs.assign(std::max(mWrappedOutputs, O), nullptr);
        this->mNumInputs = I;
        this->mNumOutputs = O;
    }

    bool UpdateParameters(Norvane::dsp::ProcessContext& context) override
    {
        Norvane::dsp::ProcessContext inner = Narrow(context);
        return T::UpdateParameters(inner);
    }

    bool Process(Norvane::dsp::ProcessContext& context) override
    {
        Norvane::dsp::ProcessContext inner = Narrow(context);
        return T::Process(inner);
    }

    /// The output count T was written for.
    uint32_t GetWrappedOutputs() const noexcept { return mWrappedOutputs; }

private:
    Norvane::dsp::ProcessContext Narrow(const Norvane::dsp::ProcessContext& context) noexcept
    {
        for (uint32_t i = 0; i < I; ++i)
            mInputs[i] = i < context.mNumInputs ? context.mInputs[i] : nullptr;
        for (uint32_t o = 0; o < mOutputs.size(); ++o)
            mOutputs[o] = o < O && o < context.mNumOutputs ? context.mOutputs[o] : nullptr;
        Norvane::dsp::ProcessContext inner = context;
        inner.mInputs = mInputs.data();
        inner.mNumInputs = I;
        inner.mOutputs = mOutputs.data();
        inner.mNumOutputs = mWrappedOutputs;
        return inner;
    }

    uint32_t mWrappedOutputs = 0;
    std::array<float*, I> mInputs{};
    std::vector<float*> mOutputs;
};

} // namespace Norvane::engine
