// MidiRemapCurves<Count, Channels>: the user curves through which the product passes its
// MIDI-driven modulation sources before they reach the modulation matrix, one FunctionTool<4, 1> per
// source plus one on/off switch each.
//
// The container has an empty module name, so its parameters read "<curve>_<parameter>" (26 per
// curve, in curve order) and then the switches "<curve>_Off/On" (own indices after the curves'
// parameters: 156 to 161 for six curves). Curves are filed under remap ids of their own (RemapId),
// which are not the matrix's source numbers (MatrixSourceOfRemapId converts). The keyboard-tracking
// curve starts bipolar.
//
// Remap(id, x): x unchanged when no curve is filed under id; the curve's value at x while the
// curve's switch is on (normalised above 0.5); 0 while it is off, so a switched-off source
// contributes nothing.
//
// Threading and real time: as ModuleContainer; Remap, SetCurvePoints and Process are audio-thread
// operations (no allocation). Not copyable (it keeps pointers to its own curves).
#pragma once

#include "engine/dsp/ModuleContainer.h"
#include "engine/voices/modulation/FunctionTool.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Norvane::engine {

/// Ids under which the remap curves are filed (and their table slots).
enum RemapId : uint32_t
{
    kRemapModulationWheel = 0,
    kRemapVelocity = 1,
    kRemapReleaseVelocity = 2,
    kRemapKeyboardTracking = 3,
    kRemapAftertouch = 4,
    kRemapMpeSlide = 5,
    kNumRemapIds = 7 // id 6 has no curve
};

/// The modulation matrix source fed through the curve of a remap id (ids 0 to 5).
constexpr uint32_t MatrixSourceOfRemapId(uint32_t remapId) noexcept
{
    constexpr uint32_t kSources[6] = {0, 2, 3, 1, 4, 5};
    return remapId < 6 ? kSources[remapId] : remapId;
}

namespace detail {

template <typename T, typename Sequence>
struct RepeatedContainer;

template <typename T, std::size_t... Is>
struct RepeatedContainer<T, std::index_sequence<Is...>>
{
    template <std::size_t>
    using Same = T;
    using type = Norvane::dsp::ModuleContainer<Same<Is>...>;
};

} // namespace detail

template <uint32_t Count, uint32_t Channels>
class MidiRemapCurves
    : public detail::RepeatedContainer<Norvane::dsp::FunctionTool<4, Channels>, std::make_index_sequence<Count>>::type
{
    using Base =
        typename detail::RepeatedContainer<Norvane::dsp::FunctionTool<4, Channels>, std::make_index_sequence<Count>>::type;

public:
    using Curve = Norvane::dsp::FunctionTool<4, Channels>;
    static constexpr uint32_t kNumParams = Base::kNumChildParams + Count;
    static constexpr uint32_t kNoSwitch = 0xFFFFFFFFu;

    /// Curve k is named names[k] and filed under remap id remapIds[k].
    MidiRemapCurves(const std::array<std::string, Count>& names, const std::array<uint32_t, Count>& remapIds)
        : Base("", 0, 0, names, MakeSwitches(names))
    {
        mCurveBySlot.fill(nullptr);
        mSwitchBySlot.fill(kNoSwitch);
        uint32_t k = 0;
        this->ForEachChild([&](Curve& curve) { mCurves[k++] = &curve; });
        for (k = 0; k < Count; ++k)
        {
            if (remapIds[k] >= kNumRemapIds)
                continue;
            mSwitchBySlot[remapIds[k]] = Base::kNumChildParams + k;
            mCurveBySlot[remapIds[k]] = mCurves[k];
        }
        if (Curve* keyTracking = mCurveBySlot[kRemapKeyboardTracking])
            keyTracking->SetNormalizedValue(Curve::kBipolar, 1.0f);
    }

    /// The product's six curves: "Modulation Wheel", "Keyboard Tracking", "Velocity", "Release
    /// Velocity", "Aftertouch", "MPE Slide", filed under remap ids 0, 3, 1, 2, 4, 5.
    MidiRemapCurves()
        requires(Count == 6)
        : MidiRemapCurves({"Modulation Wheel", "Keyboard Tracking", "Velocity", "Release Velocity", "Aftertouch",
                           "MPE Slide"},
                          {kRemapModulationWheel, kRemapKeyboardTracking, kRemapVelocity, kRemapReleaseVelocity,
                           kRemapAftertouch, kRemapMpeSlide})
    {
    }

    MidiRemapCurves(const MidiRemapCurves&) = delete;
    MidiRemapCurves& operator=(const MidiRemapCurves&) = delete;

    void Init(float, int) override {}
    void Reset(bool) override {}
    bool UpdateParameters(Norvane::dsp::ProcessContext&) override { return true; }
    /// Runs the curves, last to first.
    bool Process(Norvane::dsp::ProcessContext& context) override
    {
        for (uint32_t k = Count; k-- > 0;)
            Norvane::dsp::RunModule(*mCurves[k], context);
        return true;
    }

    float Remap(uint32_t slot, float x) noexcept
    {
        Curve* curve = slot < kNumRemapIds ? mCurveBySlot[slot] : nullptr;
        if (curve == nullptr)
            return x;
        if (this->GetNormalizedValue(mSwitchBySlot[slot]) > 0.5f)
            return curve->EvaluateFunction(x);
        return 0.0f;
    }

    /// Replaces the points of curve k (in curve order) from a data blob; false when refused.
    bool SetCurvePoints(uint32_t curve, const void* data, uint64_t size) noexcept
    {
        return curve < Count && mCurves[curve]->SetPointData(data, size);
    }

    /// The keyboard-tracking input of a note: (note - 60) / 60 limited to [-1, 1], then into [0, 1].
    float KeyTrackingValue(float note) const noexcept
    {
        const float x = std::clamp((note - mKeyTrackingCentre) * mKeyTrackingScale, -1.0f, 1.0f);
        return (x + 1.0f) * 0.5f;
    }
    /// The keyboard-tracking source of a note, through its curve.
    float RemapKeyTracking(float note) noexcept { return Remap(kRemapKeyboardTracking, KeyTrackingValue(note)); }

    Curve& GetCurve(uint32_t k) noexcept { return *mCurves[k]; }
    Curve* GetCurveForSlot(uint32_t slot) noexcept { return slot < kNumRemapIds ? mCurveBySlot[slot] : nullptr; }
    /// Flat index of the switch of a slot, kNoSwitch when the slot has no curve.
    uint32_t GetSwitchIndex(uint32_t slot) const noexcept { return slot < kNumRemapIds ? mSwitchBySlot[slot] : kNoSwitch; }
    float GetKeyTrackingCentre() const noexcept { return mKeyTrackingCentre; }
    float GetKeyTrackingScale() const noexcept { return mKeyTrackingScale; }

private:
    static std::vector<Norvane::dsp::ModuleParam> MakeSwitches(const std::array<std::string, Count>& names)
    {
        std::vector<Norvane::dsp::ModuleParam> switches;
        for (const std::string& name : names)
            switches.push_back(Norvane::dsp::ModuleParam::InitNamed(name + "_Off/On"));
        return switches;
    }

    std::array<Curve*, Count> mCurves{};
    std::array<Curve*, kNumRemapIds> mCurveBySlot{};
    std::array<uint32_t, kNumRemapIds> mSwitchBySlot{};
    float mKeyTrackingCentre = 60.0f;
    float mKeyTrackingScale = 0.016666668f; // 1 / 60
};

} // namespace Norvane::engine
