// Double-precision ln cosh and tanh of the voice filter's drive section, four values at a time
// as GCC vectors of four doubles, without library calls. These are the same operations in the same
// order as the two-wide SSE2 forms in TolvanVCFVec.cpp (so the same bits); they are meant to be
// inlined into functions built for AVX2 only (elsewhere GCC splits every operation into pieces).
//
// e^x (x <= 0): x = (n / 64) ln 2 + r with |r| <= ln 2 / 128 (ln 2 / 64 in two parts), n = 64 k + j;
// e^x = 2^k 2^(j/64) e^r with 2^(j/64) from a table and e^r by its Taylor series to r^5; 2^k from
// the exponent bits; x is held above -700.
//
// The functions pass 32-byte vectors only to each other and are always inlined, so no calling
// convention applies; GCC reports the ABI note where they are instantiated (at the end of the
// including file), so the warning is off for the files that include this header.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#pragma GCC diagnostic ignored "-Wpsabi"

namespace Norvane::Processor::drive {

/// 2^(j/64) for j = 0..63.
struct Exp2Fractions
{
    alignas(16) double mValues[64];
    Exp2Fractions() noexcept
    {
        for (int j = 0; j < 64; ++j)
            mValues[j] = std::exp2(static_cast<double>(j) / 64.0);
    }
};
inline const Exp2Fractions kExp2Fractions;

using D4 = double __attribute__((vector_size(32)));
using L4 = int64_t __attribute__((vector_size(32)));

#define NORVANE_DRIVE_INLINE [[gnu::always_inline]] inline

NORVANE_DRIVE_INLINE D4 SplatD4(double x) noexcept
{
    return D4{x, x, x, x};
}

/// Bitwise choice: whenTrue where mask is all ones, whenFalse where it is 0.
NORVANE_DRIVE_INLINE D4 SelectD4(L4 mask, D4 whenTrue, D4 whenFalse) noexcept
{
    return reinterpret_cast<D4>((mask & reinterpret_cast<L4>(whenTrue)) | (~mask & reinterpret_cast<L4>(whenFalse)));
}

NORVANE_DRIVE_INLINE D4 AbsD4(D4 x) noexcept
{
    return reinterpret_cast<D4>(reinterpret_cast<L4>(x) & INT64_MAX);
}

NORVANE_DRIVE_INLINE D4 ExpNonPositive4(D4 x) noexcept
{
    const D4 roundShift = SplatD4(6755399441055744.0);
    const D4 clipped = x > SplatD4(-700.0) ? x : SplatD4(-700.0); // max as the SSE instruction takes it
    const D4 shifted = clipped * SplatD4(92.332482616893656) + roundShift;
    const D4 n = shifted - roundShift;
    const D4 r = (clipped - n * SplatD4(0.010830424693267559633)) - n * SplatD4(2.98158582698529328128e-12);
    D4 e = SplatD4(1.0 / 120.0);
    e = e * r + SplatD4(1.0 / 24.0);
    e = e * r + SplatD4(1.0 / 6.0);
    e = e * r + SplatD4(0.5);
    e = e * r + SplatD4(1.0);
    e = e * r + SplatD4(1.0);
    const L4 whole = reinterpret_cast<L4>(shifted) - reinterpret_cast<L4>(roundShift);
    const L4 fraction = whole & 63;
    const D4 table = {kExp2Fractions.mValues[fraction[0]], kExp2Fractions.mValues[fraction[1]],
                      kExp2Fractions.mValues[fraction[2]], kExp2Fractions.mValues[fraction[3]]};
    const L4 scale = ((whole - fraction) << 46) + (int64_t{1023} << 52);
    return (e * table) * reinterpret_cast<D4>(scale);
}

NORVANE_DRIVE_INLINE D4 Log1pUnit4(D4 t) noexcept
{
    const D4 y = SplatD4(1.0) + t;
    const L4 halve = y > SplatD4(1.4142135623730951);
    const D4 m = SelectD4(halve, y * SplatD4(0.5), y);
    const D4 s = (m - SplatD4(1.0)) / (m + SplatD4(1.0));
    const D4 s2 = s * s;
    D4 sum = SplatD4(1.0 / 19.0);
    for (int k = 17; k >= 1; k -= 2)
        sum = sum * s2 + SplatD4(1.0 / k);
    return SelectD4(halve, SplatD4(0.69314718055994531), SplatD4(0.0)) + (SplatD4(2.0) * s) * sum;
}

NORVANE_DRIVE_INLINE D4 LogCosh4(D4 a) noexcept
{
    const D4 magnitude = AbsD4(a);
    return (magnitude - SplatD4(0.69314718055994531)) + Log1pUnit4(ExpNonPositive4(SplatD4(-2.0) * magnitude));
}

NORVANE_DRIVE_INLINE D4 Tanh4(D4 m) noexcept
{
    const D4 t = ExpNonPositive4(SplatD4(-2.0) * AbsD4(m));
    const D4 magnitude = (SplatD4(1.0) - t) / (SplatD4(1.0) + t);
    return reinterpret_cast<D4>(reinterpret_cast<L4>(magnitude) | (reinterpret_cast<L4>(m) & INT64_MIN));
}

NORVANE_DRIVE_INLINE D4 LoadD4(const double* p) noexcept
{
    D4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace Norvane::Processor::drive
