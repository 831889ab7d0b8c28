#include "engine/voices/IVoiceManager.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace Norvane::engine {

template <uint32_t N, typename V, uint32_t R>
IVoiceManager<N, V, R>::IVoiceManager() : mCpuLimiter(this)
{
    mActiveVoices.reserve(kNumVoices);
    mVoiceIndices.reserve(kNumVoices);
    mDeferredNotes.reserve(kNumVoices);
    mOverBudgetVoices.reserve(kNumVoices);
    for (uint32_t v = 0; v < mVoiceCount; ++v)
        mVoiceIndices.push_back(v);
}

// ---------------------------------------------------------------------------------------------
// Counts and simple operations

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::KillVoice(uint32_t voice)
{
    StopVoiceAndMark(voice);
}

template <uint32_t N, typename V, uint32_t R>
uint32_t IVoiceManager<N, V, R>::GetActiveVoiceCount() const
{
    return static_cast<uint32_t>(mActiveVoices.size());
}

template <uint32_t N, typename V, uint32_t R>
uint32_t IVoiceManager<N, V, R>::GetRunningVoiceCount() const
{
    return static_cast<uint32_t>(mActiveVoices.size() + mOverBudgetVoices.size());
}

template <uint32_t N, typename V, uint32_t R>
uint32_t IVoiceManager<N, V, R>::GetWaitingNoteCount() const
{
    uint32_t waiting = 0;
    for (const PendingNote& pending : mPending)
        waiting += pending.mUsed ? 1 : 0;
    return waiting + static_cast<uint32_t>(mDeferredNotes.size());
}

