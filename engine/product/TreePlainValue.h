// ReadPlainValue: the plain value of any parameter of a module subtree, by its flat index.
//
// A module that answers plain values itself (UnitModule, the cloners, which answer from their own
// copy of the parameters, the modulator slots, the oscillator) is asked directly; a container
// answers its own parameters from their records and hands the other indices to the child whose
// range holds them; the modulation matrix answers its route fields as stored (amount, activated
// as 1 or 0, curve, min range, max range). An index that no module holds reads 0.
//
// Real time: reads only (a stale plain value is recomputed in its record); no allocation.
#pragma once

#include "engine/dsp/ModuleParam.h"
#include "engine/voices/modulation/ModulationsBase.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace Norvane::Processor {

template <typename T>
float ReadPlainValue(T& module, uint32_t index) noexcept;

namespace detail {

template <typename T>
concept AnswersPlainValues = requires(T& module, uint32_t index) {
    { module.GetPlainValue(index) } -> std::convertible_to<float>;
};

template <typename T>
concept IsContainer = requires(T& module) {
    T::kNumChildren;
    T::kChildOffsets;
    T::kNumChildParams;
    module.GetNumOwnParams();
};

template <uint32_t S, uint32_t D, typename Policy>
float ReadMatrixPlainValue(dsp::ModulationsBase<S, D, Policy>& matrix, uint32_t index) noexcept
{
    using Matrix = dsp::ModulationsBase<S, D, Policy>;
    if (index >= Matrix::kNumParams)
        return 0.0f;
    const uint32_t field = index / Matrix::kNumRoutes;
    const uint32_t route = index - field * Matrix::kNumRoutes;
    switch (field)
    {
    case Matrix::kAmount: return matrix.GetAmount(route);
    case Matrix::kActivated: return matrix.IsActivated(route % S, route / S) ? 1.0f : 0.0f;
    case Matrix::kRemapCurve: return matrix.GetRouteRemap(route).curve;
    case Matrix::kMinRange: return matrix.GetRouteRemap(route).minRange;
    default: return matrix.GetRouteRemap(route).maxRange;
    }
}

template <uint32_t S, uint32_t D, typename Policy>
std::true_type IsMatrixTest(const dsp::ModulationsBase<S, D, Policy>*);
std::false_type IsMatrixTest(...);
template <typename T>
constexpr bool kIsMatrix = decltype(IsMatrixTest(std::declval<T*>()))::value;

template <typename T, std::size_t... Is>
float ReadChildPlainValue(T& container, uint32_t index, std::index_sequence<Is...>) noexcept
{
    float value = 0.0f;
    ((index >= T::kChildOffsets[Is] && index < T::kChildOffsets[Is + 1] &&
      (value = ReadPlainValue(container.template GetChild<Is>(), index - T::kChildOffsets[Is]), true)) ||
     ...);
    return value;
}

} // namespace detail

template <typename T>
float ReadPlainValue(T& module, uint32_t index) noexcept
{
    if constexpr (detail::kIsMatrix<T>)
    {
        return detail::ReadMatrixPlainValue(module, index);
    }
    else if constexpr (detail::AnswersPlainValues<T>)
    {
        return module.GetPlainValue(index);
    }
    else if constexpr (detail::IsContainer<T>)
    {
        if (index >= T::kNumChildParams)
        {
            const uint32_t own = index - T::kNumChildParams;
            return own < module.GetNumOwnParams() ? module.GetOwnParam(own).GetPlain() : 0.0f;
        }
        return detail::ReadChildPlainValue(module, index, std::make_index_sequence<T::kNumChildren>{});
    }
    else
    {
        return 0.0f;
    }
}

} // namespace Norvane::Processor
