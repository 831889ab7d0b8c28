// ParamInterface: the abstract face of one live parameter, as every part of the plug-in module
// other than the plug-in object sees it (through `IParamManager::GetParamInterface`).
//
// The plug-in object creates one parameter object per descriptor of a slot: a `VstParam` for a
// host-visible parameter, an `InternalParam` for an internal one; both derive from
// `BaseParameter`, which implements everything here except `OnValueSet`.
//
// Threading: message thread (or the thread that builds a slot's parameters); no locking.
#pragma once

#include "wrapperlib/src/Params/ParamValue.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Norvane::WrapperLib {

class ParamInterface
{
public:
    virtual ~ParamInterface() = default;

    virtual const ParamValue& GetValue() const = 0;
    // The display name, or the title set later (`SetName`).
    virtual const std::string& GetName() const = 0;
    // The global parameter id (ParamIds.h).
    virtual uint32_t GetId() const = 0;
    virtual float GetDefaultNormalizedValue() const = 0;
    // The descriptor's discrete flag.
    virtual bool IsDiscrete() const = 0;
    // The number of value names (0 without a list).
    virtual size_t GetNbDiscreteValues() const = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual void SetDefaultNormalizedValue(float value) = 0;
    // Tells every listener registered for this parameter's id (ParameterNotifier::Notify).
    virtual void NotifyListeners(const ParamValue& value, uint32_t origin) = 0;
    // Called after every change of the value, with the value now held and the change's origin.
    virtual void OnValueSet(const ParamValue& value, uint32_t origin) = 0;
};

} // namespace Norvane::WrapperLib
