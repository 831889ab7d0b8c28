#include "engine/effects/dynamics/MultibandCompressor.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/tables/ParamNameLists.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Norvane::dsp {

using namespace Norvane::effects;

namespace {

std::vector<ModuleParam> MakeOwnParams()
{
    const std::vector<std::string>& names = MultibandCompressorParamNames;
    return {SwitchParam(names[0]),
            SwitchParam(names[1]),
            SwitchParam(names[2]),
            LinearParam(names[3], 0.0f, 30.0f, 20.0f),
            SwitchParam(names[4]),
            LinearParam(names[5], -24.0f, 24.0f, 0.0f),
            ExpParam(names[6], 10.0f, 1000.0f, 4.6f, 100.0f),
            LinearParam(names[7], 0.0f, 100.0f, 100.0f),
            SwitchParam(names[8], 1.0f),
            ExpParam(names[9], 0.2f, 50.0f, 8.23f, 0.2f),
            ExpParam(names[10], 0.1f, 20.0f, 6.1f, 0.1f),
            LinearParam(names[11], -24.0f, 24.0f, -24.0f),
            SwitchParam(names[12]),
            LinearParam(names[13], -36.0f, 36.0f, 0.0f)};
}

constexpr double kGainSmoothingSeconds = 0.05;

} // namespace

MultibandCompressor::MultibandCompressor(std::string name) : ModuleContainer(std::move(name), 10, 2, {"MultibandSplitter", "CompressorLow", "CompressorMid", "CompressorHigh"}, MakeOwnParams())
{
    GetChild<0>().SetNormalizedValue(MultibandSplitter::kStereo, 1.0f);
    // The outer bands follow slower envelopes in the low range and faster ones in the high range.
    const float envelopeAttackMs[kNumBands] = {50.0f, 22.0f, 14.0f};
    const float envelopeReleaseMs[kNumBands] = {280.0f, 280.0f, 130.0f};
    for (int band = 0; band < kNumBands; ++band)
    {
        CompressorUpDown& compressor = Band(band);
        compressor.SetPlainValue(CompressorUpDown::kInputGain, 0.0f);
        compressor.SetPlainValue(CompressorUpDown::kEnvFollowerAttack, envelopeAttackMs[band]);
        compressor.SetPlainValue(CompressorUpDown::kEnvFollowerRelease, envelopeReleaseMs[band]);
        // Lower threshold = ThresholdBelow - 76.2 fb^2 - 29.1 fb - 36.2: the smaller the below
        // factor (the stronger the upward compression), the deeper the range that is lifted.
        compressor.SetLowerThresholdPolynomial(-36.2f, -29.1f, -76.2f);
    }
    mOutputGainSmoother.mTime = kGainSmoothingSeconds;
    mInputGainSmoother.mTime = kGainSmoothingSeconds;
}

CompressorUpDown& MultibandCompressor::Band(int band) noexcept
{
    switch (band)
    {
    case 0:
        return GetChild<1>();
    case 1:
        return GetChild<2>();
    default:
        return GetChild<3>();
    }
}

float MultibandCompressor::AmountScaledGain(float gainDb, float amountPercent) noexcept
{
    return std::pow(10.0f, gainDb * amountPercent * 0.01f / 20.0f);
}

void MultibandCompressor::Init(float sampleRate, int blockSize)
{
    AllocateBlockBuffers(blockSize, mBufferArray, mSplit, mBandOut, mOutputGain, mInputGain, mScaledInput);
    for (SmootherInterpLPF* smoother : {&mOutputGainSmoother, &mInputGainSmoother})
    {
        smoother->mSampleRate = sampleRate;
        smoother->mStepLength = 1;
        smoother->UpdateCoefficients();
        smoother->SetRampLength(static_cast<uint32_t>(std::max(blockSize, 1)));
    }
}

void MultibandCompressor::Reset(bool)
{
}

