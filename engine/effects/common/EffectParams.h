// Builders for the parameter lists of the effect modules.
//
// Each builder returns one ModuleParam with its name, value kind, range and initial value, so that
// an effect's constructor reads as its parameter table:
//     LinearParam("Feedback", 0.0f, 0.9f, 0.0f)        linear 0 .. 0.9, plain 0
//     ExpParam("Freq", 30.0f, 15000.0f, 6.0f, 30.0f)     exponential mapping, curve 6, plain 30
//     SteppedParam("NPoles", 6, 2.0f, 2.0f)              2, 4, .. 12, first value
//     WithNormalized(LinearParam("Decay", 0, 0.925f), 0.5f)
// The initial value is written as a plain value (or normalised with WithNormalized), so both forms
// of the value agree from the start whatever the mapping.
//
// Mapping kinds (ModuleParam): 1 linear, 2 polynomial (power = curve), 4 exponential (curve),
// 5 bipolar exponential (curve), 6 bipolar polynomial (power = curve), 13 reverse.
// Construction-time helpers: they allocate and may throw.
#pragma once

#include "engine/dsp/ModuleParam.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Norvane::effects {

using Norvane::dsp::ModuleParam;

inline constexpr int32_t kLinearMapping = 1;
inline constexpr int32_t kPolynomialMapping = 2;
inline constexpr int32_t kExponentialMapping = 4;
inline constexpr int32_t kBipolarExpMapping = 5;
inline constexpr int32_t kBipolarPolynomialMapping = 6;
inline constexpr int32_t kReverseMapping = 13;

inline ModuleParam WithPlain(ModuleParam param, float plain)
{
    param.WritePlain(plain, false);
    return param;
}

inline ModuleParam WithNormalized(ModuleParam param, float normalized)
{
    param.WriteNormalized(normalized, false);
    return param;
}

/// The plain value is the normalised value (0 .. 1).
inline ModuleParam PlainParam(std::string name, float initial = 0.0f)
{
    return WithPlain(ModuleParam::InitNamed(std::move(name)), initial);
}

inline ModuleParam MappedParam(std::string name, int32_t kind, float min, float max, float curve, float initial)
{
    return WithPlain(ModuleParam(std::move(name), kind, min, max, curve), initial);
}

inline ModuleParam LinearParam(std::string name, float min, float max, float initial)
{
    return MappedParam(std::move(name), kLinearMapping, min, max, 0.0f, initial);
}

inline ModuleParam ExpParam(std::string name, float min, float max, float curve, float initial)
{
    return MappedParam(std::move(name), kExponentialMapping, min, max, curve, initial);
}

/// n values from first, step apart; the initial value is the first unless given.
inline ModuleParam SteppedParam(std::string name, uint32_t n, float first = 0.0f, float step = 1.0f)
{
    return ModuleParam::InitStepped(std::move(name), n, first, step);
}

inline ModuleParam SteppedParam(std::string name, uint32_t n, float first, float step, float initial)
{
    return WithPlain(ModuleParam::InitStepped(std::move(name), n, first, step), initial);
}

/// A two-position switch (stepped 0, 1).
inline ModuleParam SwitchParam(std::string name, float initial = 0.0f)
{
    return SteppedParam(std::move(name), 2, 0.0f, 1.0f, initial);
}

/// Makes an existing parameter stepped (n values from first, step apart) at its first value;
/// keeps its name. Marks nothing: the owner marks the parameter changed when it must.
inline void Restep(ModuleParam& param, uint32_t n, float first, float step)
{
    param = ModuleParam::InitStepped(param.mName, n, first, step);
}

} // namespace Norvane::effects
