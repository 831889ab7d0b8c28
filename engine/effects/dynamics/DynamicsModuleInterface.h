// DynamicsModuleInterface<Smoothers...>: the common base of the compressors.
//
// It turns the module protocol into five hooks (InitDynamics, ClearDynamicsState,
// UpdateDynamicsParameters, ProcessDynamics, AfterProcessDynamics) and owns the gain convention:
// a dynamics module writes a gain per sample into its outputs, and Process then multiplies input c
// into output c for the first mChannelCount channels. A module that writes finished audio sets its
// parameter 0 "ConfOnlyComputeGain" to 1 and the multiplication is skipped.
//
// Parameter 0 is always "ConfOnlyComputeGain"; the derived module's parameters follow from id 1.
// The smoothers (SmootherFixed / SmootherAR records) are held by value in mSmoothers: Prepare
// gives the fixed ones the rate and zeroes every state, ResetModule zeroes every state.
//
// A derived module may register coefficient callbacks (RegisterTimeCallback): whenever the named
// parameter changed, UpdateParameters writes TimeToCoefficient(plain value, sample rate) into the
// given coefficient. The callbacks run after UpdateDynamicsParameters, in registration order.
//
// Threading and real time: as Module. Registration and construction allocate; UpdateParameters and
// Process never allocate, lock or throw.
#pragma once

#include "engine/dsp/UnitModule.h"
#include "engine/effects/dynamics/DynamicsTools.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Norvane::dsp {

template <typename... Smoothers>
class DynamicsModuleInterface : public UnitModule
{
public:
    static constexpr uint32_t kConfOnlyComputeGain = 0;

    /// derivedParams follow "ConfOnlyComputeGain" (plain 0 .. 1, initial 0).
    DynamicsModuleInterface(std::string name, uint32_t numInputs, uint32_t numOutputs,
                            std::vector<ModuleParam> derivedParams)
        : UnitModule(std::move(name), numInputs, numOutputs, WithOnlyGainSwitch(std::move(derivedParams)))
    {
    }

    void Prepare(float sampleRate, int blockSize) override
    {
        std::apply([sampleRate](auto&... smoother) { (smoother.Prepare(sampleRate), ...); }, mSmoothers);
        UnitModule::Prepare(sampleRate, blockSize);
    }

    void ResetModule(bool full) override
    {
        std::apply([](auto&... smoother) { (smoother.ClearStates(), ...); }, mSmoothers);
        UnitModule::ResetModule(full);
    }

    void Init(float sampleRate, int blockSize) override
    {
        mSampleRate = sampleRate;
        InitDynamics(sampleRate, static_cast<uint32_t>(blockSize));
    }

    void Reset(bool) override { ClearDynamicsState(); }

    bool UpdateParameters(ProcessContext& context) override
    {
        const bool result = UpdateDynamicsParameters(context);
        if (IsParamChanged(kConfOnlyComputeGain))
            mOnlyGain = mParams[kConfOnlyComputeGain].GetNormalized() > 0.5f;
        for (const TimeCallback& callback : mCallbacks)
            if (IsParamChanged(callback.mParam))
                *callback.mCoefficient = DynamicsTools::TimeToCoefficient(mParams[callback.mParam].GetPlain(), mSampleRate);
        return result;
    }

    bool Process(ProcessContext& context) override
    {
        ProcessDynamics(context);
        if (!mOnlyGain && mChannelCount != 0)
        {
            const uint32_t n = context.mNumSamples;
            for (uint32_t c = 0; c < static_cast<uint32_t>(mChannelCount); ++c)
            {
                const float* in = context.mInputs[c];
                float* out = context.mOutputs[c];
                for (uint32_t k = 0; k < n; ++k)
                    out[k] = in[k] * out[k];
            }
        }
        AfterProcessDynamics(context);
        return true;
    }

    bool IsOnlyComputingGain() const noexcept { return mOnlyGain; }

protected:
    virtual void InitDynamics(float sampleRate, uint32_t blockSize) = 0;
    virtual void ClearDynamicsState() = 0;
    virtual bool UpdateDynamicsParameters(ProcessContext& context) = 0;
    virtual void ProcessDynamics(ProcessContext& context) = 0;
    virtual void AfterProcessDynamics(ProcessContext&) {}

    /// Whenever parameter `param` changed, coefficient ← TimeToCoefficient(its plain value in ms).
    void RegisterTimeCallback(uint32_t param, float* coefficient) { mCallbacks.push_back({param, coefficient}); }

    template <std::size_t I>
    auto& GetSmoother() noexcept
    {
        return std::get<I>(mSmoothers);
    }

    std::tuple<Smoothers...> mSmoothers;
    float mSampleRate = 48000.0f;
    int32_t mChannelCount = 2;  ///< channels the gain is applied to
    bool mOnlyGain = false;

private:
    struct TimeCallback
    {
        uint32_t mParam;
        float* mCoefficient;
    };

    static std::vector<ModuleParam> WithOnlyGainSwitch(std::vector<ModuleParam> derived)
    {
        std::vector<ModuleParam> params;
        params.reserve(derived.size() + 1);
        params.push_back(ModuleParam::InitNamed("ConfOnlyComputeGain"));
        for (ModuleParam& param : derived)
            params.push_back(std::move(param));
        return params;
    }

    std::vector<TimeCallback> mCallbacks;
};

} // namespace Norvane::dsp
