// OutputHWManager: the plug-in object's hardware output manager (the LEDs, screens and buttons of
// the hardware keyboard controllers). So far without devices: it shows nothing and ignores slot
// changes; the hardware subsystem fills it in. The plug-in object makes it
// (BaseController::CreateOutputHWManager) and owns it.
//
// Threading: message thread.
#pragma once

#include "wrapperlib/src/Midi/IOutputHWManager.h"

namespace Norvane::WrapperLib {

class BaseController;

class OutputHWManager : public IOutputHWManager
{
public:
    explicit OutputHWManager(BaseController* controller) : mController(controller) {}

    void OnCurrentSlotChanged() override {}
    BaseController* GetController() const { return mController; }

private:
    BaseController* mController;
};

} // namespace Norvane::WrapperLib
