#include "wrapperlib/src/actions/PresetLoadNotifier.h"

#include "jucenorvanelib/src/Preset/IPresetManager.h"
#include "wrapperlib/src/actions/IParamActionHost.h"

namespace Norvane::WrapperLib {

IPresetLoadNotifier* FindPresetLoadNotifier(IParamActionHost& host)
{
    return dynamic_cast<IPresetLoadNotifier*>(host.GetPresetManager());
}

} // namespace Norvane::WrapperLib
