#include "engine/tolvan/generators/TolvanLFO.h"

#include "basictools/math/mapping/CephesVectorMath.h"
#include "engine/tables/TempoSyncTables.h"
#include "engine/tables/TolvanLFOCurves.h"

#include <cmath>
#include <utility>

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
    // Four steps at once in SSE2 registers: the triangle's two sides are both divided out and one
    // is selected per lane (the compiler keeps a branch per lane around a division otherwise).
    // The arithmetic is the scalar Triangle's and Waveform's, operation for operation.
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
    for (uint32_t g = 0; g < groups; ++g)
    {
        const __m128 p = _mm_loadu_ps(phases + 4 * g);
        const __m128 up = _mm_div_ps(_mm_mul_ps(half, p), skews);
        const __m128 down = _mm_sub_ps(half, _mm_div_ps(_mm_mul_ps(half, _mm_sub_ps(p, skews)), fallSpan));
        const __m128 rising = _mm_cmple_ps(p, skews);
        const __m128 triangle = _mm_or_ps(_mm_and_ps(rising, up), _mm_andnot_ps(rising, down));
        const __m128 e = MappingTools::cephes::Exp4(_mm_mul_ps(doubleCurve, triangle));
        // tanh(y) = 1 - 2 / (e^(2y) + 1), with the four exponentials of 2y in one call.
        const __m128 rise = _mm_mul_ps(_mm_sub_ps(e, one), inverseNorm);
        const __m128 t = MappingTools::cephes::Exp4(_mm_mul_ps(twiceDrive, _mm_sub_ps(quarter, _mm_mul_ps(half, rise))));
        _mm_storeu_ps(out + 4 * g, _mm_mul_ps(gain, _mm_sub_ps(one, _mm_div_ps(two, _mm_add_ps(t, one)))));
    }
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
