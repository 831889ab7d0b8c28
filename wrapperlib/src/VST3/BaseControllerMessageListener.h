// BaseControllerMessageListener: the plug-in object's bridge to the JUCE message thread. Work that
// must run there (parameter writes from other threads, the apply-state step, slot refreshes, the
// mono/stereo default preset) is posted to it as a PostMessageToMessageQueue; a few repeating
// tasks run as its numbered timers (juce::MultiTimer). Each plug-in object owns one
// (BaseController::mMessageListener) and is its only client; the work itself is the object's
// (BaseController::HandlePostedMessage and HandleTimer).
//
// Threads: posting is safe from any thread (JUCE's queue takes the message); handleMessage and
// timerCallback run on the message thread. No exception leaves them: one thrown by the work is
// logged ("internal", error), so the host's message loop goes on.
#pragma once

#include "wrapperlib/src/Params/ParamValue.h"

#include <juce_events/juce_events.h>

#include <cstdint>

namespace Norvane::WrapperLib {

class BaseController;

class BaseControllerMessageListener : public juce::MessageListener, public juce::MultiTimer
{
public:
    // What a posted message asks for (its first field).
    enum MessageType : int32_t
    {
        eSetParamValue = 0,
        ePostParamChange = 1,
        eApplyState = 2,
        eNotifySlotParams = 3,
        eShowUnsupportedSampleRate = 4,
        eLoadMonoStereoDefaultPreset = 5,
    };

    // The message: a type, two integer arguments (the second -1 when the sender has none) and a
    // value copied from the sender.
    class PostMessageToMessageQueue : public juce::Message
    {
    public:
        PostMessageToMessageQueue(int32_t type, int32_t first, int32_t second, ParamValue value)
            : mType(type), mFirst(first), mSecond(second), mValue(std::move(value))
        {
        }

        int32_t mType;
        int32_t mFirst;
        int32_t mSecond;
        ParamValue mValue;
    };

    // `controller` is not owned and outlives the listener (it deletes the listener first).
    explicit BaseControllerMessageListener(BaseController* controller) : mController(controller) {}
    ~BaseControllerMessageListener() override;

    // ----- juce::MessageListener -----
    // Messages that are not a PostMessageToMessageQueue are ignored.
    void handleMessage(const juce::Message& message) override;

    // ----- juce::MultiTimer -----
    void timerCallback(int timerID) override;

private:
    BaseController* mController;
};

} // namespace Norvane::WrapperLib
