// ProcessDataManager: the frame of a slot's set-up and tear-down around an engine block (audio or
// slot thread).
#include "wrapperlib/src/NorvaneProcessor/ProcessDataManager.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace Norvane::WrapperLib {

bool ProcessDataManager::SetUpNorvaneProcessData(const Steinberg::Vst::ProcessData& host, ProcessDataWithBuffers& data,
                                                 uint32_t slot, PlugInHandler& handler, bool current)
{
    if (!mIsSetUp.load())
        NORVANE_LOG_LOC("message", CLog::Error, "you need to call setup first");
    if (slot >= kSlotCount)
    {
        NORVANE_LOG_LOC("process", CLog::Error,
                        "This function be called from the audio thread, OR the audio thread ID is wrong which means "
                        "another functions has been called from the wrong thread");
        // The queues have no entry for it; nothing below may index them.
        return false;
    }
    data.mNumMidiPackets = 0;
    data.mNumValuePackets = 0;
    data.mNumDataPackets = 0;
    data.mNumOutputParameterPackets = 0;
    data.mNumOutputDataPackets = 0;
    data.mNumMidiOutputPackets = 0;
    SetUpAudio(host, data, handler.GetInfo(), handler.GetFeedbackBufferPointers().data());
    const bool result = current ? SetUpParams(host.inputParameterChanges, data, slot, handler) : true;
    data.ResetMidiOutputSlots();
    return result;
}

bool ProcessDataManager::SetUpParams(Steinberg::Vst::IParameterChanges* hostChanges, ProcessDataWithBuffers& data,
                                     uint32_t slot, PlugInHandler& handler)
{
    (void)hostChanges;
    (void)handler;
    if (slot >= kSlotCount)
        return false;
    TakeDataMessages(slot, data);
    return true;
}

bool ProcessDataManager::TearDownNorvaneProcessData(ProcessDataWithBuffers& data, const Steinberg::Vst::ProcessData& host,
                                                    uint32_t slot, PlugInHandler& handler, bool current)
{
    (void)host;
    if (slot >= kSlotCount)
    {
        NORVANE_LOG_LOC("process", CLog::Error, "Wrong slot id in TearDownNorvaneProcessData: ", slot);
        return false;
    }
    const int32_t instrumentId = handler.GetInstrumentIndex();
    if (!InstrumentParamDescArray::GetInstance()->Contains(instrumentId))
    {
        NORVANE_LOG_LOC("process", CLog::Error, "Wrong InstrumentId in TearDownNorvaneProcessData: ", instrumentId);
        return false;
    }
    if (!current)
        data.mNumOutputParameterPackets = 0;
    ReleaseDataMessages(slot, data);
    if (current)
        WriteFeedbackStreams(slot, data, handler.GetInfo().mFeedbackBuffers);
    return true;
}

} // namespace Norvane::WrapperLib
