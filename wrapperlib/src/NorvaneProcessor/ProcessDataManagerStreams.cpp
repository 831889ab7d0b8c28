// ProcessDataManager: the data messages and feedback streams of a slot's set-up and tear-down
// (audio or slot thread).
#include "wrapperlib/src/NorvaneProcessor/ProcessDataManager.h"

#include "basictools/log/CLog.h"

#include <algorithm>

namespace Norvane::WrapperLib {

void ProcessDataManager::TakeDataMessages(uint32_t slot, ProcessDataWithBuffers& data)
{
    SlotQueues& queues = mQueues->Slot(slot);
    Processor::ParameterDataPacket* list = data.DataParameters();
    // Every record taken here goes to the release queue at the tear-down; taking more than it can
    // hold would leave bytes nobody frees.
    const size_t releaseRoom = queues.mReleaseQueue.write_available();
    Processor::ParameterDataPacket message;
    while (data.mNumDataPackets < ProcessDataWithBuffers::kDataParameterCapacity &&
           data.mNumDataPackets < releaseRoom && queues.mMessageInputQueue.pop(message))
    {
        list[data.mNumDataPackets] = message;
        ++data.mNumDataPackets;
    }
}

void ProcessDataManager::ReleaseDataMessages(uint32_t slot, ProcessDataWithBuffers& data)
{
    SlotQueues& queues = mQueues->Slot(slot);
    const Processor::ParameterDataPacket* list = data.DataParameters();
    for (uint32_t i = 0; i < data.mNumDataPackets; ++i)
    {
        // TakeDataMessages keeps the list within the release queue's room, so this push only
        // fails when two records of one slot index took messages in the same block; the bytes
        // are then lost rather than freed on the audio thread.
        queues.mReleaseQueue.push(list[i]);
    }
    data.mNumDataPackets = 0;
}

void ProcessDataManager::WriteFeedbackStreams(uint32_t slot, const ProcessDataWithBuffers& data,
                                              uint32_t feedbackCount)
{
    std::vector<ProcessDataBuffer>& streams = mQueues->Slot(slot).mFeedbackStreams;
    if (feedbackCount > streams.size())
    {
        CLog::Log("param", CLog::Error, "Too many feedback streams in the engine");
        return;
    }
    if (data.mFeedbackBuffers == nullptr)
        return;
    for (uint32_t channel = 0; channel < feedbackCount; ++channel)
    {
        ProcessDataBuffer& stream = streams[channel];
        const float* samples = data.mFeedbackBuffers[channel];
        if (samples == nullptr || !stream.TryLock())
            continue;
        if (ProcessDataBuffer::SampleQueue* queue = stream.Queue())
        {
            const size_t count = std::min<size_t>(queue->write_available(), data.mNumFrames);
            queue->push(samples, count);
        }
        stream.Unlock();
    }
}

} // namespace Norvane::WrapperLib
