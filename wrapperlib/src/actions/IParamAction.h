// IParamAction: the base of every behaviour that an instrument's actions file
// ("<instrument>_actions.xml") attaches to its parameters (forcers, proxies, splitters, resetters,
// locks, the engine cache...). It is a parameter listener and adds no operation of its own: an
// action registers itself for the parameters it watches while it is created (`AddParamListener`)
// and the listener base removes those registrations when the action is destroyed.
//
// Actions are created by the static `Create` of their class while the actions file is read, owned
// by the action set of the plug-in object's slot, and called back on the message thread.
#pragma once

#include "wrapperlib/src/Params/IParamListener.h"

namespace Norvane::WrapperLib {

class IParamAction : public IParamListener
{
public:
    ~IParamAction() override = default;
};

} // namespace Norvane::WrapperLib
