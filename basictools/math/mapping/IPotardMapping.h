// IPotardMapping: the shape of a parameter's mapping curve on the unit interval.
//
// Every parameter lives in two forms: a normalised value in [0, 1] (what the host automates and the
// knobs move) and a plain value in the parameter's unit. A curve maps the normalised value x to a
// curve value v (`Map`) and back (`Unmap`). For most curves v is again in [0, 1] and the holder
// (`PotardMappingHolder`) scales it into the parameter's range; curves whose `IsAbsolute` is true
// produce the plain value themselves and the holder's range is ignored.
//
// Mapping objects are immutable after construction: every operation is const, allocates nothing,
// takes no lock and never throws, so all of them may be called from the audio thread.
//
// `IPotardMappingCustom` is the base of the mappings that the holder refers to instead of storing
// (for example `TablePotardMapping`); whoever creates one keeps it alive while holders use it.
#pragma once

namespace Norvane::MappingTools {

class IPotardMapping
{
public:
    virtual ~IPotardMapping() = default;

    // Normalised input to curve value.
    virtual float Map(float x) const = 0;
    // Curve value back to normalised.
    virtual float Unmap(float v) const = 0;
    // First and second shape parameter of the curve (0 when the curve has none).
    virtual float GetCurve() const { return 0.0f; }
    virtual float GetSecondParam() const { return 0.0f; }
    // `Map` in place over a block. The default maps each of the `count` values. Curves with a
    // four-wide form handle floor(count / 4) * 4 values and leave the rest untouched, so block
    // callers pass multiples of 4.
    virtual void MapBlock(float* values, unsigned count) const
    {
        for (unsigned i = 0; i < count; ++i)
            values[i] = Map(values[i]);
    }
    // True when the curve value is the plain value itself (no scaling into the holder's range).
    virtual bool IsAbsolute() const { return false; }

protected:
    IPotardMapping() = default;
    IPotardMapping(const IPotardMapping&) = default;
    IPotardMapping& operator=(const IPotardMapping&) = default;
};

// A mapping held by reference: it may own memory, so holders never copy it.
class IPotardMappingCustom : public IPotardMapping
{
public:
    // Smallest and largest curve value.
    virtual float GetMinValue() const = 0;
    virtual float GetMaxValue() const = 0;
};

} // namespace Norvane::MappingTools
