#include "engine/dsp/generators/FreePhaseRun.h"

#include "engine/tables/DspConstants.h"

#include <cmath>
#include <cstdint>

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

// The same for the beat position, which adds beatsPerSample once per step: inside the binade
// [base, top) of its value every step adds the same rounded amount (again unless it is a tie).
struct BeatGrid
{
    double top = 0.0;
    double step = 0.0;
    bool usable = false;
};

inline BeatGrid BeatGridFor(double position, double beatsPerSample) noexcept
{
    BeatGrid grid;
    if (!(position > 0.0 && position < 1e300 && beatsPerSample >= 0.0))
        return grid;
    int exponent = 0;
    std::frexp(position, &exponent); // position = m × 2^exponent, m in [0.5, 1)
    const double base = std::ldexp(1.0, exponent - 1);
    const double oddBase = base + base * kGrid;
    grid.top = 2.0 * base;
    grid.step = (base + beatsPerSample) - base;
    grid.usable = beatsPerSample < base && grid.step == (oddBase + beatsPerSample) - oddBase;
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

    BeatGrid beats = BeatGridFor(x, bps);

    uint32_t i = 0;
    while (i < steps)
    {
#if NORVANE_FREEPHASE_SSE2
        // Groups of four steps with the same increment, none of which starts a cycle or folds, while
        // the phase lies on the grid (which such a group keeps it on).
        if (grid.usable && freePhase >= 0.0 && (freePhase + 1.0) - 1.0 == freePhase)
        {
            const double d = grid.step;
            const __m128d steps12 = _mm_mul_pd(_mm_set_pd(2.0, 1.0), _mm_set1_pd(d));
            const __m128d steps34 = _mm_mul_pd(_mm_set_pd(4.0, 3.0), _mm_set1_pd(d));
            while (i + 4 <= steps && lastRate == incrementRate && rates[i] == incrementRate &&
                   rates[i + 1] == incrementRate && rates[i + 2] == incrementRate)
            {
                // Exact: j × step and phase + j × step are grid values below 1.
                const double next = freePhase + 4.0 * d;
                if (!(next < 1.0))
                    break;
                // The four steps' (before, after) pairs all lie between the first before and the
                // last after (both grow with the phase), which hold values in [0, 4): no cycle
                // starts in the group when those two truncate alike.
                const double firstBefore = c + freePhase;
                const double lastAfter = (c + (freePhase + 3.0 * d)) + rateIncrement;
                if (static_cast<int64_t>(firstBefore) != static_cast<int64_t>(lastAfter))
                    break;
                const __m128d f = _mm_set1_pd(freePhase);
                const __m128 values =
                    _mm_movelh_ps(_mm_cvtpd_ps(_mm_add_pd(f, steps12)), _mm_cvtpd_ps(_mm_add_pd(f, steps34)));
                // ClampPhase: below 0 (none here) gives 0, above the largest float below 1 is held there.
                const __m128 clamped = _mm_and_ps(_mm_cmpge_ps(values, _mm_setzero_ps()),
                                                  _mm_min_ps(values, _mm_set1_ps(LargestFloatBelowOne)));
                _mm_storeu_ps(phases + i, clamped);
                _mm_storeu_ps(cycles + i, _mm_set1_ps(counter));
                freePhase = next;
                lastRate = rates[i + 3];
                if (beats.usable && x + 4.0 * beats.step < beats.top)
                {
                    position = x + 3.0 * beats.step;
                    x += 4.0 * beats.step;
                }
                else
                {
                    for (uint32_t k = 0; k < 4; ++k)
                    {
                        position = x;
                        x += bps;
                    }
                    if (beats.usable)
                        beats = BeatGridFor(x, bps);
                }
                i += 4;
            }
            if (i >= steps)
                break;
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
