#include "engine/effects/section/FXVariant.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/tables/TempoSyncTables.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Norvane::Processor {

using namespace Norvane::effects;
namespace dsp = Norvane::dsp;

namespace {

constexpr uint32_t kRateTypeCount = 4;  // free, straight, triplet, dotted

std::vector<ModuleParam> MakeSlotParams()
{
    return {PlainParam("Dry_Wet"),
            SteppedParam("StereoPan_LFOSimple_RateType", kRateTypeCount),
            SteppedParam("OctaverDelay_RateType", kRateTypeCount),
            SteppedParam("Juno6Chorus_RateType", kRateTypeCount),
            SteppedParam("Delay_RateType", kRateTypeCount),
            SteppedParam("Phaser_RateType", kRateTypeCount),
            SteppedParam("FlangerBelLite_RateType", kRateTypeCount),
            SteppedParam("Flanger_RateType", kRateTypeCount),
            SteppedParam("TranceGate_RateType", kRateTypeCount),
            SteppedParam("RoutingMode", 2),
            ExpParam("SendLevel", -70.0f, 0.0f, -1.5f, -70.0f),
            PlainParam("Dry_Wet_Internal")};
}

// Slot ids of parameters inside the effect types.
template <typename Container>
constexpr uint32_t Own(uint32_t type, uint32_t own) noexcept
{
    return FXVariant::FirstId(type) + Container::kNumChildParams + own;
}
constexpr uint32_t Param(uint32_t type, uint32_t local) noexcept
{
    return FXVariant::FirstId(type) + local;
}

// Phaser and ensemble chorus LFO rates in whole notes (the slot's shorter list).
const std::vector<float> kEightNoteValues = {4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f};

// The mix parameter of every effect type, in the order Dry_Wet_Internal forwards to them.
constexpr uint32_t kMixIds[] = {
    Own<dsp::Reverb>(FXVariant::kReverb, dsp::Reverb::kWet),
    Param(FXVariant::kDelay, dsp::Delay::kWet),
    Own<dsp::OctaverDelay>(FXVariant::kOctaver, dsp::OctaverDelay::kDryWet),
    Param(FXVariant::kTapeEcho, dsp::SpaceEchoLite::kDryWet),
    Param(FXVariant::kChorus, dsp::Chorus::kDryWet),
    Own<dsp::Juno6Chorus>(FXVariant::kEnsembleChorus, dsp::Juno6Chorus::kWetMix),
    Param(FXVariant::kFlanger, dsp::Chorus::kDryWet),
    Own<dsp::Phaser>(FXVariant::kPhaser, dsp::Phaser::kGain),
    Param(FXVariant::kCompressor, dsp::Compressor::kWet),
    Own<dsp::MultibandCompressor>(FXVariant::kMultibandCompressor, dsp::MultibandCompressor::kAmount),
    Param(FXVariant::kBitCrusher, dsp::BitCrusher::kWet),
    Own<dsp::MultiModeFilterPresetVelmoraFX>(FXVariant::kFilter, dsp::MultiModeFilterPresetVelmoraFX::kWet),
    Param(FXVariant::kParamEq, dsp::ParamEq<5>::kScale),
    Own<dsp::StereoPan>(FXVariant::kStereoPan, dsp::StereoPan::kAmount),
    Own<DistoContainer<DistoDefaultFilterModes>>(FXVariant::kDistortion, DistoContainer<DistoDefaultFilterModes>::kDryWet),
    Own<dsp::FlangerBelLite>(FXVariant::kFlangerBelLite, dsp::FlangerBelLite::kMixWet),
    Own<dsp::SuperUnison>(FXVariant::kSuperUnison, dsp::SuperUnison::kWet),
    Own<dsp::TranceGate>(FXVariant::kTranceGate, dsp::TranceGate::kDryWet)};

struct RateTypeTarget
{
    uint32_t mSyncId;  ///< receives 1 for a synced rate type, else 0; kNoParam: none
    uint32_t mKindId;  ///< receives the kind: 0 straight, 1 triplet, 2 dotted
};

// Per "..._RateType" parameter, in SlotParam order from kStereoPanRateType.
constexpr uint32_t kLfo = 0;  // first parameter of an LFO child placed first in its container
constexpr RateTypeTarget kRateTypeTargets[] = {
    {Param(FXVariant::kStereoPan, kLfo + dsp::LFO::kMidiSync), Param(FXVariant::kStereoPan, kLfo + dsp::LFO::kRateSyncedType)},
    {Own<dsp::OctaverDelay>(FXVariant::kOctaver, dsp::OctaverDelay::kMidiSync),
     Own<dsp::OctaverDelay>(FXVariant::kOctaver, dsp::OctaverDelay::kRateSyncedType)},
    {Own<dsp::Juno6Chorus>(FXVariant::kEnsembleChorus, dsp::Juno6Chorus::kMidiSync),
     Param(FXVariant::kEnsembleChorus, kLfo + dsp::LFO::kRateSyncedType)},
    {Param(FXVariant::kDelay, dsp::Delay::kMidiSync), Param(FXVariant::kDelay, dsp::Delay::kRateSyncedType)},
    {Param(FXVariant::kPhaser, kLfo + dsp::LFO::kMidiSync), Param(FXVariant::kPhaser, kLfo + dsp::LFO::kRateSyncedType)},
    {Own<dsp::FlangerBelLite>(FXVariant::kFlangerBelLite, dsp::FlangerBelLite::kAutoSync),
     Param(FXVariant::kFlangerBelLite, kLfo + dsp::LFO::kRateSyncedType)},
    {Param(FXVariant::kFlanger, dsp::Chorus::kMidiSync), Param(FXVariant::kFlanger, dsp::Chorus::kRateSyncedType)},
    {FXVariant::kNoParam, Param(FXVariant::kTranceGate, dsp::IGenerator::kRateSyncedType)}};

constexpr uint32_t kCompressorOutGainReduction = Param(FXVariant::kCompressor, dsp::Compressor::kOutGainReduction);

} // namespace

