// IOutputHWManager: the plug-in object's hardware output manager (the LEDs, screens and buttons of
// the hardware keyboard controllers) as the mapping manager sees it. The preset side hands it to
// the mapping manager (none without a plug-in object).
//
// Threading: message thread.
#pragma once

namespace Norvane::WrapperLib {

class IOutputHWManager
{
public:
    virtual ~IOutputHWManager() = default;

    // The current slot changed: the manager reads it from "MapControllerTab" and updates the
    // screens and, when its output is active, the slot LEDs.
    virtual void OnCurrentSlotChanged() = 0;
};

} // namespace Norvane::WrapperLib
