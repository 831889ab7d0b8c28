#include "basictools/math/mapping/PotardMappingHolder.h"

#include "basictools/math/mapping/PotardMappingFactory.h"
#include "basictools/math/mapping/PotardMappings.h"

#include <new>
#include <type_traits>

namespace Norvane::MappingTools {

namespace {

// Calls `visit` with a typed pointer to the built-in curve stored under `kind` in `storage`;
// does nothing for the empty and the custom kind.
template <typename Storage, typename Visitor>
void VisitStoredMapping(uint32_t kind, Storage* storage, Visitor&& visit)
{
    auto as = [storage](auto* typeTag) {
        using Mapping = std::remove_pointer_t<decltype(typeTag)>;
        using Pointer = std::conditional_t<std::is_const_v<Storage>, const Mapping*, Mapping*>;
        return std::launder(reinterpret_cast<Pointer>(storage));
    };
    switch (kind)
    {
    case kLinearMappingKind: visit(as(static_cast<LinearPotardMapping*>(nullptr))); break;
    case kReverseMappingKind: visit(as(static_cast<ReversePotardMapping*>(nullptr))); break;
    case kPolynomialMappingKind: visit(as(static_cast<PolynomialPotardMapping*>(nullptr))); break;
    case kInvPolynomialMappingKind: visit(as(static_cast<InvPolynomialPotardMapping*>(nullptr))); break;
    case kExponentialMappingKind: visit(as(static_cast<ExponentialPotardMapping*>(nullptr))); break;
    case kBipolarExpMappingKind: visit(as(static_cast<BipolarExpPotardMapping*>(nullptr))); break;
    case kBipolarPolynomialMappingKind: visit(as(static_cast<BipolarPolynomialPotardMapping*>(nullptr))); break;
    case kBipolarVariableCenterInvPowMappingKind:
        visit(as(static_cast<BipolarVariableCenterInvPowPotardMapping*>(nullptr)));
        break;
    case kEnveloppeTimeMappingKind: visit(as(static_cast<EnveloppeTimeMapping*>(nullptr))); break;
    case kMixerTimeMappingKind: visit(as(static_cast<MixerTimeMapping*>(nullptr))); break;
    case kVuMeterMappingKind: visit(as(static_cast<VuMeterMapping*>(nullptr))); break;
    case kHarmonicMappingKind: visit(as(static_cast<HarmonicMapping*>(nullptr))); break;
    case kPiecewiseLinearMappingKind: visit(as(static_cast<PiecewiseLinearPotardMapping*>(nullptr))); break;
    case kInverseMappingKind: visit(as(static_cast<InversePotardMapping*>(nullptr))); break;
    case kSemiToneToFreqMappingKind: visit(as(static_cast<SemiToneToFreqMapping*>(nullptr))); break;
    default: break;
    }
}

// [0, 1] with NaN -> 0.
inline float ClampUnit(float x)
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

} // namespace

PotardMappingHolder::PotardMappingHolder()
{
    StoreMapping(kLinearMappingKind, LinearPotardMapping());
}

PotardMappingHolder::PotardMappingHolder(float min, float max, unsigned type, float order, float center)
    : mMin(min), mMax(max)
{
    CreatePotardMappingOfType(*this, type, order, center);
    Refresh();
    if (type == 0)
    {
        mMin = 0.0f;
        mMax = 1.0f;
    }
}

PotardMappingHolder::PotardMappingHolder(const IPotardMappingCustom& mapping)
    : mMin(mapping.GetMinValue()), mMax(mapping.GetMaxValue())
{
    SetCustomMapping(mapping);
}

PotardMappingHolder::PotardMappingHolder(const PotardMappingHolder& other)
{
    CopyByKind(other);
    mMin = other.mMin;
    mMax = other.mMax;
    mPrecision = other.mPrecision;
    mPrecisionFineTune = other.mPrecisionFineTune;
    mFlipped = other.mFlipped;
}

PotardMappingHolder::PotardMappingHolder(PotardMappingHolder&& other) noexcept
{
    MoveFrom(other);
}

PotardMappingHolder& PotardMappingHolder::operator=(const PotardMappingHolder& other)
{
    if (this != &other)
    {
        CopyByKind(other);
        mMin = other.mMin;
        mMax = other.mMax;
        mPrecision = other.mPrecision;
        mPrecisionFineTune = other.mPrecisionFineTune;
        mFlipped = other.mFlipped;
    }
    return *this;
}

PotardMappingHolder& PotardMappingHolder::operator=(PotardMappingHolder&& other) noexcept
{
    Assign(*this, other);
    return *this;
}

PotardMappingHolder::~PotardMappingHolder()
{
    Reset();
}

void Assign(PotardMappingHolder& destination, PotardMappingHolder& source)
{
    if (&destination != &source)
        destination.MoveFrom(source);
}

void PotardMappingHolder::MoveFrom(PotardMappingHolder& source)
{
    CopyByKind(source);
    mMin = source.mMin;
    mMax = source.mMax;
    mPrecision = source.mPrecision;
    mPrecisionFineTune = source.mPrecisionFineTune;
    mFlipped = source.mFlipped;
    source.StoreMapping(kLinearMappingKind, LinearPotardMapping());
}

float PotardMappingHolder::MapForward(float normalised) const
{
    if (mFlipped)
        normalised = 1.0f - normalised;
    const float curveValue = mActiveMapping->Map(ClampUnit(normalised));
    if (mAbsolute)
        return curveValue;
    return mMin + curveValue * (mMax - mMin);
}

float PotardMappingHolder::MapInverse(float plain) const
{
    float curveValue = plain;
    if (!mAbsolute)
    {
        const float lower = mMin < mMax ? mMin : mMax;
        const float upper = mMin < mMax ? mMax : mMin;
        if (plain < lower)
            plain = lower;
        else if (plain > upper)
            plain = upper;
        curveValue = mMax == mMin ? 0.0f : (plain - mMin) / (mMax - mMin);
    }
    float normalised = mActiveMapping->Unmap(curveValue);
    if (mFlipped)
        normalised = 1.0f - normalised;
    return ClampUnit(normalised);
}

void PotardMappingHolder::SetCustomMapping(const IPotardMappingCustom& mapping)
{
    Reset();
    const IPotardMappingCustom* reference = &mapping;
    ::new (static_cast<void*>(mStorage)) const IPotardMappingCustom*(reference);
    mKind = kCustomMappingKind;
    Refresh();
}

void PotardMappingHolder::CopyByKind(const PotardMappingHolder& source)
{
    if (&source == this)
        return;
    if (source.mKind == kCustomMappingKind)
    {
        SetCustomMapping(**std::launder(reinterpret_cast<const IPotardMappingCustom* const*>(source.mStorage)));
        return;
    }
    if (source.mKind == kEmptyMappingKind)
    {
        StoreMapping(kLinearMappingKind, LinearPotardMapping());
        return;
    }
    VisitStoredMapping(source.mKind, source.mStorage,
                       [this, &source](const auto* mapping) {
                           StoreMapping(static_cast<PotardMappingKind>(source.mKind), *mapping);
                       });
}

void PotardMappingHolder::Reset()
{
    VisitStoredMapping(mKind, mStorage, [](auto* mapping) {
        using Mapping = std::remove_pointer_t<decltype(mapping)>;
        mapping->~Mapping();
    });
    mKind = kEmptyMappingKind;
    mActiveMapping = nullptr;
    mAbsolute = false;
}

void PotardMappingHolder::Refresh()
{
    mActiveMapping = nullptr;
    if (mKind == kCustomMappingKind)
        mActiveMapping = *std::launder(reinterpret_cast<const IPotardMappingCustom* const*>(mStorage));
    else
        VisitStoredMapping(mKind, mStorage, [this](const auto* mapping) { mActiveMapping = mapping; });
    mAbsolute = mActiveMapping != nullptr && mActiveMapping->IsAbsolute();
}

} // namespace Norvane::MappingTools