FXVariant::FXVariant(std::string name)
    : FXVariantBase(std::move(name), kNumInputs,
                    {"", "Reverb", "Delay", "TapeEcho", "OctaverDelay", "Chorus", "Juno6Chorus", "Flanger", "Phaser",
                     "Compressor", "MultibandCompressor", "BitCrusher", "MultiModeFilter", "ParamEq", "StereoPan",
                     "Distortion", "FlangerBelLite", "SuperUnison", "TranceGate"},
                    MakeSlotParams())
{
    static_assert(kNumParams == 559, "an effect slot has 559 parameters");
    for (const uint32_t mixId : kMixIds)
        LinkParam(kDryWetInternal, mixId);
    mSendGain.mTime = kSendGainSeconds;
    SetNormalizedValue(OwnId(kCopyOnBypass), 1.0f);
    SetNormalizedValue(OwnId(kCrossfadeOnBypass), 1.0f);
    ApplyProductTuning();
}

bool FXVariant::IsSendCapable(uint32_t type) noexcept
{
    return type == kReverb || type == kDelay || type == kTapeEcho || type == kOctaver;
}

void FXVariant::ApplyProductTuning()
{
    using dsp::ModuleParam;
    const auto redeclare = [](ModuleParam& param, int32_t kind, float min, float max, float curve) {
        param.Configure(kind, min, max, curve, 0.0f, false);
    };

    dsp::Reverb& reverb = GetChild<kReverb>();
    dsp::DattorroCore& core = reverb.GetCore();
    core.ConfigureParam(dsp::DattorroCore::kPredelay, kExponentialMapping, 0.0f, 0.2f, 3.0f, 0.0f, false);
    redeclare(reverb.GetOwnParam(dsp::Reverb::kLPBandWith), kExponentialMapping, 100.0f, 20000.0f, 6.0f);
    redeclare(reverb.GetOwnParam(dsp::Reverb::kHPBandWith), kExponentialMapping, 30.0f, 10000.0f, 6.0f);
    core.ConfigureParam(dsp::DattorroCore::kE_Size, kLinearMapping, 0.1f, 1.5f, 0.0f, 0.0f, false);
    core.ConfigureParam(dsp::DattorroCore::kDecay, kLinearMapping, 0.0f, 0.925f, 0.0f, 0.0f, false);
    redeclare(reverb.GetOwnParam(dsp::Reverb::kWet), kBipolarExpMapping, 0.0f, 1.0f, -3.0f);
    core.SetPlainValue(dsp::DattorroCore::kE_Excursion, 0.45f);

    dsp::Phaser& phaser = GetChild<kPhaser>();
    redeclare(phaser.GetOwnParam(dsp::Phaser::kFreq), kExponentialMapping, 30.0f, 15000.0f, 6.0f);
    redeclare(phaser.GetOwnParam(dsp::Phaser::kFeedback), kLinearMapping, 0.0f, 0.99f, 0.0f);
    redeclare(phaser.GetOwnParam(dsp::Phaser::kLFOAmount), kExponentialMapping, 0.0f, 1.0f, 2.6f);
    redeclare(phaser.GetOwnParam(dsp::Phaser::kStereo), kLinearMapping, 0.0f, 180.0f, 0.0f);
    dsp::LFO& phaserLfo = phaser.GetChild<0>();
    phaserLfo.ConfigureParam(dsp::LFO::kRateUnSynced, kExponentialMapping, 0.05f, 10.0f, 6.0f, 0.0f, false);
    phaserLfo.SetSyncTable(kEightNoteValues);

    dsp::Delay& delay = GetChild<kDelay>();
    delay.ConfigureParam(dsp::Delay::kDelayTimeMs, kExponentialMapping, 2.0f, 2000.0f, 3.0f, 0.0f, false);
    delay.ConfigureParam(dsp::Delay::kHPFreq, kExponentialMapping, 20.0f, 10000.0f, 6.0f, 0.0f, false);
    delay.ConfigureParam(dsp::Delay::kLPFreq, kExponentialMapping, 250.0f, 20000.0f, 6.0f, 0.0f, false);
    delay.ConfigureParam(dsp::Delay::kStereoWidth, kLinearMapping, 0.0f, 0.2f, 0.0f, 0.0f, false);
    delay.SetPlainValue(dsp::Delay::kVibratoMaxAmount, 15.0f);

    dsp::OctaverDelay& octaver = GetChild<kOctaver>();
    redeclare(octaver.GetOwnParam(dsp::OctaverDelay::kDelayTimeMs), kExponentialMapping, 2.0f, 2000.0f, 3.0f);
    octaver.GetChild<0>().ConfigureParam(dsp::PitchShiftDelay::kDelayTimeMs, kExponentialMapping, 2.0f, 2000.0f, 3.0f, 0.0f, false);
    octaver.GetChild<1>().ConfigureParam(dsp::PitchShiftDelay::kDelayTimeMs, kExponentialMapping, 2.0f, 2000.0f, 3.0f, 0.0f, false);

    dsp::Chorus& chorus = GetChild<kChorus>();
    chorus.ConfigureParam(dsp::Chorus::kDelay, kLinearMapping, 0.6f, 20.0f, 0.0f, 0.0f, false);
    chorus.ConfigureParam(dsp::Chorus::kDepth, kLinearMapping, 0.0f, 10.0f, 0.0f, 0.0f, false);
    chorus.ConfigureParam(dsp::Chorus::kFreq, kExponentialMapping, 0.1f, 5.0f, 1.0f, 0.0f, false);
    chorus.ConfigureParam(dsp::Chorus::kFeedback, kLinearMapping, 0.0f, 0.9f, 0.0f, 0.0f, false);
    chorus.ConfigureParam(dsp::Chorus::kLPFfc, kLinearMapping, 20.0f, 20000.0f, 0.0f, 0.0f, false);
    Restep(chorus.GetParam(dsp::Chorus::kVoices), 3, 1.0f, 1.0f);
    chorus.MarkParamChanged(dsp::Chorus::kVoices);
    chorus.SetPlainValue(dsp::Chorus::kVoices, 1.0f);
    chorus.SetNormalizedValue(dsp::Chorus::kLPFOn, 1.0f);
    chorus.SetNormalizedValue(dsp::Chorus::kHPFOn, 0.0f);
    chorus.SetPlainValue(dsp::Chorus::kLPFfc, 10000.0f);

    dsp::Juno6Chorus& ensemble = GetChild<kEnsembleChorus>();
    ensemble.SetNormalizedValue(Own<dsp::Juno6Chorus>(0, dsp::Juno6Chorus::kWetMixKnobOn), 1.0f);
    ensemble.SetPlainValue(Own<dsp::Juno6Chorus>(0, dsp::Juno6Chorus::kModeSelector), 3.0f);
    ensemble.GetChild<0>().SetSyncTable(kEightNoteValues);
    Restep(ensemble.GetOwnParam(dsp::Juno6Chorus::kRateSync), static_cast<uint32_t>(kEightNoteValues.size()), 0.0f, 1.0f);

    dsp::Flanger& flanger = GetChild<kFlanger>();
    redeclare(flanger.GetOwnParam(dsp::Flanger::kMinDelay), kLinearMapping, 0.001f, 10.0f, 0.0f);
    redeclare(flanger.GetOwnParam(dsp::Flanger::kDepthFlanger), kLinearMapping, 0.0f, 10.0f, 0.0f);
    dsp::Chorus& flangerChorus = flanger.GetChorus();
    flangerChorus.ConfigureParam(dsp::Chorus::kFeedback, kExponentialMapping, 0.0f, 0.99f, -1.0f, 0.0f, false);
    flangerChorus.ConfigureParam(dsp::Chorus::kFreq, kExponentialMapping, 0.005f, 10.0f, 3.0f, 0.0f, false);
    flangerChorus.ConfigureParam(dsp::Chorus::kLPFfc, kExponentialMapping, 1000.0f, 20000.0f, 4.0f, 0.0f, false);
    flangerChorus.ConfigureParam(dsp::Chorus::kHPFfc, kExponentialMapping, 30.0f, 800.0f, 4.0f, 0.0f, false);
    flangerChorus.SetNormalizedValue(dsp::Chorus::kLPFOn, 1.0f);
    flangerChorus.SetNormalizedValue(dsp::Chorus::kHPFOn, 1.0f);

    dsp::BitCrusher& bitCrusher = GetChild<kBitCrusher>();
    bitCrusher.ConfigureParam(dsp::BitCrusher::kBitdepth, kReverseMapping, 1.5f, 16.0f, 0.0f, 0.0f, false);
    bitCrusher.ConfigureParam(dsp::BitCrusher::kDownsample, kExponentialMapping, 1.0f, 80.0f, 3.0f, 0.0f, false);

    dsp::Compressor& compressor = GetChild<kCompressor>();
    compressor.ConfigureParam(dsp::Compressor::kThreshold, kLinearMapping, -60.0f, 0.0f, 0.0f, 0.0f, false);
    compressor.ConfigureParam(dsp::Compressor::kRatio, kExponentialMapping, 1.0f, 100.0f, 9.0f, 0.0f, false);
    compressor.ConfigureParam(dsp::Compressor::kAttack, kExponentialMapping, 0.01f, 1000.0f, 10.0f, 0.0f, false);
    compressor.ConfigureParam(dsp::Compressor::kRelease, kExponentialMapping, 1.0f, 2000.0f, 3.0f, 0.0f, false);
    compressor.ConfigureParam(dsp::Compressor::kOutputGain, kBipolarExpMapping, -36.0f, 36.0f, 2.0f, 0.0f, false);

    dsp::MultiModeFilterPresetVelmoraFX& filter = GetChild<kFilter>();
    using FilterEffect = dsp::MultiModeFilterPresetVelmoraFX;
    redeclare(filter.GetOwnParam(FilterEffect::kFreq), kExponentialMapping, 20.0f, 20000.0f, 6.0f);
    redeclare(filter.GetOwnParam(FilterEffect::kCombFreq), kExponentialMapping, 20.0f, 2000.0f, 6.0f);
    redeclare(filter.GetOwnParam(FilterEffect::kQ), kExponentialMapping, 0.5f, 15.0f, 5.0f);
    Restep(filter.GetOwnParam(FilterEffect::kSlope), 3, 12.0f, 12.0f);

    using Eq = dsp::ParamEq<5>;
    Eq& eq = GetChild<kParamEq>();
    eq.SetPlainValue(Eq::kFirstMode + 0, 3.0f);  // low shelf
    for (uint32_t band = 1; band <= 3; ++band)
        eq.SetPlainValue(Eq::kFirstMode + band, 4.0f);  // bell
    eq.SetPlainValue(Eq::kFirstMode + 4, 5.0f);  // high shelf
    eq.ConfigureParam(Eq::kFirstCutoff + 0, kExponentialMapping, 50.0f, 500.0f, 6.0f, 0.0f, false);
    eq.ConfigureParam(Eq::kFirstGain + 0, kLinearMapping, -15.0f, 15.0f, 0.0f, 0.0f, false);
    eq.ConfigureParam(Eq::kFirstQ + 0, kLinearMapping, 0.1f, 2.0f, 0.0f, 0.0f, false);
    eq.ConfigureParam(Eq::kFirstCutoff + 4, kExponentialMapping, 1000.0f, 10000.0f, 6.0f, 0.0f, false);
    eq.ConfigureParam(Eq::kFirstGain + 4, kLinearMapping, -15.0f, 15.0f, 0.0f, 0.0f, false);
    eq.ConfigureParam(Eq::kFirstQ + 4, kLinearMapping, 0.1f, 2.0f, 0.0f, 0.0f, false);
    eq.SetNormalizedValue(Eq::kStereo, 1.0f);
    for (uint32_t band = 1; band <= 3; ++band)
    {
        eq.ConfigureParam(Eq::kFirstCutoff + band, kExponentialMapping, 40.0f, 20000.0f, 6.0f, 0.0f, false);
        eq.ConfigureParam(Eq::kFirstGain + band, kLinearMapping, -15.0f, 15.0f, 0.0f, 0.0f, false);
        eq.ConfigureParam(Eq::kFirstQ + band, kExponentialMapping, 0.1f, 15.0f, 5.0f, 0.0f, false);
        eq.SetNormalizedValue(Eq::kFirstOn + band, 1.0f);
    }
    eq.SetNormalizedValue(Eq::kFirstOn + 0, 1.0f);
    eq.SetNormalizedValue(Eq::kFirstOn + 4, 1.0f);

    GetChild<kStereoPan>().GetChild<0>().ConfigureParam(dsp::LFO::kRateUnSynced, kExponentialMapping, 0.1f, 20.0f,
                                                        6.0f, 0.0f, false);

    dsp::MultibandCompressor& multiband = GetChild<kMultibandCompressor>();
    multiband.SetPlainValue(Own<dsp::MultibandCompressor>(0, dsp::MultibandCompressor::kRMS), 1.0f);

    dsp::FlangerBelLite& bucketBrigade = GetChild<kFlangerBelLite>();
    const std::vector<float>& nineNoteValues = dsp::GeneratorSyncRates;
    bucketBrigade.GetChild<0>().SetSyncTable(nineNoteValues);
    Restep(bucketBrigade.GetOwnParam(dsp::FlangerBelLite::kAutoRateSync), static_cast<uint32_t>(nineNoteValues.size()),
           0.0f, 1.0f);

    // The trance gate's phase generator already uses rate mode 1 with "RateSyncedType" 0 .. 4.

    using Distortion = DistoContainer<DistoDefaultFilterModes>;
    Distortion& distortion = GetChild<kDistortion>();
    distortion.SetPlainValue(Own<Distortion>(0, Distortion::kInGainCompensated), -18.0f);
    bitCrusher.SetPlainValue(dsp::BitCrusher::kInGainCompensated, -6.0f);
    multiband.SetPlainValue(Own<dsp::MultibandCompressor>(0, dsp::MultibandCompressor::kConfInGainCompensated), -13.5f);
    GetChild<kTapeEcho>().SetPlainValue(dsp::SpaceEchoLite::kConfInGainCompensated, -24.3f);
    dsp::MultiDist& multiDist = distortion.GetVariant().GetChild<DistoVariant::kMultiDist>();
    multiDist.SetNormalizedValue(dsp::MultiDist::kConfUpsamp, 0.0f);
    multiDist.SetNormalizedValue(dsp::MultiDist::kConfAntiAl, 1.0f);
}