bool MultibandCompressor::UpdateParameters(ProcessContext& context)
{
    const float amount = mParams[kAmount].GetModulatedValue(context, kAmountModInput);
    const float outputGain = AmountScaledGain(mParams[kOutput].GetModulatedValue(context, kOutputModInput), amount);
    const float inputGain = AmountScaledGain(mParams[kInput].GetModulatedValue(context, kInputModInput), amount);
    if (IsFirstBlock())
    {
        mOutputGainSmoother.Reset(outputGain);
        mInputGainSmoother.Reset(inputGain);
    }

    MultibandSplitter& splitter = GetChild<0>();
    if (IsOwnParamChanged(kMode))
    {
        // Mode 0 compresses in both directions; any other mode only above the upper threshold.
        const float belowEnabled = static_cast<int>(mParams[kMode].GetPlain()) != 0 ? 0.0f : 1.0f;
        for (int band = 0; band < kNumBands; ++band)
            Band(band).SetNormalizedValue(CompressorUpDown::kBelowEnabled, belowEnabled);
    }
    if (IsOwnParamChanged(kStereo))
    {
        const float stereo = mParams[kStereo].GetPlain();
        mStereo = stereo > 0.5f;
        mChannelCount = stereo <= 0.5f ? 1u : 2u;
        splitter.SetNormalizedValue(MultibandSplitter::kStereo, stereo);
    }
    if (IsOwnParamChanged(kStereoLinked))
        for (int band = 0; band < kNumBands; ++band)
            Band(band).SetNormalizedValue(CompressorUpDown::kStereoMode, mParams[kStereoLinked].GetPlain());
    if (IsOwnParamChanged(kRMS))
        for (int band = 0; band < kNumBands; ++band)
            Band(band).SetNormalizedValue(CompressorUpDown::kRMS, mParams[kRMS].GetPlain());
    if (IsOwnParamChanged(kKneeWidth))
        for (int band = 0; band < kNumBands; ++band)
            Band(band).SetPlainValue(CompressorUpDown::kKneeWidth, mParams[kKneeWidth].GetPlain());
    if (IsOwnParamChanged(kTime))
        for (int band = 0; band < kNumBands; ++band)
            Band(band).SetPlainValue(CompressorUpDown::kTime, mParams[kTime].GetPlain());

    // An outer band that is switched on or off starts again from fresh detectors.
    if (IsOwnParamChanged(kLowOnOff))
    {
        const float on = mParams[kLowOnOff].GetPlain();
        mBandOn[0] = on > 0.5f;
        splitter.SetNormalizedValue(MultibandSplitter::kLowOnOff, on);
        Band(0).ResetModule(false);
    }
    if (IsOwnParamChanged(kHighOnOff))
    {
        const float on = mParams[kHighOnOff].GetPlain();
        mBandOn[2] = on > 0.5f;
        splitter.SetNormalizedValue(MultibandSplitter::kHighOnOff, on);
        Band(2).ResetModule(false);
    }

    // The compensated input gain raises the level the bands see and is taken out of the sum again.
    if (IsOwnParamChanged(kConfInGainCompensated))
    {
        const float compensation = std::pow(10.0f, mParams[kConfInGainCompensated].GetPlain() / 20.0f);
        mInputCompensation = compensation;
        mOutputCompensation = 1.0f / compensation;
    }

    for (int band = 0; band < kNumBands; ++band)
        Band(band).SetPlainValue(CompressorUpDown::kAmount, amount);

    const uint32_t n = context.mNumSamples;
    mOutputGainSmoother.SetTarget(outputGain);
    mOutputGainSmoother.RenderBlock(mOutputGain, n);
    mInputGainSmoother.SetTarget(inputGain);
    mInputGainSmoother.RenderBlock(mInputGain, n);

    const float attack = mParams[kAttack].GetModulatedValue(context, kAttackModInput);
    const float release = mParams[kRelease].GetModulatedValue(context, kReleaseModInput);
    for (int band = 0; band < kNumBands; ++band)
    {
        Band(band).SetPlainValue(CompressorUpDown::kAttack, attack);
        Band(band).SetPlainValue(CompressorUpDown::kRelease, release);
    }
    return true;
}

void MultibandCompressor::RunBand(int band, bool on, const ProcessContext& context, uint32_t channels)
{
    const uint32_t n = context.mNumSamples;
    float** outputs = &mBandOut[2 * band];
    if (!on)
    {
        for (uint32_t c = 0; c < channels; ++c)
            std::fill(outputs[c], outputs[c] + n, 0.0f);
        return;
    }
    const uint32_t gainModulation = kFirstBandGainModInput + static_cast<uint32_t>(band);
    float* inputs[5] = {mSplit[2 * band], mStereo ? mSplit[2 * band + 1] : nullptr, mScaledInput[0], mScaledInput[1],
                        context.mNumInputs > gainModulation ? context.mInputs[gainModulation] : nullptr};
    ProcessContext bandContext = context;
    bandContext.mInputs = inputs;
    bandContext.mNumInputs = 5;
    bandContext.mOutputs = outputs;
    bandContext.mNumOutputs = 2;
    RunModule(Band(band), bandContext);
}

bool MultibandCompressor::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    // A right channel the host does not deliver is processed as mono for this block.
    uint32_t channels = std::min(mChannelCount, std::min(context.mNumInputs, context.mNumOutputs));
    if (channels == 2 && (context.mInputs[1] == nullptr || context.mOutputs[1] == nullptr))
        channels = 1;
    if (channels == 0)
        return true;

    for (uint32_t c = 0; c < channels; ++c)
    {
        const float* in = context.mInputs[c];
        float* scaled = mScaledInput[c];
        for (uint32_t k = 0; k < n; ++k)
            scaled[k] = mInputGain[k] * in[k] * mInputCompensation;
    }

    ProcessContext splitContext = context;
    splitContext.mInputs = mScaledInput;
    splitContext.mNumInputs = 2;
    splitContext.mOutputs = mSplit;
    splitContext.mNumOutputs = 6;
    RunModule(GetChild<0>(), splitContext);

    for (int band = 0; band < kNumBands; ++band)
        RunBand(band, mBandOn[band], context, channels);

    for (uint32_t c = 0; c < channels; ++c)
    {
        const float* low = mBandOut[c];
        const float* mid = mBandOut[2 + c];
        const float* high = mBandOut[4 + c];
        float* out = context.mOutputs[c];
        for (uint32_t k = 0; k < n; ++k)
            out[k] = (low[k] + mid[k] + high[k]) * mOutputGain[k] * mOutputCompensation;
    }
    return true;
}

} // namespace Norvane::dsp
