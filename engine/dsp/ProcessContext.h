#pragma once
// ProcessContext: the record every module's UpdateParameters and Process receive for one block.
//
// The processor adapter fills one on the stack for each engine block from the host's process
// data; a container that runs its members with other buffers or another block length copies the
// context by value and replaces those fields, keeping every other field. A module reads only as
// many input buffers as its input count and writes only as many output buffers as its output
// count. An input buffer that can carry modulation is preceded in memory by one float, the
// modulation marker: non-zero while the channel is connected or modulated this block; a null
// pointer or a zero marker means the channel is inactive.
//
// EventList is the engine's list of events for one block (the MIDI input queue and the MIDI
// output lists): a count and 256 fixed entries. Appending to a full list drops the new entry
// silently. Everything here is plain data and real-time safe.

#include <cstddef>
#include <cstdint>

#include "processorsdk/include/EngineEvent.h"

namespace Norvane::dsp {

using Norvane::Processor::EngineEvent;

struct EventList
{
    static constexpr uint32_t kCapacity = 256;

    uint32_t mCount = 0;
    EngineEvent mEvents[kCapacity] = {};

    /// Appends a copy of the event; returns false (and drops it) when the list is full.
    bool Push(const EngineEvent& event) noexcept
    {
        if (mCount >= kCapacity)
            return false;
        mEvents[mCount++] = event;
        return true;
    }
    /// Appends a MIDI event {kind 1, sample offset, three bytes}; false when the list is full.
    bool PushMidi(uint8_t status, uint8_t data1, uint8_t data2, uint32_t sampleOffset = 0) noexcept
    {
        EngineEvent event;
        event.mKind = Norvane::Processor::kEngineEventMidi;
        event.mSampleOffset = sampleOffset;
        event.mStatus = status;
        event.mData1 = data1;
        event.mData2 = data2;
        return Push(event);
    }
    void Clear() noexcept { mCount = 0; }
    bool IsFull() const noexcept { return mCount >= kCapacity; }
    uint32_t Size() const noexcept { return mCount; }
    const EngineEvent* begin() const noexcept { return mEvents; }
    const EngineEvent* end() const noexcept { return mEvents + mCount; }
};
static_assert(sizeof(EventList) == 4 + 256 * sizeof(EngineEvent), "count followed by 256 events");

struct ProcessContext
{
    float** mInputs = nullptr;          ///< input channel buffers, mNumInputs of them
    float** mExtraBuffers = nullptr;    ///< extra (side-chain) input buffers
    float** mOutputs = nullptr;         ///< output channel buffers, mNumOutputs of them
    float** mFeedbackBuffers = nullptr; ///< feedback output buffers
    EventList* mInputEvents = nullptr;  ///< the block's MIDI input (the adapter's input queue)
    EventList* mOutputEvents = nullptr; ///< MIDI the tree emits this block
    uint32_t mNumInputs = 0;
    uint32_t mNumExtraBuffers = 0;
    uint32_t mNumOutputs = 0;
    uint32_t mNumFeedbackBuffers = 0;
    uint32_t mNumSamples = 0;  ///< block length: a multiple of 4, at least 4, at most the prepared size
    float mTempo = 120.0f;     ///< host tempo in beats per minute
    float mSongPosition = 0.0f;  ///< song position in quarter notes at the block start; negative without a position
    uint8_t mPlaying = 0;        ///< host transport playing
    uint32_t mOffline = 0;       ///< 1 while the host renders offline
    uint32_t mHostValueA = 0;    ///< passed on from the host unchanged
    float mHostValueB = 0.0f;    ///< passed on from the host unchanged
};

/// Input channel `index` of the context, or null when the context has no channel there.
inline float* InputOrNull(const ProcessContext& context, uint32_t index) noexcept
{
    return (context.mInputs != nullptr && index < context.mNumInputs) ? context.mInputs[index] : nullptr;
}

}  // namespace Norvane::dsp
