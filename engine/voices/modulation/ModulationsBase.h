// ModulationsBase<S, D, Policy>: storage and bookkeeping of a dense modulation matrix of S sources
// and D destinations (one route per pair, route index r = d × S + s).
//
// Each route has five parameters, laid out by field in blocks of S × D (amount, on/off, remap curve,
// lower and upper bound of the source range), so the matrix exposes 5 × S × D parameters named
// "<module>_Dst<d + 1>_Src<s + 1>_<field>". Route parameters take effect when they are written: the
// setters keep the effective amounts (amount while the route is on, else 0), the sets of routes with
// a non-zero effective amount (which tell which destinations a source change reaches), and the set
// of destinations whose routes changed. Process, once per block, hands the destinations that can have
// changed to the derived class (ComputeDestinations), which owns the value buffers.
//
// A destination's value is the sum of its live routes (EvaluateDestination): a route with no curve and
// the full range [0, 1] adds amount × source value; otherwise the source value is stretched from its
// range onto [0, 1], bent by the curve (e^(curve × f) − 1) / (e^curve − 1), and scaled by the amount.
// Bipolar sources (values in [−1, 1]) are brought into [0, 1] before the range and back afterwards;
// the set of bipolar sources is empty unless the owner declares some (SetSourceBipolar).
//
// Route listeners are told synchronously whenever a route starts or stops being live.
//
// Threading and real time: the processing thread only. Construction and AddRouteListener allocate;
// every other operation is allocation-free, lock-free and never throws. Values that are not numbers
// are ignored by the parameter setters.
#pragma once

#include "basictools/math/mapping/PotardMappingHolder.h"
#include "engine/dsp/Module.h"
#include "engine/dsp/FastMath.h"
#include "engine/voices/modulation/ModulationSets.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Norvane::dsp {

/// Told when a route starts (active = true) or stops having a non-zero effective amount.
class RouteListener
{
public:
    virtual ~RouteListener() = default;
    virtual void OnRouteActivityChanged(uint32_t source, uint32_t destination, bool active) = 0;
};

/// Remap of one route: curve, its normaliser and the source range stretched onto [0, 1].
struct RouteRemap
{
    float curve = 0.0f;     ///< in [-20, 20]; 0 = straight
    float curveNorm = 1.0f; ///< 1 / (FastExp(curve) - 1), kept while curve is non-zero
    float minRange = 0.0f;
    float maxRange = 1.0f;
    float invRange = 1.0f;  ///< 1 / (maxRange - minRange)
};

template <uint32_t S, uint32_t D, typename Policy>
class ModulationsBase : public Module
{
public:
    static_assert(S <= 32, "sources are held in a 32-bit mask");

    static constexpr uint32_t kNumSources = S;
    static constexpr uint32_t kNumDestinations = D;
    static constexpr uint32_t kNumRoutes = S * D;
    /// Route parameter blocks, in index order.
    enum RouteField : uint32_t
    {
        kAmount = 0,
        kActivated,
        kRemapCurve,
        kMinRange,
        kMaxRange,
        kNumRouteFields
    };
    static constexpr uint32_t kNumParams = kNumRouteFields * kNumRoutes;
    /// Magnitudes of a remap curve up to this value count as no curve.
    static constexpr float kCurveThreshold = 0.001f;

    using DestinationSet = DestinationSetOf<D>;

    /// initialSources: the sources that change every block (also the first changed set);
    /// amountRange: the amount parameter's mapping (the product's: linear over [-1, 1]).
    /// Every route starts on, with amount 0, no curve and the range [0, 1].
    ModulationsBase(const SourceSet& initialSources, const Norvane::MappingTools::PotardMappingHolder& amountRange,
                    std::string name)
        : Module(std::move(name), 0, 0),
          mChangedSources(initialSources),
          mContinuousSources(initialSources),
          mAmountRange(amountRange),
          mCurveRange(-20.0f, 20.0f, 1, 1.0f)
    {
        mAmounts.fill(0.0f);
        mEffectiveAmounts.fill(0.0f);
        mRouteRemaps.fill(RouteRemap{});
        for (uint32_t s = 0; s < S; ++s)
            mActivated[s] = DestinationSet::All();
    }

