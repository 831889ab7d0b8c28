#include "wrapperlib/src/NorvaneProcessor/ProcessDataQueues.h"

#include <cstring>
#include <new>

namespace Norvane::WrapperLib {

ProcessDataQueues::Pointer ProcessDataQueues::Create()
{
    constexpr std::align_val_t alignment{alignof(ProcessDataQueues)};
    void* raw = ::operator new(sizeof(ProcessDataQueues), alignment);
    std::memset(raw, 0, sizeof(ProcessDataQueues));
    try
    {
        return Pointer(new (raw) ProcessDataQueues());
    }
    catch (...)
    {
        ::operator delete(raw, alignment);
        throw;
    }
}

void ProcessDataQueues::Deleter::operator()(ProcessDataQueues* queues) const
{
    queues->~ProcessDataQueues();
    ::operator delete(static_cast<void*>(queues), std::align_val_t{alignof(ProcessDataQueues)});
}

void ProcessDataQueues::FreeMessageBytes(const Processor::ParameterDataPacket& packet)
{
    delete[] static_cast<const uint8_t*>(packet.mData);
}

void ProcessDataQueues::ClearSlot(uint32_t slot, bool withMidi)
{
    SlotQueues& queues = mSlots[slot];
    queues.mMessageInputQueue.consume_all([](const Processor::ParameterDataPacket& p) { FreeMessageBytes(p); });
    queues.mReleaseQueue.consume_all([](const Processor::ParameterDataPacket& p) { FreeMessageBytes(p); });
    const auto drop = [](const auto&) {};
    queues.mParamInputQueue.consume_all(drop);
    queues.mForwardQueue.consume_all(drop);
    queues.mParamOutputQueue.consume_all(drop);
    MessageOutputQueue::Record record;
    while (queues.mMessageOutputQueue.Pop(record))
        queues.mMessageOutputQueue.Release(record);
    if (withMidi)
    {
        queues.mGuiMidiQueue.consume_all(drop);
        queues.mPendingMidiQueue.consume_all(drop);
    }
}

void ProcessDataQueues::ResizeFeedbackStreams(uint32_t slot, uint32_t count, float sampleRate)
{
    std::vector<ProcessDataBuffer>& streams = mSlots[slot].mFeedbackStreams;
    streams.resize(count);
    for (ProcessDataBuffer& buffer : streams)
        buffer.SetSampleRate(sampleRate);
}

} // namespace Norvane::WrapperLib
