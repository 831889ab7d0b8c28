#include "wrapperlib/src/NorvaneProcessor/ProcessDataManager.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/src/NorvaneProcessor/IEngineHostController.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/Params/ReservedParams.h"

#include <exception>

namespace Norvane::WrapperLib {

ProcessDataManager::ProcessDataManager()
    : mQueues(ProcessDataQueues::Create())
{
    for (MidiOutRoute& route : mSlotMidiOutputRoutes)
        route.mMode = 1;
    mMappingSources.reserve(kMappingScratchCapacity);
    mMappingTargets.reserve(kMappingScratchCapacity);
    mMappingEntryCache.reserve(kMappingScratchCapacity);
    mMappingResultCache.reserve(kMappingScratchCapacity);
    startTimer(kTimerPeriodMs);
}

ProcessDataManager::~ProcessDataManager()
{
    CLog::Log("exit", CLog::Debug, "In : ", ::CLogDetail::BaseName(__FILE__), __func__, __LINE__);
    stopTimer();
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        ClearQueues(slot, true);
    CLog::Log("exit", CLog::Debug, "Out : ", ::CLogDetail::BaseName(__FILE__), __func__, __LINE__);
}

void ProcessDataManager::SetUp(IEngineHostController* controller, IParamManager* paramManager,
                               IParametersModifier* modifier, PlugInsManager* plugInsManager)
{
    if (controller == nullptr)
        return;
    if (mIsSetUp.load())
        NORVANE_LOG_LOC("internal", CLog::Error, "second call to this function processDataManager::SetUp should not happen");
    mController = controller;
    mParamManager = paramManager;
    mModifier = modifier;
    mIsSetUp.store(true);
    if (mParamManager != nullptr)
    {
        mMidiChannelParamId = mParamManager->GetReservedInternalParamId(ReservedInternalParam::kMIDIChannel, 0);
        // Slot 0's "KeyboardNote1" is the optional reserved parameter 0 (the reserved VST table
        // gives index 0 to another parameter).
        mKeyboardNoteBase = mParamManager->GetOptionalReservedParamId(OptionalReservedParam::kKeyboardNote1, 0);
    }
    if (!mMidiChannelParamId)
        NORVANE_LOG_LOC("internal", CLog::Error, "Couldn't find \"MIDI Channel\" reserved param.");
    mPlugInsManager = plugInsManager;
}

void ProcessDataManager::ClearQueues(uint32_t slot, bool withMidi)
{
    if (slot < kSlotCount)
        mQueues->ClearSlot(slot, withMidi);
}

void ProcessDataManager::ResizeFeedbackStreams(uint32_t slot, uint32_t count, float sampleRate)
{
    if (slot < kSlotCount)
        mQueues->ResizeFeedbackStreams(slot, count, sampleRate);
}

bool ProcessDataManager::AddParameterPacketOnOutputQueue(const Processor::ParameterValuePacket& packet, uint32_t slot)
{
    if (!mQueues->Slot(slot).mParamOutputQueue.push(packet))
    {
        NORVANE_LOG_LOC("parameters", CLog::Error, "No more space available in the parameter output queue");
        return false;
    }
    return true;
}

void ProcessDataManager::timerCallback()
{
    if (!mIsSetUp.load())
        NORVANE_LOG_LOC("message", CLog::Error, "you need to call setup first");
    NORVANE_LOG_LOC("message", CLog::Debug, "run ProcessDataManager::timerCallback");
    if (mController == nullptr)
        return;

    for (uint32_t slot = 0; slot < kSnapshotSlotCount; ++slot)
    {
        SlotQueues& queues = mQueues->Slot(slot);
        queues.mReleaseQueue.consume_all(
            [](const Processor::ParameterDataPacket& packet) { ProcessDataQueues::FreeMessageBytes(packet); });
        try
        {
            DrainMessageOutputQueue(slot);
            DrainParamOutputQueue(slot);
        }
        catch (const std::exception&)
        {
            // The slot keeps its overflow flag: its next tear-down still drops output values.
            NORVANE_LOG_LOC("message", CLog::Error, "ProcessDataManager::timerCallback working quit unexpectedly");
            continue;
        }
        mParamOutputOverflow[slot].exchange(false);
    }

    if (mIsSetUp.load())
        mController->FlushEngineFeedback();
}

void ProcessDataManager::DrainMessageOutputQueue(uint32_t slot)
{
    MessageOutputQueue& queue = mQueues->Slot(slot).mMessageOutputQueue;
    MessageOutputQueue::Record record;
    size_t delivered = 0;
    while (delivered < kMaxOutputMessagesPerTick && queue.Pop(record))
    {
        ++delivered;
        if (!mIsSetUp.load())
        {
            queue.Release(record);
            return;
        }
        try
        {
            if (mParamManager != nullptr)
                mParamManager->SetParamValue(kOriginEngine, record.mPacket.mIndex,
                                             ParamValue(record.mPacket.mData, record.mPacket.mSize));
        }
        catch (...)
        {
            queue.Release(record);
            throw;
        }
        queue.Release(record);
    }
    if (delivered == kMaxOutputMessagesPerTick && queue.ReadAvailable() > 0)
        CLog::Log("message", CLog::Error, "Condition failed  => ", "nb_messages_max >= 0", "\n", "in file : ",
                  ::CLogDetail::BaseName(__FILE__), ":", __LINE__, "\n", ::CLogDetail::BaseName(__FILE__), ":", __LINE__, " [",
                  __func__, "] ", "too many messages pushed on mMessageOutputQueue by audioengine");
}

void ProcessDataManager::DrainParamOutputQueue(uint32_t slot)
{
    auto& queue = mQueues->Slot(slot).mParamOutputQueue;
    Processor::ParameterValuePacket packet;
    for (size_t delivered = 0; delivered < kMaxOutputMessagesPerTick && queue.pop(packet); ++delivered)
    {
        if (!mIsSetUp.load())
            return;
        if (mParamManager != nullptr)
            mParamManager->SetParamValue(kOriginEngine, packet.mIndex, ParamValue(packet.mValue));
    }
}

} // namespace Norvane::WrapperLib
