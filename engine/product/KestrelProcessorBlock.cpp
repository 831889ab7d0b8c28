// KestrelProcessor: the product's parameter update and block processing.
#include "engine/product/KestrelProcessor.h"

#include "engine/voices/UnisonSpread.h"

#include <algorithm>
#include <cmath>

namespace Norvane::Processor {

namespace {

using Limiter = engine::CpuUsageLimiter;

/// Sources refreshed at the start of every block: the modulation wheel and the four macros.
constexpr dsp::SourceSet kBlockSources = (1u << kSourceModWheel) | (0xFu << kSourceMacro1);
constexpr uint32_t kTranceGateGateIn = dsp::TranceGate::kNumChildParams + dsp::TranceGate::kGateIn;
static_assert(kTranceGateGateIn == 26);

constexpr float kHalfPi = 1.5707964f;

/// A copy of the block's context with other buffers and event lists.
dsp::ProcessContext MemberContext(const dsp::ProcessContext& context, float** inputs, uint32_t numInputs,
                                  float** outputs, uint32_t numOutputs) noexcept
{
    dsp::ProcessContext member = context;
    member.mInputs = inputs;
    member.mNumInputs = numInputs;
    member.mOutputs = outputs;
    member.mNumOutputs = numOutputs;
    member.mExtraBuffers = nullptr;
    member.mNumExtraBuffers = 0;
    member.mFeedbackBuffers = nullptr;
    member.mNumFeedbackBuffers = 0;
    return member;
}

bool IsNoteMessage(const EngineEvent& event) noexcept
{
    const uint8_t kind = event.mStatus & 0xF0;
    return event.mKind == kEngineEventMidi && (kind == 0x80 || kind == 0x90);
}

} // namespace

// ----- parameter update ------------------------------------------------------------------------

bool KestrelProcessor::UpdateProductParameters(dsp::ProcessContext& context)
{
    ProductRemapCurves& remap = GetRemapCurves();
    dsp::ProcessContext plain = MemberContext(context, nullptr, 0, nullptr, 0);
    dsp::RunModule(remap, plain);

    if (IsAdditionalParamChanged(kVst3PitchBend) || ProductChanged(kPitchBendRange))
        SetGlobalPitchBendTarget(ProductPlain(kPitchBendRange) * HostPlain(kVst3PitchBend));

    UpdateExpression();

    // The wheel's source follows the controller through its curve (which may change on its own).
    ModulationsManager& matrix = GetModulations();
    const float wheel = remap.Remap(engine::kRemapModulationWheel, HostNormalized(kVst3CtrlModWheel));
    if (wheel != mModWheelSource)
    {
        mModWheelSource = wheel;
        matrix.SetGlobalSourceValue(kSourceModWheel, wheel);
    }

    for (uint32_t k = 0; k < 4; ++k)
        if (ProductChanged(kMacro1 + k) || ProductChanged(kMacro1OffOn + k))
            matrix.SetGlobalSourceValue(kSourceMacro1 + k, ProductPlain(kMacro1 + k) * ProductPlain(kMacro1OffOn + k));

    if (ProductChanged(kPolyMaxAllowedCpu))
    {
        const float limit = ProductPlain(kPolyMaxAllowedCpu);
        GetCpuLimiter().Configure(limit);
        mCpuLimiting = limit > 0.0f;
    }

    UpdateVoiceMode();
    UpdateDispersion();
    return true;
}

void KestrelProcessor::UpdateExpression() noexcept
{
    if (IsAdditionalParamChanged(kMpeEnabled))
    {
        const bool mpe = HostNormalized(kMpeEnabled) > 0.5f;
        SetMpeEnabled(mpe);
        mMpeEnabled = mpe;
        if (mpe)
            SetAftertouchMono(false);
    }
    if (IsAdditionalParamChanged(kVst3AfterTouch) && !mMpeEnabled)
        OnChannelAftertouch(static_cast<uint8_t>(std::lround(std::clamp(HostPlain(kVst3AfterTouch), 0.0f, 1.0f) * 127.0f)));
    if (IsAdditionalParamChanged(kMpeGlobalBrightness))
        SetGlobalSlide(HostPlain(kMpeGlobalBrightness));
    if (!mMpeEnabled)
        return;
    const float range = HostPlain(kMpePitchRange);
    for (uint32_t c = 0; c < kNumMpeChannels; ++c)
    {
        const auto channel = static_cast<uint8_t>(c);
        if (IsAdditionalParamChanged(kMpePitchBend0 + c) || IsAdditionalParamChanged(kMpePitchRange))
            SetChannelPitchBendTarget(channel, range * HostPlain(kMpePitchBend0 + c));
        if (IsAdditionalParamChanged(kMpeAftertouch0 + c))
            SetChannelPressure(channel, HostPlain(kMpeAftertouch0 + c));
        if (IsAdditionalParamChanged(kMpeBrightness0 + c))
            SetChannelSlideTarget(channel, HostPlain(kMpeBrightness0 + c));
    }
}

void KestrelProcessor::UpdateVoiceMode() noexcept
{
    if (ProductChanged(kPortamentoMode))
        GetGlider().SetModeFlag(ProductNormalized(kPortamentoMode) < 0.5f);
    if (ProductChanged(kPolyphony))
    {
        const auto polyphony = static_cast<uint32_t>(ProductPlain(kPolyphony));
        mMonoFlag = polyphony <= 1 ? 1 : 0;
        mLegatoFlag = polyphony == 1 ? 1 : 0;
        if (polyphony >= 2)
            mPolyVoiceCount = polyphony;
    }
    if (ProductChanged(kPolyMode))
        SetReuseSameNote(ProductPlain(kPolyMode) <= 0.0f ? 1 : 0);
    if (ProductChanged(kUnisonVoices))
    {
        mUnisonCount = static_cast<uint8_t>(std::clamp(static_cast<int>(ProductPlain(kUnisonVoices)) + 2, 2, 8));
        // +3 dB shared among the voices of the group.
        mUnisonGain = 1.4125376f / std::sqrt(static_cast<float>(mUnisonCount));
        mLastUnisonDetune = -1.0f;
    }

    const bool unison = ProductPlain(kUnisonOn) > 0.5f;
    if (unison)
    {
        SetMono(1);
        SetMonoLegato(mLegatoFlag);
        SetVoiceCount(mUnisonCount);
        SetUnisonSize(mUnisonCount);
        const float detune = ModulatedPlain(kUnisonDetune, SharedModulation(26));
        const float spread = ModulatedPlain(kUnisonSpread, SharedModulation(27));
        if (detune != mLastUnisonDetune || spread != mLastUnisonSpread || !mUnisonOn)
        {
            mLastUnisonDetune = detune;
            mLastUnisonSpread = spread;
            engine::UnisonSpread(detune, mUnisonCount, mUnisonCount, mUnisonDetune);
            std::fill(std::begin(mUnisonLeft), std::end(mUnisonLeft), 1.0f);
            std::fill(std::begin(mUnisonRight), std::end(mUnisonRight), 1.0f);
            ComputeUnisonSpreadGains(mUnisonCount, spread, mUnisonLeft, mUnisonRight);
        }
    }
    else
    {
        SetMono(mMonoFlag);
        SetMonoLegato(mLegatoFlag);
        SetVoiceCount(mMonoFlag != 0 ? kNumVoices : mPolyVoiceCount);
        SetUnisonSize(1);
    }
    mUnisonOn = unison;
}

void KestrelProcessor::UpdateDispersion() noexcept
{
    const bool vintageChanged = ProductChanged(kVintage);
    const float vintage = ProductPlain(kVintage);
    Voices& voices = GetVoicesModule();
    FilterCloner& filter = voices.GetFilter();
    using Filter = TolvanVCFVec<1>;
    if (vintageChanged || ProductChanged(kDispersionPitch))
        voices.GetVco().SetPlainValue(TolvanVCO::kNumChildParams + TolvanVCO::kOscPitchDispAmt,
                                      ProductPlain(kDispersionPitch) * vintage);
    if (vintageChanged || ProductChanged(kDispersionCutoff))
        filter.SetPlainValue(Filter::kDispCutoffAmount, ProductPlain(kDispersionCutoff) * vintage);
    if (vintageChanged || ProductChanged(kDispersionReso))
        filter.SetPlainValue(Filter::kDispResonanceAmount, ProductPlain(kDispersionReso) * vintage);
    if (vintageChanged || ProductChanged(kDispersionEnv))
    {
        const float drift = ProductPlain(kDispersionEnv) * vintage;
        voices.GetEnv1().SetPlainValue(TolvanEnv::kDrift, drift);
        voices.GetEnv2().SetPlainValue(TolvanEnv::kDrift, drift);
    }
    if (vintageChanged)
        filter.SetPlainValue(Filter::kDispDriveAmount, vintage);
    if (ProductChanged(kDispersionDrive))
        filter.SetPlainValue(Filter::kDispDriveTrim, ProductNormalized(kDispersionDrive));
}

// ----- block -----------------------------------------------------------------------------------

bool KestrelProcessor::ProcessProduct(dsp::ProcessContext& context)
{
    if (HostPlain(kPanic) > 0.0f)
        return true;
    const uint32_t n = std::min(context.mNumSamples, mBlockSize);
    if (n == 0 || mBusLeft == nullptr)
        return true;

    Limiter& limiter = GetCpuLimiter();
    if (mCpuLimiting)
    {
        limiter.BeginBlock();
        limiter.StartMeasure(Limiter::kFullProcess);
    }

    ModulationsManager& matrix = GetModulations();
    matrix.UpdateSources(kBlockSources, 1);

    // Polyphonic aftertouch reaches the voices of its note (without MPE).
    if (!mMpeEnabled && context.mInputEvents != nullptr)
        for (const EngineEvent& event : *context.mInputEvents)
            if (event.mKind == kEngineEventMidi && (event.mStatus & 0xF0) == 0xA0 && event.mData1 < 128 &&
                event.mData2 < 128)
                OnPolyphonicAftertouch(event.mData1, event.mStatus & 0x0F, event.mData2);

    // The arpeggiators turn the host's notes into the notes the voices play.
    mArpOutput.Clear();
    dsp::ProcessContext arpContext = MemberContext(context, mArpInputs.data(), engine::MultiArp<0>::kNumInputs, nullptr, 0);
    arpContext.mOutputEvents = &mArpOutput;
    dsp::RunModule(GetMultiArp(), arpContext);
    if (context.mOutputEvents != nullptr)
    {
        for (const EngineEvent& event : mArpOutput)
        {
            if (context.mOutputEvents->IsFull())
                break;
            if (IsNoteMessage(event))
                context.mOutputEvents->Push(event);
        }
    }

    AdvanceStamp();
    ReturnProbationVoices();
    for (const EngineEvent& event : mArpOutput)
        if (IsNoteMessage(event))
            HandleNoteEvent(event);
    Update();

    for (uint32_t v = 0; v < kNumVoices; ++v)
    {
        if (mChainOffPending[v] != 0)
        {
            EnableVoiceChain(v, false);
            mChainOffPending[v] = 0;
        }
    }

    std::array<uint8_t, kNumVoices> active{};
    uint32_t activeCount = 0;
    for (const uint32_t v : GetActiveVoices())
        if (activeCount < kNumVoices)
            active[activeCount++] = static_cast<uint8_t>(v);
    ProcessBlock(std::span<const uint8_t>(active.data(), activeCount));

    dsp::ProcessContext plain = MemberContext(context, nullptr, 0, nullptr, 0);
    dsp::RunModule(GetModulatorSlots(), plain);
    dsp::RunModule(matrix, plain);

    // Continuous tuning: the sounding notes follow the tuning as it changes.
    if (const MtsEspClient* client = GetTuningClient(); client != nullptr && GetGlider().IsContinuousTuning())
        for (const uint32_t v : GetActiveVoices())
            GetGlider().Retune(v, *client);

    dsp::ProcessContext glideContext = MemberContext(context, mGlideInputs.data(), 1, nullptr, 0);
    dsp::RunModule(GetGlider(), glideContext);

    for (const uint32_t v : GetActiveVoices())
        UpdateVoicePitch(v, GetVoicePitchBend(v));

    if (mCpuLimiting)
        limiter.StartMeasure(Limiter::kVoicesProcess);
    RenderVoices(context, n);
    MixVoices(n);
    if (mCpuLimiting)
        limiter.StopMeasure(Limiter::kVoicesProcess);
    for (uint32_t i = 0; i < n; ++i)
    {
        mBusLeft[i] *= kBusGain;
        mBusRight[i] *= kBusGain;
    }

    const uint32_t heldBefore = mHeldNoteCounter;
    CountHeldNotes(context.mInputEvents);
    const bool firstNote = heldBefore == 0 && mHeldNoteCounter > 0;
    ResyncEffects(firstNote);
    RunEffects(context, n);

    WriteDisplayFeedback(context);

    mVoiceStarted = false;
    if (mCpuLimiting)
    {
        limiter.StopMeasure(Limiter::kFullProcess);
        RunCpuLimiter();
    }
    return true;
}

void KestrelProcessor::RenderVoices(dsp::ProcessContext& context, uint32_t n) noexcept
{
    dsp::ProcessContext voicesContext = MemberContext(context, mVoicesInputs.data(), Voices::kNumInputs,
                                                      mVoicesOutputs.data(), Voices::kNumOutputs);
    voicesContext.mNumSamples = n;
    voicesContext.mInputEvents = nullptr;
    voicesContext.mOutputEvents = nullptr;
    dsp::RunModule(GetVoicesModule(), voicesContext);
}

void KestrelProcessor::RunHighPassOnActiveVoices(const OnePoleHighPass& hp, float* const* audio, float* states1,
                                                 float* states2, uint32_t n) noexcept
{
    float* buffers[kNumVoices];
    float* first[kNumVoices];
    float* second[kNumVoices];
    uint32_t count = 0;
    for (const uint32_t v : GetActiveVoices())
    {
        if (v >= kNumVoices || audio[v] == nullptr)
            continue;
        buffers[count] = audio[v];
        first[count] = &states1[v];
        second[count] = states2 != nullptr ? &states2[v] : nullptr;
        ++count;
    }
    hp.RunBuffers(buffers, first, states2 != nullptr ? second : nullptr, count, n);
}

void KestrelProcessor::MixVoices(uint32_t n) noexcept
{
    std::fill_n(mBusLeft, n, 0.0f);
    std::fill_n(mBusRight, n, 0.0f);
    RunHighPassOnActiveVoices(mOutHighPass, mVoiceAudio, mOutHighPassState1.data(), mOutHighPassState2.data(), n);
    for (const uint32_t v : GetActiveVoices())
    {
        float* audio = mVoiceAudio[v];
        ApplyVoiceVca(mVoiceEnvelope[v], mVoiceGain[v], audio, n);

        dsp::SmootherLPF& pan = mPanSmoothers[v];
        dsp::SmootherLPF& level = mLevelSmoothers[v];
        pan.SetTarget(ModulatedPlain(kPan, VoiceModulation(v, 32)) * kHalfPi);
        level.SetTarget(std::pow(10.0f, ModulatedPlain(kLevel, VoiceModulation(v, 30)) * 0.05f + 0.15f));
        const float unisonLeft = mUnisonOn ? mUnisonGain * mUnisonLeft[v] : 1.0f;
        const float unisonRight = mUnisonOn ? mUnisonGain * mUnisonRight[v] : 1.0f;
        if (pan.IsSettled() && level.IsSettled())
        {
            MixVoiceIntoBusConstant(unisonLeft, unisonRight, audio, mBusLeft, mBusRight, level.GetCurrent(),
                                    pan.GetCurrent(), n);
            continue;
        }
        const uint32_t rounded = ((n - 1) & ~3u) + 4;
        pan.RenderBlock(mPanRamp, rounded);
        level.RenderBlock(mLevelRamp, rounded);
        MixVoiceIntoBus(unisonLeft, unisonRight, audio, mBusLeft, mBusRight, mLevelRamp, mPanRamp, n);
    }
}

void KestrelProcessor::CountHeldNotes(const dsp::EventList* events) noexcept
{
    if (events == nullptr)
        return;
    for (const EngineEvent& event : *events)
    {
        if (event.mKind != kEngineEventMidi)
            continue;
        const uint8_t kind = event.mStatus & 0xF0;
        if (kind == 0x90 && event.mData2 > 0)
            ++mHeldNoteCounter;
        else if ((kind == 0x80 || kind == 0x90) && mHeldNoteCounter > 0)
            --mHeldNoteCounter;
    }
}

void KestrelProcessor::ResyncEffects(bool firstNote) noexcept
{
    ProductEffects& effects = GetEffects();
    const bool mono = static_cast<int>(ProductPlain(kPolyphony)) == 0;
    for (uint32_t k = 0; k < 4; ++k)
    {
        FXVariant& slot = effects.GetSlot(k);
        if ((mArpRestartPending || firstNote) && slot.UpdateSelectedType() == FXVariant::kTranceGate)
        {
            dsp::Module& gate = slot.GetChild<FXVariant::kTranceGate>();
            gate.SetNormalizedValue(kTranceGateGateIn, 0.0f);
            gate.SetNormalizedValue(kTranceGateGateIn, 1.0f);
        }
        if ((firstNote || (mVoiceStarted && mono)) && slot.UpdateSelectedType() == FXVariant::kSuperUnison)
            slot.GetChild<FXVariant::kSuperUnison>().RetriggerLfos();
    }
    mArpRestartPending = false;
}

void KestrelProcessor::RunEffects(dsp::ProcessContext& context, uint32_t n) noexcept
{
    if (context.mOutputs == nullptr || context.mNumOutputs == 0)
        return;
    float* const left = context.mOutputs[0];
    float* const right = context.mNumOutputs > 1 ? context.mOutputs[1] : nullptr;
    if (left == nullptr)
        return;
    if (right == nullptr)
    {
        // A mono host gets the left bus without the effect section.
        for (uint32_t i = 0; i < n; ++i)
            left[i] = mBusLeft[i] * kAfterEffectsGain;
        return;
    }
    float* outputs[2] = {left, right};
    dsp::ProcessContext effectsContext =
        MemberContext(context, mEffectInputs.data(), ProductEffects::kNumSectionInputs, outputs, 2);
    effectsContext.mNumSamples = n;
    dsp::RunModule(GetEffects(), effectsContext);
    for (uint32_t i = 0; i < n; ++i)
    {
        left[i] *= kAfterEffectsGain;
        right[i] *= kAfterEffectsGain;
    }
}

void KestrelProcessor::RunCpuLimiter() noexcept
{
    Limiter& limiter = GetCpuLimiter();
    const float factor = limiter.GetFactor();
    const float base = static_cast<float>(limiter.GetRing(Limiter::kOutsideVoicesRing).Latest()) * factor * 100.0f;
    const float perVoice = static_cast<float>(limiter.GetRing(Limiter::kOneVoiceRing).Latest()) * factor * 100.0f;
    const auto running = static_cast<int64_t>(GetRunningVoiceCount());
    const auto stopping = static_cast<int64_t>(CountStoppingVoices());
    const float load = static_cast<float>(running - stopping) * perVoice + base;
    const float limit = limiter.GetLimit();
    uint32_t steal = 0;
    if (load > std::min(1.05f * limit, 100.0f) && perVoice > 0.0001f)
    {
        const float k = std::ceil((load - limit) / perVoice);
        if (k > 0.0f)
            steal = static_cast<uint32_t>(std::min<float>(static_cast<float>(running), k));
    }
    if (steal > 0)
        KillVoices(steal);
}

} // namespace Norvane::Processor
