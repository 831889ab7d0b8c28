// PotardMappingHolder: one parameter's complete conversion between its normalised value (0..1) and
// its plain value.
//
// A holder stores a curve (`IPotardMapping`), the plain range [min, max] and the flipped flag:
//
//     PotardMappingHolder cutoff(20.0f, 20000.0f, 4 /* "Exp" */, 3.0f);
//     float hz = cutoff.MapForward(0.5f);      // normalised -> plain, input clamped to [0, 1]
//     float norm = cutoff.MapInverse(hz);      // plain -> normalised, result clamped to [0, 1]
//
// Curves are built from a mapping type number (constructor, `CreatePotardMappingOfType`) or from a
// description such as "Exp(3)" (`CreatePotardMapping`), both in PotardMappingFactory.h. Type 0 is
// the plain 0..1 parameter: linear, and the constructor forces the range to [0, 1]. Curves whose
// `IsAbsolute` is true (Harmonic, StToFreq, tables) give the plain value directly and the range is
// not used.
//
// Storage: the built-in curves (kinds 1 to 15) live inside the holder, so a holder never allocates
// and can be created, copied and moved on any thread. A custom curve (kind 16, for example a
// `TablePotardMapping`) is only referred to: its creator keeps it alive while any holder (or copy of
// one) uses it.
//
// Moving a holder (move construction, move assignment, `Assign`) leaves the source with a linear
// curve, its own range, precisions and flipped flag.
//
// Threading: `MapForward`, `MapInverse` and the getters only read the holder and are real-time safe
// (no allocation, no locks, no exceptions). Changing a holder is not synchronised; do it on one
// thread, away from concurrent readers.
#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace Norvane::MappingTools {

// What a holder stores. The mapping type numbers of the factory are a different numbering.
enum PotardMappingKind : uint32_t
{
    kEmptyMappingKind = 0,
    kLinearMappingKind = 1,
    kReverseMappingKind = 2,
    kPolynomialMappingKind = 3,
    kInvPolynomialMappingKind = 4,
    kExponentialMappingKind = 5,
    kBipolarExpMappingKind = 6,
    kBipolarPolynomialMappingKind = 7,
    kBipolarVariableCenterInvPowMappingKind = 8,
    kEnveloppeTimeMappingKind = 9,
    kMixerTimeMappingKind = 10,
    kVuMeterMappingKind = 11,
    kHarmonicMappingKind = 12,
    kPiecewiseLinearMappingKind = 13,
    kInverseMappingKind = 14,
    kSemiToneToFreqMappingKind = 15,
    kCustomMappingKind = 16,
};

class PotardMappingHolder
{
public:
    // Linear over [0, 1].
    PotardMappingHolder();
    // The curve of mapping type `type` (0 to 16, see PotardMappingFactory.h) over [min, max]; type 0
    // forces the range to [0, 1]. Throws `Norvane::CException` for a type above 16 and for an
    // invalid "Inverse" range.
    PotardMappingHolder(float min, float max, unsigned type, float order, float center = 0.5f);
    // Refers to a custom curve (kind 16); the range is set to its [GetMinValue, GetMaxValue].
    explicit PotardMappingHolder(const IPotardMappingCustom& mapping);

    PotardMappingHolder(const PotardMappingHolder& other);
    PotardMappingHolder(PotardMappingHolder&& other) noexcept;
    PotardMappingHolder& operator=(const PotardMappingHolder& other);
    // Same as `Assign(*this, other)`.
    PotardMappingHolder& operator=(PotardMappingHolder&& other) noexcept;
    ~PotardMappingHolder();

    // Normalised -> plain: flips if flipped, clamps to [0, 1] (NaN -> 0), maps, scales into the range
    // unless the curve is absolute.
    float MapForward(float normalised) const;
    // Plain -> normalised: clamps into the range (unless absolute), unmaps, flips if flipped,
    // clamps to [0, 1] (NaN -> 0). A range with min == max gives `Unmap(0)`.
    float MapInverse(float plain) const;

    const IPotardMapping& GetMapping() const { return *mActiveMapping; }
    PotardMappingKind GetKind() const { return static_cast<PotardMappingKind>(mKind); }
    bool IsAbsolute() const { return mAbsolute; }

    float GetMin() const { return mMin; }
    float GetMax() const { return mMax; }
    // min is the plain value at normalised 0 (before flipping); min may be above max.
    void SetRange(float min, float max)
    {
        mMin = min;
        mMax = max;
    }

    bool IsFlipped() const { return mFlipped; }
    void SetFlipped(bool flipped) { mFlipped = flipped; }

    // Display precisions of the parameter model; -1 when not set. Not used by the conversions.
    int32_t GetPrecision() const { return mPrecision; }
    void SetPrecision(int32_t precision) { mPrecision = precision; }
    int32_t GetPrecisionFineTune() const { return mPrecisionFineTune; }
    void SetPrecisionFineTune(int32_t precision) { mPrecisionFineTune = precision; }

    // Replaces the curve by a reference to `mapping` (kind 16); the range is kept.
    void SetCustomMapping(const IPotardMappingCustom& mapping);

    // Replaces this holder's curve by a copy of `source`'s curve (a custom curve: the same
    // reference; an empty source: Linear). Range, precisions and flags are not touched.
    void CopyByKind(const PotardMappingHolder& source);

    // Points the active mapping at the stored curve and caches its `IsAbsolute`. Every operation
    // that changes the curve already ends with it.
    void Refresh();

private:
    friend void CreatePotardMappingOfType(PotardMappingHolder& holder, unsigned type, float order, float center);
    friend void Assign(PotardMappingHolder& destination, PotardMappingHolder& source);

    // Room for any built-in curve: its class pointer and up to five floats.
    static constexpr size_t kStorageSize =
        (sizeof(void*) + 5 * sizeof(float) + alignof(void*) - 1) / alignof(void*) * alignof(void*);

    // Replaces the stored curve by a copy of `mapping` under `kind`.
    template <typename Mapping>
    void StoreMapping(PotardMappingKind kind, const Mapping& mapping)
    {
        static_assert(sizeof(Mapping) <= kStorageSize && alignof(Mapping) <= alignof(void*));
        Reset();
        ::new (static_cast<void*>(mStorage)) Mapping(mapping);
        mKind = kind;
        Refresh();
    }

    // Destroys the stored built-in curve; the holder is empty afterwards.
    void Reset();
    // Copy from `source`, then give `source` a linear curve (its other fields stay).
    void MoveFrom(PotardMappingHolder& source);

    const IPotardMapping* mActiveMapping = nullptr;
    uint32_t mKind = kEmptyMappingKind;
    alignas(void*) unsigned char mStorage[kStorageSize];
    float mMin = 0.0f;
    float mMax = 1.0f;
    int32_t mPrecision = -1;
    int32_t mPrecisionFineTune = -1;
    bool mAbsolute = false;
    bool mFlipped = false;
};

// Moves `source` into the existing holder `destination` (see the move assignment); nothing happens
// when both are the same holder.
void Assign(PotardMappingHolder& destination, PotardMappingHolder& source);

} // namespace Norvane::MappingTools
