#include "engine/tolvan/generators/TolvanLFO.h"

#include "basictools/math/mapping/CephesVectorMath.h"
#include "engine/dsp/CpuFeatures.h"
#include "engine/tables/TempoSyncTables.h"
#include "engine/tables/TolvanLFOCurves.h"

#include <cmath>
#include <cstdint>
#include <utility>

#if NORVANE_MAPPING_SSE2
#include <immintrin.h>
#endif

namespace Norvane::Processor {

namespace {

using dsp::ModuleParam;

constexpr float kCurve = 0.1178f;           // bend of the rise and fall
constexpr float kDoubleCurve = 0.2356f;     // 2 × kCurve
constexpr float kDrive = 6.5f;
constexpr float kPeakGain = 1.08067667f;    // 1 / tanh(1.625): the turning points reach ±1
const float kInverseCurveNorm = 1.0f / (std::exp(kCurve) - 1.0f);

std::vector<ModuleParam> MakeTolvanLFOParams()
{
    std::vector<ModuleParam> params;
    params.push_back(ModuleParam::InitStepped("MWSideChain", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitNamed("MWAmount"));
    params.push_back(ModuleParam::InitStepped("Reset", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("RateType", 6, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitNamed("UnSyncedHardware"));
    params.push_back(ModuleParam::InitNamed("UnSyncedAdvanced"));
    return params;
}

// The skewed triangle: 0 at p = 0, 0.5 at p = s, back to 0 at p = 1.
inline float Triangle(float p, float s) noexcept
{
    return p <= s ? 0.5f * p / s : 0.5f - 0.5f * (p - s) / (1.0f - s);
}

#if NORVANE_MAPPING_SSE2
// Groups of four steps [first, last) in SSE2 registers: the arithmetic of the scalar Triangle and
// Waveform, operation for operation. The triangle's side is chosen per lane; a group whose lanes
// all lie on one side divides out only that side (the other would not be selected).
void RenderFours(const float* phases, float* out, uint32_t first, uint32_t last, float skew, float amplitude) noexcept
{
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 skews = _mm_set1_ps(skew);
    const __m128 fallSpan = _mm_set1_ps(1.0f - skew);
    const __m128 doubleCurve = _mm_set1_ps(kDoubleCurve);
    const __m128 inverseNorm = _mm_set1_ps(kInverseCurveNorm);
    const __m128 quarter = _mm_set1_ps(0.25f);
    const __m128 twiceDrive = _mm_set1_ps(2.0f * kDrive);
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 gain = _mm_set1_ps(amplitude * kPeakGain);
    for (uint32_t g = first; g < last; ++g)
    {
        const __m128 p = _mm_loadu_ps(phases + 4 * g);
        const __m128 rising = _mm_cmple_ps(p, skews);
        const int risingLanes = _mm_movemask_ps(rising);
        __m128 triangle;
        if (risingLanes == 0xF)
        {
            triangle = _mm_div_ps(_mm_mul_ps(half, p), skews);
        }
        else if (risingLanes == 0)
        {
            triangle = _mm_sub_ps(half, _mm_div_ps(_mm_mul_ps(half, _mm_sub_ps(p, skews)), fallSpan));
        }
        else
        {
            const __m128 up = _mm_div_ps(_mm_mul_ps(half, p), skews);
            const __m128 down = _mm_sub_ps(half, _mm_div_ps(_mm_mul_ps(half, _mm_sub_ps(p, skews)), fallSpan));
            triangle = _mm_or_ps(_mm_and_ps(rising, up), _mm_andnot_ps(rising, down));
        }
        const __m128 e = MappingTools::cephes::Exp4(_mm_mul_ps(doubleCurve, triangle));
        // tanh(y) = 1 - 2 / (e^(2y) + 1), with the four exponentials of 2y in one call.
        const __m128 rise = _mm_mul_ps(_mm_sub_ps(e, one), inverseNorm);
        const __m128 t = MappingTools::cephes::Exp4(_mm_mul_ps(twiceDrive, _mm_sub_ps(quarter, _mm_mul_ps(half, rise))));
        _mm_storeu_ps(out + 4 * g, _mm_mul_ps(gain, _mm_sub_ps(one, _mm_div_ps(two, _mm_add_ps(t, one)))));
    }
}

// The Cephes exponential's polynomial of the reduced argument x: 1 + x + x^2 P(x). For x in
// [0, 0.3) it is the whole Exp8: there x log2(e) + 1/2 lies in [1/2, 1), so the reduction's whole
// part is 0 (subtracting 0 × ln 2 and scaling by 2^0 leave every value as it is).
__attribute__((target("avx2"))) inline __m256 Exp8Polynomial(__m256 x) noexcept
{
    using namespace MappingTools::cephes::constants;
    const __m256 z = _mm256_mul_ps(x, x);
    __m256 y = _mm256_set1_ps(kExpP[0]);
    for (int i = 1; i < 6; ++i)
        y = _mm256_add_ps(_mm256_mul_ps(y, x), _mm256_set1_ps(kExpP[i]));
    y = _mm256_add_ps(_mm256_mul_ps(y, z), x);
    return _mm256_add_ps(y, _mm256_set1_ps(1.0f));
}

// MappingTools::cephes::Exp4 on eight lanes, operation for operation (no fused multiply-add), so
// that both widths give the same bits. With kInRange the caller has checked that every lane lies
// within [kExpLo, kExpHi] (so no NaN either), where the clamps and the NaN blend change nothing.
template <bool kInRange>
__attribute__((target("avx2"))) inline __m256 Exp8(__m256 x) noexcept
{
    using namespace MappingTools::cephes::constants;
    const __m256 input = x;
    if constexpr (!kInRange)
    {
        x = _mm256_min_ps(x, _mm256_set1_ps(kExpHi));
        x = _mm256_max_ps(x, _mm256_set1_ps(kExpLo));
    }

    __m256 fx = _mm256_add_ps(_mm256_mul_ps(x, _mm256_set1_ps(kLog2e)), _mm256_set1_ps(0.5f));
    const __m256 truncated = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(fx));
    const __m256 roundedUp = _mm256_and_ps(_mm256_cmp_ps(truncated, fx, _CMP_GT_OS), _mm256_set1_ps(1.0f));
    fx = _mm256_sub_ps(truncated, roundedUp);

    x = _mm256_sub_ps(x, _mm256_mul_ps(fx, _mm256_set1_ps(kLn2Hi)));
    x = _mm256_sub_ps(x, _mm256_mul_ps(fx, _mm256_set1_ps(kLn2Lo)));
    __m256 y = Exp8Polynomial(x);

    __m256i n = _mm256_cvttps_epi32(fx);
    n = _mm256_slli_epi32(_mm256_add_epi32(n, _mm256_set1_epi32(0x7f)), 23);
    y = _mm256_mul_ps(y, _mm256_castsi256_ps(n));
    if constexpr (kInRange)
        return y;
    const __m256 isNan = _mm256_cmp_ps(input, input, _CMP_UNORD_Q);
    return _mm256_or_ps(_mm256_and_ps(isNan, input), _mm256_andnot_ps(isNan, y));
}

// Exp8, leaving out the steps that change nothing when every lane allows it.
__attribute__((target("avx2"))) inline __m256 Exp8Checked(__m256 x) noexcept
{
    using namespace MappingTools::cephes::constants;
    const __m256 nearZero = _mm256_and_ps(_mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_GE_OQ),
                                          _mm256_cmp_ps(x, _mm256_set1_ps(0.3f), _CMP_LT_OQ));
    if (_mm256_movemask_ps(nearZero) == 0xFF)
        return Exp8Polynomial(x);
    const __m256 inRange = _mm256_and_ps(_mm256_cmp_ps(x, _mm256_set1_ps(kExpLo), _CMP_GE_OQ),
                                         _mm256_cmp_ps(x, _mm256_set1_ps(kExpHi), _CMP_LE_OQ));
    if (_mm256_movemask_ps(inRange) == 0xFF)
        return Exp8<true>(x);
    return Exp8<false>(x);
}

// RenderFours on eight lanes for `pairs` pairs of groups; returns the pairs done.
__attribute__((target("avx2"))) uint32_t RenderEights(const float* phases, float* out, uint32_t pairs, float skew,
                                                      float amplitude) noexcept
{
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 skews = _mm256_set1_ps(skew);
    const __m256 fallSpan = _mm256_set1_ps(1.0f - skew);
    const __m256 doubleCurve = _mm256_set1_ps(kDoubleCurve);
    const __m256 inverseNorm = _mm256_set1_ps(kInverseCurveNorm);
    const __m256 quarter = _mm256_set1_ps(0.25f);
    const __m256 twiceDrive = _mm256_set1_ps(2.0f * kDrive);
    const __m256 two = _mm256_set1_ps(2.0f);
    const __m256 gain = _mm256_set1_ps(amplitude * kPeakGain);
    for (uint32_t g = 0; g < pairs; ++g)
    {
        const __m256 p = _mm256_loadu_ps(phases + 8 * g);
        const __m256 rising = _mm256_cmp_ps(p, skews, _CMP_LE_OS);
        const int risingLanes = _mm256_movemask_ps(rising);
        __m256 triangle;
        if (risingLanes == 0xFF)
        {
            triangle = _mm256_div_ps(_mm256_mul_ps(half, p), skews);
        }
        else if (risingLanes == 0)
        {
            triangle = _mm256_sub_ps(half, _mm256_div_ps(_mm256_mul_ps(half, _mm256_sub_ps(p, skews)), fallSpan));
        }
        else
        {
            const __m256 up = _mm256_div_ps(_mm256_mul_ps(half, p), skews);
            const __m256 down =
                _mm256_sub_ps(half, _mm256_div_ps(_mm256_mul_ps(half, _mm256_sub_ps(p, skews)), fallSpan));
            triangle = _mm256_or_ps(_mm256_and_ps(rising, up), _mm256_andnot_ps(rising, down));
        }
        const __m256 e = Exp8Checked(_mm256_mul_ps(doubleCurve, triangle));
        const __m256 rise = _mm256_mul_ps(_mm256_sub_ps(e, one), inverseNorm);
        const __m256 t = Exp8Checked(_mm256_mul_ps(twiceDrive, _mm256_sub_ps(quarter, _mm256_mul_ps(half, rise))));
        _mm256_storeu_ps(out + 8 * g,
                         _mm256_mul_ps(gain, _mm256_sub_ps(one, _mm256_div_ps(two, _mm256_add_ps(t, one)))));
    }
    return pairs;
}
#endif

} // namespace

TolvanLFO::TolvanLFO(std::string name) : dsp::IGenerator(std::move(name), 1, 1, MakeTolvanLFOParams())
{
    mRateTypeStyle = 1;
    mParams[kRateSyncedType] = ModuleParam::InitStepped("RateSyncedType", 5, 0.0f, 1.0f);
    MarkParamChanged(kRateSyncedType);
    mRateModMode = 2;
    mRateModInput = 0;
    SetSyncTable(VoiceLfoSyncRates, VoiceLfoAllRatesSource);
}

void TolvanLFO::ApplyRateType()
{
    const auto type = static_cast<int32_t>(mParams[kRateType].GetPlain());
    if (type <= 1)
    {
        const bool hardware = type == 0;
        SetPlainValue(kRateSyncedType, 0.0f);
        ApplyFreeRateMapping(hardware ? TolvanLFOHardwareRate.Get() : TolvanLFOAdvancedRate.Get());
        const uint32_t knob = hardware ? kUnSyncedHardware : kUnSyncedAdvanced;
        SetNormalizedValue(kRateUnSynced, mParams[knob].GetNormalized());
    }
    else
    {
        SetPlainValue(kRateSyncedType, static_cast<float>(type - 1));
    }
}

bool TolvanLFO::UpdateParameters(dsp::ProcessContext& context)
{
    if (IsParamChanged(kMWSideChain))
        mMWSideChain = mParams[kMWSideChain].GetPlain() > 0.5f;
    if (IsParamChanged(kReset))
        SetPlainValue(kMode, mParams[kReset].GetPlain() > 0.5f ? static_cast<float>(kModeRetrigger)
                                                                : static_cast<float>(kModeFree));
    if (IsParamChanged(kRateType) || IsParamChanged(kUnSyncedHardware) || IsParamChanged(kUnSyncedAdvanced))
        ApplyRateType();
    return IGenerator::UpdateParameters(context);
}

float TolvanLFO::Waveform(float phase, float skew) noexcept
{
    const float rise = (std::exp(kDoubleCurve * Triangle(phase, skew)) - 1.0f) * kInverseCurveNorm;
    return kPeakGain * std::tanh(kDrive * (0.25f - 0.5f * rise));
}

bool TolvanLFO::Render(dsp::ProcessContext& context)
{
    const float skew = SkewForRate(GetCurrentFrequency());
    const float amplitude = mMWSideChain ? mParams[kMWAmount].GetPlain() : 1.0f;
    const float* phases = PhaseBuffer();
    float* out = context.mOutputs[0];
    const uint32_t groups = context.mNumSamples / 4;
#if NORVANE_MAPPING_SSE2
    uint32_t g = 0;
    if (dsp::UseAvx2())
        g = 2 * RenderEights(phases, out, groups / 2, skew, amplitude);
    RenderFours(phases, out, g, groups, skew, amplitude);
#else
    for (uint32_t g = 0; g < groups; ++g)
    {
        float e[4];
        for (uint32_t k = 0; k < 4; ++k)
            e[k] = kDoubleCurve * Triangle(phases[4 * g + k], skew);
        MappingTools::cephes::Exp4(e);
        // tanh(y) = 1 - 2 / (e^(2y) + 1), with the four exponentials of 2y in one call.
        float t[4];
        for (uint32_t k = 0; k < 4; ++k)
        {
            const float rise = (e[k] - 1.0f) * kInverseCurveNorm;
            t[k] = 2.0f * kDrive * (0.25f - 0.5f * rise);
        }
        MappingTools::cephes::Exp4(t);
        for (uint32_t k = 0; k < 4; ++k)
            out[4 * g + k] = amplitude * kPeakGain * (1.0f - 2.0f / (t[k] + 1.0f));
    }
#endif
    return true;
}

} // namespace Norvane::Processor
