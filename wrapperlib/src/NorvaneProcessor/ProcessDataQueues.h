// ProcessDataQueues: the queues between the message thread and the threads that run the engine,
// for the four slot indexes of the plug-in object, in one zero-filled allocation.
//
// Each queue is a fixed-capacity single-producer single-consumer ring (Boost.Lockfree); a push
// into a full ring fails and leaves it unchanged, nothing blocks. Per slot index:
//
//   queue                 element              capacity  producer -> consumer
//   mMessageInputQueue    ParameterDataPacket  4096      message thread -> audio (bytes on heap)
//   mParamInputQueue      ParamInputEntry      16384     message thread -> audio
//   mForwardQueue         ForwardedParamEntry  1792      another slot's audio thread -> audio
//   mGuiMidiQueue         NorvaneMIDIPacket    1024      message thread -> audio
//   mPendingMidiQueue     NorvaneMIDIPacket    1024      audio -> audio (processor-swap deferral)
//   mMessageOutputQueue   record + byte pool   512       audio -> message thread
//   mParamOutputQueue     ParameterValuePacket 4096      audio -> message thread
//   mReleaseQueue         ParameterDataPacket  4096      audio -> message thread (frees bytes)
//
// Data messages of the message input and release queues own their bytes, allocated with
// `new uint8_t[]` (FreeMessageBytes gives them back). Besides the queues each slot index holds its
// feedback streams.
//
// Threading: Create, ClearSlot and ResizeFeedbackStreams on the message thread, ClearSlot only
// while no thread processes that slot; the queues per the table above.
#pragma once

#include "processorsdk/include/NorvaneProcessorInterface.h"
#include "wrapperlib/src/NorvaneProcessor/MessageOutputQueue.h"
#include "wrapperlib/src/NorvaneProcessor/ProcessDataBuffer.h"

#include <boost/lockfree/spsc_queue.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace Norvane::WrapperLib {

/// A value from the editor for the engine: the instrument of the slot at the time of the push.
struct ParamInputEntry
{
    uint32_t mInstrumentId = 0;
    uint32_t mParamId = 0;  ///< global parameter id
    float mValue = 0.0f;
};

/// A value another slot's engine sent to this slot.
struct ForwardedParamEntry
{
    uint32_t mParamId = 0;  ///< global parameter id
    float mValue = 0.0f;
    int32_t mSampleOffset = 0;
};

template <typename T, size_t N>
using FixedRing = boost::lockfree::spsc_queue<T, boost::lockfree::capacity<N>>;

struct SlotQueues
{
    static constexpr size_t kMessageInputCapacity = 4096;
    static constexpr size_t kParamInputCapacity = 16384;
    static constexpr size_t kForwardCapacity = 1792;
    static constexpr size_t kGuiMidiCapacity = 1024;
    static constexpr size_t kPendingMidiCapacity = 1024;
    static constexpr size_t kParamOutputCapacity = 4096;
    static constexpr size_t kReleaseCapacity = 4096;

    FixedRing<Processor::ParameterDataPacket, kMessageInputCapacity> mMessageInputQueue;
    FixedRing<ParamInputEntry, kParamInputCapacity> mParamInputQueue;
    FixedRing<ForwardedParamEntry, kForwardCapacity> mForwardQueue;
    FixedRing<Processor::NorvaneMIDIPacket, kGuiMidiCapacity> mGuiMidiQueue;
    FixedRing<Processor::NorvaneMIDIPacket, kPendingMidiCapacity> mPendingMidiQueue;
    MessageOutputQueue mMessageOutputQueue;
    FixedRing<Processor::ParameterValuePacket, kParamOutputCapacity> mParamOutputQueue;
    FixedRing<Processor::ParameterDataPacket, kReleaseCapacity> mReleaseQueue;

    std::vector<ProcessDataBuffer> mFeedbackStreams;
};

class ProcessDataQueues
{
public:
    static constexpr uint32_t kSlotCount = 4;

    struct Deleter
    {
        void operator()(ProcessDataQueues* queues) const;
    };
    using Pointer = std::unique_ptr<ProcessDataQueues, Deleter>;

    /// The block, zero-filled and then constructed: every queue and pool empty, no feedback stream.
    static Pointer Create();

    SlotQueues& Slot(uint32_t slot) { return mSlots[slot]; }

    /// Empties every queue of the slot index as its consumer would: message input and release
    /// records free their bytes, the message output queue pops and releases every record, the
    /// value queues drop their entries, and with `withMidi` the two MIDI queues drop their packets.
    void ClearSlot(uint32_t slot, bool withMidi);

    /// Keeps `count` feedback buffers for the slot index (new ones with no queue, lock 0, rate 0)
    /// and sets `sampleRate` on each.
    void ResizeFeedbackStreams(uint32_t slot, uint32_t count, float sampleRate);

    /// Frees the heap bytes of a message of the message input or release queue.
    static void FreeMessageBytes(const Processor::ParameterDataPacket& packet);

private:
    ProcessDataQueues() = default;
    ~ProcessDataQueues() = default;

    SlotQueues mSlots[kSlotCount];
};

} // namespace Norvane::WrapperLib
