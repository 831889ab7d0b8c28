// ModulatorSlotLinks<N, V, Matrix>: what the modulator slots share through their manager: the event
// pipe of every slot, for each slot the list of slots listening to its gates and voice mode, and
// the list of voices to process in the current block.
//
// The lists are fixed arrays (a slot is listened to by at most N - 1 others), so linking and
// unlinking never allocate. Iterations work on a copy of a list, because a notice may make the
// notified slot link or unlink itself while the list is being walked.
//
// Threading and real time: the engine's processing thread; nothing here allocates, locks or throws.
#pragma once

#include "engine/voices/modslots/ModulatorSlotEventPipe.h"

#include <array>
#include <cstdint>
#include <span>

namespace Norvane::engine {

/// The voices the slots process in a block: ascending, without duplicates, at most V of them.
template <uint32_t V>
struct SlotVoiceList
{
    std::array<uint32_t, V> mVoices{};
    uint32_t mCount = 0;

    std::span<const uint32_t> View() const noexcept { return {mVoices.data(), mCount}; }
    /// Inserts a voice below V keeping the order; a duplicate or a full list is ignored.
    void Insert(uint32_t voice) noexcept
    {
        if (voice >= V || mCount >= V)
            return;
        uint32_t at = 0;
        while (at < mCount && mVoices[at] < voice)
            ++at;
        if (at < mCount && mVoices[at] == voice)
            return;
        for (uint32_t k = mCount; k > at; --k)
            mVoices[k] = mVoices[k - 1];
        mVoices[at] = voice;
        ++mCount;
    }
    void Clear() noexcept { mCount = 0; }
};

template <uint32_t N, uint32_t V, typename Matrix>
class ModulatorSlotLinks
{
public:
    using EventPipe = ModulatorSlotEventPipe<N, V, Matrix>;

    /// Slot indices in the order they subscribed.
    struct SubscriberList
    {
        std::array<uint32_t, N> mSlots{};
        uint32_t mCount = 0;

        bool Contains(uint32_t slot) const noexcept
        {
            for (uint32_t k = 0; k < mCount; ++k)
                if (mSlots[k] == slot)
                    return true;
            return false;
        }
        std::span<const uint32_t> View() const noexcept { return {mSlots.data(), mCount}; }
    };

    void RegisterEventPipe(uint32_t slot, EventPipe* pipe) noexcept { mPipes[slot] = pipe; }
    EventPipe* GetEventPipe(uint32_t slot) const noexcept { return slot < N ? mPipes[slot] : nullptr; }
    const SubscriberList& GetSubscribers(uint32_t slot) const noexcept { return mSubscribers[slot]; }
    const SlotVoiceList<V>& GetVoiceList() const noexcept { return mVoiceList; }

    /// Makes `listener` listen to `source` (once), then tells every listener of `source`, the new
    /// one included, the voice mode of `source`.
    void Subscribe(uint32_t source, uint32_t listener) noexcept
    {
        if (source >= N || listener >= N || source == listener)
            return;
        SubscriberList& list = mSubscribers[source];
        if (!list.Contains(listener) && list.mCount < N)
            list.mSlots[list.mCount++] = listener;
        EventPipe* pipe = mPipes[source];
        if (pipe != nullptr)
            NotifyPolyphony(source, pipe->IsPolyphonic());
    }

    /// Removes `listener` from every list.
    void Unsubscribe(uint32_t listener) noexcept
    {
        for (SubscriberList& list : mSubscribers)
        {
            for (uint32_t k = 0; k < list.mCount; ++k)
            {
                if (list.mSlots[k] != listener)
                    continue;
                for (uint32_t j = k + 1; j < list.mCount; ++j)
                    list.mSlots[j - 1] = list.mSlots[j];
                --list.mCount;
                break;
            }
        }
    }

    /// Tells every listener of `slot` its new voice mode.
    void NotifyPolyphony(uint32_t slot, bool polyphonic) noexcept
    {
        const SubscriberList listeners = mSubscribers[slot];
        for (const uint32_t listener : listeners.View())
            if (EventPipe* pipe = mPipes[listener])
                pipe->OnSourcePolyphonyChanged(slot, polyphonic);
    }

    /// The shared gate of every listener of `slot` receives value.
    void Broadcast(uint32_t slot, float value) noexcept
    {
        const SubscriberList listeners = mSubscribers[slot];
        for (const uint32_t listener : listeners.View())
            if (EventPipe* pipe = mPipes[listener])
                pipe->OnGate(value);
    }

    /// The gate of voice `voice` of every listener of `slot` receives value.
    void BroadcastVoice(uint32_t slot, uint32_t voice, float value) noexcept
    {
        const SubscriberList listeners = mSubscribers[slot];
        for (const uint32_t listener : listeners.View())
            if (EventPipe* pipe = mPipes[listener])
                pipe->OnVoiceGate(voice, value);
    }

protected:
    std::array<EventPipe*, N> mPipes{};
    std::array<SubscriberList, N> mSubscribers{};
    SlotVoiceList<V> mVoiceList;
};

} // namespace Norvane::engine
