#include "wrapperlib/src/Params/GuiParamController.h"

#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"

namespace Norvane::WrapperLib {

GuiParamController::GuiParamController(IParamManager& manager, uint32_t paramId, void* data)
    : mManager(manager)
    , mParamId(paramId)
    , mOrigin(manager.RegisterController(paramId, this))
    , mData(data)
{
}

GuiParamController::~GuiParamController()
{
    mManager.UnregisterController(mParamId, this);
}

void GuiParamController::ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin)
{
    if (origin == mOrigin || paramId != mParamId)
        return;
    if (origin == kOriginControllerPosition)
        OnFloatValueChanged(value.GetFloat());
    else
        OnValueChanged(value, origin);
}

} // namespace Norvane::WrapperLib
