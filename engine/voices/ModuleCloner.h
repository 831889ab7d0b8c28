// ModuleCloner<T, N, G, R>: N copies of a single-voice module presented as one module.
//
// The copies share one parameter set: a parameter written on the cloner is written on every copy
// and then on the cloner's own copy of the parameter list, which answers all reads. The cloner's
// channels are the copies' channels laid end to end: copy i owns inputs [i x in(T), (i+1) x in(T))
// and outputs [i x out(T), (i+1) x out(T)). With G = 1 one more group of channels follows the
// last copy (the mono group): while the cloner is not per-voice (SetPerVoice(false)) only copy 0
// runs, on that group. R is reserved (0 in every instance).
//
// Parameter names are copy 0's, prefixed with the cloner's name and "_" unless that name is empty
// (so a cloner "Env1" of envelopes names "Env1_Attack").
//
// Requirements on T: constructible from its name (std::string), derived from dsp::Module, with
// `static constexpr uint32_t kNumParams`; a T derived from dsp::UnitModule hands its parameter
// descriptions to the cloner, a module container those of its members and its own parameters,
// other modules are described by name and value only.
//
// Threading and real time: as Module. Construction allocates; parameter writes, Process and
// ProcessVoices run on the audio thread without allocating.
#pragma once

#include "engine/dsp/Module.h"
#include "engine/dsp/ModuleParam.h"
#include "engine/dsp/UnitModule.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Norvane::engine {

/// An optional object a cloner can own on behalf of its owner (none of the product's cloners do).
class ClonerExtensionObject
{
public:
    virtual ~ClonerExtensionObject() = default;
};

struct ClonerExtension
{
    uint64_t mValue = 0;
    std::unique_ptr<ClonerExtensionObject> mObject;
};

template <typename T, uint32_t N, uint32_t G, uint32_t R>
class ModuleCloner : public dsp::Module
{
    static_assert(N > 0, "a cloner holds at least one copy");
    static_assert(G <= 1, "at most one mono group");

public:
    static constexpr uint32_t kNumCopies = N;
    static constexpr uint32_t kNumParams = T::kNumParams;
    using CopyType = T;

    /// name: the cloner's own name (prefix of its parameters); copyName: each copy's name.
    explicit ModuleCloner(std::string name, std::string copyName = {}, ClonerExtension extension = {})
        : dsp::Module(std::move(name), 0, 0),
          mParams(kNumParams),
          mParamChanged(kNumParams, 0),
          mCopies(MakeCopies(copyName, std::make_index_sequence<N>{})),
          mExtension(std::move(extension))
    {
        mCopyInputs = mCopies[0].GetNumInputs();
        mCopyOutputs = mCopies[0].GetNumOutputs();
        mNumInputs = (N + G) * mCopyInputs;
        mNumOutputs = (N + G) * mCopyOutputs;
        for (uint32_t i = 0; i < kNumParams; ++i)
            mParams[i] = DescribeParam(mCopies[0], i);
    }

    ModuleCloner(const ModuleCloner&) = delete;
    ModuleCloner& operator=(const ModuleCloner&) = delete;

    void Prepare(float sampleRate, int blockSize) override
    {
        for (T& copy : mCopies)
            copy.Prepare(sampleRate, blockSize);
        Init(sampleRate, blockSize);
        Reset(true);
        mFirstBlock = true;
        SetAllChanged(true);
    }

    void Terminate() override
    {
        for (T& copy : mCopies)
            copy.Terminate();
    }

    void ResetModule(bool full) override
    {
        for (T& copy : mCopies)
            copy.ResetModule(full);
        Reset(full);
        mFirstBlock = true;
        if (full)
            SetAllChanged(true);
    }

    bool SetNormalizedValue(uint32_t index, float value) override
    {
        if (index >= kNumParams)
            return false;
        for (T& copy : mCopies)
            copy.SetNormalizedValue(index, value);
        if (mParams[index].WriteNormalized(value, mParamChanged[index] != 0))
            MarkChanged(index);
        return true;
    }

    float GetNormalizedValue(uint32_t index) override
    {
        return index < kNumParams ? mParams[index].GetNormalized() : 0.0f;
    }

    bool SetPlainValue(uint32_t index, float value) override
    {
        if (index >= kNumParams)
            return false;
        for (T& copy : mCopies)
            copy.SetPlainValue(index, value);
        if (mParams[index].WritePlain(value, mParamChanged[index] != 0))
            MarkChanged(index);
        return true;
    }

    float GetPlainValue(uint32_t index) { return index < kNumParams ? mParams[index].GetPlain() : 0.0f; }

    void GetParameterName(uint32_t index, dsp::ParamNameBuffer& buffer) override
    {
        if (index < kNumParams)
            buffer.AppendPrefixAndChild(mName, mCopies[0], index);
    }

    void Init(float, int) override {}
    void Reset(bool) override {}
    bool UpdateParameters(dsp::ProcessContext&) override { return true; }

    void SetAllChanged(bool changed) override
    {
        if (mAnyParamChanged || changed)
            std::fill(mParamChanged.begin(), mParamChanged.end(), static_cast<uint8_t>(changed ? 1 : 0));
        mAnyParamChanged = changed;
    }

    /// Runs every copy on its slice (copy 0 alone on the mono group in global mode). The context must
    /// carry exactly the cloner's channel counts; otherwise nothing runs and the result is false.
    bool Process(dsp::ProcessContext& context) override
    {
        if (context.mNumInputs != mNumInputs || context.mNumOutputs != mNumOutputs)
            return false;
        if (G == 1 && !mPerVoice)
            return RunCopy(0, N, context);
        bool result = true;
        for (uint32_t i = 0; i < N; ++i)
            result = RunCopy(i, i, context) && result;
        return result;
    }

