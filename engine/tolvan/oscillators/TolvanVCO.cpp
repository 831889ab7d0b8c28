#include "engine/tolvan/oscillators/TolvanVCO.h"

#include "engine/dsp/oscillators/XorshiftRandom.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Norvane::Processor {

namespace {

using dsp::ModuleParam;
using dsp::ProcessContext;

constexpr uint32_t C = TolvanVCO::kNumChildParams;

// Pitch-tracking error per preset: the oscillator drifts by B cents per octave away from a
// reference A semitones above MIDI note 48 ({B1, A1, B2, A2}).
constexpr float kDeviationTable[3][4] = {
    {0.0f, 0.0f, 0.0f, 0.0f},
    {1.12f, 15.5f, 0.18f, -4.43f},
    {-1.22f, 6.53f, 4.4f, -3.46f},
};

// Pulse-width and pitch depths per modulation source (0 LFO, 1 "Env1", 2 "Env2").
constexpr float kPulseWidthSourceScale[3] = {0.342436969f, 1.0f, 1.0f};
constexpr float kPitchSourceScale[3] = {2.25f, 6.46f, 6.46f};

std::vector<ModuleParam> MakeVcoParams()
{
    std::vector<ModuleParam> params;
    params.reserve(TolvanVCO::kNumOwnParams);
    params.emplace_back("Freq", 4, 0.01f, 40000.0f, 3.0f);
    params.emplace_back("Osc1_Coarse", 1, -24.0f, 24.0f, 0.0f);
    params.emplace_back("Osc2_Coarse", 1, -24.0f, 24.0f, 0.0f);
    params.emplace_back("Osc1_Fine", 1, -1.0f, 1.0f, 0.0f);
    params.emplace_back("Osc2_Fine", 1, -1.0f, 1.0f, 0.0f);
    params.emplace_back("Osc1_PW", 1, 0.1f, 0.9f, 0.0f);
    params.emplace_back("Osc2_PW", 1, 0.1f, 0.9f, 0.0f);
    params.push_back(ModuleParam::InitStepped("Osc1_ModulationSource", 4, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("Osc2_ModulationSource", 4, 0.0f, 1.0f));
    params.emplace_back("Osc1_ModulationDest", 1, -1.0f, 1.0f, 0.0f);
    params.emplace_back("Osc2_ModulationDest", 1, -1.0f, 1.0f, 0.0f);
    params.emplace_back("__Osc1PitchDisp", 1, -1.0f, 1.0f, 0.0f);
    params.emplace_back("__Osc2PitchDisp", 1, -1.0f, 1.0f, 0.0f);
    params.emplace_back("OscPitchDispAmt", 1, 0.0f, 0.6f, 0.0f);
    params.push_back(ModuleParam::InitStepped("OscPitchDevPreset", 3, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("Sync", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitNamed("SubOsc_Mix"));
    params.emplace_back("SubOsc_MixVolume", 4, -60.0f, 0.0f, -3.0f);
    params.push_back(ModuleParam::InitNamed("ComputeOutput"));
    params.push_back(ModuleParam::InitStepped("PhaseRetrig", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitNamed("Osc1_PhaseInit"));
    params.push_back(ModuleParam::InitNamed("Osc2_PhaseInit"));
    params.push_back(ModuleParam::InitStepped("HW Square Polarity", 2, 0.0f, 1.0f));
    return params;
}

/// True when any of the n values equals 0 (either sign).
inline bool AnyZero(const float* values, uint32_t n) noexcept
{
    uint32_t i = 0;
#if defined(__SSE2__)
    __m128 found = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4)
        found = _mm_or_ps(found, _mm_cmpeq_ps(_mm_loadu_ps(values + i), _mm_setzero_ps()));
    if (_mm_movemask_ps(found) != 0)
        return true;
#endif
    for (; i < n; ++i)
        if (values[i] == 0.0f)
            return true;
    return false;
}

inline float Clamp01(float x) noexcept
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

/// Jump while the first block is pending, glide afterwards.
inline void Feed(dsp::SmootherLPF& smoother, float value, bool firstBlock) noexcept
{
    if (firstBlock)
        smoother.Reset(value);
    else
        smoother.SetTarget(value);
}

} // namespace

TolvanVCO::TolvanVCO(std::string name) : TolvanVCO(std::move(name), dsp::MakeXorshiftSeed())
{
}

TolvanVCO::TolvanVCO(std::string name, uint32_t randomSeed)
    : Base(std::move(name), kNumInputs, kNumOutputs, {"Osc1", "Osc2", "SubOsc", "NoiseGen"}, MakeVcoParams()),
      mRandomState(dsp::ForceNonZeroSeed(randomSeed))
{
    LinkParam(kSync, 3);
    LinkParam(kSync, 10);
    LinkParam(kComputeOutput, 2);
    LinkParam(kComputeOutput, 8);
    LinkParam(kComputeOutput, 15);
    LinkParam(kSquarePolarity, 5);
    LinkParam(kSquarePolarity, 11);
    LinkParam(kSquarePolarity, 16);

    for (auto& smoother : mPulseWidthSmoother)
        smoother.mTime = 0.05;
    for (auto& smoother : mFmAmountSmoother)
        smoother.mTime = 0.05;
    for (auto& smoother : mPwmAmountSmoother)
        smoother.mTime = 0.05;

    SetPlainValue(C + kOsc1PitchDisp, 0.0f);
    SetPlainValue(C + kOsc2PitchDisp, 0.0f);
    const float phase1 = DrawRandomPhase();
    const float phase2 = DrawRandomPhase();
    GetOsc1().GetPhaseGen().SetNormalizedValue(dsp::PolyBlepPhaseGenBase<1>::kPhase0, phase1);
    GetOsc2().GetPhaseGen().SetNormalizedValue(dsp::PolyBlepPhaseGenBase<1>::kPhase0, phase2);
    GetNoiseGen().SetPlainValue(dsp::NoiseGenerator::kNoiseType, static_cast<float>(dsp::NoiseGenerator::kWhite));
}

float TolvanVCO::DrawRandomPhase() noexcept
{
    return dsp::XorshiftUnit(mRandomState);
}

void TolvanVCO::Init(float sampleRate, int blockSize)
{
    dsp::AllocateBlockBuffers(blockSize, mBuffers, mFreqBuffer, mPulseWidthBuffer, mOsc1Outputs, mOsc2Outputs,
                              mSubBuffer, mNoiseBuffer);
    for (int k = 0; k < 2; ++k)
    {
        mPulseWidthSmoother[k].mSampleRate = sampleRate;
        mPulseWidthSmoother[k].mStepLength = 1;
        mPulseWidthSmoother[k].UpdateCoefficients();
        mFmAmountSmoother[k].mSampleRate = sampleRate;
        mFmAmountSmoother[k].mStepLength = static_cast<uint32_t>(blockSize > 0 ? blockSize : 1);
        mFmAmountSmoother[k].UpdateCoefficients();
        mPwmAmountSmoother[k].mSampleRate = sampleRate;
        mPwmAmountSmoother[k].mStepLength = 1;
        mPwmAmountSmoother[k].UpdateCoefficients();
    }

    // Osc1 has no master: its sync inputs stay absent. Inputs 0, 1 (modulation) are set per block.
    mOsc1Inputs[5] = mFreqBuffer[0];
    mOsc1Inputs[6] = mPulseWidthBuffer[0];
    mOsc2Inputs[2] = mOsc1Outputs[3];
    mOsc2Inputs[3] = mOsc1Outputs[4];
    mOsc2Inputs[4] = mOsc1Outputs[5];
    mOsc2Inputs[5] = mFreqBuffer[1];
    mOsc2Inputs[6] = mPulseWidthBuffer[1];
    mSubInputs[1] = mOsc1Outputs[1];
    mSubInputs[2] = mOsc1Outputs[2];
}

void TolvanVCO::Reset(bool)
{
}

const float* TolvanVCO::ModulationSource(const ProcessContext& context, uint32_t sourceParam, bool forPitch,
                                         float& scale) noexcept
{
    const auto source = static_cast<int32_t>(mParams[sourceParam].GetPlain());
    if (source < 0 || source > 2)
    {
        scale = 0.0f;
        return nullptr;
    }
    scale = forPitch ? kPitchSourceScale[source] : kPulseWidthSourceScale[source];
    return InputOrNull(context, static_cast<uint32_t>(source));
}

bool TolvanVCO::UpdateParameters(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    const float modulationDest[2] = {mParams[kOsc1ModulationDest].GetModulatedValue(context, 7),
                                     mParams[kOsc2ModulationDest].GetModulatedValue(context, 8)};

    // Pulse widths: the square core's width is 1 - PW, lowered by the source where the modulation
    // destination is positive.
    for (int k = 0; k < 2; ++k)
    {
        const float pulseWidth = mParams[kOsc1PW + k].GetModulatedValue(context, 9 + k);
        Feed(mPulseWidthSmoother[k], 1.0f - pulseWidth, mFirstBlock);
        Feed(mPwmAmountSmoother[k], Clamp01(modulationDest[k]), mFirstBlock);
        mPulseWidthSmoother[k].RenderBlock(mPulseWidthBuffer[k], n);
        float scale = 0.0f;
        const float* source = ModulationSource(context, kOsc1ModulationSource + k, false, scale);
        if (source != nullptr)
            for (uint32_t i = 0; i < n; ++i)
                mPulseWidthBuffer[k][i] -= scale * source[i] * mPwmAmountSmoother[k].Next();
    }

    float pitch[2] = {mParams[kOsc1Coarse].GetModulatedValue(context, 3) + mParams[kOsc1Fine].GetModulatedValue(context, 5),
                      mParams[kOsc2Coarse].GetModulatedValue(context, 4) + mParams[kOsc2Fine].GetModulatedValue(context, 6)};
    if (IsOwnParamChanged(kOscPitchDevPreset))
        mPitchDeviationPreset = std::clamp(static_cast<int32_t>(mParams[kOscPitchDevPreset].GetPlain()), 0, 2);

    // Frequency relative to MIDI note 48 (130.81278 Hz at A4 = 440 Hz).
    const float frequency = mParams[kFreq].GetPlain();
    const float relative = frequency * 0.00764451222f;
    const float dispersionAmount = mParams[kOscPitchDispAmt].GetPlain();
    for (int k = 0; k < 2; ++k)
    {
        const float cents = kDeviationTable[mPitchDeviationPreset][2 * k];
        const float reference = kDeviationTable[mPitchDeviationPreset][2 * k + 1];
        float deviation = 0.0f;
        if (cents != 0.0f)
        {
            // B cents per octave: ln(f / 130.81) x B x log2(e) / 100 semitones.
            const float ratio = std::max(std::exp2((pitch[k] - reference) / 12.0f) * relative, 1e-30f);
            deviation = std::log(ratio) * cents * 0.0144269504f;
        }
        pitch[k] += deviation + mParams[kOsc1PitchDisp + k].GetPlain() * dispersionAmount;
    }

    Feed(mFmAmountSmoother[0], Clamp01(-modulationDest[0]), mFirstBlock);
    Feed(mFmAmountSmoother[1], Clamp01(-modulationDest[1]), mFirstBlock);

    for (int k = 0; k < 2; ++k)
    {
        float scale = 0.0f;
        const float* source = ModulationSource(context, kOsc1ModulationSource + k, true, scale);
        const float depth = mFmAmountSmoother[k].Next();
        float* const out = mFreqBuffer[k];
        if (depth > 0.0f && source != nullptr)
        {
            for (uint32_t i = 0; i < n; ++i)
                out[i] = frequency * std::exp2((pitch[k] + scale * depth * source[i]) / 12.0f);
        }
        else
        {
            const float constant =
                frequency * mPitchRatio[k].Get(pitch[k], [](float semitones) { return std::exp2(semitones / 12.0f); });
            std::fill_n(out, n, constant);
        }
    }

    if (IsOwnParamChanged(kComputeOutput))
        mComputeOutput = mParams[kComputeOutput].GetNormalized() > 0.5f;
    if (IsOwnParamChanged(kPhaseRetrig))
    {
        const float retrig = mParams[kPhaseRetrig].GetNormalized();
        if (retrig < 0.5f && mPhaseRetrig)
        {
            GetOsc1().GetPhaseGen().SetNormalizedValue(dsp::PolyBlepPhaseGenBase<1>::kPhase0, DrawRandomPhase());
            GetOsc1().ResetModule(false);
            GetOsc2().GetPhaseGen().SetNormalizedValue(dsp::PolyBlepPhaseGenBase<1>::kPhase0, DrawRandomPhase());
            GetOsc2().ResetModule(false);
            GetSubOsc().ResetWrapCount();
        }
        mPhaseRetrig = retrig > 0.5f;
    }
    return true;
}

bool TolvanVCO::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;

    mOsc1Inputs[0] = InputOrNull(context, 13);
    mOsc1Inputs[1] = InputOrNull(context, 11);
    ProcessContext osc1Context = context;
    osc1Context.mInputs = mOsc1Inputs;
    osc1Context.mNumInputs = 7;
    osc1Context.mOutputs = mOsc1Outputs;
    osc1Context.mNumOutputs = 6;
    dsp::RunModule(GetOsc1(), osc1Context);

    mOsc2Inputs[0] = InputOrNull(context, 14);
    mOsc2Inputs[1] = InputOrNull(context, 12);
    ProcessContext osc2Context = context;
    osc2Context.mInputs = mOsc2Inputs;
    osc2Context.mNumInputs = 7;
    osc2Context.mOutputs = mOsc2Outputs;
    osc2Context.mNumOutputs = 6;
    dsp::RunModule(GetOsc2(), osc2Context);

    const bool mixing = mComputeOutput && context.mNumOutputs != 0 && context.mOutputs != nullptr;
    float mix = 0.0f;
    float gain = 0.0f;
    if (mixing)
    {
        mix = mParams[kSubOscMix].GetModulatedValue(context, 17);
        if (mParams[kSubOscMixVolume].GetNormalized() != 0.0f || ModuleParam::IsInputModulated(context, 15))
            gain = mMixGain.Get(mParams[kSubOscMixVolume].GetModulatedValue(context, 15),
                                [](float db) { return std::pow(10.0f, 0.05f * db); });
    }
    const float subLevel = (1.0f - mix) * gain;
    const float noiseWeight = kNoiseMixLevel * mix * gain;

    // A unit mixed in at an exact 0 contributes only a signed zero to each sample, and a zero
    // added to a non-zero partial sum leaves no trace. So the mix is first formed without such
    // units; when no sample of it is 0, that is the mix the full sum would give, bit for bit, and the
    // units are only moved on (DiscardNextBlock). Otherwise they are rendered and the full sum
    // formed, which keeps even the sign of an all-zero sample.
    const bool subUnheard = mixing && mSkipUnheardUnits && subLevel == 0.0f;
    const bool noiseUnheard = mixing && mSkipUnheardUnits && noiseWeight == 0.0f;
    if (!subUnheard)
        RunSubOsc(context);
    if (!mixing)
    {
        // Nothing reads the noise block, but its random sequence runs on as always.
        if (mSkipUnheardUnits)
            GetNoiseGen().DiscardNextBlock();
        RunNoiseGen(context);
        return true;
    }
    if (!noiseUnheard)
        RunNoiseGen(context);

    float* const out = context.mOutputs[0];
    if (subUnheard || noiseUnheard)
    {
        const float subWeight = !subUnheard && GetSubOsc().IsComputingOutput() ? subLevel : 0.0f;
        if (subUnheard && noiseUnheard)
            Mix<false, false>(out, n, subWeight, noiseWeight);
        else if (subUnheard)
            Mix<false, true>(out, n, subWeight, noiseWeight);
        else
            Mix<true, false>(out, n, subWeight, noiseWeight);
        if (!AnyZero(out, n))
        {
            if (subUnheard)
            {
                GetSubOsc().DiscardNextBlock();
                RunSubOsc(context);
            }
            if (noiseUnheard)
            {
                GetNoiseGen().DiscardNextBlock();
                RunNoiseGen(context);
            }
            return true;
        }
        if (subUnheard)
            RunSubOsc(context);
        if (noiseUnheard)
            RunNoiseGen(context);
    }

    // A unit whose own "ComputeOutput" is off leaves its buffer as it was; mixing that stale block
    // again every block would buzz at the block rate, so such a unit contributes nothing.
    const float subWeight = GetSubOsc().IsComputingOutput() ? subLevel : 0.0f;
    Mix<true, true>(out, n, subWeight, noiseWeight);
    return true;
}

void TolvanVCO::RunSubOsc(const ProcessContext& context) noexcept
{
    mSubInputs[0] = InputOrNull(context, 16);
    float* subOutputs[1] = {mSubBuffer};
    ProcessContext subContext = context;
    subContext.mInputs = mSubInputs;
    subContext.mNumInputs = 3;
    subContext.mOutputs = subOutputs;
    subContext.mNumOutputs = 1;
    dsp::RunModule(GetSubOsc(), subContext);
}

void TolvanVCO::RunNoiseGen(const ProcessContext& context) noexcept
{
    float* noiseOutputs[1] = {mNoiseBuffer};
    ProcessContext noiseContext = context;
    noiseContext.mInputs = nullptr;
    noiseContext.mNumInputs = 0;
    noiseContext.mOutputs = noiseOutputs;
    noiseContext.mNumOutputs = 1;
    dsp::RunModule(GetNoiseGen(), noiseContext);
}

template <bool WithSub, bool WithNoise>
void TolvanVCO::Mix(float* out, uint32_t n, float subWeight, float noiseWeight) noexcept
{
    const float osc1Weight = GetOsc1().IsComputingOutput() ? 1.0f : 0.0f;
    const float osc2Weight = GetOsc2().IsComputingOutput() ? 1.0f : 0.0f;
    const float* const osc1 = mOsc1Outputs[0];
    const float* const osc2 = mOsc2Outputs[0];
    const float* const sub = mSubBuffer;
    const float* const noise = mNoiseBuffer;
    // A unit left out stands as +0 in its place: the sum then differs from the full one at most in
    // the sign of a zero sample. Four samples at a time (n is a multiple of 4), the scalar operations
    // in their order: ((sub + noise) + osc1) + osc2.
#if defined(__SSE2__)
    const __m128 subWeight4 = _mm_set1_ps(subWeight);
    const __m128 noiseWeight4 = _mm_set1_ps(noiseWeight);
    const __m128 osc1Weight4 = _mm_set1_ps(osc1Weight);
    const __m128 osc2Weight4 = _mm_set1_ps(osc2Weight);
    for (uint32_t i = 0; i < n; i += 4)
    {
        const __m128 subTerm = WithSub ? _mm_mul_ps(subWeight4, _mm_loadu_ps(sub + i)) : _mm_setzero_ps();
        const __m128 noiseTerm = WithNoise ? _mm_mul_ps(noiseWeight4, _mm_loadu_ps(noise + i)) : _mm_setzero_ps();
        __m128 sum = _mm_add_ps(subTerm, noiseTerm);
        sum = _mm_add_ps(sum, _mm_mul_ps(osc1Weight4, _mm_loadu_ps(osc1 + i)));
        sum = _mm_add_ps(sum, _mm_mul_ps(osc2Weight4, _mm_loadu_ps(osc2 + i)));
        _mm_storeu_ps(out + i, sum);
    }
#else
    for (uint32_t j = 0; j < n; ++j)
        out[j] = ((WithSub ? subWeight * sub[j] : 0.0f) + (WithNoise ? noiseWeight * noise[j] : 0.0f)) +
                 osc1Weight * osc1[j] + osc2Weight * osc2[j];
#endif
}

float TolvanVCO::GetPlainValue(uint32_t flatIndex)
{
    if (flatIndex >= C)
    {
        const uint32_t own = flatIndex - C;
        return own < mParams.size() ? mParams[own].GetPlain() : 0.0f;
    }
    float value = 0.0f;
    VisitChildAt(flatIndex, [&value](auto& child, uint32_t local) { value = child.GetPlainValue(local); });
    return value;
}

} // namespace Norvane::Processor
