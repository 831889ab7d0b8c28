// ModuleContainer<Children...>: a module made of a fixed list of child modules plus parameters of
// its own, with one flat parameter index space.
//
// The container owns one child of each listed type, by value, in list order. Its index space holds
// the children's parameters first, in child order, then its own:
//     [offset(k), offset(k) + P(Child_k))  parameter i - offset(k) of child k
//     [C, C + own count)                   own parameter i - C, where C = kNumChildParams
// Every child type declares its parameter count as `static constexpr uint32_t kNumParams` (for a
// container type: its children's plus its own), so the child ranges are constants and routing an
// index costs a few comparisons.
//
// Names: a child's parameter reads container name, "_", then the child's own full name; an own
// parameter reads container name, "_", parameter name; an empty container name adds nothing.
//
// An own parameter may carry links (flat indices in this container's space): writing it forwards
// the written normalised value to each linked index, every time it is written. Derived constructors
// fill the links (LinkParam).
//
// The container passes Prepare, ResetModule and Terminate down to its children; it does not run
// them: each container type implements Init, Reset, UpdateParameters and Process and drives its
// children with RunModule in the order and with the wiring it needs. Children are prepared with
// what GetChildSettings returns (identity unless a type runs its children at another rate).
//
// Threading and real time: as Module. GetParameterName logs an index beyond the container (set-up
// only); the other operations ignore such an index silently.
#pragma once

#include "basictools/log/CLog.h"
#include "engine/dsp/Module.h"
#include "engine/dsp/ModuleParam.h"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Norvane::dsp {

/// The block size and sample rate at which a container prepares its children.
struct ChildSettings
{
    int mBlockSize = 0;
    float mSampleRate = 0.0f;
};

/// Flat indices an own container parameter forwards its value to; up to 4 without allocation.
using ParamLinkList = boost::container::small_vector<uint32_t, 4>;

namespace detail {

template <std::size_t I, typename T>
struct ChildSlot
{
    template <typename ArgTuple>
    ChildSlot(std::piecewise_construct_t, ArgTuple&& args)
        : mModule(std::make_from_tuple<T>(std::forward<ArgTuple>(args)))
    {
    }
    T mModule;
};

template <typename Indices, typename... Children>
struct ChildList;

// The children are base classes in reverse order, so the last child is constructed first and
// destroyed last, as the engine's containers build their members; slot I still holds child I.
template <std::size_t... Is, typename... Children>
struct ChildList<std::index_sequence<Is...>, Children...>
    : ChildSlot<sizeof...(Is) - 1 - Is, std::tuple_element_t<sizeof...(Is) - 1 - Is, std::tuple<Children...>>>...
{
    template <typename... ArgTuples>
    explicit ChildList(std::piecewise_construct_t piecewise, ArgTuples&&... args)
        : ChildList(AllArguments{}, piecewise, std::forward_as_tuple(std::forward<ArgTuples>(args)...))
    {
    }

private:
    struct AllArguments
    {
    };

    template <typename ArgsTuple>
    ChildList(AllArguments, std::piecewise_construct_t piecewise, ArgsTuple&& args)
        : ChildSlot<sizeof...(Is) - 1 - Is, std::tuple_element_t<sizeof...(Is) - 1 - Is, std::tuple<Children...>>>(
              piecewise, std::get<sizeof...(Is) - 1 - Is>(std::forward<ArgsTuple>(args)))...
    {
    }
};

} // namespace detail

template <typename... Children>
class ModuleContainer : public Module
{
public:
    static constexpr std::size_t kNumChildren = sizeof...(Children);

private:
    static constexpr std::array<uint32_t, kNumChildren + 1> MakeChildOffsets()
    {
        const uint32_t counts[] = {Children::kNumParams..., 0u};
        std::array<uint32_t, kNumChildren + 1> offsets{};
        for (std::size_t k = 0; k < kNumChildren; ++k)
            offsets[k + 1] = offsets[k] + counts[k];
        return offsets;
    }

public:
    /// First flat index of each child; the last entry is C, the first own index.
    static constexpr std::array<uint32_t, kNumChildren + 1> kChildOffsets = MakeChildOffsets();
    static constexpr uint32_t kNumChildParams = kChildOffsets[kNumChildren];

