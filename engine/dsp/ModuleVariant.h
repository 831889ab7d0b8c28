// ModuleVariant<N, M, Alternatives...>: a container whose children are alternative module types of
// which exactly one, the active type, runs (the effect slots' variants, the distortion's shapers).
//
// Every alternative is constructed, prepared and terminated, and keeps its place in the flat index
// space whether active or not. The variant's own parameters follow all alternatives' parameters, in
// this order (all stepped from 0 with step 1, default 0): "ModuleType" (one value per alternative),
// "Bypass", "CopyOnBypass", "CrossfadeOnBypass", "FadeOnModuleChange"; a derived variant may append
// more.
//
// Inputs: alternative k declares n(k) inputs. It receives the variant's inputs 0 .. N-1 as its own
// first inputs (only the first n(k) when n(k) < N) and its remaining n(k) - N inputs from a private
// run of the variant's inputs; the runs follow input N - 1 in alternative order without gaps. The
// variant needs kRequiredInputs = N + all runs in a context. Every alternative writes the caller's
// outputs directly (M of them).
//
// Around the active alternative the variant adds:
//   - bypass: "CopyOnBypass" passes the input through (else silence); with "CrossfadeOnBypass" the
//     switch is a linear 50 ms crossfade (a slew-rate limiter from 1 = effect to 0 = dry);
//   - type change: with "FadeOnModuleChange" the old type fades out over 25 ms, the new one becomes
//     active at the end of the fade-out (it was cleared when the change arrived) and fades in.
// Before the active alternative runs, its right output is preloaded with the right input, so an
// alternative that processes channel 0 only (its stereo switch off) leaves the dry right channel
// there rather than whatever an earlier block left in the caller's buffer.
//
// Threading and real time: audio thread; Init allocates the two ramp buffers, everything else on
// the audio thread is allocation-free and lock-free.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/SmootherSRL.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Norvane::engine {

/// Multiplies n samples of both buffers in place by the smoother's gain: nothing at a settled 1,
/// zeroes at a settled 0, the settled value otherwise, and while it moves a per-sample ramp rendered
/// once into rampBuffer (advancing the smoother). n is a multiple of 4; a null buffer is skipped.
/// Smoother is SmootherSRL or SmootherLPF (anything with IsSettled, GetCurrent and RenderBlock).
/// Audio thread.
template <typename Smoother>
void ApplyGainRamp(uint32_t n, float* left, float* right, Smoother& gain, float* rampBuffer)
{
    if (gain.IsSettled())
    {
        const float g = gain.GetCurrent();
        if (g == 1.0f)
            return;
        for (float* channel : {left, right})
        {
            if (channel == nullptr)
                continue;
            if (g == 0.0f)
                std::fill(channel, channel + n, 0.0f);
            else
                for (uint32_t i = 0; i < n; ++i)
                    channel[i] *= g;
        }
        return;
    }
    gain.RenderBlock(rampBuffer, n);
    for (float* channel : {left, right})
        if (channel != nullptr)
            for (uint32_t i = 0; i < n; ++i)
                channel[i] *= rampBuffer[i];
}

template <uint32_t N, uint32_t M, typename... Alternatives>
class ModuleVariant : public Norvane::dsp::ModuleContainer<Alternatives...>
{
    using Base = Norvane::dsp::ModuleContainer<Alternatives...>;

public:
    static constexpr uint32_t kNumSharedInputs = N;
    static constexpr uint32_t kNumTypes = static_cast<uint32_t>(sizeof...(Alternatives));
    static constexpr float kBypassCrossfadeSeconds = 0.05f;
    static constexpr float kTypeChangeFadeSeconds = 0.025f;

    /// Own parameter positions (own index, counted after all alternatives' parameters).
    enum OwnParam : uint32_t { kModuleType = 0, kBypass, kCopyOnBypass, kCrossfadeOnBypass, kFadeOnModuleChange, kNumVariantParams };

    ModuleVariant(std::string name, uint32_t numInputs, const typename Base::ChildNames& alternativeNames,
                  const std::vector<Norvane::dsp::ModuleParam>& extraOwnParams = {})
        : Base(std::move(name), numInputs, M, alternativeNames, MakeOwnParams(extraOwnParams))
    {
        mBypassGain.mTime = kBypassCrossfadeSeconds;
        mChangeGain.mTime = kTypeChangeFadeSeconds;
        LayOutInputs();
    }

