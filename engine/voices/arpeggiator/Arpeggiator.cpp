#include "engine/voices/arpeggiator/Arpeggiator.h"

#include "basictools/log/CLog.h"
#include "engine/tables/TempoSyncTables.h"
#include "engine/voices/arpeggiator/NoteEventList.h"

#include <algorithm>
#include <cmath>

namespace Norvane::engine {

using dsp::EngineEvent;
using dsp::EventList;
using dsp::ModuleParam;
using dsp::ProcessContext;

namespace {

constexpr float kTwoToMinus31 = 4.656612873077393e-10f;
constexpr float kTwoToMinus32 = 2.3283064365386963e-10f;
constexpr float kTwoToMinus33 = 1.1641532182693481e-10f;
// Rhythm data carries its step count in one byte, so a rhythm never exceeds 255 steps; reserving
// that much keeps SetRhythmPattern allocation-free.
constexpr std::size_t kRhythmCapacity = 256;

uint32_t Xorshift(uint32_t x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

float ClampUnit(float value) noexcept
{
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

std::vector<ModuleParam> Arpeggiator::MakeOwnParams()
{
    std::vector<ModuleParam> params;
    params.reserve(static_cast<uint32_t>(kNumArpParams) - static_cast<uint32_t>(kNumBaseParams));
    params.push_back(ModuleParam::InitStepped("OffOn", 2, 0.0f, 1.0f));
    params.emplace_back("Spread", 1, 1.0f, 5.0f, 0.0f);
    params.push_back(ModuleParam::InitStepped("Hold", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("HoldMode", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("AllowDuplicatedNotes", 3, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("RepeatNote", 4, 1.0f, 1.0f));
    params.push_back(ModuleParam::InitNamed("Gate"));
    params.back().WriteNormalized(1.0f, false);
    params.push_back(ModuleParam::InitStepped("RetrigMode", 4, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("BarRetrigRates", 15, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("StepRetrigRates", 16, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("Transpose", 73, -36.0f, 1.0f));
    params.back().WriteNormalized(0.5f, false);
    params.emplace_back("VelocityAmount", 1, -1.0f, 1.0f, 0.0f);
    params.back().WritePlain(0.0f, false);
    params.push_back(ModuleParam::InitNamed("RandomAmount"));
    params.push_back(ModuleParam::InitStepped("StartOffset", 8, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("ProgressMode", 4, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("MelodicPattern", 16, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("OctaveMode", 3, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("PatternRepeat", 33, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("PitchScale", 15, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("UserScale", 4096, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("ScaleRootNote", 12, 0.0f, 1.0f));
    params.emplace_back("CurrentStepPhaseInRhythmicPattern", 1, 0.0f, 16.0f, 0.0f);
    params.push_back(ModuleParam::InitStepped("CurrentMIDINote", 129, 0.0f, 1.0f));
    return params;
}

Arpeggiator::Arpeggiator(std::string name)
    : IGenerator(std::move(name), kNumInputs, 0, MakeOwnParams()),
      mBarReseter(false, ArpBarRetrigRates)
{
    SetPlainValue(kMode, static_cast<float>(kModeRetrigger));
    SetNormalizedValue(kControlRate, 1.0f);
    SetNormalizedValue(kSppHardFollow, 1.0f);
    mRateModMode = 2;
    mRateModInput = kInputRate;

    mRandomState = static_cast<uint32_t>(CLog::NowTicks() / 10);
    mRhythm.reserve(kRhythmCapacity);
    mStepRetrigTable = ArpStepRetrigCounts;
    mScaleMasks.assign(kBuiltInScaleMasks.begin(), kBuiltInScaleMasks.end());
    SetPatterns(std::vector<int32_t>(ArpDefaultPatternKeys.begin(), ArpDefaultPatternKeys.end()));
    MarkParamChanged(kPitchScale);
    MarkParamChanged(kCurrentStepPhaseInRhythmicPattern);
}

Arpeggiator::~Arpeggiator() = default;

void Arpeggiator::Init(float sampleRate, int blockSize)
{
    IGenerator::Init(sampleRate, blockSize);
    mBarReseter.Prepare(sampleRate, blockSize);
}

void Arpeggiator::SetBarRetrigTable(const std::vector<float>& rates)
{
    mParams[kBarRetrigRates] = ModuleParam::InitStepped("BarRetrigRates", static_cast<uint32_t>(rates.size()), 0.0f, 1.0f);
    mBarReseter.SetSyncTable(rates);
}

void Arpeggiator::SetPatternTable(std::span<const PatternTableEntry> entries)
{
    mPatternTable.assign(entries.begin(), entries.end());
    std::vector<int32_t> ids;
    ids.reserve(entries.size());
    for (const PatternTableEntry& entry : entries)
        ids.push_back(entry.key);
    SetPatterns(ids);
    mParams[kMelodicPattern] = ModuleParam::InitStepped("MelodicPattern", static_cast<uint32_t>(entries.size()), 0.0f, 1.0f);
}

bool Arpeggiator::SetRhythmPattern(uint32_t size, const uint8_t* bytes) noexcept
{
    if (size == 0)
    {
        mRhythm.clear();
    }
    else
    {
        if (size == 1 || bytes == nullptr)
            return false;
        const uint32_t length = bytes[0];
        if (length >= size)
            return false;
        mRhythm.assign(bytes + 1, bytes + 1 + length);
    }
    if (mRhythmPosition >= mRhythm.size())
        mRhythmPosition = mRhythm.empty() ? 0 : mRhythm.size() - 1;
    return true;
}

// ---- small helpers ------------------------------------------------------------------------------

bool Arpeggiator::PassLimitReached() const noexcept
{
    return mPassLimitSet && mCycleCount >= mPassLimit && mCycleCompleted && mRepeatIndex == 0;
}

bool Arpeggiator::CanPlay() const noexcept
{
    return !mSequence.empty() && !PassLimitReached();
}

void Arpeggiator::ApplyProgressMode(int32_t mode) noexcept
{
    mProgressMode = mode;
    if (mode == kProgressDown)
    {
        mAscending = false;
        mStep = -1;
    }
    else if (mode == kProgressUp)
    {
        mAscending = true;
        mStep = 1;
    }
    else
    {
        mStep = mAscending ? 1 : -1;
    }
}

float Arpeggiator::InputValue(const ProcessContext& context, uint32_t input) const noexcept
{
    return ModuleParam::IsInputModulated(context, input) ? context.mInputs[input][0] : 0.0f;
}

uint32_t Arpeggiator::NextRandom() noexcept
{
    mRandomState = Xorshift(mRandomState);
    return mRandomState;
}

void Arpeggiator::ApplyStartOffset(const ProcessContext& context) noexcept
{
    const uint32_t offset = static_cast<uint32_t>(mParams[kStartOffset].GetModulatedValue(context, kInputStartOffset));
    mStartOffset = offset;
    mOffset = offset / mRepeatCount;
}

void Arpeggiator::Emit(EventList* out, uint8_t status, uint8_t channel, uint8_t note, uint8_t velocity) noexcept
{
    if (out != nullptr)
        AppendNoteEvent(*out, static_cast<uint8_t>(status | (channel & 0x0F)), note, velocity);
}

void Arpeggiator::EmitSoundingNoteOff(EventList* out, uint8_t velocity) noexcept
{
    if (mNoteOffSent)
        return;
    mNoteOffSent = true;
    Emit(out, kMidiNoteOff, mPlayingNote.mChannel, mPlayingNote.mOutputNote, velocity);
}

void Arpeggiator::SetOutput(uint32_t index, float plain) noexcept
{
    mParams[index].WritePlain(plain, false);
}

void Arpeggiator::SetNoMidiNote() noexcept
{
    SetOutput(kCurrentMIDINote, kNoMidiNote);
}

// ---- restart and reset --------------------------------------------------------------------------

void Arpeggiator::Restart() noexcept
{
    mStepCounter = 0;
    mRhythmPosition = mRhythm.empty() ? 0 : mRhythm.size() - 1;
    mPosition = -1;
    mCycleCount = 0;
    mCycleCompleted = false;
    mAscending = mProgressMode == kProgressUp || mProgressMode == kProgressUpDown;
    mStep = mAscending ? 1 : -1;
}

void Arpeggiator::ResetState(bool full)
{
    IGenerator::ResetState(full);
    Restart();
    mRestarted = true;
    mRestartFresh = true;
}

void Arpeggiator::Reset(bool full)
{
    IGenerator::Reset(full);
    if (mActive == 0)
    {
        for (uint32_t i = 0; i < mHeldNotes.Size(); ++i)
            mPendingNoteOffs.Push(mHeldNotes[i], false);
    }
    else if (IsNoteSounding())
    {
        mPendingNoteOffs.Push(ArpNote{mPlayingNote.mOutputNote, mPlayingNote.mSequenceVelocity, mPlayingNote.mChannel}, false);
    }
    mStepCounter = 0;
    mSounding = false;
    mPressedKeys.Clear();
    mRhythmPosition = mRhythm.empty() ? 0 : mRhythm.size() - 1;
    mBarReseter.ResetModule(full);
    ArpNoteSequence::Reset();
    mRestarted = false;
    mRestartFresh = false;
    mRestReleased = false;
}

// ---- parameters and input -----------------------------------------------------------------------

bool Arpeggiator::UpdateParameters(ProcessContext& context)
{
    EventList* const out = context.mOutputEvents;

    for (uint32_t i = 0; i < mPendingNoteOffs.Size(); ++i)
    {
        const ArpNote& note = mPendingNoteOffs[i];
        Emit(out, kMidiNoteOff, note.mChannel, note.mNote, note.mVelocity);
    }
    mPendingNoteOffs.Clear();

    if (IsParamChanged(kProgressMode) && mPatternTable.empty())
        ApplyProgressMode(static_cast<int32_t>(mParams[kProgressMode].GetPlain()));

    if (IsParamChanged(kMelodicPattern))
    {
        std::size_t index = static_cast<std::size_t>(mParams[kMelodicPattern].GetPlain());
        if (index >= mPatterns.size())
            index = 0;
        if (!mPatterns.empty())
            SelectPattern(index);
        if (index < mPatternTable.size())
        {
            const PatternTableEntry& entry = mPatternTable[index];
            ApplyProgressMode(entry.direction);
            mOctaveMode = entry.octaveArrangement;
            mOrderMode = entry.noteOrder;
        }
        Restart();
        RebuildKeepPosition(false);
    }

    if (IsParamChanged(kOctaveMode) && mPatternTable.empty())
    {
        mOctaveMode = static_cast<int32_t>(mParams[kOctaveMode].GetPlain());
        RebuildKeepPosition(false);
    }

    if (IsParamChanged(kPatternRepeat))
    {
        const float m7 = context.mNumInputs >= 8 ? InputValue(context, kInputPatternRepeat) : 0.0f;
        const ModuleParam& param = mParams[kPatternRepeat];
        const uint32_t passes =
            static_cast<uint32_t>(param.NormalizedToPlain(ClampUnit(mParams[kPatternRepeat].GetNormalized() + m7)));
        mPassLimitSet = passes > 0;
        mPassLimit = passes;
    }

    const float m3 = context.mNumInputs >= 4 ? InputValue(context, kInputSpread) : 0.0f;
    if (IsParamChanged(kSpread) || m3 != mLastSpreadMod)
    {
        ModuleParam& param = mParams[kSpread];
        const float spread = param.NormalizedToPlain(ClampUnit(param.GetNormalized() + m3));
        mOctaveCount = static_cast<uint8_t>(std::ceil(spread));
        mSpread = spread;
        mRebuildPending = true;
        mLastSpreadMod = m3;
    }

    if (IsParamChanged(kOffOn))
    {
        const int32_t value = static_cast<int32_t>(mParams[kOffOn].GetPlain());
        if (value != mActive)
        {
            mActive = value;
            if (value == 0)
            {
                if (CanPlay() && mSounding)
                    EmitSoundingNoteOff(out);
                for (uint32_t i = 0; i < mHeldNotes.Size(); ++i)
                    Emit(out, kMidiNoteOn, mHeldNotes[i].mChannel, mHeldNotes[i].mNote, mHeldNotes[i].mVelocity);
            }
            else
            {
                for (uint32_t i = 0; i < mHeldNotes.Size(); ++i)
                    Emit(out, kMidiNoteOff, mHeldNotes[i].mChannel, mHeldNotes[i].mNote, mHeldNotes[i].mVelocity);
                mBarReseter.ResetModule(false);
            }
            ResetState(false);
        }
    }

    const bool hold = mParams[kHold].GetNormalized() > 0.5f;
    if ((IsParamChanged(kHold) && hold != mHoldOn) || IsParamChanged(kHoldMode))
    {
        mHoldOn = hold;
        mHoldAddMode = mParams[kHoldMode].GetPlain() == 1.0f;
        if (mHoldOn)
        {
            RebuildFromPressedKeys();
        }
        else
        {
            if (mActive == 0)
                ReleaseLatchedNotes(out);
            if (mHoldAddMode)
                mPressedKeys.Clear();
            RebuildFromPressedKeys();
            if (mActive != 0 && mSounding)
            {
                bool pressed = false;
                for (uint32_t i = 0; i < mPressedKeys.Size() && !pressed; ++i)
                    pressed = mPressedKeys[i].mNote == mPlayingNote.mSequenceNote;
                if (!pressed)
                    EmitSoundingNoteOff(out);
            }
        }
    }

    if (IsParamChanged(kHoldMode))
    {
        mHoldModeChanged = true;
        mLastPlaying = false;
        ResetState(false);
        if (mActive == 0)
        {
            for (uint32_t i = 0; i < mHeldNotes.Size(); ++i)
                mPendingNoteOffs.Push(mHeldNotes[i], false);
        }
        else if (IsNoteSounding())
        {
            mPendingNoteOffs.Push(ArpNote{mPlayingNote.mOutputNote, mPlayingNote.mSequenceVelocity, mPlayingNote.mChannel},
                                  false);
        }
        mSounding = false;
        mStepCounter = 0;
        mPressedKeys.Clear();
        mRhythmPosition = mRhythm.empty() ? 0 : mRhythm.size() - 1;
        mBarReseter.ResetModule(false);
        ArpNoteSequence::Reset();
        mRestarted = false;
        mRestartFresh = false;
        mRestReleased = false;
    }

    if (IsParamChanged(kRepeatNote))
    {
        const uint32_t repeat = std::max<uint32_t>(1u, static_cast<uint32_t>(mParams[kRepeatNote].GetPlain()));
        mRepeatNote = static_cast<uint8_t>(repeat);
        mRepeatCount = repeat;
        mOffset = mStartOffset / repeat;
    }

    if (IsParamChanged(kBarRetrigRates))
        mBarReseter.SetPlainValue(kRateSynced, mParams[kBarRetrigRates].GetPlain());

    if (IsParamChanged(kPitchScale) || IsParamChanged(kUserScale))
    {
        const uint32_t index = static_cast<uint32_t>(mParams[kPitchScale].GetPlain());
        const int32_t mask = index < mScaleMasks.size() ? mScaleMasks[index]
                                                         : static_cast<int32_t>(mParams[kUserScale].GetPlain());
        mScale.Build(mask);
    }

    mLastCycleCount = CycleBuffer() != nullptr ? CycleBuffer()[0] : 0.0f;
    mRandomAmount = mParams[kRandomAmount].GetModulatedValue(context, kInputRandom);
    {
        const float g = mParams[kGate].GetNormalized();
        const float a = 0.75f * mGateRandom * mRandomAmount;
        const float shaped = g > mGateRandomThreshold ? g - a * g : g + a * (1.0f - g);
        const float m1 = context.mNumInputs > 1 ? InputValue(context, kInputGate) : 0.0f;
        mGateLength = mParams[kGate].NormalizedToPlain(ClampUnit(shaped + m1));
    }

    if (context.mInputEvents != nullptr)
    {
        for (const EngineEvent& event : *context.mInputEvents)
        {
            if (event.mKind != Norvane::Processor::kEngineEventMidi)
                continue;
            const uint8_t type = event.mStatus & 0xF0;
            if (type != kMidiNoteOn && type != kMidiNoteOff)
                continue;
            if (type == kMidiNoteOn && event.mData2 > 0)
                NoteOn(out, context, event.mData1 & 0x7F, event.mData2 & 0x7F, event.mStatus & 0x0F);
            else
                NoteOff(event, out, false);
        }
    }

    if (static_cast<int32_t>(mParams[kRetrigMode].GetPlain()) == kRetrigByBar &&
        mParams[kOffOn].GetNormalized() > 0.5f)
    {
        ProcessContext barContext = context;
        barContext.mInputs = nullptr;
        barContext.mNumInputs = 0;
        barContext.mOutputs = nullptr;
        barContext.mNumOutputs = 0;
        dsp::RunModule(mBarReseter, barContext);
        if (mBarReseter.GetResetFlag() && !mSequence.empty() && CanPlay() && !mNoteOnThisBlock)
        {
            ResetState(false);
            mForceRelease = true;
        }
    }

    mNoteOnThisBlock = false;
    if (!mUseTempoOverride)
        return IGenerator::UpdateParameters(context);
    ProcessContext tempoContext = context;
    tempoContext.mTempo = mTempoOverride;
    return IGenerator::UpdateParameters(tempoContext);
}

void Arpeggiator::NoteOn(EventList* out, const ProcessContext& context, uint8_t note, uint8_t velocity, uint8_t channel)
{
    const bool on = mActive != 0;

    // The key was pressed again before its deferred release took effect.
    if (mSounding && mHasCurrent && mDeferredNoteOff &&
        mPlayingNote.mSequenceNote == note + 12 * mCurrentEntry.mOctaveIndex && note == mDeferredEvent.mData1 &&
        channel == (mDeferredEvent.mStatus & 0x0F))
    {
        mDeferredNoteOff = false;
        return;
    }

    if (static_cast<int32_t>(mParams[kRetrigMode].GetPlain()) == kRetrigByNewNote)
        mRetrigOnNextStep = true;

    if (mPressedKeys.IsEmpty())
    {
        if (!mHoldOn || mSequence.empty() || PassLimitReached() || mHoldModeChanged)
        {
            // A note an exhausted or latched phrase still holds (gate 1) is ended before the state
            // forgets it, or it would never get its note-off.
            if (mSounding)
                EmitSoundingNoteOff(out);
            ResetState(false);
            mBarReseter.ResetModule(false);
            mNoteOnThisBlock = true;
            mSounding = false;
            mHoldModeChanged = false;
            ApplyStartOffset(context);
            ArpNoteSequence::Reset();
        }
        if (mHoldOn && on)
            mHeldNotes.Clear();
    }

    if (!on)
        Emit(out, kMidiNoteOn, channel, note, velocity);

    const int32_t allow = static_cast<int32_t>(mParams[kAllowDuplicatedNotes].GetPlain());
    const bool duplicatesAllowed = allow == 1 || (allow == 2 && !on) || mHoldAddMode;
    const int32_t held = mHeldNotes.FindKey(note, channel);
    if (duplicatesAllowed || held == NoteStack::kNotFound)
    {
        mHeldNotes.Push(ArpNote{note, velocity, channel}, true);
        RebuildKeepPosition(true);
    }
    else
    {
        mHeldNotes[static_cast<uint32_t>(held)].mVelocity = velocity;
    }

    mPressedKeys.Push(ArpNote{note, velocity, channel}, false);
}

void Arpeggiator::NoteOff(const EngineEvent& event, EventList* out, bool fromStep)
{
    const bool on = mActive != 0;
    const uint8_t note = event.mData1 & 0x7F;
    const uint8_t velocity = event.mData2 & 0x7F;
    const uint8_t channel = event.mStatus & 0x0F;
    const int32_t key = mPressedKeys.FindKey(note, channel);

    if (!mHoldOn && key != NoteStack::kNotFound && mSounding && mHasCurrent &&
        mPlayingNote.mSequenceNote == mPressedKeys[static_cast<uint32_t>(key)].mNote + 12 * mCurrentEntry.mOctaveIndex)
    {
        if (mRepeatIndex != 0 && on)
        {
            // The sounding key finishes its note repeats first; the release waits for the next step.
            mDeferredEvent = event;
            mDeferredNoteOff = true;
            return;
        }
        mDeferredNoteOff = false;
    }

    if (on && mHoldOn && mHoldAddMode)
        return;

    if (key != NoteStack::kNotFound)
        mPressedKeys.RemoveAt(static_cast<uint32_t>(key));
    if (mHoldOn)
        return;
    if (!on)
        Emit(out, kMidiNoteOff, channel, note, velocity);
    const int32_t held = mHeldNotes.FindKey(note, channel);
    if (held != NoteStack::kNotFound)
        mHeldNotes.RemoveAt(static_cast<uint32_t>(held));
    RebuildKeepPosition(true);
    if (mSounding && mHeldNotes.IsEmpty() && !fromStep)
        EmitSoundingNoteOff(out, velocity);
}

void Arpeggiator::RebuildFromPressedKeys()
{
    mHeldNotes.Clear();
    for (uint32_t i = 0; i < mPressedKeys.Size(); ++i)
    {
        const ArpNote& key = mPressedKeys[i];
        const int32_t held = mHeldNotes.FindKey(key.mNote, key.mChannel);
        if (held != NoteStack::kNotFound)
            mHeldNotes[static_cast<uint32_t>(held)].mVelocity = key.mVelocity;
        else
            mHeldNotes.Push(key, true);
    }
    RebuildKeepPosition(false);
}

void Arpeggiator::ReleaseLatchedNotes(EventList* out)
{
    const int32_t allow = static_cast<int32_t>(mParams[kAllowDuplicatedNotes].GetPlain());
    bool counted[128] = {};
    for (uint32_t i = 0; i < mHeldNotes.Size(); ++i)
    {
        const ArpNote& held = mHeldNotes[i];
        if (mPressedKeys.FindNote(held.mNote) == NoteStack::kNotFound)
        {
            Emit(out, kMidiNoteOff, held.mChannel, held.mNote, held.mVelocity);
            continue;
        }
        if (allow == 0)
            continue;
        if (mNoteHelper != nullptr)
        {
            // The key is still down: keep one voice of the note, release its duplicates.
            if (counted[held.mNote])
                continue;
            counted[held.mNote] = true;
            const uint8_t playing = mNoteHelper->CountPlaying(held.mNote);
            for (uint8_t c = 1; c < playing; ++c)
                Emit(out, kMidiNoteOff, held.mChannel, held.mNote, held.mVelocity);
        }
        else
        {
            bool later = false;
            for (uint32_t j = i + 1; j < mHeldNotes.Size() && !later; ++j)
                later = mHeldNotes[j].mNote == held.mNote;
            if (later)
                Emit(out, kMidiNoteOff, held.mChannel, held.mNote, held.mVelocity);
        }
    }
}

// ---- the block ----------------------------------------------------------------------------------

bool Arpeggiator::Render(ProcessContext& context)
{
    EventList* const out = context.mOutputEvents;
    const bool on = mActive != 0;
    const float phase = PhaseBuffer()[0];
    const float trigger = TriggerBuffer()[0];
    const float cycle = CycleBuffer()[0];

    if (IsFirstBlock() && mSounding)
    {
        EmitSoundingNoteOff(out);
        mSounding = false;
    }

    if (mRestarted && !mRestartFresh)
        mRestarted = false;
    mRestartFresh = false;

    if (on && mSounding && !mNoteOffSent && mGateLength < 1.0f &&
        (mGateLength <= 0.0f || mGateLength < phase || cycle != mLastCycleCount))
    {
        EmitSoundingNoteOff(out);
        SetNoMidiNote();
    }

    if (on && trigger > 0.0f)
    {
        if (mRebuildPending)
        {
            RebuildKeepPosition(false);
            mRebuildPending = false;
        }
        if (CanPlay())
        {
            const uint32_t r1 = Xorshift(mRandomState);
            const uint32_t r2 = Xorshift(r1);
            mRandomState = r2;
            mGateRandom = static_cast<float>(r1) * kTwoToMinus32;
            mGateRandomThreshold = static_cast<float>(r2) * kTwoToMinus32;

            const int32_t retrigMode = static_cast<int32_t>(mParams[kRetrigMode].GetPlain());
            const std::size_t stepIndex = std::min<std::size_t>(
                static_cast<std::size_t>(mParams[kStepRetrigRates].GetPlain()), mStepRetrigTable.size() - 1);
            if ((retrigMode == kRetrigBySteps && mStepCounter >= static_cast<uint32_t>(mStepRetrigTable[stepIndex])) ||
                mRetrigOnNextStep)
            {
                Restart();
                mRetrigOnNextStep = false;
            }
            ++mStepCounter;

            bool plays = true;
            if (!mRhythm.empty())
            {
                mRhythmPosition = (mRhythmPosition + 1) % mRhythm.size();
                plays = mRhythm[mRhythmPosition] == 1;
            }
            SetOutput(kCurrentStepPhaseInRhythmicPattern,
                      mRhythm.empty() ? kNoRhythmPhase : static_cast<float>(mRhythmPosition) + phase);

            if (plays)
            {
                mRestReleased = false;
                if (mDeferredNoteOff)
                    NoteOff(mDeferredEvent, out, true);
                if (mSounding && ((mGateLength == 1.0f && !mNoteOffSent) || mForceRelease))
                {
                    EmitSoundingNoteOff(out);
                    SetNoMidiNote();
                    mForceRelease = false;
                }
                if (CanPlay())
                    PlayNextNote(out, context);
            }
            else
            {
                SetNoMidiNote();
                if (mGateLength == 1.0f && mSounding && !mRestReleased)
                    EmitSoundingNoteOff(out);
                mRestReleased = true;
            }
            return true;
        }
    }

    SetOutput(kCurrentStepPhaseInRhythmicPattern, on && !mHeldNotes.IsEmpty() && !mRhythm.empty()
                                                      ? static_cast<float>(mRhythmPosition) + phase
                                                      : kNoRhythmPhase);
    if (!mSounding)
        SetNoMidiNote();
    return true;
}

void Arpeggiator::PlayNextNote(EventList* out, const ProcessContext& context)
{
    ApplyStartOffset(context);

    uint32_t index = 0;
    if (mPosition != -1)
    {
        index = (static_cast<uint32_t>(mPosition) + mOffset) % mLength;
        // The re-shuffling pattern draws a new order at every pass.
        if (index == 0 && mRepeatIndex == 0 && mCurrentPatternId == kReshufflingPatternId)
            RebuildKeepPosition(false);
    }
    if (mRepeatIndex == 0 || mPosition == -1)
    {
        index = NextIndex();
        mPosition %= static_cast<int32_t>(mLength);
    }
    mRepeatIndex = (mRepeatIndex + 1) % mRepeatCount;
    if (index >= mSequence.size())
        return;

    const SequenceEntry entry = mSequence[index];
    mCurrentEntry = entry;
    mHasCurrent = true;

    int32_t shift = 0;
    uint32_t s = NextRandom();
    if (static_cast<float>(s) * kTwoToMinus32 < mRandomAmount * 0.33333334f)
    {
        const int32_t octaves = mOctaveCount;
        s = NextRandom();
        const int32_t amount = static_cast<int32_t>(
            std::roundf(static_cast<float>(octaves - 1) * mRandomAmount * static_cast<float>(s) * kTwoToMinus33));
        s = NextRandom();
        int32_t j = static_cast<float>(s) * kTwoToMinus31 > 1.0f ? amount + 1 : -amount - 1;
        j += entry.mOctaveIndex;
        if (j < octaves)
        {
            if (j < 0)
                j += octaves;
            shift = (j - entry.mOctaveIndex) * 12;
        }
        else
        {
            shift = (j - octaves - entry.mOctaveIndex) * 12;
        }
    }

    const int32_t transpose = static_cast<int32_t>(mParams[kTranspose].GetModulatedValue(context, kInputTranspose));
    const int32_t note = std::clamp(transpose + entry.mNote + shift, 0, 127);

    const int32_t root = static_cast<int32_t>(mParams[kScaleRootNote].GetPlain());
    const int32_t distance = ((note - root + 12) % 12 + 12) % 12;
    const int32_t outputNote =
        std::clamp(static_cast<int32_t>(mScale.Lookup(static_cast<float>(distance))) + note - distance, 0, 127);

    const float velocityAmount = mParams[kVelocityAmount].GetModulatedValue(context, kInputVelocity);
    const float shaped = std::roundf((1.0f - std::fabs(velocityAmount)) * static_cast<float>(entry.mVelocity - 1) +
                                     std::max(velocityAmount, 0.0f) * 126.0f);
    s = NextRandom();
    const float g = (static_cast<float>(s) * kTwoToMinus31 - 1.0f) * mRandomAmount;
    const int32_t shapedByte = static_cast<int32_t>(shaped + 1.0f) % 256;
    const float randomised =
        std::roundf((1.0f - std::fabs(g)) * static_cast<float>(shapedByte - 1) + std::max(g, 0.0f) * 126.0f);
    const uint8_t velocity = static_cast<uint8_t>(static_cast<int32_t>(randomised + 1.0f) & 0x7F);

    Emit(out, kMidiNoteOn, entry.mChannel, static_cast<uint8_t>(outputNote), velocity);
    SetOutput(kCurrentMIDINote, static_cast<float>(outputNote));

    mSounding = true;
    mPlayingNote = PlayingNote{entry.mNote, entry.mVelocity, entry.mChannel, static_cast<uint8_t>(outputNote)};
    mNoteOffSent = false;
}

} // namespace Norvane::engine
