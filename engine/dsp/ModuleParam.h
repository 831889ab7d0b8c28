// ModuleParam: one parameter of an engine module, held in two forms.
//
// A parameter has a normalised value (nominally 0..1, what the host automates) and a plain value in
// its own unit. Only one form is written at a time; the other is recomputed lazily on its next
// read (mDirty says which one is stale). The value kind decides the conversion:
//   0   plain: the plain value is the normalised value;
//   18  stepped: mNumSteps values mMin, mMin + mStep, ... (a negative step runs down from mMax);
//   other kinds map through mRange (1..16 the mapping kind it was built with, 19 a mapping copied
//   in from elsewhere, see UnitModule::ApplyFreeRateMapping).
//
// The record is plain data: copyable and movable (the mapping holder re-points itself on copy).
// Construction and Configure may throw (a mapping kind above 16); every other operation is
// allocation-free, lock-free and never throws, so it may run on the audio thread.
#pragma once

#include "basictools/math/mapping/PotardMappingHolder.h"
#include "engine/dsp/ProcessContext.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

struct ModuleParam
{
    static constexpr int32_t kKindPlain = 0;
    static constexpr int32_t kKindStepped = 18;
    static constexpr int32_t kKindCopiedMapping = 19;

    /// Which cached value is stale.
    enum Dirty : int32_t { kBothValid = 0, kPlainStale = 1, kNormalizedStale = 2 };

    /// Value of the modulation marker the modulation matrix writes in front of a modulated channel.
    static constexpr float kModulationMarker = 1.23456f;

    Norvane::MappingTools::PotardMappingHolder mRange;  ///< mapping of the mapped kinds; linear 0..1 otherwise
    std::string mName;       ///< the parameter's own name (last component of its full name)
    int32_t mKind = kKindPlain;
    float mNumSteps = 2.0f;  ///< stepped: number of values
    float mStep = 1.0f;      ///< stepped: distance between values; negative runs down from mMax
    float mMin = 0.0f;       ///< lower bound of the plain value (stepped: the first value)
    float mMax = 1.0f;       ///< upper bound of the plain value
    float mNormalized = 0.0f;
    float mPlain = 0.0f;
    int32_t mDirty = kBothValid;

    /// The named default: plain kind over 0..1, value 0.
    ModuleParam();
    /// Mapped: mapping kind over [min, max] with the given curve (second shape value 0.5); value min.
    /// Throws Norvane::CException "Potard Mapping not found." for a kind above 16.
    ModuleParam(std::string name, int32_t kind, float min, float max, float curve);

    static ModuleParam InitNamed(std::string name);
    /// n values (n >= 1) from first, step apart; value first.
    static ModuleParam InitStepped(std::string name, uint32_t n, float first, float step);

    /// Re-declares the parameter as a mapped one; keeps its name, step count and step; value min.
    /// Throws for a mapping kind above 16 (so also for the stepped kind).
    void Configure(int32_t kind, float min, float max, float a, float b, bool inverted);

    /// The normalised value, recomputed first when stale.
    float GetNormalized() noexcept;
    /// The plain value, recomputed first when stale.
    float GetPlain() noexcept;
    /// The plain value of a normalised value; touches no cached value.
    float NormalizedToPlain(float normalized) const noexcept;
    /// NormalizedToPlain over n values (n a multiple of 4); dst may equal src.
    void NormalizedToPlainBlock(float* dst, const float* src, uint32_t n) const noexcept;

    /// The plain value with the modulation of input `input` added in the normalised domain (read once
    /// per block, from the block's first sample); the plain value when that input is not connected.
    float GetModulatedValue(const ProcessContext& context, uint32_t input) noexcept;
    /// Per-sample form of GetModulatedValue over context.mNumSamples values.
    void GetModulatedBlock(const ProcessContext& context, uint32_t input, float* out) noexcept;

    /// Stores a normalised value; true when the write counts as a change (alreadyChanged, or a value
    /// different from the current one; a NaN never counts).
    bool WriteNormalized(float value, bool alreadyChanged) noexcept;
    /// Stores a plain value; true when the write counts as a change (same rule against the plain value).
    bool WritePlain(float value, bool alreadyChanged) noexcept;

    /// True when the input channel is connected this block: in range, present and marked.
    static bool IsInputModulated(const ProcessContext& context, uint32_t input) noexcept;
};

} // namespace Norvane::dsp
