// OutputMidiManager: the plug-in object's MIDI output side - the output devices and ports of the
// hardware keyboard controllers and the controller currently chosen.
//
// So far it lists no devices, opens no ports and knows no controller; the MIDI output subsystem
// fills it in. The plug-in object makes it (BaseController::CreateOutputMidiManager) and owns it.
//
// Threading: message thread.
#pragma once

#include <string>
#include <vector>

namespace Norvane::WrapperLib {

class BaseController;

class OutputMidiManager
{
public:
    explicit OutputMidiManager(BaseController* controller) : mController(controller) {}
    virtual ~OutputMidiManager() = default;

    // The names of the MIDI output devices found (none yet).
    virtual std::vector<std::string> GetOutputDeviceNames() const { return {}; }
    // The hardware controller in use; empty while none is.
    const std::string& GetCurrentControllerName() const { return mCurrentControllerName; }
    void SetCurrentControllerName(const std::string& name) { mCurrentControllerName = name; }
    BaseController* GetController() const { return mController; }

private:
    BaseController* mController;
    std::string mCurrentControllerName;
};

} // namespace Norvane::WrapperLib
