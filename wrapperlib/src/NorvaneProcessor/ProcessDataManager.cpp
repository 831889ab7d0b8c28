#include "wrapperlib/src/NorvaneProcessor/ProcessDataManager.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/src/NorvaneProcessor/IEngineHostController.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/ReservedParams.h"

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

void ProcessDataManager::timerCallback()
{
    // The engine output is delivered only once the manager is connected to the plug-in object.
    if (!mIsSetUp.load())
        return;
}

} // namespace Norvane::WrapperLib
