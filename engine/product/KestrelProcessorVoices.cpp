// KestrelProcessor: what a voice does when it starts, is released, stopped and ends; its pitch, pan
// and level; aftertouch, MPE slide and the arpeggiator's restarts.
#include "engine/product/KestrelProcessor.h"

#include <algorithm>
#include <cmath>

namespace Norvane::Processor {

namespace {

using Layout = engine::ModulatorSlotLayout;

constexpr uint32_t kVcoParam(uint32_t own) noexcept
{
    return TolvanVCO::kNumChildParams + own;
}

constexpr float kHalfPi = 1.5707964f;
constexpr float kInv127 = 1.0f / 127.0f;

// Start values of a fresh voice's DC blockers: the oscillator's, and the second output pass.
constexpr float kOscHighPassStart = -0.01f;
constexpr float kOutHighPassSecondStart = -0.0001f;
// Expected output level of the band-pass filter type, and of the high-pass end of the mix.
constexpr float kBandPassLevel = 0.65f;
constexpr float kHighPassLevel = 0.656f;

/// Equal-tempered note frequencies, A4 (69) = 440 Hz.
struct NoteFrequencyTable
{
    float mHz[128];
    NoteFrequencyTable() noexcept
    {
        for (int n = 0; n < 128; ++n)
            mHz[n] = static_cast<float>(440.0 * std::pow(2.0, (n - 69) / 12.0));
    }
};
const NoteFrequencyTable kNoteFrequencies;

void Retrigger(dsp::Module& module, uint32_t gate) noexcept
{
    module.SetNormalizedValue(gate, 0.0f);
    module.SetNormalizedValue(gate, 1.0f);
}

} // namespace

float KestrelProcessor::NoteFrequency(uint32_t note) noexcept
{
    return kNoteFrequencies.mHz[std::min<uint32_t>(note, 127)];
}

float KestrelProcessor::ModulatedPlain(uint32_t p, float modulation) noexcept
{
    dsp::ModuleParam& param = ProductParamRef(p);
    return param.NormalizedToPlain(std::clamp(param.GetNormalized() + modulation, 0.0f, 1.0f));
}

float KestrelProcessor::VoiceModulation(uint32_t voice, uint32_t destination) noexcept
{
    return *GetModulations().GetVoiceDestinationBuffer(voice, destination).mValues;
}

float KestrelProcessor::SharedModulation(uint32_t destination) noexcept
{
    return *GetModulations().GetDestinationBuffer(destination).mValues;
}

// ----- voice manager callbacks -----------------------------------------------------------------

void KestrelProcessor::StartVoice(uint32_t voice, const Note& note, bool legato)
{
    if (voice >= kNumVoices)
        return;
    engine::CpuUsageLimiter& limiter = GetCpuLimiter();
    if (mCpuLimiting)
    {
        limiter.StartMeasure(engine::CpuUsageLimiter::kStartVoice);
        if (limiter.IsCountingStarts())
            limiter.CountVoiceStart();
    }

    Voices& voices = GetVoicesModule();
    TolvanEnv& env1 = voices.GetEnv1().GetCopy(voice);
    TolvanEnv& env2 = voices.GetEnv2().GetCopy(voice);
    TolvanVCO& vco = voices.GetVco().GetCopy(voice);

    GetGlider().NoteOn(voice, static_cast<float>(note.mNote), GetTuningClient(), note.mChannel);
    mVoiceStarted = true;
    SetVoiceFrequency(voice, static_cast<float>(note.mNote), 0.0f);

    // Whether the modulator slots continue a phrase: another note is held, or this legato note
    // takes over a voice whose gate is still open.
    const uint64_t held = GetHeldCount();
    const bool continuePhrase =
        held > 1 || (held == 1 && legato && env1.GetNormalizedValue(TolvanEnv::kTolvanGateIn) >= 0.5f);

    if (legato)
    {
        env1.SetNormalizedValue(TolvanEnv::kTolvanGateIn, 1.0f);
        env2.SetNormalizedValue(TolvanEnv::kTolvanGateIn, 1.0f);
    }
    else
    {
        Retrigger(env1, TolvanEnv::kTolvanGateIn);
        Retrigger(env2, TolvanEnv::kTolvanGateIn);
    }

    // The voice takes on the expression its channel has now.
    const uint32_t channel = std::min<uint32_t>(note.mChannel, kNumChannels - 1);
    StartValues start;
    start.mGlobalPitchBend = mPitchBend.GetTarget();
    start.mChannelPitchBend = mChannelPitch[channel].GetTarget();
    start.mChannelAftertouch = mPressure.GetTarget();
    start.mChannelPressure = mPressureSmoothers[channel].GetTarget();
    start.mGlobalSlide = mGlobalSlide;
    start.mChannelSlide = mSlideSmoothers[channel].GetTarget();
    engine::IAftertouchAndMPEManager<8>::NoteOn(note.mChannel, static_cast<uint8_t>(voice), legato, start);

    engine::ProductModulatorSlots& slots = GetModulatorSlots();
    for (uint32_t k = 0; k < 3; ++k)
        slots.GetSlot(k).NoteOn(voice, note.mNote, note.mVelocity, continuePhrase, !legato);

    ModulationsManager& matrix = GetModulations();
    matrix.SetVoiceActive(voice, true);
    matrix.SetReferenceVoice(static_cast<int32_t>(voice));
    mMarkedToStop[voice] = 0;

    ProductRemapCurves& remap = GetRemapCurves();
    matrix.SetVoiceSourceValue(voice, kSourceVelocity,
                               remap.Remap(engine::kRemapVelocity, static_cast<float>(note.mVelocity) * kInv127));
    matrix.SetVoiceSourceValue(voice, kSourceKeyTracking, remap.RemapKeyTracking(static_cast<float>(note.mNote)));
    matrix.SetVoiceSourceValue(voice, kSourceReleaseVelocity, 0.0f);
    matrix.UpdateSources((1u << kSourceKeyTracking) | (1u << kSourceVelocity) | (1u << kSourceReleaseVelocity), 1);

    vco.SetNormalizedValue(kVcoParam(TolvanVCO::kComputeOutput), 1.0f);

    TolvanLFO& lfo = voices.GetLfo().GetCopy(voice);
    if (!legato)
    {
        if (vco.GetNormalizedValue(kVcoParam(TolvanVCO::kPhaseRetrig)) > 0.5f)
        {
            using PhaseGen = dsp::PolyBlepPhaseGenBase<1>;
            auto& phase1 = vco.GetOsc1().GetPhaseGen();
            auto& phase2 = vco.GetOsc2().GetPhaseGen();
            phase1.SetNormalizedValue(
                PhaseGen::kPhase0, std::fmod(vco.GetNormalizedValue(kVcoParam(TolvanVCO::kOsc1PhaseInit)) + 0.5f, 1.0f));
            phase2.SetNormalizedValue(
                PhaseGen::kPhase0, std::fmod(vco.GetNormalizedValue(kVcoParam(TolvanVCO::kOsc2PhaseInit)) + 0.5f, 1.0f));
            phase1.ResetModule(false);
            phase2.ResetModule(false);
        }
        Retrigger(lfo, TolvanLFO::kGateIn);
    }
    else if (static_cast<int>(ProductPlain(kPolyphony)) != 1)
    {
        Retrigger(lfo, TolvanLFO::kGateIn);
    }

    if (mChainOffPending[voice] != 0)
    {
        // The voice ended and starts again within the same block: its chain stays on.
        mChainOffPending[voice] = 0;
    }
    else if (!legato)
    {
        EnableVoiceChain(voice, true);
        vco.GetSubOsc().ResetWrapCount();
        mOscHighPassState.fill(kOscHighPassStart);

        const uint32_t lane = voice % Voices::kFilterLanes;
        auto& filter = voices.GetFilter().GetCopy(voice / Voices::kFilterLanes);
        float expected = kBandPassLevel;
        if (filter.GetNormalizedValue(TolvanVCFVec<1>::kFilterType) < 0.5f)
        {
            const float operatingPoint = filter.LaneStartValue(VoiceModulation(voice, 21), VoiceModulation(voice, 22), lane);
            const float mix =
                std::clamp(filter.GetNormalizedValue(TolvanVCFVec<1>::kMix) + VoiceModulation(voice, 25), 0.0f, 1.0f);
            expected = (1.0f - mix) * operatingPoint + kHighPassLevel * mix;
        }
        mOutHighPassState1[voice] = -expected;
        mOutHighPassState2[voice] = kOutHighPassSecondStart;
        filter.ResetLane(lane);
        filter.mLaneNeedsInit[lane] = true;
        InitVoicePanAndLevel(voice);
    }

    if (mCpuLimiting)
        limiter.StopMeasure(engine::CpuUsageLimiter::kStartVoice);
}

bool KestrelProcessor::IsVoiceFinished(uint32_t voice)
{
    if (voice >= kNumVoices)
        return true;
    TolvanEnv& env1 = GetVoicesModule().GetEnv1().GetCopy(voice);
    const bool sounding = env1.GetNormalizedValue(TolvanEnv::kTolvanGateIn) >= 0.5f ||
                          env1.GetNormalizedValue(TolvanEnv::kGateIn) >= 0.5f ||
                          env1.GetPlainValue(TolvanEnv::kOutState) != 0.0f;
    return !(sounding && mMarkedToStop[voice] == 0);
}

void KestrelProcessor::ReleaseVoice(uint32_t voice)
{
    if (voice >= kNumVoices)
        return;
    Voices& voices = GetVoicesModule();
    voices.GetEnv1().GetCopy(voice).SetNormalizedValue(TolvanEnv::kTolvanGateIn, 0.0f);
    voices.GetEnv2().GetCopy(voice).SetNormalizedValue(TolvanEnv::kTolvanGateIn, 0.0f);
    voices.GetLfo().GetCopy(voice).SetNormalizedValue(TolvanLFO::kGateIn, 0.0f);
    engine::ProductModulatorSlots& slots = GetModulatorSlots();
    for (uint32_t k = 0; k < 3; ++k)
        slots.GetSlot(k).NoteOff(voice);
    const float releaseVelocity = static_cast<float>(GetVoice(voice).mInfo.mVelocity) * kInv127;
    GetModulations().SetVoiceSourceValue(voice, kSourceReleaseVelocity,
                                         GetRemapCurves().Remap(engine::kRemapReleaseVelocity, releaseVelocity));
}

void KestrelProcessor::StopVoice(uint32_t voice)
{
    if (voice >= kNumVoices)
        return;
    mMarkedToStop[voice] = 1;
    mChainOffPending[voice] = 1;
}

void KestrelProcessor::OnVoiceEnded(uint32_t voice)
{
    if (voice >= kNumVoices)
        return;
    engine::IAftertouchAndMPEManager<8>::OnVoiceEnded(static_cast<uint8_t>(voice));
    mMarkedToStop[voice] = 0;
    ModulationsManager& matrix = GetModulations();
    if (matrix.GetReferenceVoice() != static_cast<int32_t>(voice))
        matrix.SetVoiceActive(voice, false);
    GetVoicesModule().GetVco().GetCopy(voice).SetNormalizedValue(kVcoParam(TolvanVCO::kComputeOutput), 0.0f);
    mChainOffPending[voice] = 1;
}

uint32_t KestrelProcessor::CountStoppingVoices() const noexcept
{
    return static_cast<uint32_t>(std::count(mMarkedToStop.begin(), mMarkedToStop.end(), uint8_t{1}));
}

// ----- voice routines --------------------------------------------------------------------------

void KestrelProcessor::EnableVoiceChain(uint32_t voice, bool on) noexcept
{
    if (voice >= kNumVoices)
        return;
    Voices& voices = GetVoicesModule();
    voices.SetVoiceInputsEnabled(voice, on);
    constexpr uint32_t kInternalPerVoice = 7;
    for (uint32_t k = voice * kInternalPerVoice; k < (voice + 1) * kInternalPerVoice; ++k)
        voices.EnableInternalConnection(k, on);
    voices.EnableOutputConnection(2 * voice, on);
    voices.EnableOutputConnection(2 * voice + 1, on);
}

void KestrelProcessor::SetVoiceFrequency(uint32_t voice, float pitch, float bend) noexcept
{
    float factor = ProductPlain(kMasterTuneFactor);
    if (mUnisonOn)
        factor *= std::exp2(mUnisonDetune[voice] / 12.0f);
    const float whole = std::trunc(pitch);
    const float hz = std::exp2((pitch - whole + bend) / 12.0f) *
                     NoteFrequency(static_cast<uint32_t>(std::clamp(whole, 0.0f, 127.0f))) * factor;
    GetVoicesModule().GetVco().GetCopy(voice).SetPlainValue(kVcoParam(TolvanVCO::kFreq), hz);
}

void KestrelProcessor::UpdateVoicePitch(uint32_t voice, float bend) noexcept
{
    float pitch = GetGlider().GetVoicePitch(voice);
    if (pitch == -1.0f)
        pitch = static_cast<float>(GetVoice(voice).mInfo.mNote);
    SetSlotVoicePitch(voice, pitch);
    SetVoiceFrequency(voice, pitch, bend);
}

void KestrelProcessor::SetSlotVoicePitch(uint32_t voice, float pitch) noexcept
{
    engine::ProductModulatorSlots& slots = GetModulatorSlots();
    for (uint32_t k = 0; k < 3; ++k)
    {
        auto& slot = slots.GetSlot(k);
        uint32_t target = 0;
        switch (slot.GetResetCode(Layout::kTypeDADSR))
        {
        case Layout::kResetOwnVoice:
            slot.Envelopes().GetCopy(voice).SetPlainValue(dsp::DADSR::kKeyboardNote, pitch);
            break;
        case Layout::kResetEveryNote:
            if (slot.GetLastVoice(target) && target == voice)
                slot.Envelopes().GetCopy(0).SetPlainValue(dsp::DADSR::kKeyboardNote, pitch);
            break;
        case Layout::kResetFirstNote:
            if (slot.GetFirstVoice(target) && target == voice)
                slot.Envelopes().GetCopy(0).SetPlainValue(dsp::DADSR::kKeyboardNote, pitch);
            break;
        default:
            break;
        }
    }
}

void KestrelProcessor::InitVoicePanAndLevel(uint32_t voice) noexcept
{
    const float pan = ModulatedPlain(kPan, SharedModulation(32));
    const float levelDb = ModulatedPlain(kLevel, SharedModulation(30));
    mPanSmoothers[voice].Reset(pan * kHalfPi);
    mLevelSmoothers[voice].Reset(std::pow(10.0f, levelDb * 0.05f + 0.15f));
}

// ----- aftertouch and MPE ----------------------------------------------------------------------

void KestrelProcessor::SetAftertouchMono(bool mono)
{
    GetModulations().SetSourceGlobal(kSourceAftertouch, mono);
}

uint32_t KestrelProcessor::GetVoicesForNote(uint8_t note, uint8_t channel, std::span<uint8_t> voices)
{
    uint32_t count = 0;
    for (const uint32_t v : GetActiveVoices())
    {
        const auto& record = GetVoice(v);
        if (count < voices.size() && record.mActive && !record.mStopping && record.mInfo.mNote == note &&
            record.mInfo.mChannel == channel)
            voices[count++] = static_cast<uint8_t>(v);
    }
    return count;
}

uint32_t KestrelProcessor::ChooseSharedVoice(bool slide) const noexcept
{
    return VoiceOfEntry(ChooseGlobalVoice(slide));
}

void KestrelProcessor::SetVoiceAftertouch(uint32_t voice, float value)
{
    if (voice >= kNumVoices)
        return;
    ModulationsManager& matrix = GetModulations();
    matrix.SetVoiceSourceValue(voice, kSourceAftertouch, GetRemapCurves().Remap(engine::kRemapAftertouch, value));
    const uint32_t shared = std::min<uint32_t>(ChooseSharedVoice(false), kNumVoices - 1);
    matrix.SetGlobalSourceValue(kSourceAftertouch, *matrix.GetVoiceSourceBuffer(shared, kSourceAftertouch).mValues);
}

void KestrelProcessor::SetChannelAftertouch(float value)
{
    GetModulations().SetGlobalSourceValue(kSourceAftertouch, GetRemapCurves().Remap(engine::kRemapAftertouch, value));
}

void KestrelProcessor::SetVoiceSlide(uint32_t voice, float value)
{
    if (voice >= kNumVoices)
        return;
    ModulationsManager& matrix = GetModulations();
    matrix.SetVoiceSourceValue(voice, kSourceMpeSlide, GetRemapCurves().Remap(engine::kRemapMpeSlide, value));
    const uint32_t shared = std::min<uint32_t>(ChooseSharedVoice(true), kNumVoices - 1);
    matrix.SetGlobalSourceValue(kSourceMpeSlide, *matrix.GetVoiceSourceBuffer(shared, kSourceMpeSlide).mValues);
}

// ----- arpeggiator -----------------------------------------------------------------------------

void KestrelProcessor::OnArpeggiatorRestart()
{
    engine::ProductModulatorSlots& slots = GetModulatorSlots();
    for (uint32_t k = 0; k < 3; ++k)
        slots.GetSlot(k).RetriggerFromArpeggio();
    mArpRestartPending = true;
}

void KestrelProcessor::OnArpeggiatorStop()
{
    engine::ProductModulatorSlots& slots = GetModulatorSlots();
    for (uint32_t k = 0; k < 3; ++k)
        if (slots.GetSlot(k).CurrentResetCode() == Layout::kResetArpeggio)
            slots.GetSlot(k).OnGate(0.0f);
}

} // namespace Norvane::Processor
