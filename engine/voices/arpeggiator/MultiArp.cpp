#include "engine/voices/arpeggiator/MultiArp.h"

#include "engine/tables/NoteOrderRegistry.h"
#include "engine/voices/arpeggiator/NoteEventList.h"

#include <algorithm>

namespace Norvane::engine {

using dsp::EventList;
using dsp::ModuleParam;
using dsp::ProcessContext;

namespace {

constexpr int32_t kLinearKind = 1;

// Synced step lengths of the four arpeggiators, in whole notes, longest first.
const std::vector<float> kArpSyncRates = {8.0f, 6.0f, 4.0f, 3.0f, 2.0f, 1.5f, 1.0f,
                                          0.75f, 0.5f, 1.0f / 3.0f, 0.25f, 1.0f / 6.0f, 0.125f};
// Bar retrigger periods (bars) of "ArpeggiatorN_Retrig" 2..10.
const std::vector<float> kArpBarRetrigRates = {1.0f / 16.0f, 1.0f / 8.0f, 1.0f / 4.0f, 1.0f / 2.0f, 1.0f,
                                               2.0f, 4.0f, 8.0f, 16.0f};

const char* const kArpPrefix[MultiArp<0>::kNumArps] = {"Arpeggiator1_", "Arpeggiator2_", "Arpeggiator3_",
                                                       "Arpeggiator4_"};

// Child parameter indices (container space) of an arpeggiator parameter of arpeggiator k (0-3).
constexpr uint32_t ArpParamIndex(uint32_t k, uint32_t local)
{
    return MasterGenerator::kNumParams + k * Arpeggiator::kNumParams + local;
}

} // namespace

std::vector<ModuleParam> MultiArp<0>::MakeOwnParams()
{
    std::vector<ModuleParam> params;
    params.reserve(kNumOwnParams);
    params.push_back(ModuleParam::InitStepped("Enable", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitNamed("PitchScale"));
    params.push_back(ModuleParam::InitNamed("UserScale"));
    params.push_back(ModuleParam::InitNamed("ScaleRootNote"));
    for (uint32_t k = 0; k < kNumArps; ++k)
        params.push_back(ModuleParam::InitStepped(std::string(kArpPrefix[k]) + "Enable", 2, 0.0f, 1.0f));
    for (uint32_t k = 0; k < kNumArps; ++k)
        params.push_back(ModuleParam::InitStepped(std::string(kArpPrefix[k]) + "Retrig", 11, 0.0f, 1.0f));
    for (uint32_t k = 0; k < kNumArps; ++k)
        params.push_back(ModuleParam::InitNamed(std::string(kArpPrefix[k]) + "Pattern"));
    for (uint32_t k = 0; k < kNumArps; ++k)
        params.push_back(ModuleParam::InitStepped(std::string(kArpPrefix[k]) + "Solo", 2, 0.0f, 1.0f));
    params.emplace_back("MasterGate", kLinearKind, 0.01f, 1.0f, 0.0f);
    for (uint32_t k = 0; k < kNumArps; ++k)
        params.emplace_back(std::string(kArpPrefix[k]) + "GateMultiplier", kLinearKind, 0.01f, 2.0f, 0.0f);
    params.push_back(ModuleParam::InitNamed("Feedback"));
    params.push_back(ModuleParam::InitStepped("Solo", 5, 0.0f, 1.0f));
    return params;
}

MultiArp<0>::MultiArp(std::string name)
    : Base(std::move(name), kNumInputs, 0,
           ChildNames{"Master", "Arpeggiator1", "Arpeggiator2", "Arpeggiator3", "Arpeggiator4", "InternalNotesForwarder"},
           MakeOwnParams())
{
    mArps = {&GetChild<1>(), &GetChild<2>(), &GetChild<3>(), &GetChild<4>()};
    for (ArpNoteHelper<0>& helper : mNoteHelpers)
        helper.SetEnabled(true);
    for (uint32_t k = 0; k < kNumArps; ++k)
        ConfigureArpeggiator(k, *mArps[k]);
    for (uint32_t k = 0; k < kNumArps; ++k)
    {
        LinkParam(kPitchScale, ArpParamIndex(k, Arpeggiator::kPitchScale));
        LinkParam(kUserScale, ArpParamIndex(k, Arpeggiator::kUserScale));
        LinkParam(kScaleRootNote, ArpParamIndex(k, Arpeggiator::kScaleRootNote));
    }
    for (uint32_t k = 0; k < kNumArps; ++k)
        LinkParam(kArpPattern + k, ArpParamIndex(k, Arpeggiator::kMelodicPattern));
}

MultiArp<0>::~MultiArp() = default;

void MultiArp<0>::ConfigureArpeggiator(uint32_t k, Arpeggiator& arp)
{
    arp.ConfigureParam(Arpeggiator::kSpread, kLinearKind, 1.0f, 5.0f, 0.0f, 0.5f, false);
    arp.ConfigureParam(Arpeggiator::kGate, kLinearKind, 0.01f, 1.0f, 0.0f, 0.5f, false);
    arp.SetNormalizedValue(dsp::IGenerator::kSppHardFollow, 1.0f);
    arp.SetPlainValue(dsp::IGenerator::kMode, static_cast<float>(dsp::IGenerator::kModeFree));
    arp.SetPlainValue(dsp::IGenerator::kMidiSync, 1.0f);
    arp.SetSyncTable(kArpSyncRates);
    arp.SetNormalizedValue(dsp::IGenerator::kControlRate, 1.0f);
    arp.SetNoteHelper(&mNoteHelpers[k]);
    arp.SetPlainValue(Arpeggiator::kAllowDuplicatedNotes, 1.0f);
    arp.SetBarRetrigTable(kArpBarRetrigRates);
    arp.SetPatternTable(ArpProductPatterns);
}

void MultiArp<0>::SetVoiceView(const VoiceInfoT<NoteInfo>* voices, uint32_t count) noexcept
{
    for (ArpNoteHelper<0>& helper : mNoteHelpers)
        helper.SetVoiceView(voices, count);
}

void MultiArp<0>::Init(float, int)
{
}

void MultiArp<0>::Reset(bool)
{
    mPendingOff.fill(false);
    mDisabled = false;
}

// ---- per-arpeggiator routines -------------------------------------------------------------------

void MultiArp<0>::AppendArpNoteOff(const Arpeggiator& arp) noexcept
{
    const Arpeggiator::PlayingNote& note = arp.GetPlayingNote();
    AppendNoteEvent(mOutEvents, static_cast<uint8_t>(kMidiNoteOff | (note.mChannel & 0x0F)), note.mOutputNote,
                    note.mSequenceVelocity);
}

void MultiArp<0>::UpdateArpSettings(uint32_t i, Arpeggiator& arp, bool& patternChanged, bool enableChanged) noexcept
{
    if (IsOwnParamChanged(kArpPattern + i))
        patternChanged = true;
    const bool arpEnableChanged = IsOwnParamChanged(kArpEnable + i);
    if (arpEnableChanged)
        mArpEnabled[i] = OwnNormalized(kArpEnable + i) > 0.5f;

    arp.SetNormalizedValue(Arpeggiator::kOffOn, mActive ? 1.0f : 0.0f);

    if (enableChanged)
    {
        for (uint32_t k = 0; k < kNumArps; ++k)
        {
            if (mArpEnabled[k])
            {
                mPassThroughIndex = static_cast<uint8_t>(k);
                break;
            }
        }
        mDisabled = OwnNormalized(kEnable) < 0.5f;
    }
    else if (arpEnableChanged)
    {
        mPendingOff[i] = !mArpEnabled[i];
        if (mPendingOff[i])
            mPassThroughIndex = static_cast<uint8_t>(i);
    }

    if (IsOwnParamChanged(kArpRetrig + i))
    {
        const int32_t retrig = static_cast<int32_t>(OwnPlain(kArpRetrig + i));
        if (retrig == 0)
        {
            arp.SetPlainValue(Arpeggiator::kRetrigMode, static_cast<float>(Arpeggiator::kRetrigFree));
        }
        else if (retrig == 1)
        {
            arp.SetPlainValue(Arpeggiator::kRetrigMode, static_cast<float>(Arpeggiator::kRetrigByNewNote));
        }
        else
        {
            arp.SetPlainValue(Arpeggiator::kRetrigMode, static_cast<float>(Arpeggiator::kRetrigByBar));
            arp.SetPlainValue(Arpeggiator::kBarRetrigRates, static_cast<float>(retrig - 2));
        }
    }
}

void MultiArp<0>::ApplyArpGate(uint32_t i, Arpeggiator& arp, float m) noexcept
{
    float gate = std::clamp(OwnNormalized(kMasterGate) + m, 0.0f, 1.0f);
    gate = std::clamp(gate * OwnPlain(kArpGateMultiplier + i), 0.0f, 1.0f);
    arp.SetNormalizedValue(Arpeggiator::kGate, gate);
}

void MultiArp<0>::ApplySoloMute(uint32_t i, Arpeggiator& arp, bool muted, bool& noneEnabled, float m) noexcept
{
    if (muted && arp.IsNoteSounding())
        AppendArpNoteOff(arp);
    noneEnabled = noneEnabled && !mArpEnabled[i];
    if (IsOwnParamChanged(kArpGateMultiplier + i))
        ApplyArpGate(i, arp, m);
}

void MultiArp<0>::CollectArpEvents(uint32_t i, Arpeggiator& arp) noexcept
{
    if (OwnNormalized(kArpEnable + i) > 0.5f)
    {
        if (SoloPermits(i))
            MergeNoteEvents(mOutEvents, mArpEvents[i]);
    }
    else if (mPendingOff[i])
    {
        mPendingOff[i] = false;
        if (arp.IsNoteSounding() && SoloPermits(i))
            AppendArpNoteOff(arp);
    }
    mArpEvents[i].Clear();
}

void MultiArp<0>::FlushArpNoteOff(uint32_t i, Arpeggiator& arp) noexcept
{
    if (mArpEnabled[i] && arp.IsNoteSounding())
        AppendArpNoteOff(arp);
}

// ---- the block ----------------------------------------------------------------------------------

bool MultiArp<0>::UpdateParameters(ProcessContext& context)
{
    mOutEvents.Clear();

    const float gateMod =
        ModuleParam::IsInputModulated(context, kGateModInput) ? context.mInputs[kGateModInput][0] : 0.0f;
    const bool gateModChanged = gateMod != mLastGateMod;
    if (!IsAnyOwnParamChanged() && !gateModChanged)
        return true;
    mLastGateMod = gateMod;

    // Solo: a newly muted arpeggiator has its note released below.
    bool anySoloed = false;
    for (uint32_t k = 0; k < kNumArps; ++k)
    {
        mNotSoloed[k] = OwnNormalized(kArpSolo + k) <= 0.5f;
        anySoloed = anySoloed || !mNotSoloed[k];
    }
    const bool soloStarted = anySoloed && !mSoloActive;
    mSoloActive = anySoloed;
    std::array<bool, kNumArps> muteChange{};
    if (anySoloed)
        for (uint32_t k = 0; k < kNumArps; ++k)
            muteChange[k] = (IsOwnParamChanged(kArpSolo + k) || soloStarted) && mNotSoloed[k];

    const bool masterEnableChanged = IsOwnParamChanged(kEnable);
    bool anyEnableChanged = masterEnableChanged;
    for (uint32_t k = 0; k < kNumArps; ++k)
        anyEnableChanged = anyEnableChanged || IsOwnParamChanged(kArpEnable + k);
    if (anyEnableChanged)
    {
        const bool wasActive = mActive;
        bool anyArpEnabled = false;
        for (uint32_t k = 0; k < kNumArps; ++k)
            anyArpEnabled = anyArpEnabled || OwnPlain(kArpEnable + k) > 0.5f;
        if (OwnPlain(kEnable) <= 0.5f || !anyArpEnabled)
        {
            mActive = false;
            mCurrentArp = nullptr;
        }
        else
        {
            mActive = true;
            for (uint32_t k = kNumArps; k-- > 0;)
            {
                if (OwnNormalized(kArpEnable + k) > 0.5f)
                {
                    mCurrentArp = mArps[k];
                    break;
                }
            }
        }
        if (wasActive && !mActive && mListener != nullptr)
            mListener->OnArpeggiatorStop();
    }

    bool patternChanged = false;
    for (uint32_t k = 0; k < kNumArps; ++k)
        UpdateArpSettings(k, *mArps[k], patternChanged, masterEnableChanged);
    if (patternChanged)
        for (Arpeggiator* arp : mArps)
            arp->Restart();

    if (IsOwnParamChanged(kMasterGate) || gateModChanged)
        for (uint32_t k = 0; k < kNumArps; ++k)
            ApplyArpGate(k, *mArps[k], gateMod);

    bool noneEnabled = true;
    for (uint32_t k = 0; k < kNumArps; ++k)
        ApplySoloMute(k, *mArps[k], muteChange[k], noneEnabled, gateMod);

    if (noneEnabled != mAllSilent)
    {
        mAllSilent = noneEnabled;
        if (!mAllSilent)
        {
            // The notes that were sounding directly are silenced when an arpeggiator takes over.
            const ArpNoteHelper<0>& helper = mNoteHelpers[0];
            for (uint32_t v = 0; v < helper.GetVoiceCount(); ++v)
            {
                const VoiceInfoT<NoteInfo>& voice = helper.GetVoices()[v];
                if (voice.mActive && !voice.mReleased && !voice.mStopping)
                    AppendNoteEvent(mOutEvents, static_cast<uint8_t>(kMidiNoteOff | (voice.mInfo.mChannel & 0x0F)),
                                    voice.mInfo.mNote, voice.mInfo.mVelocity);
            }
        }
    }
    return true;
}

void MultiArp<0>::RunArpeggiator(uint32_t k, const ProcessContext& context, float tempo)
{
    MasterGenerator& master = GetChild<0>();
    ProcessContext arpContext = context;
    const uint32_t first = kFirstArpInput + kInputsPerArp * k;
    if (context.mInputs != nullptr && context.mNumInputs > first)
    {
        arpContext.mInputs = context.mInputs + first;
        arpContext.mNumInputs = std::min(kInputsPerArp, context.mNumInputs - first);
    }
    else
    {
        arpContext.mInputs = nullptr;
        arpContext.mNumInputs = 0;
    }
    arpContext.mOutputs = nullptr;
    arpContext.mNumOutputs = 0;
    arpContext.mOutputEvents = &mArpEvents[k];
    arpContext.mSongPosition = master.GetCycleBuffer()[0] + master.GetPhaseBuffer()[0];
    arpContext.mPlaying = 0;
    mArps[k]->SetTempoOverride(tempo);
    dsp::RunModule(*mArps[k], arpContext);
}

bool MultiArp<0>::Process(ProcessContext& context)
{
    MasterGenerator& master = GetChild<0>();
    ProcessContext masterContext = context;
    masterContext.mNumInputs = std::min(context.mNumInputs, 1u);
    masterContext.mOutputs = nullptr;
    masterContext.mNumOutputs = 0;
    dsp::RunModule(master, masterContext);

    mParams[kFeedback].WriteNormalized(std::clamp(master.GetPhaseBuffer()[0], 0.0f, 1.0f), false);

    const float rate = master.GetRateBuffer()[0];
    const float tempo = master.IsSynced() ? context.mTempo / rate : 240.0f * rate;

    for (uint32_t k = 0; k < kNumArps; ++k)
        RunArpeggiator(k, context, tempo);

    Arpeggiator& forwarder = GetChild<5>();
    const uint32_t heldBefore = forwarder.GetHeldNoteCount();
    ProcessContext forwarderContext = context;
    forwarderContext.mInputs = nullptr;
    forwarderContext.mNumInputs = 0;
    forwarderContext.mOutputs = nullptr;
    forwarderContext.mNumOutputs = 0;
    forwarderContext.mOutputEvents = &mForwarderEvents;
    dsp::RunModule(forwarder, forwarderContext);
    const uint32_t heldAfter = forwarder.GetHeldNoteCount();

    if (mListener != nullptr && mCurrentArp != nullptr)
    {
        if (mCurrentArp->HasRestarted())
            mListener->OnArpeggiatorRestart();
        if (heldBefore > 0 && heldAfter == 0)
            mListener->OnArpeggiatorStop();
    }

    if (!mActive)
    {
        if (mDisabled)
        {
            mDisabled = false;
            for (uint32_t k = 0; k < kNumArps; ++k)
                FlushArpNoteOff(k, *mArps[k]);
        }
        // Every arpeggiator passes the notes through in this state; one list is enough.
        MergeNoteEvents(mOutEvents, mArpEvents[mPassThroughIndex]);
        for (EventList& list : mArpEvents)
            list.Clear();
        mForwarderEvents.Clear();
    }
    else
    {
        for (uint32_t k = 0; k < kNumArps; ++k)
            CollectArpEvents(k, *mArps[k]);
        if (mAllSilent)
            MergeNoteEvents(mOutEvents, mForwarderEvents);
        mForwarderEvents.Clear();
    }

    if (context.mOutputEvents != nullptr && context.mOutputEvents != &mOutEvents)
    {
        context.mOutputEvents->mCount = mOutEvents.mCount;
        std::copy(mOutEvents.mEvents, mOutEvents.mEvents + mOutEvents.mCount, context.mOutputEvents->mEvents);
    }
    return true;
}

} // namespace Norvane::engine