    // Module ----------------------------------------------------------------------------------
    void Terminate() override {}
    void Reset(bool) override {}
    void SetAllChanged(bool) override {}
    /// Route parameters take effect when they are written.
    bool UpdateParameters(ProcessContext&) override { return true; }

    bool SetNormalizedValue(uint32_t index, float value) override
    {
        if (index >= kNumParams || std::isnan(value))
            return true;
        const uint32_t field = index / kNumRoutes;
        const uint32_t route = index - field * kNumRoutes;
        switch (field)
        {
        case kAmount: SetAmount(route, mAmountRange.MapForward(value)); break;
        case kActivated: SetActivated(route, value > 0.5f); break;
        case kRemapCurve: SetRemapCurve(route, mCurveRange.MapForward(value)); break;
        case kMinRange: SetMinRange(route, value); break;
        default: SetMaxRange(route, value); break;
        }
        return true;
    }

    /// Plain values: the amount and the curve in their own units (clamped to their ranges), the
    /// switch on above 0.5, the bounds as they are.
    bool SetPlainValue(uint32_t index, float value) override
    {
        if (index >= kNumParams || std::isnan(value))
            return true;
        const uint32_t field = index / kNumRoutes;
        const uint32_t route = index - field * kNumRoutes;
        switch (field)
        {
        case kAmount: SetAmount(route, mAmountRange.MapForward(mAmountRange.MapInverse(value))); break;
        case kActivated: SetActivated(route, value > 0.5f); break;
        case kRemapCurve: SetRemapCurve(route, std::clamp(value, -20.0f, 20.0f)); break;
        case kMinRange: SetMinRange(route, value); break;
        default: SetMaxRange(route, value); break;
        }
        return true;
    }

    float GetNormalizedValue(uint32_t index) override
    {
        if (index >= kNumParams)
            return 0.0f;
        const uint32_t field = index / kNumRoutes;
        const uint32_t route = index - field * kNumRoutes;
        switch (field)
        {
        case kAmount: return mAmountRange.MapInverse(mAmounts[route]);
        case kActivated: return IsActivated(route % S, route / S) ? 1.0f : 0.0f;
        case kRemapCurve: return mCurveRange.MapInverse(mRouteRemaps[route].curve);
        case kMinRange: return mRouteRemaps[route].minRange;
        default: return mRouteRemaps[route].maxRange;
        }
    }

    /// "<name>_Dst<d>_Src<s>_<field>"; beyond the last parameter the name ends after the source.
    void GetParameterName(uint32_t index, ParamNameBuffer& buffer) override
    {
        static constexpr const char* kSuffixes[kNumRouteFields] = {"_Amount", "_Activated", "_RemapCurve",
                                                                   "_MinRange", "_MaxRange"};
        const uint32_t field = index / kNumRoutes;
        const uint32_t route = index - field * kNumRoutes;
        if (!mName.empty())
        {
            buffer.Append(mName);
            buffer.AppendSeparator();
        }
        AppendDestinationName(route / S, buffer);
        buffer.AppendSeparator();
        AppendSourceName(route % S, buffer);
        if (field < kNumRouteFields)
            buffer.Append(kSuffixes[field]);
    }

    /// Once per block: marks, then evaluates the destinations that can have changed.
    bool Process(ProcessContext& context) override
    {
        DestinationSet dirty = mDirtyDestinations;
        if (!dirty.IsEmpty())
            UpdateModulatedMarkers(dirty);
        for (uint32_t s = 0; s < S; ++s)
            if ((mChangedSources >> s) & 1u)
                dirty |= mActiveRoutes[s];
        OnSourcesChanged(mChangedSources);
        mChangedSources = mContinuousSources;
        mDirtyDestinations.Clear();
        if (context.mNumSamples != mLastBlockLength)
            dirty = DestinationSet::All();
        ComputeDestinations(dirty, context.mNumSamples);
        mLastBlockLength = context.mNumSamples;
        return true;
    }