    /// Variant inputs that every context must carry: N plus every alternative's private run.
    uint32_t GetRequiredInputs() const noexcept { return mRequiredInputs; }
    /// First variant input of alternative k's private run, and its declared input count n(k).
    uint32_t GetRunStart(uint32_t type) const noexcept { return mRunStart[type]; }
    uint32_t GetTypeInputCount(uint32_t type) const noexcept { return mTypeInputCount[type]; }

    /// Returned for a "ModuleType" below 0 (or not a number): it selects no type.
    static constexpr uint32_t kNoType = 0xFFFFFFFFu;

    /// The type "ModuleType" selects: its plain value truncated to an unsigned integer. A value
    /// beyond the last type (set as a plain value) selects no type: nothing runs or is reset.
    uint32_t GetSelectedType()
    {
        const float plain = this->mParams[kModuleType].GetPlain();
        if (!(plain >= 0.0f))
            return kNoType;
        return plain < 4294967040.0f ? static_cast<uint32_t>(plain) : kNoType;
    }

    uint32_t GetActiveType() const noexcept { return mActiveType; }

    /// Brings the active type up to date: the selected type becomes active at once unless a fade on
    /// type change is on (then the variant switches at the end of its fade-out). Returns the active
    /// type.
    uint32_t UpdateSelectedType()
    {
        const uint32_t selected = GetSelectedType();
        if (selected == mActiveType)
            return mActiveType;
        if (this->mParams[kFadeOnModuleChange].GetPlain() <= 0.5f)
            mActiveType = selected;
        return mActiveType;
    }

    /// ResetModule(full) on the alternative of that type only; nothing for an index beyond the types.
    void ApplyTypeChange(uint32_t type, bool full)
    {
        ApplyTypeChangeImpl(type, full, std::index_sequence_for<Alternatives...>{});
    }

    /// Resets only the active alternative (after bringing the selection up to date), then the
    /// variant's own state.
    void ResetModule(bool full) override
    {
        ApplyTypeChange(UpdateSelectedType(), full);
        this->ResetOwn(full);
    }

    void Init(float sampleRate, int blockSize) override
    {
        for (Norvane::dsp::SmootherSRL* gain : {&mBypassGain, &mChangeGain})
        {
            gain->mSampleRate = sampleRate;
            gain->mSpan = 1.0f;
            gain->mStepLength = 1;
            gain->UpdateCoefficients();
        }
        mBypassGain.Reset(0.0f);
        mChangeGain.Reset(1.0f);
        mActiveType = GetSelectedType();
        mBlockSize = blockSize;
        Norvane::dsp::AllocateBlockBuffers(blockSize, mRampStorage, mBypassRamp, mChangeRamp);
    }

    /// Clears the variant's own state (not the alternatives').
    void Reset(bool) override
    {
        const bool crossfade = OwnPlain(kCrossfadeOnBypass) > 0.5f;
        const bool bypass = OwnPlain(kBypass) > 0.5f;
        mBypassGain.Reset(crossfade && !bypass ? 1.0f : 0.0f);
        mChangeGain.Reset(1.0f);
        mActiveType = GetSelectedType();
    }