template <uint32_t N, typename V, uint32_t R>
TuningClient* IVoiceManager<N, V, R>::GetNoteFilter()
{
    return nullptr;
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::Reset()
{
    mActiveVoices.clear();
    mRoundRobin = 0;
    for (Voice& voice : mVoices)
        voice = Voice{};
    for (PendingNote& pending : mPending)
        pending = PendingNote{};
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::ClearHeldNotes() noexcept
{
    mHeldCount = 0;
    std::fill(std::begin(mPressCount), std::end(mPressCount), uint8_t{0});
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::StopVoiceAndMark(uint32_t voice)
{
    StopVoice(voice);
    mVoices[voice].mStopping = true;
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::InsertActive(uint32_t voice)
{
    const auto position = std::lower_bound(mActiveVoices.begin(), mActiveVoices.end(), voice);
    if (position != mActiveVoices.end() && *position == voice)
        return;
    mActiveVoices.insert(position, voice);
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::RemoveActive(uint32_t voice) noexcept
{
    const auto position = std::lower_bound(mActiveVoices.begin(), mActiveVoices.end(), voice);
    if (position != mActiveVoices.end() && *position == voice)
        mActiveVoices.erase(position);
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::InsertOverBudget(uint32_t voice)
{
    const auto position = std::lower_bound(mOverBudgetVoices.begin(), mOverBudgetVoices.end(), voice);
    if (position != mOverBudgetVoices.end() && *position == voice)
        return;
    mOverBudgetVoices.insert(position, voice);
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::PushDeferred(const Note& note)
{
    if (mDeferredNotes.size() < kNumVoices)
        mDeferredNotes.push_back(note);
}

template <uint32_t N, typename V, uint32_t R>
bool IVoiceManager<N, V, R>::AnyKeyDown() const noexcept
{
    return std::any_of(std::begin(mPressCount), std::end(mPressCount), [](uint8_t count) { return count != 0; });
}

// ---------------------------------------------------------------------------------------------
// Note messages

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::HandleNoteEvent(const Norvane::Processor::EngineEvent& event)
{
    const uint8_t kind = event.mStatus & 0xF0;
    if (kind != 0x80 && kind != 0x90)
        return;
    // MIDI data bytes are 7-bit; anything else is a corrupt message and would index past the
    // 128-entry note arrays.
    if (event.mData1 >= kNumNotes || event.mData2 >= 128)
        return;

    Note note{};
    note.mNote = event.mData1;
    note.mVelocity = event.mData2;
    note.mChannel = static_cast<uint8_t>(event.mStatus & 0x0F);
    note.mRetry = 0;

    if (kind == 0x90 && event.mData2 > 0)
    {
        if (const TuningClient* filter = GetNoteFilter(); filter && filter->ShouldFilterNote(note.mNote, note.mChannel))
            return;
        bool held = false;
        for (uint64_t k = 0; k < mHeldCount; ++k)
            held = held || mHeldNotes[k].mNote == note.mNote;
        if (!held && mHeldCount < kNumNotes)
            mHeldNotes[mHeldCount++] = note;
        uint8_t& presses = mPressCount[note.mNote];
        if (!(mMono != 0 && presses != 0) && presses < 0xFF)
            ++presses;
        NoteOn(note);
        return;
    }

    if (mPressCount[note.mNote] > 0)
        --mPressCount[note.mNote];
    for (uint64_t k = 0; k < mHeldCount; ++k)
    {
        if (mHeldNotes[k].mNote != note.mNote)
            continue;
        std::copy(mHeldNotes + k + 1, mHeldNotes + mHeldCount, mHeldNotes + k);
        --mHeldCount;
        break;
    }
    NoteOff(note);
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::NoteOn(const Note& note)
{
    if (mMono != 0)
        MonoNoteOn(note);
    else
        PolyNoteOn(note);
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::NoteOff(const Note& note)
{
    if (mMono != 0)
        MonoNoteOff(note);
    else
        PolyNoteOff(note);
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::PolyNoteOn(const Note& note)
{
    uint32_t decision = 0;
    bool foundSameNote = false;
    uint32_t group = 0;

    if (mReuseSameNote == 1)
    {
        // A note already sounding retriggers its own voice once that voice has stopped.
        for (uint32_t i = 0; i < mVoiceCount; ++i)
        {
            const uint32_t g = GroupStart(i);
            const Voice& voice = mVoices[g];
            if (voice.mActive && voice.mInfo.mNote == note.mNote && !voice.mStopping)
            {
                StopAndQueue(g, note);
                return;
            }
        }
        decision = mCpuLimiter.Decide(note.mRetry != 0);
        if (decision == 0)
        {
            // Prefer the free voice that last played this note; it does not advance the rotation.
            for (uint32_t i = 0; i < mVoiceCount; ++i)
            {
                const uint32_t g = GroupStart(i);
                if (!mVoices[g].mActive && mVoices[g].mLastNote == note.mNote)
                {
                    foundSameNote = true;
                    group = g;
                    --mRoundRobin;
                    break;
                }
            }
        }
    }
    else
    {
        decision = mCpuLimiter.Decide(false);
    }

    if (foundSameNote)
    {
        if (GroupFits(group))
        {
            StartWithDecision(decision, group, note);
            return;
        }
    }
    else if (decision != 3)
    {
        for (uint32_t i = 0; i < mVoiceCount; ++i)
        {
            const uint32_t g = GroupStart((mRoundRobin + i) % mVoiceCount);
            if (mVoices[g].mActive)
                continue;
            if (GroupFits(g))
            {
                StartWithDecision(decision, g, note);
                return;
            }
            break;
        }
    }
    StealVoiceForNote(note);
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::StartWithDecision(uint32_t decision, uint32_t voice, const Note& note)
{
    switch (decision)
    {
    case 0:
        AssignGroup(voice, note, false);
        break;
    case 1:
        AssignGroup(voice, note, false);
        RemoveActive(voice);
        InsertOverBudget(voice);
        break;
    case 2:
        PushDeferred(note);
        break;
    default:
        break;
    }
}

template <uint32_t N, typename V, uint32_t R>
uint32_t IVoiceManager<N, V, R>::FindStealCandidate()
{
    constexpr uint32_t kNone = ~uint32_t{0};
    uint32_t released = kNone;
    uint32_t overall = kNone;
    const auto replaces = [this](uint32_t voice, uint32_t candidate) {
        if (candidate == kNone || mVoices[voice].mStartStamp < mVoices[candidate].mStartStamp)
            return true;
        return mUnisonSize > 1 && GroupStart(voice) == GroupStart(candidate);
    };
    for (uint32_t i = 0; i < mVoiceCount; ++i)
    {
        const Voice& voice = mVoices[i];
        if (mPending[i].mUsed || !voice.mActive || voice.mStopping)
            continue;
        if (voice.mReleased && replaces(i, released))
            released = i;
        if (replaces(i, overall))
            overall = i;
    }
    if (released != kNone)
        return released;
    return overall != kNone ? overall : 0;
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::StealVoiceForNote(const Note& note)
{
    uint32_t voice = FindStealCandidate();
    if (voice + mUnisonSize - 1 >= kNumVoices)
        voice = 0;
    StopAndQueue(voice, note);
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::StopAndQueue(uint32_t voice, const Note& note)
{
    const uint32_t g = GroupStart(voice);
    for (uint32_t i = g; i < g + mUnisonSize && i < kNumVoices; ++i)
    {
        StopVoiceAndMark(i);
        mPending[i].mNote = note;
        mPending[i].mUsed = true;
    }
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::MonoNoteOn(const Note& note)
{
    const Voice& first = mVoices[0];
    if (!first.mActive)
    {
        AssignGroup(0, note, false);
        return;
    }
    if (!first.mReleased)
    {
        // Last-note priority: the newest key takes the sounding voice over.
        if (mMonoLegato == 1)
            AssignGroup(0, note, true);
        else
            StopAndQueue(0, note);
        return;
    }
    for (uint32_t i = 0; i < mUnisonSize && i < kNumVoices; ++i)
    {
        if (IsVoiceFinished(i))
        {
            AssignVoice(i, note, false);
            ++mRoundRobin;
        }
        else
        {
            StopVoiceAndMark(i);
            mPending[i].mNote = note;
            mPending[i].mUsed = true;
        }
    }
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::PolyNoteOff(const Note& note)
{
    for (uint32_t i = 0; i < kNumVoices; ++i)
    {
        const uint32_t g = GroupStart(i);
        const Voice& voice = mVoices[g];
        if (voice.mInfo.mNote != note.mNote || !voice.mActive || voice.mReleased || voice.mStopping)
            continue;
        for (uint32_t j = g; j < g + mUnisonSize && j < kNumVoices; ++j)
        {
            mVoices[j].mInfo.mVelocity = note.mVelocity;
            ReleaseAssignedVoice(j);
        }
        return;
    }
    for (PendingNote& pending : mPending)
    {
        if (pending.mUsed && pending.mNote.mNote == note.mNote)
        {
            pending.mUsed = false;
            return;
        }
    }
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::MonoNoteOff(const Note& note)
{
    Voice& first = mVoices[0];
    if (first.mInfo.mNote != note.mNote || !first.mActive || first.mReleased)
        return;
    if (AnyKeyDown() && mHeldCount > 0)
    {
        // Back to the most recently pressed key still held.
        const Note top = mHeldNotes[mHeldCount - 1];
        first.mInfo = top;
        for (uint32_t i = 0; i < mUnisonSize && i < kNumVoices; ++i)
        {
            if (mMonoLegato == 1)
                StartVoice(i, top, true);
            else
                StopAndQueue(i, top);
        }
        return;
    }
    for (uint32_t i = 0; i < mUnisonSize && i < kNumVoices; ++i)
    {
        mVoices[i].mInfo.mVelocity = note.mVelocity;
        ReleaseAssignedVoice(i);
    }
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::AssignVoice(uint32_t voice, const Note& note, bool legato)
{
    Voice& record = mVoices[voice];
    record.mInfo = note;
    record.mActive = true;
    record.mStartStamp = mStampCounter;
    record.mReleased = false;
    record.mStopping = false;
    record.mLastNote = note.mNote;
    mPending[voice].mUsed = false;
    if (!legato)
        InsertActive(voice);
    StartVoice(voice, note, legato);
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::AssignGroup(uint32_t voice, const Note& note, bool legato)
{
    const uint32_t g = GroupStart(voice);
    for (uint32_t i = g; i < g + mUnisonSize && i < kNumVoices; ++i)
    {
        AssignVoice(i, note, legato);
        ++mRoundRobin;
    }
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::ReleaseAssignedVoice(uint32_t voice)
{
    ReleaseVoice(voice);
    mVoices[voice].mReleased = true;
}

// ---------------------------------------------------------------------------------------------
// Per-block bookkeeping

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::Update()
{
    const std::size_t deferredAtEntry = mDeferredNotes.size();

    // The walk changes the list, so it runs over a copy taken at entry.
    std::array<uint32_t, kNumVoices> walk{};
    const std::size_t walkCount = mActiveVoices.size();
    std::copy(mActiveVoices.begin(), mActiveVoices.end(), walk.begin());

    for (std::size_t k = 0; k < walkCount; ++k)
    {
        const uint32_t v = walk[k];
        if (!IsVoiceFinished(v))
            continue;
        mVoices[v].mActive = false;
        mVoices[v].mStopping = false;
        OnVoiceEnded(v);

        PendingNote& pending = mPending[v];
        if (!pending.mUsed)
        {
            RemoveActive(v);
            continue;
        }
        const Note next = pending.mNote;
        if (mPressCount[next.mNote] > 0)
        {
            switch (mCpuLimiter.Decide(true))
            {
            case 0:
                AssignVoice(v, next, false);
                break;
            case 1:
                AssignVoice(v, next, false);
                RemoveActive(v);
                InsertOverBudget(v);
                break;
            case 2:
                PushDeferred(next);
                pending.mUsed = false;
                RemoveActive(v);
                break;
            default:
                pending.mUsed = false;
                RemoveActive(v);
                StealVoiceForNote(next);
                break;
            }
            continue;
        }
        // The key came up while the note waited.
        if (mMono != 0 && !AnyKeyDown())
        {
            // A short tap in mono still sounds, with its release.
            AssignVoice(v, next, false);
            ReleaseAssignedVoice(v);
            continue;
        }
        pending.mUsed = false;
        RemoveActive(v);
    }

    for (std::size_t k = 0; k < deferredAtEntry && !mDeferredNotes.empty(); ++k)
    {
        Note note = mDeferredNotes.front();
        mDeferredNotes.erase(mDeferredNotes.begin());
        if (mPressCount[note.mNote] > 0)
        {
            note.mRetry = 1;
            NoteOn(note);
        }
    }
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::KillVoices(uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k)
        StopVoiceAndMark(FindStealCandidate());
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::ReturnProbationVoices()
{
    for (const uint32_t voice : mOverBudgetVoices)
    {
        if (mPressCount[mVoices[voice].mInfo.mNote] > 0)
            InsertActive(voice);
    }
    mOverBudgetVoices.clear();
}

// ---------------------------------------------------------------------------------------------
// Configuration

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::SetVoiceCount(uint32_t count)
{
    // A count of 0 would make the voice searches divide by zero.
    count = std::clamp<uint32_t>(count, 1, kNumVoices);
    mVoiceIndices.clear();
    for (uint32_t v = 0; v < count; ++v)
        mVoiceIndices.push_back(v);
    if (count >= mVoiceCount)
    {
        mVoiceCount = count;
        return;
    }
    mVoiceCount = count;
    std::array<uint32_t, kNumVoices> active{};
    const std::size_t activeCount = mActiveVoices.size();
    std::copy(mActiveVoices.begin(), mActiveVoices.end(), active.begin());
    for (std::size_t k = 0; k < activeCount; ++k)
        if (active[k] >= count)
            StopVoiceAndMark(active[k]);
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::SetMono(uint32_t mono)
{
    if (mMono == 1 && mono == 0)
    {
        for (uint32_t v = 1; v < mUnisonSize && v < kNumVoices; ++v)
            if (mVoices[v].mActive)
                StopVoiceAndMark(v);
    }
    else if (mMono == 0 && mono == 1)
    {
        std::array<uint32_t, kNumVoices> active{};
        const std::size_t activeCount = mActiveVoices.size();
        std::copy(mActiveVoices.begin(), mActiveVoices.end(), active.begin());
        for (std::size_t k = 0; k < activeCount; ++k)
            StopVoiceAndMark(active[k]);
        for (PendingNote& pending : mPending)
            pending.mUsed = false;
    }
    mMono = mono;
}

template <uint32_t N, typename V, uint32_t R>
void IVoiceManager<N, V, R>::SetUnisonSize(uint32_t size)
{
    // A group of 0 voices would make every group computation divide by zero.
    size = std::clamp<uint32_t>(size, 1, kNumVoices);
    if (size == mUnisonSize)
        return;
    const uint32_t oldSize = mUnisonSize;
    for (uint32_t g = 0; g < kNumVoices; g += oldSize)
    {
        if (size != 1 && !mVoices[g].mActive)
            continue;
        for (uint32_t v = g + 1; v < g + oldSize && v < kNumVoices; ++v)
            if (mVoices[v].mActive)
                StopVoiceAndMark(v);
    }
    if (size != 1)
        mRoundRobin = 0;
    mUnisonSize = static_cast<uint8_t>(size);
}

template class IVoiceManager<8, VoiceInfoT<NoteInfo>, 1>;

} // namespace Norvane::engine
