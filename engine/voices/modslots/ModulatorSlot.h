// ModulatorSlot<N, V, Matrix>: one of the instrument's three modulator slots ("Modulator1" to
// "Modulator3").
//
// A slot holds one modulator of each type and runs the one its "Type" selects: the step sequencer
// (always one shared instance), the function generators, the random-and-hold generators and the
// DADSR envelopes (eight per-voice copies each, run per voice or as one shared instance), or the
// voice modulator (always per voice). Its output is matrix source 10 + index (per voice while the
// slot is polyphonic, global otherwise) and 19 matrix destinations feed its modulators' inputs.
//
// Restarts follow the current type's reset code (ModulatorSlotLayout::ResetCode): the notes
// (NoteOn / NoteOff from the product processor), the arpeggio (RetriggerFromArpeggio, OnGate), or
// the gates of another slot (codes 5 and 6: this slot subscribes to that slot and follows its voice
// mode; see ModulatorSlotEventPipe). The voice mode decision (UpdatePolyphony) also switches the
// slot's source and first 18 destinations between per-voice and global in the matrix.
//
// Slots can listen to each other in a cycle; a voice-mode notice that arrives while the slot is
// updating its own voice mode is recorded and evaluated once the update is done (at most a few
// passes), so the recursion ends as soon as no recorded mode changes.
//
// The slot works at control rate: it writes only the first value of each output buffer. Its
// modulators render into the slot's own block-sized buffers, so a modulator switched out of control
// rate cannot write past a one-value matrix buffer.
//
// Threading and real time: construction allocates and may throw; Prepare/Init allocate; NoteOn,
// NoteOff, the event-pipe operations, UpdateParameters and Process run on the engine's processing
// thread without allocating, locking or throwing. A voice index beyond the voices is ignored.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ModuleContainer.h"
#include "engine/voices/modslots/ModulatorSlotEventPipe.h"
#include "engine/voices/modslots/ModulatorSlotLayout.h"
#include "engine/voices/modslots/ModulatorSlotLinks.h"
#include "engine/voices/modslots/ModulatorSlotListener.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <utility>