    using ChildNames = std::array<std::string, kNumChildren>;
    template <std::size_t I>
    using ChildType = std::tuple_element_t<I, std::tuple<Children...>>;

    /// Each child is constructed from its name alone.
    ModuleContainer(std::string name, uint32_t numInputs, uint32_t numOutputs, const ChildNames& childNames,
                    std::vector<ModuleParam> ownParams = {})
        : ModuleContainer(std::move(name), numInputs, numOutputs, childNames, std::move(ownParams),
                          std::index_sequence_for<Children...>{})
    {
    }

    /// Each child is constructed in place from its own tuple of constructor arguments.
    template <typename... ChildArgTuples>
    ModuleContainer(std::string name, uint32_t numInputs, uint32_t numOutputs, std::vector<ModuleParam> ownParams,
                    std::piecewise_construct_t piecewise, ChildArgTuples&&... childArgs)
        : Module(std::move(name), numInputs, numOutputs),
          mChildren(piecewise, std::forward<ChildArgTuples>(childArgs)...),
          mParams(std::move(ownParams)),
          mParamLinks(mParams.size()),
          mParamChanged(mParams.size(), 0)
    {
        static_assert(sizeof...(ChildArgTuples) == kNumChildren, "one argument tuple per child");
    }

    void Prepare(float sampleRate, int blockSize) override
    {
        const ChildSettings settings = GetChildSettings(sampleRate, blockSize);
        ForEachChild([&](auto& child) { child.Prepare(settings.mSampleRate, settings.mBlockSize); });
        Init(sampleRate, blockSize);
        Reset(true);
        mFirstBlock = true;
        MarkAllOwnChanged();
    }

    void Terminate() override
    {
        ForEachChild([](auto& child) { child.Terminate(); });
        OnTerminate();
    }

    void ResetModule(bool full) override
    {
        ForEachChild([full](auto& child) { child.ResetModule(full); });
        ResetOwn(full);
    }

    bool SetNormalizedValue(uint32_t index, float value) override
    {
        if (IsOwnIndex(index))
        {
            const uint32_t own = index - kNumChildParams;
            if (mParams[own].WriteNormalized(value, mParamChanged[own] != 0))
                MarkOwnChanged(own);
            for (const uint32_t linked : mParamLinks[own])
                SetNormalizedValue(linked, value);
            return true;
        }
        VisitChildAt(index, [value](auto& child, uint32_t local) { child.SetNormalizedValue(local, value); });
        return true;
    }

    float GetNormalizedValue(uint32_t index) override
    {
        if (IsOwnIndex(index))
            return mParams[index - kNumChildParams].GetNormalized();
        float value = 0.0f;
        VisitChildAt(index, [&value](auto& child, uint32_t local) { value = child.GetNormalizedValue(local); });
        return value;
    }

    bool SetPlainValue(uint32_t index, float value) override
    {
        if (IsOwnIndex(index))
        {
            const uint32_t own = index - kNumChildParams;
            ModuleParam& param = mParams[own];
            if (param.WritePlain(value, mParamChanged[own] != 0))
                MarkOwnChanged(own);
            if (!mParamLinks[own].empty())
            {
                const float normalized = param.GetNormalized();
                for (const uint32_t linked : mParamLinks[own])
                    SetNormalizedValue(linked, normalized);
            }
            return true;
        }
        VisitChildAt(index, [value](auto& child, uint32_t local) { child.SetPlainValue(local, value); });
        return true;
    }

    void GetParameterName(uint32_t index, ParamNameBuffer& buffer) override
    {
        if (IsOwnIndex(index))
        {
            buffer.AppendPath(mName, mParams[index - kNumChildParams].mName);
            return;
        }
        const bool found = VisitChildAt(index, [this, &buffer](auto& child, uint32_t local) {
            buffer.AppendPrefixAndChild(mName, child, local);
        });
        if (!found)
        {
            const uint64_t requested = static_cast<uint64_t>(index) - kNumChildParams + 1;
            CLog::Log("audio_engine", CLog::Error, "ModuleContainer::GetParameterName: paramId ", index,
                      " out of bounds. ", "Accessing ", requested, " additional parameters but only ",
                      mParams.size(), " ModuleParam are initialized");
        }
    }

