// SinCosFour: four sines and cosines at once in SSE2, the same bits as CephesSinCos lane by lane.
//
// Each lane goes through CephesSinCos's steps with the same single-precision operations in the
// same order: the octant by truncation of x 4/pi rounded up to even, the reduction by pi/4 in
// three parts, the two polynomials, and the choice and signs by octant made with masks instead of
// branches. The effects use it where a block of slowly moving angles needs a sine per sample.
//
// Real time: pure inline functions, no allocation, never throw.
#pragma once

#include "engine/dsp/units/CephesSinCos.h"

#include <emmintrin.h>

namespace Norvane::effects {

/// Sines and cosines of the four lanes of x.
inline void SinCosFour(__m128 x, __m128& sine, __m128& cosine) noexcept
{
    using namespace Norvane::dsp::detail;
    const __m128 signBit = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(0x80000000u)));
    const __m128i one = _mm_set1_epi32(1);

    // a = |x| as the scalar code forms it (negation only where x < 0, so -0 stays -0).
    const __m128 negative = _mm_cmplt_ps(x, _mm_setzero_ps());
    __m128 a = _mm_xor_ps(x, _mm_and_ps(negative, signBit));

    // Octant, rounded up to even.
    __m128i j = _mm_cvttps_epi32(_mm_mul_ps(_mm_set1_ps(kFourOverPi), a));
    __m128 y = _mm_cvtepi32_ps(j);
    const __m128i odd = _mm_and_si128(j, one);
    j = _mm_add_epi32(j, odd);
    y = _mm_add_ps(y, _mm_and_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(odd, one)), _mm_set1_ps(1.0f)));
    j = _mm_and_si128(j, _mm_set1_epi32(7));

    // Octants 4 .. 7 flip both signs and fold to 0 .. 3; 2 and 3 flip the cosine; 1 and 2 swap.
    const __m128i upperHalf = _mm_cmpgt_epi32(j, _mm_set1_epi32(3));
    j = _mm_sub_epi32(j, _mm_and_si128(upperHalf, _mm_set1_epi32(4)));
    const __m128i secondQuarter = _mm_cmpgt_epi32(j, one);
    const __m128 swapped =
        _mm_castsi128_ps(_mm_or_si128(_mm_cmpeq_epi32(j, one), _mm_cmpeq_epi32(j, _mm_set1_epi32(2))));
    const __m128 sineNegative = _mm_xor_ps(negative, _mm_castsi128_ps(upperHalf));
    const __m128 cosineNegative = _mm_castsi128_ps(_mm_xor_si128(upperHalf, secondQuarter));

    a = _mm_sub_ps(_mm_sub_ps(_mm_sub_ps(a, _mm_mul_ps(y, _mm_set1_ps(kPiQuarter1))), _mm_mul_ps(y, _mm_set1_ps(kPiQuarter2))),
                   _mm_mul_ps(y, _mm_set1_ps(kPiQuarter3)));
    const __m128 z = _mm_mul_ps(a, a);

    // SinPolynomial and CosPolynomial, term by term.
    __m128 s = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(-1.9515295891e-4f), z), _mm_set1_ps(8.3321608736e-3f));
    s = _mm_sub_ps(_mm_mul_ps(s, z), _mm_set1_ps(1.6666654611e-1f));
    s = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(s, z), a), a);
    __m128 c = _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(2.443315711809948e-5f), z), _mm_set1_ps(1.388731625493765e-3f));
    c = _mm_add_ps(_mm_mul_ps(c, z), _mm_set1_ps(4.166664568298827e-2f));
    c = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(_mm_mul_ps(c, z), z), _mm_mul_ps(_mm_set1_ps(0.5f), z)), _mm_set1_ps(1.0f));

    const __m128 sineMagnitude = _mm_or_ps(_mm_and_ps(swapped, c), _mm_andnot_ps(swapped, s));
    const __m128 cosineMagnitude = _mm_or_ps(_mm_and_ps(swapped, s), _mm_andnot_ps(swapped, c));
    sine = _mm_xor_ps(sineMagnitude, _mm_and_ps(sineNegative, signBit));
    cosine = _mm_xor_ps(cosineMagnitude, _mm_and_ps(cosineNegative, signBit));
}

/// Sines of the four lanes of x.
inline __m128 SineFour(__m128 x) noexcept
{
    __m128 sine;
    __m128 cosine;
    SinCosFour(x, sine, cosine);
    return sine;
}

} // namespace Norvane::effects