bool FXVariant::SetNormalizedValue(uint32_t index, float value)
{
    if (index >= OwnId(kStereoPanRateType) && index <= OwnId(kTranceGateRateType))
        WriteRateType(index - kNumChildParams, value);
    return FXVariantBase::SetNormalizedValue(index, value);
}

void FXVariant::WriteRateType(uint32_t own, float normalized)
{
    // b: 0 free, 1 straight, 2 triplet, 3 dotted. The value comes from the host: clamp it so that
    // the kind never leaves the effect's three rate types.
    const float x = normalized > 0.0f ? std::min(normalized, 1.0f) : 0.0f;
    const uint32_t b = std::min(static_cast<uint32_t>(3.0f * x), kRateTypeCount - 1);
    const RateTypeTarget& target = kRateTypeTargets[own - kStereoPanRateType];
    if (own == kTranceGateRateType)
    {
        SetPlainValue(target.mKindId, static_cast<float>(b + 1));
        return;
    }
    SetPlainValue(target.mSyncId, b > 0 ? 1.0f : 0.0f);
    SetPlainValue(target.mKindId, b > 0 ? static_cast<float>(b - 1) : 0.0f);
}

void FXVariant::Init(float sampleRate, int blockSize)
{
    Norvane::dsp::AllocateBlockBuffers(blockSize, mBufferStorage, mSendRamp, mScaledLeft, mScaledRight);
    mSendGain.mSampleRate = sampleRate;
    mSendGain.mStepLength = 1;
    mSendGain.SetRampLength(static_cast<uint32_t>(std::max(blockSize, 1)));
    mSendGain.UpdateCoefficients();
    FXVariantBase::Init(sampleRate, blockSize);
}