    bool UpdateParameters(Norvane::dsp::ProcessContext&) override
    {
        const bool fade = OwnPlain(kFadeOnModuleChange) > 0.5f;
        if (this->IsOwnParamChanged(kFadeOnModuleChange) && !fade)
        {
            mChangeGain.Reset(1.0f);
            mActiveType = GetSelectedType();
        }
        const bool typeChanged = this->IsOwnParamChanged(kModuleType);
        const bool bypassChanged = this->IsOwnParamChanged(kBypass);
        if (typeChanged || (bypassChanged && OwnPlain(kBypass) < 0.5f))
        {
            const uint32_t selected = GetSelectedType();
            const bool differs = selected != mActiveType;
            if (typeChanged && differs)
            {
                if (fade)
                {
                    mChangeGain.SetTarget(0.0f);
                }
                else
                {
                    mActiveType = selected;
                    mChangeGain.SetTarget(1.0f);
                }
            }
            // A newly selected or un-bypassed alternative starts from a cleared state; right after
            // Prepare or a reset with the type unchanged it is clear already.
            if (!this->mFirstBlock || differs)
                ApplyTypeChange(selected, false);
        }
        const bool crossfade = OwnPlain(kCrossfadeOnBypass) > 0.5f;
        if (crossfade && bypassChanged)
            mBypassGain.SetTarget(OwnPlain(kBypass) <= 0.5f ? 1.0f : 0.0f);
        else if (this->IsOwnParamChanged(kCrossfadeOnBypass) && OwnPlain(kCrossfadeOnBypass) < 0.5f)
            mBypassGain.Reset(0.0f);
        return true;
    }

    bool Process(Norvane::dsp::ProcessContext& context) override
    {
        if (context.mNumInputs < mRequiredInputs)
            return false;
        const bool bypass = OwnPlain(kBypass) > 0.5f;
        const bool copy = OwnPlain(kCopyOnBypass) > 0.5f;
        const bool crossfade = OwnPlain(kCrossfadeOnBypass) > 0.5f;
        const bool moving = !mBypassGain.IsSettled();

        if (crossfade && moving)
            RunActiveType(context);  // both sides of the crossfade must exist
        if (!bypass && !moving)
            return RunActiveType(context);

        const uint32_t n = context.mNumSamples;
        float* left = context.mNumOutputs > 0 ? context.mOutputs[0] : nullptr;
        float* right = context.mNumOutputs > 1 ? context.mOutputs[1] : nullptr;
        if (!copy)
        {
            ApplyGainRamp(n, left, right, mBypassGain, mBypassRamp);
            return true;
        }
        // output = (1 - g) x input + g x output: g = 0 is the dry input, g = 1 the effect.
        const float* gains = nullptr;
        float settled = mBypassGain.GetCurrent();
        if (!mBypassGain.IsSettled())
        {
            mBypassGain.RenderBlock(mBypassRamp, n);
            gains = mBypassRamp;
        }
        for (uint32_t c = 0; c < 2 && c < context.mNumOutputs; ++c)
        {
            float* out = context.mOutputs[c];
            const float* in = context.mInputs[c];
            if (out == nullptr || in == nullptr)
                continue;
            if (gains != nullptr)
                for (uint32_t i = 0; i < n; ++i)
                    out[i] = (1.0f - gains[i]) * in[i] + gains[i] * out[i];
            else if (settled == 0.0f)
                std::memmove(out, in, n * sizeof(float));
            else if (settled != 1.0f)
                for (uint32_t i = 0; i < n; ++i)
                    out[i] = (1.0f - settled) * in[i] + settled * out[i];
        }
        return true;
    }

    const Norvane::dsp::SmootherSRL& GetBypassGain() const noexcept { return mBypassGain; }
    const Norvane::dsp::SmootherSRL& GetChangeGain() const noexcept { return mChangeGain; }

protected:
    float OwnPlain(uint32_t own) noexcept { return this->mParams[own].GetPlain(); }

    /// Runs the active alternative on its inputs with the caller's outputs, then applies the fade of
    /// a type change. Returns the alternative's Process result (false when it did not run).
    bool RunActiveType(Norvane::dsp::ProcessContext& context)
    {
        const uint32_t type = UpdateSelectedType();
        bool result = false;
        if (type < kNumTypes)
        {
            const uint32_t count = mTypeInputCount[type];
            const uint32_t shared = std::min(count, N);
            for (uint32_t i = 0; i < shared; ++i)
                mTypeInputs[i] = context.mInputs[i];
            for (uint32_t i = shared; i < count; ++i)
                mTypeInputs[i] = context.mInputs[mRunStart[type] + (i - shared)];
            PreloadRightOutput(context);
            Norvane::dsp::ProcessContext typeContext = context;
            typeContext.mInputs = mTypeInputs.data();
            typeContext.mNumInputs = count;
            result = RunTypeImpl(type, typeContext, std::index_sequence_for<Alternatives...>{});
        }
        if (OwnPlain(kFadeOnModuleChange) > 0.5f && !mChangeGain.IsSettled())
        {
            float* left = context.mNumOutputs > 0 ? context.mOutputs[0] : nullptr;
            float* right = context.mNumOutputs > 1 ? context.mOutputs[1] : nullptr;
            mChangeGain.RenderBlock(mChangeRamp, context.mNumSamples);
            for (float* channel : {left, right})
                if (channel != nullptr)
                    for (uint32_t i = 0; i < context.mNumSamples; ++i)
                        channel[i] *= mChangeRamp[i];
            if (mChangeGain.IsSettled() && mChangeGain.GetTarget() == 0.0f)
            {
                // The fade-out is over: the new type (cleared when the change arrived) fades in.
                mActiveType = GetSelectedType();
                mChangeGain.SetTarget(1.0f);
            }
        }
        return result;
    }

