// BaseController: the work that runs on the JUCE message thread - posted messages, the listener's
// timers and the mono/stereo default preset - and how it gets there.
#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/log/CLog.h"
#include "jucenorvanelib/src/Preset/IPresetManager.h"
#include "jucenorvanelib/src/Tutorials/PresetClassificationTables.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/VST3/MessageThreadBridge.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <vector>

namespace Norvane::WrapperLib {

namespace {

// The entry of the variation table whose names give the preset identity's variation index.
constexpr int32_t kVariationsInstrument = 103;

// The host category of Reaper, the only host where a 0.0 bus layout asks for the stereo default.
constexpr int32_t kReaperHostCategory = 10;

// Edit origin of the controller's own steps.
constexpr uint32_t kControllerStepOrigin = 2;

} // namespace

void BaseController::PostToMessageThread(int32_t type, int32_t first, int32_t second, ParamValue value)
{
    juce::MessageManager* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (mMessageListener != nullptr && messageManager != nullptr && !messageManager->isThisTheMessageThread())
    {
        // JUCE's queue takes ownership; a message still queued when the listener goes is dropped.
        mMessageListener->postMessage(
            new BaseControllerMessageListener::PostMessageToMessageQueue(type, first, second, std::move(value)));
        return;
    }
    const juce::Message::Ptr message =
        new BaseControllerMessageListener::PostMessageToMessageQueue(type, first, second, std::move(value));
    if (mMessageListener != nullptr)
        mMessageListener->handleMessage(*message);
    else
        HandlePostedMessage(type, first, second,
                            static_cast<const BaseControllerMessageListener::PostMessageToMessageQueue&>(*message).mValue);
}

void BaseController::HandlePostedMessage(int32_t type, int32_t first, int32_t second, const ParamValue& value)
{
    using Listener = BaseControllerMessageListener;
    switch (type)
    {
    case Listener::eSetParamValue:
        SetParamValue(static_cast<uint32_t>(first), static_cast<uint32_t>(second), value);
        break;
    case Listener::ePostParamChange:
        PostParamChange(static_cast<uint32_t>(first), static_cast<uint32_t>(second), value);
        break;
    case Listener::eApplyState:
        ApplyReceivedState();
        break;
    case Listener::eNotifySlotParams:
        NotifySlotParams(second, first, {});
        break;
    case Listener::eShowUnsupportedSampleRate:
        ShowUnsupportedSampleRateMessage();
        break;
    case Listener::eLoadMonoStereoDefaultPreset:
        LoadMonoStereoDefaultPreset(value);
        break;
    default:
        break;
    }
}

void BaseController::HandleTimer(int32_t timerId)
{
    // Timers whose work has not joined the object yet stop at once: no engine swap is pending (0),
    // no hardware browser (1), no view to focus (2), no audio streamer (4).
    if (mMessageListener != nullptr && timerId != 3)
        mMessageListener->stopTimer(timerId);
}

bool BaseController::PostParamChange(uint32_t origin, uint32_t paramId, ParamValue value)
{
    return SetParamValue(origin, paramId, std::move(value));
}

void BaseController::ApplyReceivedState() {}

void BaseController::ShowUnsupportedSampleRateMessage() {}

void BaseController::PostControllerMessage(int32_t type, int32_t id, float value)
{
    if (type == BaseControllerMessageListener::eNotifySlotParams)
        for (InstrumentSlot& record : mSlots)
            record.mNeedsRefresh = true;
    PostToMessageThread(type, id, -1, ParamValue(value));
}

void BaseController::LoadMonoStereoDefaultPreset(const ParamValue& value)
{
    const float layout = value.IsFloat() ? value.GetFloat() : -1.0f;
    const bool valid = value.IsFloat() &&
                       (layout == 1.0f || layout == 0.5f || (layout == 0.0f && mHostCategory == kReaperHostCategory));
    if (mStateReceived.load() && valid)
        return;
    if (!valid)
    {
        CLog::Log("preset", CLog::Warning,
                  "Unknown value sent to message eLoadMonoStereoDefaultPreset in BaseController, will not load a "
                  "default preset.");
        return;
    }

    static const std::vector<const char*> kStereoBanks = {"Stereo", "Factory"};
    static const std::vector<const char*> kMonoBanks = {"Mono", "Factory"};
    static const std::vector<const char*> kMonoToStereoBanks = {"MonoToStereo", "Stereo", "Factory"};
    const std::vector<const char*>& banks =
        layout == 1.0f ? kMonoBanks : (layout == 0.5f ? kMonoToStereoBanks : kStereoBanks);
    for (const char* bank : banks)
        if (InitDefaultPreset(bank))
            break;

    CLog::Log("state", CLog::Info, "[loadMonoStereoDefault] Bank:", mDefaultPreset.mId.mPack,
              " Preset:", mDefaultPreset.mId.mName);
    SetVariations(layout);
    setStateFromPresetData(mDefaultPreset, false);
}

void BaseController::SetVariations(float value)
{
    const std::optional<uint32_t> id =
        InstrumentParamDescArray::GetInstance()->FindParamIndexByName(mSlots[0].mInstrumentId, "Variations");
    if (id.has_value() && IsInternalParamId(*id))
        if (BaseParameter* param = FindParam(*id); param != nullptr)
            param->SetValue(ParamValue(value), kControllerStepOrigin, ParamNotification::kOnChange);
    UpdatePresetVariation(value, JuceNorvaneLib::FindVariationInfo(kVariationsInstrument));
}

void BaseController::UpdatePresetVariation(float value, const JuceNorvaneLib::VariationInfo* variations)
{
    JuceNorvaneLib::IPresetManager* presetManager = GetPresetManager();
    if (presetManager == nullptr || variations == nullptr)
        return;
    JuceNorvaneLib::PresetDataId id = presetManager->mCurrentPreset.mId;
    const float steps = static_cast<float>(variations->names.size()) - 1.0f;
    id.mVariationIndex = static_cast<int32_t>(std::trunc(steps * value));
    presetManager->SetCurrentPresetId(id, static_cast<uint32_t>(kVariationsInstrument));
}

} // namespace Norvane::WrapperLib