bool FXVariant::IsFullyBypassed()
{
    if (OwnPlain(kBypass) <= 0.5f)
        return false;
    return OwnPlain(kCrossfadeOnBypass) <= 0.5f || (mBypassGain.IsSettled() && mBypassGain.GetCurrent() == 0.0f);
}

bool FXVariant::ComputeSendMode()
{
    const float routing = OwnPlain(kRoutingMode);
    return IsSendCapable(UpdateSelectedType()) && routing >= 1.0f && routing < 2.0f;
}

bool FXVariant::IsSendActive()
{
    return ComputeSendMode() && !IsFullyBypassed();
}

float FXVariant::SendGainValue(const Norvane::dsp::ProcessContext& context)
{
    if (!mSendMode || IsFullyBypassed())
        return 1.0f;
    const float levelDb = mParams[kSendLevel].GetModulatedValue(context, kSendLevelInput);
    return std::pow(10.0f, levelDb / 20.0f);
}

bool FXVariant::UpdateParameters(Norvane::dsp::ProcessContext& context)
{
    if (mFirstBlock)
    {
        mSendMode = ComputeSendMode();
        mSendGain.Reset(SendGainValue(context));
    }
    const bool fullyBypassed = IsFullyBypassed();
    const bool justBypassed = fullyBypassed && !mLastFullyBypassed;
    if (fullyBypassed != mLastFullyBypassed)
    {
        mSendGain.Reset(SendGainValue(context));
        mLastFullyBypassed = fullyBypassed;
    }
    if (IsOwnParamChanged(kModuleType) || IsOwnParamChanged(kRoutingMode) || IsOwnParamChanged(kDryWet) ||
        IsOwnParamChanged(kSendLevel))
    {
        const bool sendMode = ComputeSendMode();
        if (sendMode && !mSendMode)
        {
            // Entering send mode clears the effect (a reverb's tail stops here) and the slot.
            ApplyTypeChange(UpdateSelectedType(), false);
            Reset(false);
            mFirstBlock = true;
            const float levelDb = mParams[kSendLevel].GetModulatedValue(context, kSendLevelInput);
            mSendGain.Reset(std::pow(10.0f, levelDb / 20.0f));
        }
        mSendMode = sendMode;
        const float gain = SendGainValue(context);
        if (gain != mSendGain.GetTarget())
            mSendGain.SetTarget(gain);
        SetPlainValue(OwnId(kDryWetInternal), mSendMode ? 1.0f : OwnPlain(kDryWet));
    }
    FXVariantBase::UpdateParameters(context);
    if (justBypassed)
        SetPlainValue(kCompressorOutGainReduction, 0.0f);
    return true;
}