    /// Runs only the listed copies, each on its own slice, then clears the cloner's first-block and
    /// changed flags. Used to render active voices only. Audio thread.
    bool ProcessVoices(dsp::ProcessContext& context, std::span<const uint32_t> voices)
    {
        if (!UpdateParameters(context) || context.mNumInputs != mNumInputs || context.mNumOutputs != mNumOutputs)
            return false;
        bool result = true;
        if (G == 1 && !mPerVoice)
        {
            result = RunCopy(0, N, context);
        }
        else
        {
            for (const uint32_t voice : voices)
                if (voice < N)
                    result = RunCopy(voice, voice, context) && result;
        }
        mFirstBlock = false;
        SetAllChanged(false);
        return result;
    }

    /// Re-declares parameter 0 (an envelope's "Attack") on every copy and on the cloner: mapping kind
    /// 4 from minimum to 5 s with the given curve. Construction time (may throw).
    void ConfigureFirstParam(float minimum, float curve)
    {
        for (T& copy : mCopies)
        {
            if constexpr (std::is_base_of_v<dsp::UnitModule, T>)
                copy.ConfigureParam(0, 4, minimum, 5.0f, curve, 0.5f, false);
        }
        mParams[0].Configure(4, minimum, 5.0f, curve, 0.5f, false);
        MarkChanged(0);
    }

    /// Per-voice (true, the construction value) or global mode of a cloner with a mono group.
    void SetPerVoice(bool perVoice) noexcept { mPerVoice = perVoice; }
    bool IsPerVoice() const noexcept { return mPerVoice; }

    T& GetCopy(uint32_t index) noexcept { return mCopies[index]; }
    const T& GetCopy(uint32_t index) const noexcept { return mCopies[index]; }
    uint32_t GetCopyInputs() const noexcept { return mCopyInputs; }
    uint32_t GetCopyOutputs() const noexcept { return mCopyOutputs; }
    /// The cloner's context narrowed to the channels of slice `slice` (a copy's own inputs and
    /// outputs).
    dsp::ProcessContext SliceContext(const dsp::ProcessContext& context, uint32_t slice) const noexcept
    {
        dsp::ProcessContext sliced = context;
        sliced.mInputs = context.mInputs ? context.mInputs + static_cast<std::size_t>(slice) * mCopyInputs : nullptr;
        sliced.mOutputs = context.mOutputs ? context.mOutputs + static_cast<std::size_t>(slice) * mCopyOutputs : nullptr;
        sliced.mNumInputs = mCopyInputs;
        sliced.mNumOutputs = mCopyOutputs;
        return sliced;
    }
    dsp::ModuleParam& GetOwnParam(uint32_t index) noexcept { return mParams[index]; }
    bool IsParamChanged(uint32_t index) const noexcept { return mParamChanged[index] != 0; }
    bool IsAnyParamChanged() const noexcept { return mAnyParamChanged; }
    const ClonerExtension& GetExtension() const noexcept { return mExtension; }

private:
    template <std::size_t... Is>
    static std::array<T, N> MakeCopies(const std::string& copyName, std::index_sequence<Is...>)
    {
        return {{((void)Is, T(copyName))...}};
    }

    /// The description of parameter index of a module: a unit's own record; for a container, the
    /// record of the member that holds the index (or the container's own record); otherwise a plain
    /// record carrying the parameter's name and value.
    template <typename M>
    static dsp::ModuleParam DescribeParam(M& module, uint32_t index)
    {
        if constexpr (std::is_base_of_v<dsp::UnitModule, M>)
        {
            return module.GetParam(index);
        }
        else if constexpr (requires { M::kChildOffsets; M::kNumChildParams; })
        {
            if (index >= M::kNumChildParams)
                return module.GetOwnParam(index - M::kNumChildParams);
            return DescribeChildParam(module, index, std::make_index_sequence<M::kNumChildren>{});
        }
        else
        {
            char text[256];
            dsp::ParamNameBuffer buffer(text, sizeof text);
            module.GetParameterName(index, buffer);
            dsp::ModuleParam param = dsp::ModuleParam::InitNamed(std::string(buffer.View()));
            param.WriteNormalized(module.GetNormalizedValue(index), false);
            return param;
        }
    }

    template <typename M, std::size_t... Is>
    static dsp::ModuleParam DescribeChildParam(M& module, uint32_t index, std::index_sequence<Is...>)
    {
        dsp::ModuleParam found;
        ((index >= M::kChildOffsets[Is] && index < M::kChildOffsets[Is + 1]
              ? (found = DescribeParam(module.template GetChild<Is>(), index - M::kChildOffsets[Is]), true)
              : false) ||
         ...);
        return found;
    }

    void MarkChanged(uint32_t index) noexcept
    {
        mParamChanged[index] = 1;
        mAnyParamChanged = true;
    }

    /// Runs copy `copy` on channel group `slice` the standard way.
    bool RunCopy(uint32_t copy, uint32_t slice, const dsp::ProcessContext& context)
    {
        dsp::ProcessContext sliced = SliceContext(context, slice);
        return dsp::RunModule(mCopies[copy], sliced);
    }

    std::vector<dsp::ModuleParam> mParams;  ///< the cloner's view of the copies' parameters
    std::vector<uint8_t> mParamChanged;
    bool mAnyParamChanged = false;
    std::array<T, N> mCopies;
    bool mPerVoice = true;
    ClonerExtension mExtension;
    uint32_t mCopyInputs = 0;
    uint32_t mCopyOutputs = 0;
};

} // namespace Norvane::engine