    // Matrix operations ------------------------------------------------------------------------
    /// True when the destination's global buffer carries the connected marker.
    virtual bool IsDestinationModulated(uint32_t destination) = 0;
    /// Called by Process with the sources that changed; nothing by default.
    virtual void OnSourcesChanged(SourceSet) {}
    /// "Src" and source + 1.
    virtual void AppendSourceName(uint32_t source, ParamNameBuffer& buffer) { AppendNumbered("Src", source + 1, buffer); }
    /// "Dst" and destination + 1.
    virtual void AppendDestinationName(uint32_t destination, ParamNameBuffer& buffer)
    {
        AppendNumbered("Dst", destination + 1, buffer);
    }
    virtual void ComputeDestinations(const DestinationSet& destinations, uint32_t blockLength) = 0;
    virtual void UpdateModulatedMarkers(const DestinationSet& destinations) = 0;

    /// Stores a plain amount; the effective amount follows the route's switch.
    void SetAmount(uint32_t route, float amount) noexcept
    {
        if (amount == mAmounts[route] || std::isnan(amount))
            return;
        const uint32_t s = route % S;
        const uint32_t d = route / S;
        mAmounts[route] = amount;
        mEffectiveAmounts[route] = IsActivated(s, d) ? amount : 0.0f;
        UpdateRouteActivity(s, d);
        mDirtyDestinations.Add(d);
    }

    /// Switches a route; a route switched off keeps its amount for when it is switched on again.
    void SetActivated(uint32_t route, bool on) noexcept
    {
        const uint32_t s = route % S;
        const uint32_t d = route / S;
        if (IsActivated(s, d) == on)
            return;
        mActivated[s].Assign(d, on);
        mEffectiveAmounts[route] = on ? mAmounts[route] : 0.0f;
        UpdateRouteActivity(s, d);
        mDirtyDestinations.Add(d);
    }

    /// Stores a plain curve; magnitudes up to kCurveThreshold are stored as 0 (the normaliser of the
    /// last real curve is kept). A different value marks the destination even when it ends up 0.
    void SetRemapCurve(uint32_t route, float curve) noexcept
    {
        RouteRemap& remap = mRouteRemaps[route];
        if (curve == remap.curve || std::isnan(curve))
            return;
        if (std::fabs(curve) > kCurveThreshold)
        {
            remap.curve = curve;
            remap.curveNorm = 1.0f / (FastExp(curve) - 1.0f);
        }
        else
        {
            remap.curve = 0.0f;
        }
        mDirtyDestinations.Add(route / S);
    }

    void SetMinRange(uint32_t route, float value) noexcept
    {
        RouteRemap& remap = mRouteRemaps[route];
        if (value == remap.minRange || std::isnan(value))
            return;
        remap.minRange = value;
        remap.invRange = 1.0f / (remap.maxRange - remap.minRange);
        mDirtyDestinations.Add(route / S);
    }

    void SetMaxRange(uint32_t route, float value) noexcept
    {
        RouteRemap& remap = mRouteRemaps[route];
        if (value == remap.maxRange || std::isnan(value))
            return;
        remap.maxRange = value;
        remap.invRange = 1.0f / (remap.maxRange - remap.minRange);
        mDirtyDestinations.Add(route / S);
    }

    /// Brings the live bit of route (s, d) in line with its effective amount; tells the listeners,
    /// in the order they were added, when it changes.
    void UpdateRouteActivity(uint32_t source, uint32_t destination) noexcept
    {
        const float effective = mEffectiveAmounts[destination * S + source];
        const bool active = effective != 0.0f && !std::isnan(effective);
        if (mActiveRoutes[source].Contains(destination) == active)
            return;
        mActiveRoutes[source].Assign(destination, active);
        for (RouteListener* listener : mListeners)
            listener->OnRouteActivityChanged(source, destination, active);
    }

    /// The value of destination d from the first value of each source's buffer (not clamped: the
    /// receiving parameter clamps its normalised value plus this sum).
    float EvaluateDestination(uint32_t destination, const float* const* sources) const noexcept
    {
        const float* amounts = &mEffectiveAmounts[destination * S];
        const RouteRemap* remaps = &mRouteRemaps[destination * S];
        float sum = 0.0f;
        for (uint32_t s = 0; s < S; ++s)
        {
            const float amount = amounts[s];
            if (amount == 0.0f)
                continue;
            const float x = *sources[s];
            const RouteRemap& remap = remaps[s];
            if (remap.curve == 0.0f && remap.minRange == 0.0f && remap.maxRange == 1.0f)
            {
                sum += amount * x;
                continue;
            }
            const float bipolar = ((mBipolarSources >> s) & 1u) ? 1.0f : 0.0f;
            const float e = x - (x * 0.5f - 0.5f) * bipolar;
            float f;
            if (!(e > remap.minRange))
                f = 0.0f;
            else if (e >= remap.maxRange)
                f = 1.0f;
            else
                f = (e - remap.minRange) * remap.invRange;
            if (remap.curve != 0.0f)
                f = (FastExp(remap.curve * f) - 1.0f) * remap.curveNorm;
            sum += ((f - 1.0f) * bipolar + f) * amount;
        }
        return sum;
    }

