#include "engine/tolvan/oscillators/TolvanPolyBLEP.h"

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

std::vector<ModuleParam> MakeOscillatorParams()
{
    std::vector<ModuleParam> params;
    params.reserve(TolvanPolyBLEP::kNumParams);
    params.push_back(ModuleParam::InitNamed("Waveform"));
    params.emplace_back("Volume", 4, -60.0f, 0.0f, -3.0f);
    params.push_back(ModuleParam::InitStepped("ComputeOutput", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("MasterSync", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("SlaveSync", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("HW Square Polarity", 2, 0.0f, 1.0f));
    return params;
}

/// True when any of the n values compares unequal to 0 (-0 counts as 0, a NaN as non-zero).
inline bool AnyNonZero(const float* values, uint32_t n) noexcept
{
    uint32_t i = 0;
#if defined(__SSE2__)
    __m128 found = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4)
        found = _mm_or_ps(found, _mm_cmpneq_ps(_mm_loadu_ps(values + i), _mm_setzero_ps()));
    if (_mm_movemask_ps(found) != 0)
        return true;
#endif
    for (; i < n; ++i)
        if (values[i] != 0.0f)
            return true;
    return false;
}

} // namespace

TolvanPolyBLEP::TolvanPolyBLEP(std::string name)
    : UnitModule(std::move(name), kNumInputs, kNumOutputs, MakeOscillatorParams()),
      phaseGen("PolyBlepPhaseGen"),
      saw("PolyBlepSaw"),
      square("PolyBlepSquare"),
      postFilter("PolyBlepPostFilter")
{
    using PhaseGen = dsp::PolyBlepPhaseGenBase<1>;
    using Saw = dsp::PolyBlepSawBase<1>;
    using Square = dsp::PolyBlepSquareBase<1>;
    gainSmoother.mTime = 0.005;
    waveSmoother.mTime = 0.005;

    // The frequency comes from input 5 alone: the parameter is 0..40000 Hz at 0.
    phaseGen.SetNormalizedValue(PhaseGen::kOn, 1.0f);
    phaseGen.SetNormalizedValue(PhaseGen::kFMOn, 1.0f);
    phaseGen.ConfigureParam(PhaseGen::kFrequency, 1, 0.0f, 40000.0f, 0.0f, 0.0f, false);
    phaseGen.SetNormalizedValue(PhaseGen::kFrequency, 0.0f);
    phaseGen.SetNormalizedValue(PhaseGen::kPhase0, 0.0f);
    saw.SetNormalizedValue(Saw::kOn, 1.0f);
    saw.SetNormalizedValue(Saw::kAAOn, 1.0f);
    square.SetNormalizedValue(Square::kOn, 1.0f);
    square.SetNormalizedValue(Square::kAAOn, 1.0f);
    square.SetNormalizedValue(Square::kPulseWidth, 0.5f);
    square.SetNormalizedValue(Square::kPWMOn, 1.0f);
    postFilter.SetNormalizedValue(dsp::PolyBlepPostFilter::kOn, 1.0f);

    SetNormalizedValue(kComputeOutput, 1.0f);
}

void TolvanPolyBLEP::Init(float sampleRate, int blockSize)
{
    dsp::AllocateBlockBuffers(blockSize, scratch, sawBuffer, squareBuffer, gainRamp, waveRamp);
    phaseGen.Prepare(sampleRate, blockSize);
    saw.Prepare(sampleRate, blockSize);
    square.Prepare(sampleRate, blockSize);
    postFilter.Prepare(sampleRate, blockSize);
    gainSmoother.mSampleRate = sampleRate;
    gainSmoother.mStepLength = 1;
    gainSmoother.SetRampLength(static_cast<uint32_t>(blockSize > 0 ? blockSize : 1));
    gainSmoother.UpdateCoefficients();
    waveSmoother.mSampleRate = sampleRate;
    waveSmoother.mStepLength = 1;
    waveSmoother.UpdateCoefficients();
}

void TolvanPolyBLEP::Reset(bool full)
{
    phaseGen.ResetModule(full);
    saw.ResetModule(full);
    square.ResetModule(full);
    postFilter.ResetModule(full);
}

bool TolvanPolyBLEP::UpdateParameters(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;

    // "Volume" at normalised 0 is silence, not -60 dB, unless modulation is connected.
    const bool volumeModulated = ModuleParam::IsInputModulated(context, 0);
    float gain = 0.0f;
    if (mParams[kVolume].GetNormalized() != 0.0f || volumeModulated)
        gain = gainOfLevel.Get(mParams[kVolume].GetModulatedValue(context, 0),
                               [](float db) { return std::pow(10.0f, 0.05f * db); });
    if (mFirstBlock)
        gainSmoother.Reset(gain);
    else
        gainSmoother.SetTarget(gain);

    const float wave = mParams[kWaveform].GetModulatedValue(context, 1);
    if (mFirstBlock)
        waveSmoother.Reset(wave);
    else
        waveSmoother.SetTarget(wave);

    gainSmoother.RenderBlock(gainRamp, n);
    waveSmoother.RenderBlock(waveRamp, n);

    if (IsParamChanged(kComputeOutput))
    {
        const bool on = mParams[kComputeOutput].GetNormalized() > 0.5f;
        if (on && !computeOutput && !mFirstBlock)
        {
            // Restart the residual memories and the filter history, not the phase.
            saw.ResetModule(false);
            square.ResetModule(false);
            postFilter.ResetModule(false);
        }
        computeOutput = on;
    }
    if (IsParamChanged(kMasterSync))
        phaseGen.SetNormalizedValue(dsp::PolyBlepPhaseGenBase<1>::kHSMaster, mParams[kMasterSync].GetNormalized());
    if (IsParamChanged(kSlaveSync))
    {
        const float value = mParams[kSlaveSync].GetNormalized();
        slaveSync = value >= 0.5f;
        phaseGen.SetNormalizedValue(dsp::PolyBlepPhaseGenBase<1>::kHSSlave, value);
        saw.SetNormalizedValue(dsp::PolyBlepSawBase<1>::kHSSlave, value);
        square.SetNormalizedValue(dsp::PolyBlepSquareBase<1>::kHSSlave, value);
    }
    if (IsParamChanged(kSquarePolarity))
        squarePolarity = mParams[kSquarePolarity].GetNormalized() > 0.5f;
    return true;
}

bool TolvanPolyBLEP::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    float** const outputs = context.mOutputs;

    float* phaseInputs[4] = {slaveSync ? InputOrNull(context, 2) : nullptr,
                             slaveSync ? InputOrNull(context, 3) : nullptr,
                             slaveSync ? InputOrNull(context, 4) : nullptr, InputOrNull(context, 5)};
    ProcessContext phaseContext = context;
    phaseContext.mInputs = phaseInputs;
    phaseContext.mNumInputs = 4;
    phaseContext.mOutputs = outputs + 1;
    phaseContext.mNumOutputs = 5;
    dsp::RunModule(phaseGen, phaseContext);

    if (!computeOutput)
        return true;

    float* sawOutputs[1] = {sawBuffer};
    ProcessContext sawContext = context;
    sawContext.mInputs = outputs + 1;
    sawContext.mNumInputs = 5;
    sawContext.mOutputs = sawOutputs;
    sawContext.mNumOutputs = 1;
    dsp::RunModule(saw, sawContext);

    // The square reaches the output only through the wave blend. While the blend stays on the saw
    // for the whole block and the square runs free (it then keeps no state from block to block),
    // it is not rendered: a zero square gives the same blend, (s + (0 - s) x 0) = s, and the blend
    // below uses that zero as a constant instead of a buffer.
    const bool squareHeard = slaveSync || AnyNonZero(waveRamp, n);
    if (squareHeard)
    {
        float* squareInputs[6] = {outputs[1], outputs[2], outputs[3], outputs[4], outputs[5], InputOrNull(context, 6)};
        float* squareOutputs[1] = {squareBuffer};
        ProcessContext squareContext = context;
        squareContext.mInputs = squareInputs;
        squareContext.mNumInputs = 6;
        squareContext.mOutputs = squareOutputs;
        squareContext.mNumOutputs = 1;
        dsp::RunModule(square, squareContext);
    }

    // out = (s + (q - s) w) g with s, q the scaled cores; four samples at a time (n is a multiple
    // of 4), the scalar operations in their order.
    float* const out = outputs[0];
    const float squareLevel = squarePolarity ? kSquareLevel : -kSquareLevel;
#if defined(__SSE2__)
    const __m128 sawLevel4 = _mm_set1_ps(kSawLevel);
    const __m128 squareLevel4 = _mm_set1_ps(squareLevel);
    const __m128 silentSquare = _mm_set1_ps(squareLevel * 0.0f);
    for (uint32_t i = 0; i < n; i += 4)
    {
        const __m128 s = _mm_mul_ps(sawLevel4, _mm_loadu_ps(sawBuffer + i));
        const __m128 q = squareHeard ? _mm_mul_ps(squareLevel4, _mm_loadu_ps(squareBuffer + i)) : silentSquare;
        const __m128 blend = _mm_add_ps(s, _mm_mul_ps(_mm_sub_ps(q, s), _mm_loadu_ps(waveRamp + i)));
        _mm_storeu_ps(out + i, _mm_mul_ps(blend, _mm_loadu_ps(gainRamp + i)));
    }
#else
    for (uint32_t i = 0; i < n; ++i)
    {
        const float s = kSawLevel * sawBuffer[i];
        const float q = squareLevel * (squareHeard ? squareBuffer[i] : 0.0f);
        out[i] = (s + (q - s) * waveRamp[i]) * gainRamp[i];
    }
#endif

    float* filterChannels[1] = {out};
    ProcessContext filterContext = context;
    filterContext.mInputs = filterChannels;
    filterContext.mNumInputs = 1;
    filterContext.mOutputs = filterChannels;
    filterContext.mNumOutputs = 1;
    dsp::RunModule(postFilter, filterContext);
    return true;
}

} // namespace Norvane::Processor
