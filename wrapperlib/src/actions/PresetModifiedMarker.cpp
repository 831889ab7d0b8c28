#include "wrapperlib/src/actions/PresetModifiedMarker.h"

#include "jucenorvanelib/src/Preset/IPresetManager.h"
#include "wrapperlib/src/actions/IParamActionHost.h"

namespace Norvane::WrapperLib {

IPresetModifiedMarker* FindPresetModifiedMarker(IParamActionHost& host)
{
    return dynamic_cast<IPresetModifiedMarker*>(host.GetPresetManager());
}

} // namespace Norvane::WrapperLib