bool FXVariant::Process(Norvane::dsp::ProcessContext& context)
{
    const uint32_t variantInputs = GetRequiredInputs();
    if (context.mNumInputs < variantInputs)
        return false;
    Norvane::dsp::ProcessContext variantContext = context;
    variantContext.mNumInputs = variantInputs;
    if (mSendMode || !mSendGain.IsSettled())
    {
        const float gain = SendGainValue(context);
        if (gain != mSendGain.GetTarget())
            mSendGain.SetTarget(gain);
        const uint32_t n = context.mNumSamples;
        mSendGain.RenderBlock(mSendRamp, n);
        const float* left = context.mInputs[0];
        const float* right = context.mInputs[1];
        for (uint32_t i = 0; i < n; ++i)
        {
            mScaledLeft[i] = left[i] * mSendRamp[i];
            mScaledRight[i] = right[i] * mSendRamp[i];
        }
        mSendInputs[0] = mScaledLeft;
        mSendInputs[1] = mScaledRight;
        for (uint32_t i = 2; i < variantInputs; ++i)
            mSendInputs[i] = context.mInputs[i];
        variantContext.mInputs = mSendInputs.data();
    }
    return FXVariantBase::Process(variantContext);
}

uint32_t FXVariant::GetGenericParameterId(uint32_t type, uint32_t k)
{
    using Reverb = dsp::Reverb;
    using Core = dsp::DattorroCore;
    const auto pick = [this](uint32_t switchId, uint32_t whenOn, uint32_t whenOff) {
        return IsOn(switchId) ? whenOn : whenOff;
    };
    // An LFO's rate in force: "RateSynced" when "MidiSync" is on, else "RateUnSynced".
    const auto lfoRate = [&pick](uint32_t lfoFirst) {
        return pick(lfoFirst + dsp::LFO::kMidiSync, lfoFirst + dsp::LFO::kRateSynced, lfoFirst + dsp::LFO::kRateUnSynced);
    };
    switch (type)
    {
    case kReverb:
    {
        const uint32_t ids[] = {Param(kReverb, Core::kDecay),       Param(kReverb, Core::kE_Size),
                                Param(kReverb, Core::kDamping),     Param(kReverb, Core::kPredelay),
                                Own<Reverb>(kReverb, Reverb::kHPBandWith), Own<Reverb>(kReverb, Reverb::kLPBandWith),
                                Own<Reverb>(kReverb, Reverb::kMSMix)};
        return k < std::size(ids) ? ids[k] : kNoParam;
    }
    case kDelay:
    {
        using D = dsp::Delay;
        const uint32_t ids[] = {
            pick(Param(kDelay, D::kMidiSync), Param(kDelay, D::kDelayTimeSynced), Param(kDelay, D::kDelayTimeMs)),
            Param(kDelay, D::kFeedback),
            pick(Param(kDelay, D::kStereoMode), Param(kDelay, D::kStereoWidthPP), Param(kDelay, D::kStereoWidth)),
            Param(kDelay, D::kHPFreq), Param(kDelay, D::kLPFreq), Param(kDelay, D::kDelayFineMs)};
        return k < std::size(ids) ? ids[k] : kNoParam;
    }
    case kTapeEcho:
    {
        using T = dsp::SpaceEchoLite;
        const bool synced = GetChild<kTapeEcho>().GetPlainValue(T::kDelayTimeType) > 0.0f;
        const uint32_t ids[] = {
            synced ? Param(kTapeEcho, T::kDelayTimeSynced) : Param(kTapeEcho, T::kDelayTime),
            Param(kTapeEcho, T::kIntensity),
            pick(Param(kTapeEcho, T::kDelayType), Param(kTapeEcho, T::kStereoWidthPP), Param(kTapeEcho, T::kStereoWidth)),
            Param(kTapeEcho, T::kInputVolume), Param(kTapeEcho, T::kDelayTimeFine)};
        return k < std::size(ids) ? ids[k] : kNoParam;
    }
    case kOctaver:
    {
        using O = dsp::OctaverDelay;
        const auto own = [](uint32_t p) { return Own<O>(kOctaver, p); };
        const uint32_t ids[] = {pick(own(O::kMidiSync), own(O::kDelayTimeSynced), own(O::kDelayTimeMs)),
                                own(O::kFeedback), own(O::kPitchShift), own(O::kDelayOffset), own(O::kHPFreq),
                                own(O::kLPFreq), own(O::kSpray), own(O::kDetune)};
        return k < std::size(ids) ? ids[k] : kNoParam;
    }
    case kChorus:
    {
        using C = dsp::Chorus;
        const uint32_t ids[] = {Param(kChorus, C::kFeedback),
                                pick(Param(kChorus, C::kMidiSync), Param(kChorus, C::kRateSynced), Param(kChorus, C::kFreq))};
        return k < std::size(ids) ? ids[k] : kNoParam;
    }
    case kEnsembleChorus:
        return k == 0 ? Own<dsp::Juno6Chorus>(kEnsembleChorus, dsp::Juno6Chorus::kDepthMs) : kNoParam;
    case kFlanger:
    {
        using C = dsp::Chorus;
        const uint32_t ids[] = {pick(Param(kFlanger, C::kMidiSync), Param(kFlanger, C::kRateSynced), Param(kFlanger, C::kFreq)),
                                Param(kFlanger, C::kFeedback)};
        return k < std::size(ids) ? ids[k] : kNoParam;
    }
    case kPhaser:
    {
        using P = dsp::Phaser;
        const uint32_t ids[] = {lfoRate(Param(kPhaser, kLfo)), Own<P>(kPhaser, P::kFeedback), Own<P>(kPhaser, P::kFreq)};
        return k < std::size(ids) ? ids[k] : kNoParam;
    }
    case kCompressor:
    {
        using C = dsp::Compressor;
        const uint32_t ids[] = {Param(kCompressor, C::kRatio), Param(kCompressor, C::kRelease), Param(kCompressor, C::kThreshold)};
        return k < std::size(ids) ? ids[k] : kNoParam;
    }
    case kMultibandCompressor:
    {
        using M = dsp::MultibandCompressor;
        const auto own = [](uint32_t p) { return Own<M>(kMultibandCompressor, p); };
        const auto bandGain = [](uint32_t band) {
            return Param(kMultibandCompressor, M::kChildOffsets[band] + dsp::CompressorUpDown::kOutputGain);
        };
        const uint32_t ids[] = {own(M::kRelease), own(M::kAttack), own(M::kInput), own(M::kOutput),
                                bandGain(1),      bandGain(2),     bandGain(3)};
        return k < std::size(ids) ? ids[k] : kNoParam;
    }
    case kBitCrusher:
    {
        const uint32_t ids[] = {Param(kBitCrusher, dsp::BitCrusher::kBitdepth), Param(kBitCrusher, dsp::BitCrusher::kDownsample)};
        return k < std::size(ids) ? ids[k] : kNoParam;
    }
    case kFilter:
    {
        using F = dsp::MultiModeFilterPresetVelmoraFX;
        // Modes 3 and 4 are the combs: their frequency control is "CombFreq".
        const bool comb = GetChild<kFilter>().GetOwnParam(F::kMode).GetPlain() > 2.0f;
        const uint32_t ids[] = {comb ? Own<F>(kFilter, F::kCombFreq) : Own<F>(kFilter, F::kFreq), Own<F>(kFilter, F::kQ)};
        return k < std::size(ids) ? ids[k] : kNoParam;
    }
    case kParamEq:
        return k < 5 ? Param(kParamEq, dsp::ParamEq<5>::kFirstCutoff + k) : kNoParam;
    case kStereoPan:
        return k == 0 ? lfoRate(Param(kStereoPan, kLfo)) : kNoParam;
    case kDistortion:
    {
        using Distortion = DistoContainer<DistoDefaultFilterModes>;
        constexpr uint32_t filterFirst = Param(kDistortion, Distortion::kChildOffsets[1]);
        constexpr uint32_t tubeScreamerFirst = Param(kDistortion, DistoVariant::kChildOffsets[DistoVariant::kTubeScreamer]);
        const uint32_t ids[] = {Param(kDistortion, DistoVariant::kNumChildParams + DistoVariant::kDrive),
                                tubeScreamerFirst + dsp::TubeScreamer808::kTone,
                                tubeScreamerFirst + dsp::TubeScreamer808::kLevel,
                                filterFirst + dsp::MultiModeFilter::kFreq, filterFirst + dsp::MultiModeFilter::kQ};
        return k < std::size(ids) ? ids[k] : kNoParam;
    }
    case kFlangerBelLite:
        return k == 0 ? Own<dsp::FlangerBelLite>(kFlangerBelLite, dsp::FlangerBelLite::kManualRange) : kNoParam;
    case kSuperUnison:
    {
        using S = dsp::SuperUnison;
        const uint32_t ids[] = {Own<S>(kSuperUnison, S::kRate), Own<S>(kSuperUnison, S::kDetune),
                                Param(kSuperUnison, dsp::StereoEnhancer::kMidSideMix), Own<S>(kSuperUnison, S::kHpfCutoff),
                                Own<S>(kSuperUnison, S::kLpfCutoff)};
        return k < std::size(ids) ? ids[k] : kNoParam;
    }
    case kTranceGate:
    {
        using G = dsp::TranceGate;
        constexpr uint32_t generator = Param(kTranceGate, 0);
        // Rate mode 1: "RateSyncedType" chooses the rate parameter in force.
        const float rateType = GetChild<kTranceGate>().GetChild<0>().GetPlainValue(dsp::IGenerator::kRateSyncedType);
        const uint32_t rateId = rateType < 1.0f   ? generator + dsp::IGenerator::kRateUnSynced
                                : rateType < 2.0f ? generator + dsp::IGenerator::kAllRateSynced
                                                  : generator + dsp::IGenerator::kRateSynced;
        const uint32_t ids[] = {Own<G>(kTranceGate, G::kEnvelopeShape), Own<G>(kTranceGate, G::kRatchet), rateId};
        return k < std::size(ids) ? ids[k] : kNoParam;
    }
    default:
        return kNoParam;
    }
}

float FXVariant::GetAmountValue()
{
    return GetNormalizedValue(OwnId(IsSendActive() ? kSendLevel : kDryWet));
}

float FXVariant::GetGenericParameterValue(uint32_t k)
{
    if (k >= kNumGenericParams)
        return 0.0f;
    const uint32_t id = GetGenericParameterId(UpdateSelectedType(), k);
    return id == kNoParam ? 0.0f : GetNormalizedValue(id);
}

} // namespace Norvane::Processor
