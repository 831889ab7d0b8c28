// IgnoreInputs<T, N>: hides input N of its owner's list from module T.
//
// T receives the caller's inputs 0 .. N-1 followed by N+1 onwards, one fewer in all; the wrapper
// declares one input more than T. The multi-distortion is wrapped with N = 2, so it receives the
// distortion variant's inputs 0, 1, 3, 4, 5 (the variant's input 2, the dry/wet modulation, is not
// its business). All other operations are T's.
//
// Real time: the pointer list is sized at construction; the calls allocate nothing.
#pragma once

#include "engine/dsp/ProcessContext.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Norvane::engine {

template <typename T, uint32_t N>
class IgnoreInputs : public T
{
public:
    static constexpr uint32_t kNumParams = T::kNumParams;

    template <typename... Args>
    explicit IgnoreInputs(Args&&... args) : T(std::forward<Args>(args)...)
    {
        this->mNumInputs += 1;
        mInputs.assign(this->mNumInputs, nullptr);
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

private:
    Norvane::dsp::ProcessContext Narrow(const Norvane::dsp::ProcessContext& context) noexcept
    {
        uint32_t count = 0;
        for (uint32_t i = 0; i < context.mNumInputs && count < mInputs.size(); ++i)
            if (i != N)
                mInputs[count++] = context.mInputs[i];
        Norvane::dsp::ProcessContext inner = context;
        inner.mInputs = mInputs.data();
        inner.mNumInputs = count;
        return inner;
    }

    std::vector<float*> mInputs;
};

} // namespace Norvane::engine