    uint32_t mActiveType = 0;
    Norvane::dsp::SmootherSRL mBypassGain;  ///< 1: the active module's output, 0: bypassed
    Norvane::dsp::SmootherSRL mChangeGain;  ///< fade around a type change
    int mBlockSize = 0;
    Norvane::dsp::BlockBufferArray mRampStorage;
    float* mBypassRamp = nullptr;
    float* mChangeRamp = nullptr;

private:
    static std::vector<Norvane::dsp::ModuleParam> MakeOwnParams(const std::vector<Norvane::dsp::ModuleParam>& extra)
    {
        using Norvane::dsp::ModuleParam;
        std::vector<ModuleParam> params;
        params.reserve(kNumVariantParams + extra.size());
        params.push_back(ModuleParam::InitStepped("ModuleType", kNumTypes, 0.0f, 1.0f));
        params.push_back(ModuleParam::InitStepped("Bypass", 2, 0.0f, 1.0f));
        params.push_back(ModuleParam::InitStepped("CopyOnBypass", 2, 0.0f, 1.0f));
        params.push_back(ModuleParam::InitStepped("CrossfadeOnBypass", 2, 0.0f, 1.0f));
        params.push_back(ModuleParam::InitStepped("FadeOnModuleChange", 2, 0.0f, 1.0f));
        params.insert(params.end(), extra.begin(), extra.end());
        return params;
    }

    void LayOutInputs()
    {
        uint32_t type = 0;
        uint32_t next = N;
        uint32_t widest = N;
        this->ForEachChild([&](auto& alternative) {
            const uint32_t count = alternative.GetNumInputs();
            mTypeInputCount[type] = count;
            mRunStart[type] = next;
            next += count > N ? count - N : 0;
            widest = std::max(widest, count);
            ++type;
        });
        mRequiredInputs = next;
        mTypeInputs.assign(widest, nullptr);
    }

    /// An alternative that leaves its right output unwritten (mono operation) passes the dry right
    /// channel instead of replaying the buffer's previous block.
    static void PreloadRightOutput(const Norvane::dsp::ProcessContext& context) noexcept
    {
        if (context.mNumOutputs < 2 || context.mNumInputs < 2)
            return;
        float* out = context.mOutputs[1];
        const float* in = context.mInputs[1];
        if (out != nullptr && in != nullptr && out != in)
            std::memmove(out, in, context.mNumSamples * sizeof(float));
    }

    template <std::size_t... Is>
    void ApplyTypeChangeImpl(uint32_t type, bool full, std::index_sequence<Is...>)
    {
        ((type == Is ? this->template GetChild<Is>().ResetModule(full) : void()), ...);
    }

    template <std::size_t... Is>
    bool RunTypeImpl(uint32_t type, Norvane::dsp::ProcessContext& context, std::index_sequence<Is...>)
    {
        bool result = false;
        ((type == Is ? (result = Norvane::dsp::RunModule(this->template GetChild<Is>(), context), void()) : void()), ...);
        return result;
    }

    std::array<uint32_t, kNumTypes> mTypeInputCount{};
    std::array<uint32_t, kNumTypes> mRunStart{};
    uint32_t mRequiredInputs = N;
    std::vector<float*> mTypeInputs;  ///< the active alternative's input list, rebuilt per block
};

} // namespace Norvane::engine
