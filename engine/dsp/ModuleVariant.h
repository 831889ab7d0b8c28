// ModuleVariant<N, M, Alternatives...>: a container whose children are alternative module types of
// which exactly one, the active type, runs (the effect slots' variants).
//
// Every alternative is constructed, prepared and terminated, and keeps its place in the flat index
// space whether active or not. The variant's own parameters follow all alternatives' parameters, in
// this order (all stepped from 0 with step 1, default 0): "ModuleType" (one value per alternative),
// "Bypass", "CopyOnBypass", "CrossfadeOnBypass", "FadeOnModuleChange"; a derived variant may append
// more. N is the number of leading inputs every alternative receives, M the number of outputs.
//
// This template holds the selection and the reset of the active alternative; Init, Reset,
// UpdateParameters and Process (bypass, crossfades and fades around a type change) belong to the
// derived effect-slot variant.
//
// Real time: UpdateSelectedType, ApplyTypeChange and ResetModule are audio-thread safe.
#pragma once

#include "engine/dsp/ModuleContainer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Norvane::engine {

template <uint32_t N, uint32_t M, typename... Alternatives>
class ModuleVariant : public Norvane::dsp::ModuleContainer<Alternatives...>
{
    using Base = Norvane::dsp::ModuleContainer<Alternatives...>;

public:
    static constexpr uint32_t kNumSharedInputs = N;
    static constexpr uint32_t kNumTypes = static_cast<uint32_t>(sizeof...(Alternatives));

    /// Own parameter positions (own index, counted after all alternatives' parameters).
    enum OwnParam : uint32_t { kModuleType = 0, kBypass, kCopyOnBypass, kCrossfadeOnBypass, kFadeOnModuleChange, kNumVariantParams };

    ModuleVariant(std::string name, uint32_t numInputs, const typename Base::ChildNames& alternativeNames,
                  const std::vector<Norvane::dsp::ModuleParam>& extraOwnParams = {})
        : Base(std::move(name), numInputs, M, alternativeNames, MakeOwnParams(extraOwnParams))
    {
    }

    /// The type "ModuleType" selects: its plain value truncated to an unsigned integer.
    uint32_t GetSelectedType()
    {
        return static_cast<uint32_t>(this->mParams[kModuleType].GetPlain());
    }

    uint32_t GetActiveType() const noexcept { return mActiveType; }

    /// Brings the active type up to date: the selected type becomes active at once unless a fade on
    /// type change is on (then the derived variant switches at the end of its fade-out). Returns the
    /// active type.
    uint32_t UpdateSelectedType()
    {
        const uint32_t selected = GetSelectedType();
        if (selected == mActiveType)
            return mActiveType;
        if (this->mParams[kFadeOnModuleChange].GetPlain() <= 0.5f)
            mActiveType = selected;
        return mActiveType;
    }

    /// ResetModule(full) on the alternative of that type only; nothing for an index beyond the types.
    void ApplyTypeChange(uint32_t type, bool full)
    {
        ApplyTypeChangeImpl(type, full, std::index_sequence_for<Alternatives...>{});
    }

    /// Resets only the active alternative (after bringing the selection up to date), then the
    /// variant's own state.
    void ResetModule(bool full) override
    {
        ApplyTypeChange(UpdateSelectedType(), full);
        this->ResetOwn(full);
    }

protected:
    uint32_t mActiveType = 0;

private:
    static std::vector<Norvane::dsp::ModuleParam> MakeOwnParams(const std::vector<Norvane::dsp::ModuleParam>& extra)
    {
        using Norvane::dsp::ModuleParam;
        std::vector<ModuleParam> params;
        params.reserve(kNumVariantParams + extra.size());
        params.push_back(ModuleParam::InitStepped("ModuleType", kNumTypes, 0.0f, 1.0f));
        params.push_back(ModuleParam::InitStepped("Bypass", 2, 0.0f, 1.0f));
        params.push_back(ModuleParam::InitStepped("CopyOnBypass", 2, 0.0f, 1.0f));
        params.push_back(ModuleParam::InitStepped("CrossfadeOnBypass", 2, 0.0f, 1.0f));
        params.push_back(ModuleParam::InitStepped("FadeOnModuleChange", 2, 0.0f, 1.0f));
        params.insert(params.end(), extra.begin(), extra.end());
        return params;
    }

    template <std::size_t... Is>
    void ApplyTypeChangeImpl(uint32_t type, bool full, std::index_sequence<Is...>)
    {
        ((type == Is ? this->template GetChild<Is>().ResetModule(full) : void()), ...);
    }
};

} // namespace Norvane::engine
