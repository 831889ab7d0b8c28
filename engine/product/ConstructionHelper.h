// details::ConstructionHelper: the layer between the top module container and the synth processor.
//
// Its constructor assembles the top of the engine's module tree: the container's module part
// (empty name, no inputs, two outputs), the member modules (each from its own tuple of constructor
// arguments; the container builds them and destroys them again, in order, when one of them throws)
// and the 65 host control parameters, the first of the container's additional parameters. It
// ends by creating the MTS-ESP tuning client, which the synth processor deletes first when it is
// destroyed.
//
// Additional parameter k has the flat id kFirstAdditionalId + k. Each has a changed flag and a
// link list of flat ids to which every normalised value written to it is forwarded (up to 4 ids
// without allocation).
//
// The template arguments are those of SynthProcessor; the first three are the queue capacities and
// a variant number that this layer does not use.
//
// Threading: construction and the link and parameter set-up are set-up calls; the accessors are
// real-time safe.
#pragma once

#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/ModuleParam.h"
#include "engine/product/HostControlParameters.h"
#include "engine/product/MtsEspClient.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace Norvane::Processor::details {

template <uint32_t ValueQueueCapacity, uint32_t DataQueueCapacity, int Variant, typename... Members>
class ConstructionHelper : public dsp::ModuleContainer<Members...>
{
public:
    using Container = dsp::ModuleContainer<Members...>;
    /// Flat id of the first additional parameter (the first host control parameter).
    static constexpr uint32_t kFirstAdditionalId = Container::kNumChildParams;
    /// Flat id of the first parameter after the host control parameters.
    static constexpr uint32_t kFirstProductId = kFirstAdditionalId + kNumHostControlParams;

    static constexpr uint32_t HostControlId(uint32_t param) noexcept { return kFirstAdditionalId + param; }

    /// memberArgs: one tuple of constructor arguments per member, in member order.
    template <typename... MemberArgTuples>
    explicit ConstructionHelper(std::piecewise_construct_t piecewise, MemberArgTuples&&... memberArgs)
        : Container("", 0, 2, MakeHostControlHead(), piecewise, std::forward<MemberArgTuples>(memberArgs)...)
    {
        this->mAnyParamChanged = false;
        for (uint32_t n = 0; n < kNumMpeChannels; ++n)
        {
            AddAdditionalParameter(MakeMpePitchBendParam(n));
            SetPlainFirst(this->mParams.back(), 0.0f);
        }
        for (uint32_t n = 0; n < kNumMpeChannels; ++n)
            AddAdditionalParameter(MakeMpeAftertouchParam(n));
        for (uint32_t n = 0; n < kNumMpeChannels; ++n)
            AddAdditionalParameter(MakeMpeBrightnessParam(n));
        mTuningClient = std::make_unique<MtsEspClient>();
        SetPlainFirst(this->mParams[kSynthMasterVolume], 0.0f);
    }

    ConstructionHelper(const ConstructionHelper&) = delete;
    ConstructionHelper& operator=(const ConstructionHelper&) = delete;

    /// Appends an additional parameter with an empty link list and a lowered changed flag.
    void AddAdditionalParameter(dsp::ModuleParam param)
    {
        this->mParams.push_back(std::move(param));
        this->mParamLinks.emplace_back();
        this->mParamChanged.push_back(0);
    }

    /// Reserves room for `count` additional parameters in all.
    void ReserveAdditionalParameters(size_t count)
    {
        this->mParams.reserve(count);
        this->mParamLinks.reserve(count);
        this->mParamChanged.reserve(count);
    }

    /// Replaces the link list of additional parameter k (targets must not lead back to k).
    void SetParameterLinks(uint32_t k, std::initializer_list<uint32_t> targets)
    {
        auto& links = this->mParamLinks[k];
        links.clear();
        links.reserve(targets.size());
        links.insert(links.end(), targets.begin(), targets.end());
    }

    uint32_t GetNumAdditionalParams() const noexcept { return static_cast<uint32_t>(this->mParams.size()); }
    dsp::ModuleParam& GetAdditionalParam(uint32_t k) noexcept { return this->mParams[k]; }
    bool IsAdditionalParamChanged(uint32_t k) const noexcept { return this->mParamChanged[k] != 0; }
    /// The plain value of additional parameter k; 0 beyond the last one.
    float GetAdditionalPlainValue(uint32_t k) noexcept
    {
        return k < this->mParams.size() ? this->mParams[k].GetPlain() : 0.0f;
    }

    /// The tuning client (null only while it is being destroyed).
    MtsEspClient* GetTuningClient() const noexcept { return mTuningClient.get(); }

protected:
    /// Stores a plain value without raising a flag; the normalised value follows when next read.
    static void SetPlainFirst(dsp::ModuleParam& param, float plain) noexcept
    {
        param.mPlain = plain;
        param.mDirty = dsp::ModuleParam::kNormalizedStale;
    }

    /// Stores a normalised value without raising a flag (values the engine reports itself).
    static void SetNormalizedQuietly(dsp::ModuleParam& param, float normalized) noexcept
    {
        param.mNormalized = normalized;
        param.mDirty = dsp::ModuleParam::kPlainStale;
    }

    std::unique_ptr<MtsEspClient> mTuningClient;
};

} // namespace Norvane::Processor::details