    /// The own flags only; the children's flags are cleared when the children themselves run.
    void SetAllChanged(bool changed) override
    {
        if (mAnyParamChanged || changed)
            std::fill(mParamChanged.begin(), mParamChanged.end(), static_cast<uint8_t>(changed ? 1 : 0));
        mAnyParamChanged = changed;
    }

    /// Called by Terminate after the children's Terminate; empty by default.
    virtual void OnTerminate() {}
    /// The rate and block size the children are prepared with; identity by default.
    virtual ChildSettings GetChildSettings(float sampleRate, int blockSize)
    {
        return ChildSettings{blockSize, sampleRate};
    }

    template <std::size_t I>
    ChildType<I>& GetChild() noexcept
    {
        return static_cast<detail::ChildSlot<I, ChildType<I>>&>(mChildren).mModule;
    }
    template <std::size_t I>
    const ChildType<I>& GetChild() const noexcept
    {
        return static_cast<const detail::ChildSlot<I, ChildType<I>>&>(mChildren).mModule;
    }

    uint32_t GetNumOwnParams() const noexcept { return static_cast<uint32_t>(mParams.size()); }
    ModuleParam& GetOwnParam(uint32_t own) noexcept { return mParams[own]; }
    bool IsOwnParamChanged(uint32_t own) const noexcept { return mParamChanged[own] != 0; }
    bool IsAnyOwnParamChanged() const noexcept { return mAnyParamChanged; }
    /// Makes own parameter `own` forward its written values to the flat index `linkedIndex`.
    void LinkParam(uint32_t own, uint32_t linkedIndex) { mParamLinks[own].push_back(linkedIndex); }
    const ParamLinkList& GetParamLinks(uint32_t own) const noexcept { return mParamLinks[own]; }

protected:
    /// Calls function(child) on every child in order, with the child's concrete type.
    template <typename Function>
    void ForEachChild(Function&& function)
    {
        ForEachChildImpl(function, std::index_sequence_for<Children...>{});
    }

    /// Calls function(child, local index) on the child whose range holds index; false when none does.
    template <typename Function>
    bool VisitChildAt(uint32_t index, Function&& function)
    {
        return VisitChildAtImpl(index, function, std::index_sequence_for<Children...>{});
    }

    bool IsOwnIndex(uint32_t index) const noexcept
    {
        return index >= kNumChildParams && index - kNumChildParams < mParams.size();
    }

    /// The own part of ResetModule: Reset(full), first block, and with full every own flag raised.
    void ResetOwn(bool full)
    {
        Reset(full);
        mFirstBlock = true;
        if (full)
            MarkAllOwnChanged();
    }

    void MarkOwnChanged(uint32_t own) noexcept
    {
        mParamChanged[own] = 1;
        mAnyParamChanged = true;
    }

    void MarkAllOwnChanged() noexcept
    {
        std::fill(mParamChanged.begin(), mParamChanged.end(), static_cast<uint8_t>(1));
        mAnyParamChanged = true;
    }

private:
    template <std::size_t... Is>
    ModuleContainer(std::string name, uint32_t numInputs, uint32_t numOutputs, const ChildNames& childNames,
                    std::vector<ModuleParam> ownParams, std::index_sequence<Is...>)
        : ModuleContainer(std::move(name), numInputs, numOutputs, std::move(ownParams), std::piecewise_construct,
                          std::forward_as_tuple(childNames[Is])...)
    {
    }

    template <typename Function, std::size_t... Is>
    void ForEachChildImpl(Function& function, std::index_sequence<Is...>)
    {
        (function(GetChild<Is>()), ...);
    }

    template <typename Function, std::size_t... Is>
    bool VisitChildAtImpl(uint32_t index, Function& function, std::index_sequence<Is...>)
    {
        return ((index >= kChildOffsets[Is] && index < kChildOffsets[Is + 1] &&
                 (function(GetChild<Is>(), index - kChildOffsets[Is]), true)) ||
                ...);
    }

    detail::ChildList<std::index_sequence_for<Children...>, Children...> mChildren;

protected:
    std::vector<ModuleParam> mParams;       ///< the container's own parameters
    std::vector<ParamLinkList> mParamLinks; ///< per own parameter, the flat indices it forwards to
    std::vector<uint8_t> mParamChanged;     ///< one changed flag (0 or 1) per own parameter
    bool mAnyParamChanged = false;
};

} // namespace Norvane::dsp
