// CreateController<Controller>: the factory's create function of a plug-in object class.
//
// Builds the object and hands it to the factory as its IEditController face (an FUnknown); the
// factory then asks it for the interface the host wants. No exception leaves it: when the
// constructor throws, the memory is released, the log gets "could not create instance of
// controller" (category "internal", error) and the result is null, which the factory reports to
// the host as a failure. The factory stays usable for the next instance.
#pragma once

#include "basictools/log/CLog.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace Norvane::WrapperLib {

template <typename Controller>
Steinberg::FUnknown* CreateController(void* /*context*/)
{
    try
    {
        auto* controller = new Controller();
        return static_cast<Steinberg::Vst::IEditController*>(controller);
    }
    catch (...)
    {
        try
        {
            CLog::Log("internal", CLog::Error, "could not create instance of controller\n");
        }
        catch (...)
        {
        }
        return nullptr;
    }
}

} // namespace Norvane::WrapperLib