    // Set-up ---------------------------------------------------------------------------------------
    /// Adds a listener once (set-up; allocates).
    void AddRouteListener(RouteListener* listener)
    {
        if (listener != nullptr && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
            mListeners.push_back(listener);
    }
    void RemoveRouteListener(RouteListener* listener)
    {
        mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
    }
    /// Declares a source as delivering values in [-1, 1] (none is by default).
    void SetSourceBipolar(uint32_t source, bool bipolar) noexcept
    {
        mBipolarSources = bipolar ? (mBipolarSources | (1u << source)) : (mBipolarSources & ~(1u << source));
        for (uint32_t d = 0; d < D; ++d)
            if (mActiveRoutes[source].Contains(d))
                mDirtyDestinations.Add(d);
    }

    // Source writers set the bit of the source they wrote.
    void MarkSourceChanged(uint32_t source) noexcept { mChangedSources |= 1u << source; }

    // Read access ----------------------------------------------------------------------------------
    bool IsActivated(uint32_t source, uint32_t destination) const noexcept
    {
        return mActivated[source].Contains(destination);
    }
    bool IsRouteActive(uint32_t source, uint32_t destination) const noexcept
    {
        return mActiveRoutes[source].Contains(destination);
    }
    float GetAmount(uint32_t route) const noexcept { return mAmounts[route]; }
    float GetEffectiveAmount(uint32_t route) const noexcept { return mEffectiveAmounts[route]; }
    const RouteRemap& GetRouteRemap(uint32_t route) const noexcept { return mRouteRemaps[route]; }
    const DestinationSet& GetActiveRoutes(uint32_t source) const noexcept { return mActiveRoutes[source]; }
    const DestinationSet& GetDirtyDestinations() const noexcept { return mDirtyDestinations; }
    SourceSet GetChangedSources() const noexcept { return mChangedSources; }
    SourceSet GetContinuousSources() const noexcept { return mContinuousSources; }
    SourceSet GetBipolarSources() const noexcept { return mBipolarSources; }

protected:
    /// The destinations reached by at least one live route.
    DestinationSet ActiveDestinations() const noexcept
    {
        DestinationSet all;
        for (uint32_t s = 0; s < S; ++s)
            all |= mActiveRoutes[s];
        return all;
    }

    static void AppendNumbered(const char* stem, uint32_t number, ParamNameBuffer& buffer) noexcept
    {
        char digits[12];
        const auto result = std::to_chars(digits, digits + sizeof(digits), number);
        buffer.Append(stem);
        buffer.Append(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
    }

    uint32_t mLastBlockLength = 0;   ///< block length of the previous Process
    SourceSet mChangedSources = 0;   ///< sources written since the last evaluation
    SourceSet mContinuousSources = 0;///< sources treated as changed every block
    SourceSet mBipolarSources = 0;   ///< sources delivering [-1, 1]
    DestinationSet mDirtyDestinations; ///< destinations whose route parameters changed
    std::array<DestinationSet, S> mActivated{};   ///< bit d of set s: route (s, d) switched on
    std::array<DestinationSet, S> mActiveRoutes{}; ///< bit d of set s: route (s, d) has a non-zero effective amount
    Norvane::MappingTools::PotardMappingHolder mAmountRange; ///< normalised amount -> plain amount
    std::array<float, kNumRoutes> mAmounts;          ///< plain amounts by route index
    std::array<float, kNumRoutes> mEffectiveAmounts; ///< amount while on, else 0; a destination's routes are contiguous
    std::array<RouteRemap, kNumRoutes> mRouteRemaps;
    Norvane::MappingTools::PotardMappingHolder mCurveRange; ///< normalised curve -> plain curve, linear over [-20, 20]
    std::vector<RouteListener*> mListeners;
};

} // namespace Norvane::dsp
