// BaseController::NKSColorUpdaterTimer: runs the first key-colour update of an NKS host once, a
// moment after the editor opened.
//
// The plug-in object creates one when it creates its editor in a host that speaks NKS, points it
// at itself and starts it with kDelayMs; the first tick stops the timer and asks the plug-in object
// for the colours of all keys (UpdateNKSKeyColors(-1)). The plug-in object owns the timer and
// outlives it.
//
// Threading: message thread (a juce::Timer).
#pragma once

#include "wrapperlib/src/VST3/BaseController.h"

#include <juce_events/juce_events.h>

namespace Norvane::WrapperLib {

class BaseController::NKSColorUpdaterTimer : public juce::Timer
{
public:
    static constexpr int kDelayMs = 500;

    explicit NKSColorUpdaterTimer(BaseController* controller) : mController(controller) {}
    ~NKSColorUpdaterTimer() override { stopTimer(); }

    // ----- juce::Timer -----
    void timerCallback() override;

private:
    BaseController* mController;
};

} // namespace Norvane::WrapperLib
