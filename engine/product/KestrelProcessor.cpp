#include "engine/product/KestrelProcessor.h"

#include "engine/tables/EngineTables.h"
#include "engine/tables/ResamplerTables.h"
#include "engine/tables/TempoSyncTables.h"

#include <tuple>

namespace Norvane::Processor {

namespace {

// Mapping type number of the polynomial ("X") curve.
constexpr int32_t kPolynomialType = 2;

constexpr uint32_t kModulatorSlotSourceBase = 10;
constexpr uint32_t kModulatorSlotDestinationBase = 100;
constexpr uint32_t kAllModulatorTypes[] = {0, 1, 2, 3, 4};

// Ids of the module parameters that host control parameters are linked to.
constexpr uint32_t kLfoMwAmountId = KestrelProcessor::MemberId(KestrelProcessor::kVoices) +
                                    Voices::kChildOffsets[Voices::kLfo] + TolvanLFO::kMWAmount;
static_assert(kLfoMwAmountId == 49);

constexpr uint32_t ArpHoldId(uint32_t arpeggiator) noexcept
{
    return KestrelProcessor::MemberId(KestrelProcessor::kMultiArp) +
           engine::MultiArp<0>::kChildOffsets[1 + arpeggiator] + engine::Arpeggiator::kHold;
}
static_assert(ArpHoldId(0) == 150 && ArpHoldId(4) == 298);

constexpr uint32_t kContinuousTuningId =
    KestrelProcessor::MemberId(KestrelProcessor::kGlider) + ProductGlider::kContinuousTuning;
static_assert(kContinuousTuningId == 12324);

// Parameters re-sent by the listeners: per slot, the sequencer's step values and step random
// values and the voice modulator's voice values.
constexpr uint32_t kSlotParamStride = engine::ProductModulatorSlots::Slot::kNumParams;
constexpr uint32_t kFirstStepValueId = 10591;
constexpr uint32_t kFirstStepRandomValueId = 10607;
constexpr uint32_t kFirstVoiceValueId = 11066;
constexpr uint32_t kStepsPerSequencer = 16;
constexpr uint32_t kVoiceValuesPerModulator = 8;

// The voices' level and pan smoothers.
constexpr double kVoiceSmootherSeconds = 0.05;
// Corners of the oscillators' DC blocker (4.5 Hz) and of the voice output's (0.4992 Hz), as the
// angle 2 pi f that is divided by the sample rate.
constexpr float kOscHighPassAngle = 14.137167f;
constexpr double kOutHighPassAngle = 1.5682830963134764;

/// The filter copies that hold a voice (ascending), as FilterCloner::ProcessVoices runs them;
/// when both copies play, their solver loops run together as eight lanes
/// (TolvanVCFVec<1>::RunPair), which gives the same results.
bool ProcessFilterCopies(FilterCloner& filter, dsp::ProcessContext& context, std::span<const uint32_t> copies)
{
    static_assert(FilterCloner::kNumCopies == 2);
    if (copies.size() != 2 || copies[0] != 0 || copies[1] != 1)
        return filter.ProcessVoices(context, copies);
    if (!filter.UpdateParameters(context) || context.mNumInputs != filter.GetNumInputs() ||
        context.mNumOutputs != filter.GetNumOutputs())
        return false;
    dsp::ProcessContext slices[2] = {filter.SliceContext(context, 0), filter.SliceContext(context, 1)};
    const bool result = TolvanVCFVec<1>::RunPair(filter.GetCopy(0), slices[0], filter.GetCopy(1), slices[1]);
    filter.SetFirstBlock(false);
    filter.SetAllChanged(false);
    return result;
}

} // namespace


KestrelProcessor::KestrelProcessor()
    : engine::VoiceManager(),
      ProductSynthProcessor(
          MakeProductParameters(), std::piecewise_construct, std::forward_as_tuple(),
          std::forward_as_tuple("MultiArp"), std::forward_as_tuple("Modulations"),
          std::make_tuple(static_cast<engine::ModulatorSlotListener*>(this),
                          static_cast<engine::VoiceModulatorListener*>(this), kModulatorSlotSourceBase,
                          kModulatorSlotDestinationBase, &GetActiveVoices()),
          std::forward_as_tuple(), std::forward_as_tuple("Portamento"), std::make_tuple(false))
{
    for (dsp::ModuleParam& param : MakeVoiceModulatorFeedbackParameters())
        AddAdditionalParameter(std::move(param));

    engine::ProductModulatorSlots& slots = GetModulatorSlots();
    slots.SetModulationMatrix(&GetModulations());
    for (uint32_t k = 0; k < 3; ++k)
        slots.GetSlot(k).SetAvailableTypes(kAllModulatorTypes);

    GetMultiArp().SetVoiceView(GetVoices(), kNumVoices);
    GetMultiArp().SetListener(this);

    // The product's module defaults.
    GetVoicesModule().ApplyProductDefaults();
    ProductGlider& glider = GetGlider();
    glider.SetNormalizedValue(ProductGlider::kOn, 1.0f);
    glider.ConfigureParam(ProductGlider::kTime, kPolynomialType, 0.0f, 3.5f, 2.7f, 0.5f, false);
    glider.SetPlainValue(ProductGlider::kSpeed, 0.0f);

    SetParameterLinks(kVst3CtrlModWheel, {kLfoMwAmountId});
    SetParameterLinks(kVst3CtrlSustainOnOff, {ArpHoldId(0), ArpHoldId(1), ArpHoldId(2), ArpHoldId(3), ArpHoldId(4)});
    SetParameterLinks(kMtsRetuningMode, {kContinuousTuningId});

    for (uint32_t v = 0; v < kNumVoices; ++v)
    {
        for (dsp::SmootherLPF* smoother : {&mLevelSmoothers[v], &mPanSmoothers[v]})
        {
            smoother->mTime = kVoiceSmootherSeconds;
            smoother->mStepLength = 1;
        }
    }
    mActiveFilterCopies.reserve(2);
}

KestrelProcessor::~KestrelProcessor() = default;

// ----- preparation and reset -------------------------------------------------------------------

void KestrelProcessor::InitProduct(float sampleRate, int blockSize)
{
    mSampleRate = sampleRate;
    mBlockSize = blockSize > 0 ? static_cast<uint32_t>(blockSize) : 1u;
    GetCpuLimiter().SetTiming(sampleRate, mBlockSize);

    // Scratch pool: 28 slices of the block rounded up to a multiple of 4.
    const uint32_t stride = ((mBlockSize - 1) & ~3u) + 4;
    mScratch.assign(static_cast<size_t>(28) * stride, 0.0f);
    float* slice = mScratch.data();
    const auto next = [&]() {
        float* s = slice;
        slice += stride;
        return s;
    };
    for (float*& buffer : mVoiceAudio)
        buffer = next();
    for (float*& buffer : mVoiceEnvelope)
        buffer = next();
    mBusLeft = next();
    mBusRight = next();
    for (float*& buffer : mVoiceGain)
        buffer = next();
    mLevelRamp = next();
    mPanRamp = next();

    // The voices container renders only the active voices; the filter only its copies that hold one.
    Voices& voices = GetVoicesModule();
    const auto activeHook = [this](auto& cloner) {
        return [this, &cloner](dsp::Module&, dsp::ProcessContext& context) {
            return cloner.ProcessVoices(context, std::span<const uint32_t>(GetActiveVoices()));
        };
    };
    voices.SetProcessHook(Voices::kEnv1, activeHook(voices.GetEnv1()));
    voices.SetProcessHook(Voices::kEnv2, activeHook(voices.GetEnv2()));
    voices.SetProcessHook(Voices::kLfo, activeHook(voices.GetLfo()));
    voices.SetProcessHook(Voices::kVco, [this](dsp::Module&, dsp::ProcessContext& context) {
        const bool result =
            GetVoicesModule().GetVco().ProcessVoices(context, std::span<const uint32_t>(GetActiveVoices()));
        if (context.mOutputs != nullptr && context.mNumOutputs >= kNumVoices)
            RunHighPassOnActiveVoices(mOscHighPass, context.mOutputs, mOscHighPassState.data(), nullptr,
                                      context.mNumSamples);
        return result;
    });
    voices.SetProcessHook(Voices::kFilter, [this](dsp::Module&, dsp::ProcessContext& context) {
        mActiveFilterCopies.clear();
        for (const uint32_t v : GetActiveVoices())
        {
            const uint32_t copy = v / Voices::kFilterLanes;
            if (mActiveFilterCopies.empty() || mActiveFilterCopies.back() != copy)
                mActiveFilterCopies.push_back(copy);
        }
        return ProcessFilterCopies(GetVoicesModule().GetFilter(), context, std::span<const uint32_t>(mActiveFilterCopies));
    });

    // The voice LFOs take the engine's synchronised-rate lists again, which puts both of their rate
    // choices back to the first step.
    for (uint32_t v = 0; v < kNumVoices; ++v)
        voices.GetLfo().GetCopy(v).SetSyncTable(VoiceLfoSyncRates, VoiceLfoAllRatesSource);

    mOscHighPass = OnePoleHighPass::FromAngle(kOscHighPassAngle / sampleRate);
    mOutHighPass = OnePoleHighPass::FromAngleDouble(kOutHighPassAngle / static_cast<double>(sampleRate));

    // Buffer tables: the matrix's buffers keep their place once it is built.
    ModulationsManager& matrix = GetModulations();
    const auto voiceDestination = [&](uint32_t v, uint32_t d) { return matrix.GetVoiceDestinationBuffer(v, d).mValues; };
    for (uint32_t v = 0; v < kNumVoices; ++v)
    {
        const auto entry = [&](uint32_t e) -> float*& { return mVoicesInputs[e * kNumVoices + v]; };
        for (uint32_t k = 0; k < 3; ++k)
        {
            entry(2 * k) = voiceDestination(v, 15 + k);
            entry(2 * k + 1) = voiceDestination(v, 18 + k);
        }
        entry(6) = voiceDestination(v, 28);
        for (uint32_t k = 0; k < 6; ++k)
        {
            entry(7 + 2 * k) = voiceDestination(v, k);
            entry(8 + 2 * k) = voiceDestination(v, 6 + k);
        }
        entry(19) = voiceDestination(v, 14);
        entry(20) = voiceDestination(v, 12);
        entry(21) = voiceDestination(v, 13);
        entry(22) = voiceDestination(v, 21);
        entry(23) = voiceDestination(v, 22);
        entry(24) = voiceDestination(v, 25);
        entry(25) = voiceDestination(v, 23);
        entry(26) = voiceDestination(v, 24);
        entry(27) = matrix.GetVoiceSourceBuffer(v, kSourceKeyTracking).mValues;
        entry(28) = voiceDestination(v, 31);
        mVoicesOutputs[v] = mVoiceEnvelope[v];
        mVoicesOutputs[kNumVoices + v] = mVoiceAudio[v];
    }
    for (uint32_t k = 0; k < mArpInputs.size(); ++k)
        mArpInputs[k] = matrix.GetDestinationBuffer(34 + k).mValues;
    mGlideInputs[0] = matrix.GetDestinationBuffer(29).mValues;
    mEffectInputs[0] = mBusLeft;
    mEffectInputs[1] = mBusRight;
    for (uint32_t k = 0; k < 36; ++k)
        mEffectInputs[2 + k] = matrix.GetDestinationBuffer(64 + k).mValues;

    engine::IAftertouchAndMPEManager<8>::Init(sampleRate, blockSize);
    for (uint32_t v = 0; v < kNumVoices; ++v)
    {
        for (dsp::SmootherLPF* smoother : {&mLevelSmoothers[v], &mPanSmoothers[v]})
        {
            smoother->mSampleRate = sampleRate;
            smoother->UpdateCoefficients();
        }
    }

    // Voice 0 stands for the instrument until a note starts.
    matrix.SetVoiceActive(0, true);
    matrix.SetReferenceVoice(0);
}

void KestrelProcessor::ResetProduct(bool)
{
    engine::IAftertouchAndMPEManager<8>::Reset();
    Voices& voices = GetVoicesModule();
    voices.GetEnv1().SetNormalizedValue(TolvanEnv::kTolvanGateIn, 0.0f);
    voices.GetEnv2().SetNormalizedValue(TolvanEnv::kTolvanGateIn, 0.0f);
    voices.GetVco().SetNormalizedValue(TolvanVCO::kNumChildParams + TolvanVCO::kComputeOutput, 0.0f);
    voices.GetLfo().SetNormalizedValue(TolvanLFO::kGateIn, 0.0f);
    for (uint32_t v = 0; v < kNumVoices; ++v)
    {
        EnableVoiceChain(v, false);
        mMarkedToStop[v] = 0;
        mChainOffPending[v] = 0;
    }
    ClearHeldNotes();
    engine::VoiceManager::Reset();
    mHeldNoteCounter = 0;
    mArpRestartPending = false;
    mVoiceStarted = false;
}

void KestrelProcessor::OnPresetLoading(bool loading)
{
    if (loading)
        return;
    if (mCpuLimiting)
        GetCpuLimiter().ClearMeasures();
    // A preset load never leaves the sustain pedal held.
    SetNormalizedValue(HostControlId(kVst3CtrlSustainOnOff), 0.0f);
    ParameterValuePacket packet;
    packet.mIndex = HostControlId(kVst3CtrlSustainOnOff);
    packet.mValue = 0.0f;
    GetOutputValueQueue().Push(packet);
}

// ----- voice manager ---------------------------------------------------------------------------

engine::TuningClient* KestrelProcessor::GetNoteFilter()
{
    return GetTuningClient();
}

uint32_t KestrelProcessor::GetFadingVoiceCount() const
{
    return 0;
}

// ----- listeners ------------------------------------------------------------------------------

void KestrelProcessor::ResendValues(uint32_t first, uint32_t count) noexcept
{
    for (uint32_t id = first; id < first + count; ++id)
    {
        ParameterValuePacket packet;
        packet.mIndex = id;
        packet.mValue = GetNormalizedValue(id);
        GetOutputValueQueue().Push(packet);
    }
}

void KestrelProcessor::ResendStepValues(uint32_t slot)
{
    if (slot < 3)
        ResendValues(kFirstStepValueId + slot * kSlotParamStride, kStepsPerSequencer);
}

void KestrelProcessor::ResendRandomValues(uint32_t slot)
{
    if (slot < 3)
        ResendValues(kFirstStepRandomValueId + slot * kSlotParamStride, kStepsPerSequencer);
}

void KestrelProcessor::ResendVoiceModulatorValues(uint32_t slot)
{
    if (slot < 3)
        ResendValues(kFirstVoiceValueId + slot * kSlotParamStride, kVoiceValuesPerModulator);
}

} // namespace Norvane::Processor
