#include "engine/dsp/generators/FreePhaseRun.h"

#include "engine/tables/DspConstants.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define NORVANE_FREEPHASE_SSE2 1
#endif

namespace Norvane::dsp {

namespace {

constexpr double kGrid = 0x1p-52; // spacing of the doubles in [1, 2)

inline double Frac(double y) noexcept
{
    return y - std::trunc(y);
}

// The rounded increment that every step adds while the phase stays on the grid of [0, 1).
// 1 + phase is then exact, and (1 + phase) + increment rounds to 1 + phase + step with the same step
// for every phase, unless the increment's part below the grid is exactly half a grid step (a tie,
// rounded to even: the step then depends on the phase). A tie gives different steps from an even
// and an odd grid point, which is how it is found. Usable only for small non-negative increments
// and a complement within [0, 2] (the truncations below are then of values in [0, 4)).
struct GridStep
{
    double step = 0.0;
    bool usable = false;
};

inline GridStep GridStepFor(double increment, double complement) noexcept
{
    GridStep grid;
    grid.step = (1.0 + increment) - 1.0;
    const double oddBase = 1.0 + kGrid;
    const double oddStep = (oddBase + increment) - oddBase;
    grid.usable = increment >= 0.0 && increment < 0.25 && grid.step == oddStep && complement >= 0.0 &&
                  complement <= 2.0;
    return grid;
}

} // namespace

void FreePhaseRun::Run(const float* rates, float* phases, float* triggers, float* cycles, uint32_t steps) noexcept
{
    double freePhase = phase;
    float counter = cycleCounter;
    float lastRate = previousRate;
    bool done = oneShotDone;
    double position = blockPosition;
    double x = beatPosition;
    const double bps = beatsPerSample;
    const double c = complement;

    float incrementRate = lastRate;
    double rateIncrement = (static_cast<double>(incrementRate) / sampleRate) * samplesPerStep * keyFactor;
    GridStep grid = GridStepFor(rateIncrement, c);

    uint32_t i = 0;
    while (i < steps)
    {
#if NORVANE_FREEPHASE_SSE2
        // Four steps at once where none of them starts a cycle or folds, all with the same increment.
        if (grid.usable && i + 4 <= steps && lastRate == incrementRate && rates[i] == incrementRate &&
            rates[i + 1] == incrementRate && rates[i + 2] == incrementRate && freePhase >= 0.0 &&
            (freePhase + 1.0) - 1.0 == freePhase && freePhase + 4.0 * grid.step < 1.0)
        {
            const __m128d f = _mm_set1_pd(freePhase);
            const __m128d d = _mm_set1_pd(grid.step);
            const __m128d inc = _mm_set1_pd(rateIncrement);
            const __m128d comp = _mm_set1_pd(c);
            // Exact: every j × step and phase + j × step is a grid value below 1.
            const __m128d beforeLo = _mm_add_pd(comp, _mm_add_pd(f, _mm_mul_pd(_mm_set_pd(1.0, 0.0), d)));
            const __m128d beforeHi = _mm_add_pd(comp, _mm_add_pd(f, _mm_mul_pd(_mm_set_pd(3.0, 2.0), d)));
            const __m128d afterLo = _mm_add_pd(beforeLo, inc);
            const __m128d afterHi = _mm_add_pd(beforeHi, inc);
            // The values lie in [0, 4): equal truncations are equal integer conversions.
            const __m128i wholeBefore = _mm_unpacklo_epi64(_mm_cvttpd_epi32(beforeLo), _mm_cvttpd_epi32(beforeHi));
            const __m128i wholeAfter = _mm_unpacklo_epi64(_mm_cvttpd_epi32(afterLo), _mm_cvttpd_epi32(afterHi));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(wholeBefore, wholeAfter)) == 0xFFFF)
            {
                const __m128d nextLo = _mm_add_pd(f, _mm_mul_pd(_mm_set_pd(2.0, 1.0), d));
                const __m128d nextHi = _mm_add_pd(f, _mm_mul_pd(_mm_set_pd(4.0, 3.0), d));
                const __m128 values = _mm_movelh_ps(_mm_cvtpd_ps(nextLo), _mm_cvtpd_ps(nextHi));
                // ClampPhase: below 0 (none here) gives 0, above the largest float below 1 is held there.
                const __m128 clamped = _mm_and_ps(_mm_cmpge_ps(values, _mm_setzero_ps()),
                                                  _mm_min_ps(values, _mm_set1_ps(LargestFloatBelowOne)));
                _mm_storeu_ps(phases + i, clamped);
                _mm_storeu_ps(cycles + i, _mm_set1_ps(counter));
                freePhase = _mm_cvtsd_f64(_mm_unpackhi_pd(nextHi, nextHi));
                lastRate = rates[i + 3];
                for (uint32_t k = 0; k < 4; ++k)
                {
                    position = x;
                    x += bps;
                }
                i += 4;
                continue;
            }
        }
#endif
        if (lastRate != incrementRate)
        {
            incrementRate = lastRate;
            rateIncrement = (static_cast<double>(incrementRate) / sampleRate) * samplesPerStep * keyFactor;
            grid = GridStepFor(rateIncrement, c);
        }
        const double before = c + freePhase;
        if (std::trunc(before) != std::trunc(before + rateIncrement))
        {
            triggers[i] = 1.0f;
            counter += 1.0f;
            if (counter > 0.0f)
                done = true;
        }
        // Between 1 and 2 the truncation is 1: the fold is one subtraction; the exact Frac covers
        // everything else.
        const double advanced = freePhase + 1.0 + rateIncrement;
        if (advanced >= 1.0 && advanced < 2.0) [[likely]]
            freePhase = advanced - 1.0;
        else
            freePhase = Frac(advanced);
        phases[i] = ClampPhase(freePhase);
        cycles[i] = counter;
        lastRate = rates[i];
        position = x;
        x += bps;
        ++i;
    }

    phase = freePhase;
    cycleCounter = counter;
    previousRate = lastRate;
    oneShotDone = done;
    blockPosition = position;
    beatPosition = x;
}

} // namespace Norvane::dsp
