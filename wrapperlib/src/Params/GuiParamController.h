// GuiParamController: the base of the editor's parameter controllers: a listener on one parameter
// that registers itself with the parameter manager and gets its own origin number back, so that
// it can ignore the echoes of its own writes.
//
//     class SliderController : public GuiParamController { ... OnValueChanged(...) override; };
//     SliderController controller(manager, paramId, nullptr);   // registered, origin 13, 14, ...
//
// A change of its parameter from any other origin reaches `OnValueChanged`; origin 6 (raw
// controller positions) reaches `OnFloatValueChanged` instead. The destructor unregisters.
//
// Threading: message thread.
#pragma once

#include "wrapperlib/src/Params/IParamListener.h"

#include <cstdint>

namespace Norvane::WrapperLib {

class IParamManager;

class GuiParamController : public IParamListener
{
public:
    // Registers through the manager's RegisterController (id, this) and keeps the returned origin.
    // `data` is passed through to the manager's editor notifications.
    GuiParamController(IParamManager& manager, uint32_t paramId, void* data);
    ~GuiParamController() override;

    // Ignored when the origin is this controller's own or the id is not its id; origin 6 calls
    // OnFloatValueChanged, every other origin OnValueChanged.
    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override;

    virtual void OnValueChanged(const ParamValue& value, uint32_t origin) = 0;
    virtual void OnFloatValueChanged(float value) { (void)value; }

    IParamManager& GetParamManager() const { return mManager; }
    uint32_t GetParamId() const { return mParamId; }
    uint32_t GetOrigin() const { return mOrigin; }
    void* GetData() const { return mData; }

protected:
    IParamManager& mManager;
    uint32_t mParamId;
    uint32_t mOrigin;
    void* mData;
};

} // namespace Norvane::WrapperLib
