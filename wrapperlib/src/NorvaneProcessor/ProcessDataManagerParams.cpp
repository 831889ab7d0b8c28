// ProcessDataManager: parameter traffic from the message thread towards the engine.
#include "wrapperlib/src/NorvaneProcessor/ProcessDataManager.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/src/NorvaneProcessor/IEngineHostController.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include <cstring>

namespace Norvane::WrapperLib {
namespace {

constexpr const char* kPushFunctionName = "Norvane::WrapperLib::ProcessDataManager::PushParamDataToProcessorFromUIThread";
constexpr uint32_t kKeyboardNoteCount = 128;

} // namespace

bool ProcessDataManager::PushParamDataToProcessorFromUIThread(uint32_t paramId, const void* bytes, uint64_t size)
{
    if (!mIsSetUp.load())
        NORVANE_LOG_LOC("message", CLog::Error, "you need to call setup first to use the base processor ptr");

    const uint32_t slot = GetSlotOfParamId(paramId);
    if (slot >= kSlotCount)
    {
        NORVANE_LOG_LOC("internal", CLog::Error, "out of range param id ", paramId, "\n[LOG] ## ", "slot_id", " = ", slot);
        return false;
    }
    if (mParamManager == nullptr || bytes == nullptr)
        return false;
    const ParamDescriptor& descriptor = mParamManager->GetDescriptor(paramId);
    if (descriptor.mName.empty())
    {
        NORVANE_LOG_LOC("internal", CLog::Error,
                        "message could not be delivered because descriptor does not exist for param ", descriptor.mName);
        return false;
    }

    if (descriptor.mTransmission == ParamTransmission::NotTransmitted)
    {
        const std::optional<uint32_t> base = mSlotKeyboardNoteBase[slot];
        if (base && paramId >= *base && paramId < *base + kKeyboardNoteCount && size == sizeof(float))
        {
            float value = 0.0f;
            std::memcpy(&value, bytes, sizeof(float));
            // Truncation, not rounding: 1.0 gives velocity 127, anything below 1/127 a note-off.
            const auto velocity = static_cast<uint8_t>(static_cast<int>(value * 127.0f));
            Processor::NorvaneMIDIPacket packet;
            packet.mStatus = velocity != 0 ? 0x90 : 0x80;
            packet.mData1 = static_cast<uint8_t>((paramId - *base) & 0x7F);
            packet.mData2 = static_cast<uint8_t>(velocity & 0x7F);
            packet.mSampleOffset = 0;
            packet.mByteCount = 3;
            if (slot == 0)
            {
                for (uint32_t index = 0; index < kSlotCount; ++index)
                    mQueues->Slot(index).mGuiMidiQueue.push(packet);
            }
            else
            {
                mQueues->Slot(slot).mGuiMidiQueue.push(packet);
            }
            return true;
        }
        NORVANE_LOG_LOC("internal", CLog::Info, "this message is not handled yet for param ", descriptor.mName);
        return true;
    }

    const bool variableSize = descriptor.mFlags.Has(ParamFlag::VariableSize);
    // A float value must be exactly the float's 4 bytes: fewer would read past the caller's block.
    const bool floatSizeWrong = descriptor.mDefaultValue.IsFloat() && size != sizeof(float);
    if ((size > descriptor.mDefaultValue.GetSize() && !variableSize) || floatSizeWrong)
    {
        NORVANE_LOG_LOC("internal", CLog::Error, "message and data size are not coherent for param ", descriptor.mName);
        return false;
    }

    if (descriptor.mDefaultValue.IsFloat())
    {
        float value = 0.0f;
        std::memcpy(&value, bytes, sizeof(float));
        // While a preset loads for preview, its instrument takes the value.
        const std::optional<int32_t> previewId =
            mController != nullptr ? mController->GetPreviewInstrumentId(slot) : std::nullopt;
        const int32_t instrumentId =
            previewId ? *previewId
                      : (mModifier != nullptr ? static_cast<int32_t>(mModifier->GetSlotInstrumentId(slot)) : 0);
        if (!mQueues->Slot(slot).mParamInputQueue.push(ParamInputEntry{static_cast<uint32_t>(instrumentId), paramId, value}))
        {
            CLog::Log("message", CLog::Error, kPushFunctionName, " Push failed in mParamInputQueue for param ",
                      descriptor.mName);
            return false;
        }
        return true;
    }

    CLog::Log("parameters", CLog::Info, "Controller::pushToProcessQueue Data (", descriptor.mName, ")");
    auto* copy = new uint8_t[size > 0 ? size : 1];
    std::memcpy(copy, bytes, size);
    NORVANE_LOG_LOC("message", CLog::Debug, " Push on message queue ", descriptor.mName, " : data ");
    Processor::ParameterDataPacket message;
    message.mIndex = static_cast<uint32_t>(descriptor.mProcessorParamId);
    message.mSize = size;
    message.mData = copy;
    if (!mQueues->Slot(slot).mMessageInputQueue.push(message))
    {
        delete[] copy;
        CLog::Log("message", CLog::Error, kPushFunctionName, " Push failed in mMessageInputQueue for param ",
                  descriptor.mName);
        return false;
    }
    return true;
}

} // namespace Norvane::WrapperLib

namespace Norvane::WrapperLib {

void ProcessDataManager::RefreshSlotSnapshot(uint32_t slot)
{
    if (slot >= kSlotCount || mModifier == nullptr)
        return;
    const auto instrumentId = static_cast<int32_t>(mModifier->GetSlotInstrumentId(slot));
    if (instrumentId == 0)
        return;
    const InstrumentParamDescArray& descriptors = *InstrumentParamDescArray::GetInstance();
    if (!descriptors.Contains(instrumentId))
        return;

    // Slot index 3 has no snapshot; its reserved ids below are still found.
    if (slot < kSnapshotSlotCount)
    {
        auto& [vstValues, internalValues] = mSlotValues[slot];
        vstValues.resize(descriptors.GetVstParamCount(instrumentId));
        internalValues.resize(descriptors.GetInternalParamCount(instrumentId));
        for (uint32_t index = 0; index < vstValues.size(); ++index)
            vstValues[index] = mModifier->GetParamFloatValue(MakeVstParamId(slot, index));
        for (uint32_t index = 0; index < internalValues.size(); ++index)
        {
            uint64_t size = 0;
            const uint8_t* bytes = nullptr;
            if (mModifier->GetParamDataPointer(MakeInternalParamId(slot, index), size, bytes) && bytes != nullptr &&
                size == sizeof(float))
                std::memcpy(&internalValues[index], bytes, sizeof(float));
        }
    }

    mAllSoundsOffIndex = descriptors.FindParamIndexByName(kProductInstrumentId, "VST3_CtrlAllSoundsOff");
    mAllNotesOffIndex = descriptors.FindParamIndexByName(kProductInstrumentId, "VST3_CtrlAllNotesOff");
    mSlotKeyboardNoteBase[slot] = descriptors.FindParamIdByName(instrumentId, slot, "KeyboardNote1");
}

} // namespace Norvane::WrapperLib