namespace Norvane::engine {

template <uint32_t N, uint32_t V, typename Matrix>
class ModulatorSlot
    : public dsp::ModuleContainer<Sequencer, SlotFunctionCloner, SlotRandomCloner, SlotDadsrCloner, VoiceModulator8<8>>,
      public ModulatorSlotEventPipe<N, V, Matrix>,
      public ModulatorSlotLayout
{
    static_assert(N == 3, "reset codes 5 and 6 name the two other slots");
    static_assert(V == kNumVoices, "the held-voice mask and the cloners are eight voices wide");

public:
    using Base = dsp::ModuleContainer<Sequencer, SlotFunctionCloner, SlotRandomCloner, SlotDadsrCloner, VoiceModulator8<8>>;
    using Links = ModulatorSlotLinks<N, V, Matrix>;
    static constexpr uint32_t kNumParams = Base::kNumChildParams + kNumSlotParams;

    explicit ModulatorSlot(std::string name)
        : Base(std::move(name), kNumSlotInputs, kNumSlotOutputs, MakeSlotParams(), std::piecewise_construct,
               std::make_tuple(std::string("Sequencer")), std::make_tuple(std::string(), std::string("ModFunction")),
               std::make_tuple(std::string(), std::string("RandomAndHold")),
               std::make_tuple(std::string(), std::string("DADSR")), std::make_tuple(std::string("VoiceModulator")))
    {
        mSilence.fill(0.0f);
        mUnconnectedInputs.fill(mSilence.data() + 4);
        ReadResetCodes();
        mResetCode[kTypeVoiceModulator] = kResetOwnVoice;
        ConfigureFunctions(Functions());
        ConfigureRandoms(Randoms());
        ConfigureEnvelopes(Envelopes());
        SetIndex(0);
        static constexpr uint32_t kInitialTypes[] = {0, 1, 3, 2};
        SetAvailableTypes(kInitialTypes);
    }

    ModulatorSlot(const ModulatorSlot&) = delete;
    ModulatorSlot& operator=(const ModulatorSlot&) = delete;

    /// Gives the slot its place; called once by the manager after construction.
    void Attach(uint32_t index, uint32_t source, uint32_t firstDestination, Links* links,
                ModulatorSlotListener* listener, VoiceModulatorListener* voiceModulatorListener) noexcept
    {
        SetIndex(index);
        mSource = source;
        mFirstDestination = firstDestination;
        mLinks = links;
        mVoiceList = links != nullptr ? &links->GetVoiceList() : &mDefaultVoices;
        mListener = listener;
        GetSequencer().SetListener(listener, index);
        GetVoiceModulator().SetListener(voiceModulatorListener, index);
    }

    /// The matrix whose source and destinations the voice mode switches (null: none).
    void SetMatrix(Matrix* matrix) noexcept { mMatrix = matrix; }

    /// Keeps, ascending, each type 0-4 that occurs in the list and re-declares "Type" with that many
    /// values. Construction time.
    void SetAvailableTypes(std::span<const uint32_t> types)
    {
        mTypeCount = 0;
        for (int32_t type = 0; type < kNumTypes; ++type)
            if (std::find(types.begin(), types.end(), static_cast<uint32_t>(type)) != types.end())
                mTypeTable[mTypeCount++] = type;
        const uint32_t steps = std::max<uint32_t>(mTypeCount, 1);
        mParams[kType] = dsp::ModuleParam::InitStepped("Type", steps, 0.0f, 1.0f);
        this->MarkOwnChanged(kType);
    }

    void Init(float sampleRate, int blockSize) override
    {
        (void)sampleRate;
        dsp::AllocateBlockBuffers(blockSize, mScratchStorage, mScratch);
    }

    /// Forgets the held voices.
    void Reset(bool) override
    {
        mHeldVoices = 0;
        mLastVoiceValid = false;
        mFirstVoiceValid = false;
    }

    bool UpdateParameters(dsp::ProcessContext&) override
    {
        if (!this->IsAnyOwnParamChanged())
            return true;
        const bool typeChanged = this->IsOwnParamChanged(kType);
        if (typeChanged)
        {
            const auto at = static_cast<uint32_t>(std::clamp(mParams[kType].GetPlain(), 0.0f, 4.0f));
            mType = at < mTypeCount ? mTypeTable[at] : -1;
        }
        ReadResetCodes();

        if (mType == kTypeFunction)
        {
            if (typeChanged || this->IsOwnParamChanged(kFunctionPlayMode) || this->IsOwnParamChanged(kFunctionResetSource))
            {
                mPlayMode = static_cast<int32_t>(mParams[kFunctionPlayMode].GetPlain());
                Unsubscribe();
                UpdatePolyphony(mResetCode[kTypeFunction]);
                SlotFunctionCloner& functions = Functions();
                functions.ResetModule(false);
                functions.SetPerVoice(mPolyphonic);
                functions.SetPlainValue(dsp::IGenerator::kMode, static_cast<float>(mPlayMode));
            }
        }
        else if (typeChanged || this->IsOwnParamChanged(kRandomResetSource) ||
                 this->IsOwnParamChanged(kSequencerResetSource) || this->IsOwnParamChanged(kDadsrResetSource))
        {
            Unsubscribe();
            if (mType == kTypeSequencer)
            {
                const int32_t code = mResetCode[kTypeSequencer];
                UpdatePolyphony(code);
                Sequencer& sequencer = GetSequencer();
                const bool free = code == kResetFree;
                sequencer.SetPlainValue(Sequencer::kClockMode, static_cast<float>(free ? dsp::IGenerator::kModeFree
                                                                                        : dsp::IGenerator::kModeRetrigger));
                sequencer.SetNormalizedValue(Sequencer::kClockSppHardFollow, free ? 1.0f : 0.0f);
            }
            else if (mType >= kTypeRandomAndHold && mType <= kTypeVoiceModulator)
            {
                UpdatePolyphony(mResetCode[mType]);
            }
        }

        if (this->IsOwnParamChanged(kRandomRateType))
        {
            const auto rateType = static_cast<int32_t>(mParams[kRandomRateType].GetPlain());
            SlotRandomCloner& randoms = Randoms();
            if (rateType == 5)
            {
                randoms.SetPlainValue(dsp::IGenerator::kMode, static_cast<float>(dsp::IGenerator::kModeOneShot));
            }
            else
            {
                randoms.SetPlainValue(dsp::IGenerator::kMode, static_cast<float>(dsp::IGenerator::kModeRetrigger));
                randoms.SetPlainValue(dsp::IGenerator::kRateSyncedType, static_cast<float>(rateType));
            }
        }
        return true;
    }

    bool Process(dsp::ProcessContext& context) override
    {
        const std::span<const uint32_t> voices = mVoiceList->View();
        if (!(mParams[kOffOn].GetPlain() > 0.5f))
        {
            for (const uint32_t v : voices)
                WriteOutput(context, v, 0.0f);
            WriteOutput(context, kSharedOutput, 0.0f);
            return true;
        }
        if (mScratch[0] == nullptr)
            return false; // not prepared

        switch (mType)
        {
        case kTypeSequencer:
        {
            dsp::ProcessContext sub = Slice(context, kSequencerInputs, Sequencer::kNumInputs);
            sub.mOutputs = &mScratch[kSharedOutput];
            sub.mNumOutputs = 1;
            const bool result = dsp::RunModule(GetSequencer(), sub);
            Publish(context, kSharedOutput);
            Broadcast(GetSequencer().IsSequenceStart() ? 1.0f : 0.0f);
            return result;
        }
        case kTypeFunction:
            return RunCloner(Functions(), context, kFunctionInputs, voices);
        case kTypeRandomAndHold:
            return RunCloner(Randoms(), context, kRandomInputs, voices);
        case kTypeDADSR:
            return RunCloner(Envelopes(), context, kDadsrInputs, voices);
        case kTypeVoiceModulator:
        {
            dsp::ProcessContext sub = Slice(context, kVoiceModulatorInput, 1);
            sub.mOutputs = mScratch.data();
            sub.mNumOutputs = kNumVoices;
            VoiceModulator8<8>& modulator = GetVoiceModulator();
            const bool result = dsp::RunModule(modulator, sub);
            for (uint32_t v = 0; v < modulator.GetWrittenVoiceCount(); ++v)
                Publish(context, v);
            return result;
        }
        default:
            return false;
        }
    }

    // Notes and events ----------------------------------------------------------------------------
    /// A voice starts: records it and restarts the current modulator as its reset code says.
    /// otherNotesHeld: another note is down (a legato note); notLegato: the voice starts afresh.
    void NoteOn(uint32_t voice, uint8_t note, uint8_t velocity, bool otherNotesHeld, bool notLegato) noexcept
    {
        if (voice >= V)
            return;
        mLastVoice = voice;
        mLastVoiceValid = true;
        if (!otherNotesHeld)
        {
            mFirstVoice = voice;
            mFirstVoiceValid = true;
            mHeldVoices = 0;
        }
        mHeldVoices = static_cast<uint8_t>(mHeldVoices | (1u << voice));

        const int32_t code = CurrentResetCode();
        const bool shared = code == kResetEveryNote || (code == kResetFirstNote && !otherNotesHeld);
        const uint32_t copy = code == kResetOwnVoice ? voice : 0;
        const bool restart = code == kResetOwnVoice || shared;
        switch (mType)
        {
        case kTypeSequencer:
            if (shared)
                Pulse(GetSequencer(), Sequencer::kClockGateIn);
            break;
        case kTypeFunction:
            if (restart)
                Pulse(Functions().GetCopy(copy), dsp::IGenerator::kGateIn);
            break;
        case kTypeRandomAndHold:
            if (restart)
                Pulse(Randoms().GetCopy(copy), dsp::IGenerator::kGateIn);
            break;
        case kTypeDADSR:
            if (restart)
            {
                dsp::DADSR& envelope = Envelopes().GetCopy(copy);
                Pulse(envelope, dsp::DADSR::kDADSRGate);
                envelope.SetPlainValue(dsp::DADSR::kKeyboardNote, static_cast<float>(note));
                envelope.SetPlainValue(dsp::DADSR::kVelocityValue, static_cast<float>(velocity));
            }
            break;
        case kTypeVoiceModulator:
            if (notLegato)
                GetVoiceModulator().AssignValue(voice, note);
            else
                GetVoiceModulator().KeepValue(voice, note);
            break;
        default:
            break;
        }
    }

    /// A voice is released; only the DADSR closes a gate (its own voice's, or the shared one when
    /// the last pressed (code 2) or the last held (code 3) voice is released).
    void NoteOff(uint32_t voice) noexcept
    {
        if (voice >= V)
            return;
        mHeldVoices = static_cast<uint8_t>(mHeldVoices & ~(1u << voice));
        const bool releasedLast = mLastVoiceValid && mLastVoice == voice;
        if (releasedLast)
            mLastVoiceValid = false;
        if (mFirstVoiceValid && mFirstVoice == voice)
            mFirstVoiceValid = false;
        if (mType != kTypeDADSR)
            return;
        const int32_t code = mResetCode[kTypeDADSR];
        if (code == kResetOwnVoice)
            Envelopes().GetCopy(voice).SetNormalizedValue(dsp::DADSR::kDADSRGate, 0.0f);
        else if ((code == kResetEveryNote && releasedLast) || (code == kResetFirstNote && mHeldVoices == 0))
            Envelopes().GetCopy(0).SetNormalizedValue(dsp::DADSR::kDADSRGate, 0.0f);
    }

    /// The arpeggio restarted: a modulator that follows it (code 4) is restarted.
    void RetriggerFromArpeggio() noexcept
    {
        if (CurrentResetCode() != kResetArpeggio)
            return;
        OnGate(0.0f);
        OnGate(1.0f);
    }

    // Voice mode ----------------------------------------------------------------------------------
    /// Decides the voice mode for reset code `code` and applies it (cloner, matrix, listeners).
    void UpdatePolyphony(int32_t code) noexcept
    {
        if (mUpdatingPolyphony)
        {
            mPolyphonyPending = true;
            return;
        }
        mUpdatingPolyphony = true;
        // A notice received meanwhile may have changed what the decision reads: decide again. In a
        // cycle of slots the recorded modes settle within a pass or two; the bound is a safeguard.
        for (uint32_t pass = 0; pass < kMaxPolyphonyPasses; ++pass)
        {
            mPolyphonyPending = false;
            EvaluatePolyphony(code);
            if (!mPolyphonyPending)
                break;
            code = CurrentResetCode();
        }
        mUpdatingPolyphony = false;
    }

    /// Listens to slot `source` (one of the two other slots); a negative value stops listening.
    void Subscribe(int32_t source) noexcept
    {
        if (source < 0)
        {
            Unsubscribe();
            return;
        }
        if (mLinks != nullptr)
            mLinks->Subscribe(static_cast<uint32_t>(source), mIndex);
    }
    void Unsubscribe() noexcept
    {
        if (mLinks != nullptr)
            mLinks->Unsubscribe(mIndex);
    }

    /// The shared gate of every slot listening to this one receives value.
    void Broadcast(float value) noexcept
    {
        if (mLinks != nullptr)
            mLinks->Broadcast(mIndex, value);
    }

    // ModulatorSlotEventPipe ----------------------------------------------------------------------
    void OnGate(float value) noexcept override
    {
        switch (mType)
        {
        case kTypeSequencer:
            GetSequencer().SetNormalizedValue(Sequencer::kClockGateIn, value);
            break;
        case kTypeFunction:
            Functions().GetCopy(0).SetNormalizedValue(dsp::IGenerator::kGateIn, value);
            break;
        case kTypeRandomAndHold:
            Randoms().GetCopy(0).SetNormalizedValue(dsp::IGenerator::kGateIn, value);
            break;
        case kTypeDADSR:
            Envelopes().GetCopy(0).SetNormalizedValue(dsp::DADSR::kDADSRGate, value);
            break;
        default:
            break;
        }
    }

    void OnVoiceGate(uint32_t voice, float value) noexcept override
    {
        if (voice >= V)
            return;
        switch (mType)
        {
        case kTypeSequencer:
            GetSequencer().SetNormalizedValue(Sequencer::kClockGateIn, value);
            break;
        case kTypeFunction:
            Functions().GetCopy(voice).SetNormalizedValue(dsp::IGenerator::kGateIn, value);
            break;
        case kTypeRandomAndHold:
            Randoms().GetCopy(voice).SetNormalizedValue(dsp::IGenerator::kGateIn, value);
            break;
        case kTypeDADSR:
            Envelopes().GetCopy(voice).SetNormalizedValue(dsp::DADSR::kDADSRGate, value);
            break;
        default:
            break;
        }
    }

    bool IsPolyphonic() const noexcept override { return mPolyphonic; }

    void OnSourcePolyphonyChanged(uint32_t slot, bool polyphonic) noexcept override
    {
        if (slot >= N)
            return;
        const bool changed = mSourcePolyphonic[slot] != polyphonic;
        mSourcePolyphonic[slot] = polyphonic;
        if (changed && mType >= kTypeFunction && mType <= kTypeDADSR)
            UpdatePolyphony(CurrentResetCode());
    }

    // Reads ---------------------------------------------------------------------------------------
    /// The plain value of a slot parameter by flat index; 0 for an index no member holds.
    float GetPlainValue(uint32_t id) noexcept
    {
        if (id >= Base::kNumChildParams)
            return id - Base::kNumChildParams < kNumSlotParams ? mParams[id - Base::kNumChildParams].GetPlain() : 0.0f;
        const auto& offsets = Base::kChildOffsets;
        if (id < offsets[1])
        {
            Sequencer& sequencer = GetSequencer();
            if (id >= Sequencer::kNumChildParams)
                return sequencer.GetOwnParam(id - Sequencer::kNumChildParams).GetPlain();
            return id < SeqPhaseHelper::kNumParams ? sequencer.GetStepClock().GetPlainValue(id)
                                                   : sequencer.GetBarCounter().GetPlainValue(id - SeqPhaseHelper::kNumParams);
        }
        if (id < offsets[2])
            return Functions().GetPlainValue(id - offsets[1]);
        if (id < offsets[3])
            return Randoms().GetPlainValue(id - offsets[2]);
        if (id < offsets[4])
            return Envelopes().GetPlainValue(id - offsets[3]);
        return GetVoiceModulator().GetPlainValue(id - offsets[4]);
    }

    Sequencer& GetSequencer() noexcept { return this->template GetChild<0>(); }
    SlotFunctionCloner& Functions() noexcept { return this->template GetChild<1>(); }
    SlotRandomCloner& Randoms() noexcept { return this->template GetChild<2>(); }
    SlotDadsrCloner& Envelopes() noexcept { return this->template GetChild<3>(); }
    VoiceModulator8<8>& GetVoiceModulator() noexcept { return this->template GetChild<4>(); }

    uint32_t GetIndex() const noexcept { return mIndex; }
    uint32_t GetSource() const noexcept { return mSource; }
    uint32_t GetFirstDestination() const noexcept { return mFirstDestination; }
    /// The selected type, -1 when "Type" selects none.
    int32_t GetType() const noexcept { return mType; }
    int32_t GetResetCode(int32_t type) const noexcept { return type >= 0 && type < kNumTypes ? mResetCode[type] : 0; }
    int32_t CurrentResetCode() const noexcept { return GetResetCode(mType); }
    uint32_t GetTypeCount() const noexcept { return mTypeCount; }
    uint8_t GetHeldVoices() const noexcept { return mHeldVoices; }
    bool GetLastVoice(uint32_t& voice) const noexcept
    {
        voice = mLastVoice;
        return mLastVoiceValid;
    }
    bool GetFirstVoice(uint32_t& voice) const noexcept
    {
        voice = mFirstVoice;
        return mFirstVoiceValid;
    }
    const std::array<uint32_t, 2>& GetOtherSlots() const noexcept { return mOtherSlots; }

private:
    static constexpr uint32_t kMaxPolyphonyPasses = 2 * N + 2;

    void SetIndex(uint32_t index) noexcept
    {
        mIndex = index;
        uint32_t k = 0;
        for (uint32_t slot = 0; slot < N && k < mOtherSlots.size(); ++slot)
            if (slot != index)
                mOtherSlots[k++] = slot;
    }

    void ReadResetCodes() noexcept
    {
        mResetCode[kTypeFunction] = CodeAt(kFunctionResetCodes, mParams[kFunctionResetSource].GetPlain());
        mResetCode[kTypeRandomAndHold] = CodeAt(kRandomResetCodes, mParams[kRandomResetSource].GetPlain());
        mResetCode[kTypeSequencer] = CodeAt(kSequencerResetCodes, mParams[kSequencerResetSource].GetPlain());
        mResetCode[kTypeDADSR] = CodeAt(kDadsrResetCodes, mParams[kDadsrResetSource].GetPlain());
    }

    void EvaluatePolyphony(int32_t code) noexcept
    {
        bool polyphonic = false;
        if (mType == kTypeVoiceModulator)
        {
            polyphonic = true;
        }
        else
        {
            if (code == kResetOwnVoice)
            {
                polyphonic = mType != kTypeSequencer;
            }
            else if (code == kResetFirstOther || code == kResetSecondOther)
            {
                const uint32_t source = mOtherSlots[static_cast<uint32_t>(code - kResetFirstOther)];
                Subscribe(static_cast<int32_t>(source));
                polyphonic = mSourcePolyphonic[source] && mType != kTypeSequencer;
            }
            // A free-running function is one shared curve whatever restarts it.
            if (mType == kTypeFunction && mPlayMode == dsp::IGenerator::kModeFree)
            {
                polyphonic = false;
                Unsubscribe();
            }
        }
        mPolyphonic = polyphonic;
        if (mType == kTypeFunction)
            Functions().SetPerVoice(polyphonic);
        else if (mType == kTypeRandomAndHold)
            Randoms().SetPerVoice(polyphonic);
        else if (mType == kTypeDADSR)
            Envelopes().SetPerVoice(polyphonic);
        if (mMatrix != nullptr)
        {
            mMatrix->SetSourceGlobal(mSource, !polyphonic);
            for (uint32_t j = 0; j < kPolyDestinations; ++j)
                mMatrix->SetDestinationGlobal(mFirstDestination + j, !polyphonic);
        }
        if (mLinks != nullptr)
            mLinks->NotifyPolyphony(mIndex, polyphonic);
    }

    template <typename M>
    static void Pulse(M& module, uint32_t gate) noexcept
    {
        module.SetNormalizedValue(gate, 0.0f);
        module.SetNormalizedValue(gate, 1.0f);
    }

    /// The context's inputs from `first` on, or unconnected ones when the context has too few.
    dsp::ProcessContext Slice(const dsp::ProcessContext& context, uint32_t first, uint32_t count) noexcept
    {
        dsp::ProcessContext sub = context;
        const bool present = context.mInputs != nullptr && context.mNumInputs >= first + count;
        sub.mInputs = present ? context.mInputs + first : mUnconnectedInputs.data();
        sub.mNumInputs = count;
        return sub;
    }

    static float* OutputOf(const dsp::ProcessContext& context, uint32_t output) noexcept
    {
        return context.mOutputs != nullptr && output < context.mNumOutputs ? context.mOutputs[output] : nullptr;
    }
    static void WriteOutput(const dsp::ProcessContext& context, uint32_t output, float value) noexcept
    {
        if (float* out = OutputOf(context, output))
            out[0] = value;
    }
    void Publish(const dsp::ProcessContext& context, uint32_t output) noexcept
    {
        WriteOutput(context, output, mScratch[output][0]);
    }

    template <typename Cloner>
    bool RunCloner(Cloner& cloner, const dsp::ProcessContext& context, uint32_t firstInput,
                   std::span<const uint32_t> voices) noexcept
    {
        dsp::ProcessContext sub = Slice(context, firstInput, cloner.GetNumInputs());
        sub.mOutputs = mScratch.data();
        sub.mNumOutputs = kNumSlotOutputs;
        const bool result = cloner.ProcessVoices(sub, voices);
        if (cloner.IsPerVoice())
        {
            for (const uint32_t v : voices)
            {
                Publish(context, v);
                if (mLinks != nullptr)
                    mLinks->BroadcastVoice(mIndex, v, GateOf(cloner.GetCopy(v)));
            }
        }
        else
        {
            Publish(context, kSharedOutput);
            Broadcast(GateOf(cloner.GetCopy(0)));
        }
        return result;
    }

    /// The gate a modulator instance sends to the slots listening to this one.
    static float GateOf(ModFunction<72, 1>& function) noexcept
    {
        return function.GetParam(ModFunction<72, 1>::kGateOut).GetPlain();
    }
    static float GateOf(dsp::RandomAndHold& random) noexcept
    {
        return random.GetParam(dsp::RandomAndHold::kGateOut).GetPlain();
    }
    /// Open while the envelope runs (past its delay) and is not releasing.
    static float GateOf(dsp::DADSR& envelope) noexcept
    {
        const bool open = envelope.GetDelayState() == dsp::DADSR::kRunning && envelope.GetStage() != dsp::ADSR::kReleaseStage;
        return open ? 1.0f : 0.0f;
    }

    uint32_t mIndex = 0;
    uint32_t mSource = 0;
    uint32_t mFirstDestination = 0;
    Links* mLinks = nullptr;
    ModulatorSlotListener* mListener = nullptr;
    Matrix* mMatrix = nullptr;
    SlotVoiceList<V> mDefaultVoices{{0}, 1};
    const SlotVoiceList<V>* mVoiceList = &mDefaultVoices;

    int32_t mType = kTypeSequencer;
    std::array<int32_t, kNumTypes> mResetCode{};
    int32_t mPlayMode = 0;
    bool mPolyphonic = false;
    std::array<bool, N> mSourcePolyphonic{};
    bool mUpdatingPolyphony = false;
    bool mPolyphonyPending = false;
    uint8_t mHeldVoices = 0;
    uint32_t mLastVoice = 0;
    bool mLastVoiceValid = false;
    uint32_t mFirstVoice = 0;
    bool mFirstVoiceValid = false;
    std::array<uint32_t, 2> mOtherSlots{};
    std::array<int32_t, kNumTypes> mTypeTable{};
    uint32_t mTypeCount = 0;

    dsp::BlockBufferArray mScratchStorage;
    std::array<float*, kNumSlotOutputs> mScratch{}; ///< the modulators' block-sized outputs
    alignas(16) std::array<float, 8> mSilence{};     ///< an unconnected channel: marker 0, value 0
    std::array<float*, kNumSlotInputs> mUnconnectedInputs{};
};

} // namespace Norvane::engine
