#include "engine/tolvan/filter/TolvanVCFCore.h"

#include "engine/dsp/CpuFeatures.h"
#include "engine/dsp/FastMath.h"
#include "engine/tolvan/filter/TolvanDriveMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>
#include <xmmintrin.h>

namespace Norvane::Processor {

namespace {

// Circuit constants. 0.01089 s is 33 kOhm x 330 nF; 47 kOhm, 100 kOhm, 66 kOhm and 33 kOhm are the
// resonance path's resistors; 57/47, 33/47 and 100/47 their ratios.
constexpr float kTimeConstant = 0.01089f;
constexpr float kCap = 3.3e-7f;                  // 330 nF
constexpr float kRatio57 = 1.21276593f;          // 57 / 47
constexpr float kRatio33 = 0.702127635f;         // 33 / 47
constexpr float kRatio100 = 2.12765956f;         // 100 / 47
constexpr float kStateInputC = 4.6340426e-07f;   // 2 x 0.01089 / 47000
constexpr float kInvIs2 = 2.0f * 396825408.0f;   // 2 / Is, Is = 2.52 nA
constexpr float kInvNVt = 22.0786114f;           // 1 / (n Vt), n = 1.752, Vt = 25.85 mV
// Input scale of the transconductors: the argument is multiplied by this product, then by 1.28.
constexpr float kTransconductorScale = 0.00219517061f * 19.0285244f;
constexpr float kHighNodeInput = 0.454545468f;   // 5 / 11
constexpr float kBandLimit = 15.0f;
constexpr float kLog2E = 1.44269502f;

} // namespace

bool TolvanVCFCore::UniformTable::Build(const Norvane::dsp::LinInterp1D<float>& table)
{
    mQuads.clear();
    if (!table.IsValid())
        return false;
    const std::vector<float>& points = table.GetAxis().mPoints;
    const double lowest = points.front();
    const double highest = points.back();
    double spacing = highest - lowest;
    for (const Norvane::dsp::InterpAxis::Segment& segment : table.GetAxis().mSegments)
        spacing = std::min(spacing, static_cast<double>(points[segment.mFirst + 1]) - points[segment.mFirst]);
    if (!(spacing > 0.0))
        return false;
    const double cells = std::round((highest - lowest) / spacing);
    if (cells < 1.0 || cells > 65536.0)
        return false;
    const double step = (highest - lowest) / cells;
    // Every point of the table must lie on the fine grid, so that the fine broken line is the same.
    for (const float point : points)
    {
        const double position = (point - lowest) / step;
        if (std::fabs(position - std::round(position)) > 1e-3)
            return false;
    }
    const std::size_t count = static_cast<std::size_t>(cells);
    std::vector<float> grid(count + 1);
    std::vector<float> values(count + 1);
    for (std::size_t i = 0; i <= count; ++i)
    {
        grid[i] = i == count ? static_cast<float>(highest) : static_cast<float>(lowest + static_cast<double>(i) * step);
        values[i] = table.Lookup(grid[i]);
    }
    mQuads.resize(4 * count);
    for (std::size_t i = 0; i < count; ++i)
    {
        mQuads[4 * i] = grid[i];
        mQuads[4 * i + 1] = values[i];
        mQuads[4 * i + 2] = values[i + 1] - values[i];
        mQuads[4 * i + 3] = 0.0f;
    }
    mLowest = static_cast<float>(lowest);
    mInvStep = static_cast<float>(1.0 / step);
    mLastCell = static_cast<float>(count - 1);
    return true;
}

void TolvanVCFCore::SetBufferTables(const Norvane::dsp::LinInterp1D<float>& j0, const Norvane::dsp::LinInterp1D<float>& j1)
{
    mTableJ0 = j0;
    mTableJ1 = j1;
    mJ0Low = mTableJ0.IsValid() ? mTableJ0.GetAxis().Lowest() : 0.0f;
    mJ0High = mTableJ0.IsValid() ? mTableJ0.GetAxis().Highest() : 0.0f;
    mJ1Low = mTableJ1.IsValid() ? mTableJ1.GetAxis().Lowest() : 0.0f;
    mJ1High = mTableJ1.IsValid() ? mTableJ1.GetAxis().Highest() : 0.0f;
    mUniformJ0.Build(mTableJ0);
    mUniformJ1.Build(mTableJ1);
    mFollowerValid = false;
}

void TolvanVCFCore::InitCore(float sampleRate) noexcept
{
    mSampleRate = sampleRate;
    mInvSampleRate = 1.0f / sampleRate;
    mKs = 2.0f * kTimeConstant * sampleRate;
    mOnePlusKs = 1.0f + mKs;
    mC = 1.0f / mOnePlusKs;
    mFollowerValid = false;
    for (int l = 0; l < kLanes; ++l)
    {
        mBufferScale0[l] = 31500.0f;
        mBufferScale1[l] = 200000.0f;
    }
}

void TolvanVCFCore::ResetCore() noexcept
{
    for (int l = 0; l < kLanes; ++l)
        ResetCoreLane(l);
}

void TolvanVCFCore::ResetCoreLane(int lane) noexcept
{
    mIntegrator2[lane] = kRestIntegrator2;
    mIntegrator2Prev[lane] = kRestIntegrator2Prev;
    mIntegrator1Next[lane] = 0.0f;
    mIntegrator2Next[lane] = 0.0f;
    mFeedbackCurrent[lane] = 0.0f;
    mFeedbackState[lane] = 0.0f;
}

void TolvanVCFCore::UpdateBlockCoefficients(const float* resonance) noexcept
{
    const float fs = mSampleRate;
    const float ks = mKs;
    const float c = mC;
    for (int l = 0; l < kLanes; ++l)
    {
        // The resonance splits a 50 kOhm potentiometer; neither part may reach 0 (a NaN takes the
        // lower end).
        const float r = resonance[l];
        const float rho = r > 1e-4f ? (r < 0.999f ? r : 0.999f) : 1e-4f;
        const float ra = 50000.0f * rho;
        const float rb = 50000.0f * (1.0f - rho);
        mRa[l] = ra;
        mRb[l] = rb;
        const float g = (ks * c - 1.0f) * 6.6e-7f * rb / ((6.6e-7f * rb * fs * -c - (1.0f + rb / ra)) * -(1.0f + ks));
        mCoeffG[l] = g;
        mCoeffS[l] = 2.0f * ks * c - 2.0f * fs * g - 1.0f;
        mCoeffW[l] = -2.0f * kTimeConstant * kRatio57 * c + kRatio57 * g;
        mCoeffFS[l] = (c * ks - 1.0f - g * fs) * 200000.0f * fs;
        mCoeffFW[l] = -100000.0f * kRatio57 * ks * c - kRatio57 * fs * g;
        mCoeffP[l] = 66000.0f * fs * c - fs / (2.0f * kCap) * g;
        mCoeffD[l] = 0.5f * kRatio57 / kCap * g - 33000.0f * kRatio57 * c - 131276.594f;
        mCoeffQ[l] = kRatio57;
        // C_D is negative for every clamped resonance, so the argument is positive.
        mLogDrive[l] = dsp::FastLn(-(kInvNVt * mCoeffD[l]) / (kInvIs2 * mCoeffQ[l]));

        const float e = -1.0f / ra - c / 47000.0f;
        mFeedbackInputCoeff[l] = e * g / kCap * 0.5f - kRatio100 + c * kRatio33;
        mFeedbackCurrentCoeff[l] = e * fs * g * -(1.0f + ks) - ks * c / 47000.0f;
        mStateInputCoeff[l] = -c * kStateInputC + (-c / 47000.0f - 1.0f / ra) * g;

        const float a = kRailLevel + mRailOffset[l];
        mRailA[l] = a;
        mRailTop[l] = a / (1.0f - dsp::FastPow2(-kRailSlope * a * kLog2E));
    }
}

float TolvanVCFCore::WrightOmega(float h) noexcept
{
    if (h < -3.3414595f)
        return 0.0f;
    if (h < 8.0f)
        return ((-0.00131429313f * h + 0.0477593131f) * h + 0.36319527f) * h + 0.631318331f;
    return h - dsp::FastLn(h);
}

float TolvanVCFCore::Rail(float u, float a, float railTop) noexcept
{
    const float d = u - a;
    const float x = kRailSlope * d;
    float knee;
    if (std::fabs(x) < 0.01f)
        knee = -1.0f / kRailSlope + 0.5f * d - kRailSlope * d * d * (1.0f / 12.0f);
    else
        knee = d / (1.0f - dsp::FastPow2(x * kLog2E));
    return knee + railTop;
}

// ---- the four lanes as one SSE2 vector --------------------------------------------------------
// The vector forms below compute, lane by lane, the same operations in the same order as the
// scalar definitions (WrightOmega, Rail, Transconductance, FastLog2, FastPow2); the branches
// become selections, so every lane evaluates both sides.

namespace {

using Vec = __m128;

inline Vec Splat(float x) noexcept
{
    return _mm_set1_ps(x);
}

inline Vec Select(Vec mask, Vec whenTrue, Vec whenFalse) noexcept
{
    return _mm_or_ps(_mm_and_ps(mask, whenTrue), _mm_andnot_ps(mask, whenFalse));
}

/// Clamp to [low, high]; NaN takes the low end.
inline Vec ClampV(Vec x, Vec low, Vec high) noexcept
{
    return _mm_min_ps(_mm_max_ps(x, low), high);
}

inline Vec AbsV(Vec x) noexcept
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), x);
}

inline Vec NegV(Vec x) noexcept
{
    return _mm_xor_ps(_mm_set1_ps(-0.0f), x);
}

inline Vec FastLog2V(Vec x) noexcept
{
    const __m128i bits = _mm_castps_si128(x);
    const Vec mantissa = _mm_castsi128_ps(
        _mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x007FFFFF)), _mm_set1_epi32(0x3F000000)));
    const Vec whole = _mm_sub_ps(_mm_mul_ps(_mm_cvtepi32_ps(bits), Splat(1.1920929e-7f)), Splat(124.225517f));
    return _mm_sub_ps(_mm_sub_ps(whole, _mm_mul_ps(Splat(1.4980303f), mantissa)),
                      _mm_div_ps(Splat(1.72588003f), _mm_add_ps(Splat(0.35208872f), mantissa)));
}

inline Vec FastPow2V(Vec p) noexcept
{
    const Vec clipped = _mm_min_ps(_mm_max_ps(p, Splat(-126.0f)), Splat(127.0f));
    const Vec whole = _mm_cvtepi32_ps(_mm_cvttps_epi32(clipped));
    const Vec negative = _mm_and_ps(_mm_cmplt_ps(p, _mm_setzero_ps()), Splat(1.0f));
    const Vec z = _mm_add_ps(_mm_sub_ps(clipped, whole), negative);
    const Vec sum = _mm_sub_ps(_mm_add_ps(_mm_add_ps(clipped, Splat(121.274055f)),
                                          _mm_div_ps(Splat(27.7280235f), _mm_sub_ps(Splat(4.84252548f), z))),
                               _mm_mul_ps(Splat(1.49012911f), z));
    return _mm_castsi128_ps(_mm_cvttps_epi32(_mm_mul_ps(Splat(8388608.0f), sum)));
}

inline Vec TransconductanceV(Vec z) noexcept
{
    const Vec z2 = _mm_mul_ps(z, z);
    const Vec y = _mm_div_ps(_mm_mul_ps(z, _mm_add_ps(Splat(27.0f), z2)),
                             _mm_add_ps(Splat(27.0f), _mm_mul_ps(Splat(9.0f), z2)));
    return ClampV(y, Splat(-1.0f), Splat(1.0f));
}

inline Vec WrightOmegaV(Vec h) noexcept
{
    Vec poly = _mm_add_ps(_mm_mul_ps(Splat(-0.00131429313f), h), Splat(0.0477593131f));
    poly = _mm_add_ps(_mm_mul_ps(poly, h), Splat(0.36319527f));
    poly = _mm_add_ps(_mm_mul_ps(poly, h), Splat(0.631318331f));
    const Vec small = _mm_cmplt_ps(h, Splat(8.0f));
    if (_mm_movemask_ps(small) == 0xF)
        return _mm_andnot_ps(_mm_cmplt_ps(h, Splat(-3.3414595f)), poly);
    const Vec large = _mm_sub_ps(h, _mm_mul_ps(FastLog2V(h), Splat(0.693147182f)));
    const Vec w = Select(small, poly, large);
    return _mm_andnot_ps(_mm_cmplt_ps(h, Splat(-3.3414595f)), w);
}

inline Vec RailV(Vec u, Vec a, Vec railTop) noexcept
{
    const Vec d = _mm_sub_ps(u, a);
    const Vec x = _mm_mul_ps(Splat(TolvanVCFCore::kRailSlope), d);
    const Vec series = _mm_sub_ps(_mm_add_ps(Splat(-1.0f / TolvanVCFCore::kRailSlope), _mm_mul_ps(Splat(0.5f), d)),
                                  _mm_mul_ps(_mm_mul_ps(x, d), Splat(1.0f / 12.0f)));
    const Vec exact =
        _mm_div_ps(d, _mm_sub_ps(Splat(1.0f), FastPow2V(_mm_mul_ps(x, Splat(kLog2E)))));
    return _mm_add_ps(Select(_mm_cmplt_ps(AbsV(x), Splat(0.01f)), series, exact), railTop);
}

/// The table's value at each lane of x (x already inside the table's axis).
inline Vec LookupV(const TolvanVCFCore::UniformTable& uniform, const Norvane::dsp::LinInterp1D<float>& table,
                   Vec x) noexcept
{
    if (uniform.mQuads.empty())
    {
        alignas(16) float in[4];
        alignas(16) float out[4];
        _mm_store_ps(in, x);
        for (int l = 0; l < 4; ++l)
            out[l] = table.Lookup(in[l]);
        return _mm_load_ps(out);
    }
    const Vec position = _mm_mul_ps(_mm_sub_ps(x, Splat(uniform.mLowest)), Splat(uniform.mInvStep));
    const __m128i cell =
        _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(position, _mm_setzero_ps()), Splat(uniform.mLastCell)));
    const float* quads = uniform.mQuads.data();
    Vec q0 = _mm_loadu_ps(quads + 4 * _mm_cvtsi128_si32(cell));
    Vec q1 = _mm_loadu_ps(quads + 4 * _mm_cvtsi128_si32(_mm_shuffle_epi32(cell, 0x55)));
    Vec q2 = _mm_loadu_ps(quads + 4 * _mm_cvtsi128_si32(_mm_shuffle_epi32(cell, 0xAA)));
    Vec q3 = _mm_loadu_ps(quads + 4 * _mm_cvtsi128_si32(_mm_shuffle_epi32(cell, 0xFF)));
    _MM_TRANSPOSE4_PS(q0, q1, q2, q3); // q0 grid points, q1 values, q2 differences
    const Vec fraction = _mm_mul_ps(_mm_sub_ps(x, q0), Splat(uniform.mInvStep));
    return _mm_add_ps(q1, _mm_mul_ps(fraction, q2));
}

/// One evaluation of the residual in all four lanes, with everything it leaves behind; pure, so
/// that the solver's two independent first evaluations can overlap.
struct Evaluation
{
    Vec mResidual;
    Vec mIntegrator1Next;
    Vec mIntegrator2Next;  ///< before the rail
    Vec mHighNode;
    Vec mLowNode;
    Vec mBandNode;
    Vec mFeedbackCurrent;
};

/// F and W of the resonance path for the band node bp.
[[gnu::always_inline]] inline Vec FeedbackOf(const TolvanVCFCore& core, Vec bp, Vec& current) noexcept
{
    const Vec s = _mm_load_ps(core.mFeedbackState);
    const Vec aa = _mm_mul_ps(_mm_load_ps(core.mFeedbackInputCoeff), bp);
    const Vec q = _mm_div_ps(bp, Splat(47000.0f)); // the state's coefficient in Q is 0
    const Vec p = _mm_add_ps(_mm_mul_ps(_mm_load_ps(core.mCoeffP), s), aa);
    const Vec ratio =
        _mm_div_ps(_mm_mul_ps(Splat(kInvIs2), q), _mm_mul_ps(Splat(kInvIs2), _mm_load_ps(core.mCoeffQ)));
    const Vec d = _mm_mul_ps(_mm_load_ps(core.mCoeffD), Splat(kInvNVt));
    const Vec f = _mm_sub_ps(_mm_mul_ps(Splat(kInvNVt), p), _mm_mul_ps(ratio, d));
    const Vec sigma = Select(_mm_cmpgt_ps(f, _mm_setzero_ps()), Splat(1.0f), Splat(-1.0f));
    const Vec h = _mm_add_ps(_mm_mul_ps(sigma, f), _mm_load_ps(core.mLogDrive));
    current = _mm_sub_ps(_mm_div_ps(_mm_mul_ps(NegV(sigma), WrightOmegaV(h)), d), ratio);
    const Vec e = _mm_mul_ps(_mm_load_ps(core.mFeedbackCurrentCoeff), _mm_mul_ps(bp, Splat(100000.0f)));
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(core.mCoeffFS), s), e),
                      _mm_mul_ps(_mm_load_ps(core.mCoeffFW), current));
}

/// The second integrator's buffer output for the estimate v (J0 in volts, before the band clamp).
[[gnu::always_inline]] inline Vec FollowerOf(const TolvanVCFCore& core, Vec v) noexcept
{
    return _mm_mul_ps(_mm_load_ps(core.mBufferScale0),
                      LookupV(core.mUniformJ0, core.mTableJ0, ClampV(v, Splat(core.mJ0Low), Splat(core.mJ0High))));
}

/// The evaluation at v whose buffer output follower2 = FollowerOf(core, v) is already known.
[[gnu::always_inline]] inline Evaluation Evaluate(const TolvanVCFCore& core, Vec x, Vec v, Vec follower2) noexcept
{
    Evaluation out;
    const Vec scale = Splat(kTransconductorScale);
    out.mBandNode = ClampV(follower2, Splat(-kBandLimit), Splat(kBandLimit));
    const Vec feedback = FeedbackOf(core, out.mBandNode, out.mFeedbackCurrent);
    const Vec g = _mm_load_ps(core.mGain);
    // The first integrator is driven by the unclamped buffer output.
    const Vec p1 = _mm_mul_ps(
        g, TransconductanceV(_mm_mul_ps(_mm_mul_ps(_mm_add_ps(follower2, Splat(0.65f)), scale), Splat(1.28f))));
    const Vec y1 = _mm_add_ps(_mm_load_ps(core.mIntegrator1), p1);
    out.mIntegrator1Next = _mm_add_ps(y1, p1);
    out.mLowNode =
        _mm_mul_ps(_mm_load_ps(core.mBufferScale1),
                   LookupV(core.mUniformJ1, core.mTableJ1, ClampV(y1, Splat(core.mJ1Low), Splat(core.mJ1High))));
    out.mHighNode = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(NegV(x), Splat(kHighNodeInput)), out.mLowNode), feedback);
    const Vec p2 = _mm_mul_ps(
        g, TransconductanceV(_mm_mul_ps(_mm_mul_ps(_mm_add_ps(out.mHighNode, Splat(0.656f)), scale), Splat(1.28f))));
    const Vec y2 = _mm_add_ps(_mm_load_ps(core.mIntegrator2), p2);
    out.mIntegrator2Next = _mm_add_ps(y2, p2); // the rail is applied only to the kept evaluation
    out.mResidual = _mm_sub_ps(y2, v);
    return out;
}

[[gnu::always_inline]] inline Evaluation Evaluate(const TolvanVCFCore& core, Vec x, Vec v) noexcept
{
    return Evaluate(core, x, v, FollowerOf(core, v));
}

} // namespace

void TolvanVCFCore::ResonanceFeedback(const float* bandNode, float* feedback) noexcept
{
    _mm_storeu_ps(feedback, ResonanceFeedbackV(_mm_loadu_ps(bandNode)));
}

__m128 TolvanVCFCore::ResonanceFeedbackV(__m128 bp) noexcept
{
    Vec current;
    const Vec feedback = FeedbackOf(*this, bp, current);
    _mm_store_ps(mFeedbackCurrent, current);
    return feedback;
}

void TolvanVCFCore::Residual(const float* x, const float* v, float* residual) noexcept
{
    _mm_storeu_ps(residual, ResidualV(_mm_loadu_ps(x), _mm_loadu_ps(v)));
}

namespace {

/// Keeps an evaluation's nodes, W and integrator candidates in the core.
[[gnu::always_inline]] inline void Keep(TolvanVCFCore& core, const Evaluation& e) noexcept
{
    _mm_store_ps(core.mIntegrator1Next, e.mIntegrator1Next);
    _mm_store_ps(core.mIntegrator2Next,
                 RailV(e.mIntegrator2Next, _mm_load_ps(core.mRailA), _mm_load_ps(core.mRailTop)));
    _mm_store_ps(core.mHighNode, e.mHighNode);
    _mm_store_ps(core.mLowNode, e.mLowNode);
    _mm_store_ps(core.mBandNode, e.mBandNode);
    _mm_store_ps(core.mFeedbackCurrent, e.mFeedbackCurrent);
}

} // namespace

__m128 TolvanVCFCore::ResidualV(__m128 x, __m128 v) noexcept
{
    ++mResidualEvaluations;
    const Evaluation e = Evaluate(*this, x, v);
    Keep(*this, e);
    return e.mResidual;
}

void TolvanVCFCore::Step(const float* x, const float* g) noexcept
{
    _mm_store_ps(mGain, _mm_loadu_ps(g));
    StepV(_mm_loadu_ps(x));
}

void TolvanVCFCore::StepV(__m128 x) noexcept
{
    const Vec x1 = _mm_load_ps(mIntegrator2);
    const Vec x0 = _mm_load_ps(mIntegrator2Prev);
    // x0 is normally the previous sample's x1, whose buffer output is remembered; it is looked up
    // again when any lane's x0 differs from the remembered estimate (a reset or a direct write).
    const Vec follower1 = FollowerOf(*this, x1);
    const Vec cachedEstimate = _mm_load_ps(mFollowerEstimate);
    const bool cached = mFollowerValid &&
        _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(x0), _mm_castps_si128(cachedEstimate)))) == 0xF;
    const Vec follower0 = cached ? _mm_load_ps(mFollowerValue) : FollowerOf(*this, x0);
    _mm_store_ps(mFollowerEstimate, x1);
    _mm_store_ps(mFollowerValue, follower1);
    mFollowerValid = true;
    // The two evaluations are independent; the one at x0 is the stored one unless a step follows.
    const Evaluation e1 = Evaluate(*this, x, x1, follower1);
    Evaluation kept = Evaluate(*this, x, x0, follower0);
    mResidualEvaluations += 2;
    const Vec f1 = e1.mResidual;
    const Vec f0 = kept.mResidual;

    if (_mm_movemask_ps(_mm_cmpgt_ps(AbsV(f1), Splat(1e-5f))) != 0)
    {
        // One secant step from the two estimates, in every lane (a lane whose two residuals are
        // too close keeps x1); its evaluation becomes the stored one, whatever its residual.
        const Vec df = _mm_sub_ps(f1, f0);
        const Vec secant = _mm_sub_ps(x1, _mm_div_ps(_mm_mul_ps(f1, _mm_sub_ps(x1, x0)), df));
        const Vec x2 = Select(_mm_cmpge_ps(AbsV(df), Splat(1e-7f)), secant, x1);
        kept = Evaluate(*this, x, x2);
        ++mResidualEvaluations;
    }
    Keep(*this, kept);
    const Vec integrator2Next = _mm_load_ps(mIntegrator2Next);

    const Vec state = _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(_mm_load_ps(mCoeffS), _mm_load_ps(mFeedbackState)),
                   _mm_mul_ps(_mm_load_ps(mStateInputCoeff), kept.mBandNode)),
        _mm_mul_ps(_mm_load_ps(mCoeffW), kept.mFeedbackCurrent));
    _mm_store_ps(mFeedbackState, state);
    _mm_store_ps(mIntegrator2Prev, x1);
    _mm_store_ps(mIntegrator2, integrator2Next);
    _mm_store_ps(mIntegrator1, kept.mIntegrator1Next);
}

// ---- two cores as eight lanes -----------------------------------------------------------------
// SolvePair runs the body of StepV for two cores at once: lanes 0-3 are the first core's, 4-7 the
// second's. Each lane computes the same operations in the same order as StepV, so its floats are
// the ones its core gives alone. The decisions StepV takes on its four lanes together keep that
// scope:
//   - the secant step is evaluated when either core needs it and kept only by a core whose own
//     lanes asked for it (and counted there);
//   - the remembered J0 lookup of x0 is used per core by StepV's rule; inside a block x0 is always
//     the previous sample's x1, so only the first sample can miss;
//   - Wright omega's shortcut when every lane is small returns what its full form returns, so
//     taking it only when all eight lanes are small changes no value.
// The state stays in registers over the block and goes back into the cores at its end, as n calls
// of StepV would have left it. The block constants that StepV forms per evaluation (kInvIs2 C_Q,
// C_D / (n Vt)) are formed once, with the same operations.
//
// Two versions of one template: two SSE2 halves side by side (the baseline; the processor overlaps
// the two cores' dependency chains), and GCC vectors of eight floats inlined into a function built
// for AVX2 (never FMA, which would round differently).

namespace {

#define NORVANE_PAIR_INLINE [[gnu::always_inline]] inline

/// A uniform buffer table of each core, with its lookup constants per lane.
template <typename V>
struct PairGrid
{
    V mLowest;
    V mInvStep;
    V mLastCell;
    const float* mQuads[2];
};

/// Eight lanes as two SSE2 vectors; the math functions are StepV's, one call per half.
struct Pair
{
    __m128 mLow;
    __m128 mHigh;
};

NORVANE_PAIR_INLINE Pair operator+(Pair a, Pair b) noexcept
{
    return {_mm_add_ps(a.mLow, b.mLow), _mm_add_ps(a.mHigh, b.mHigh)};
}
NORVANE_PAIR_INLINE Pair operator-(Pair a, Pair b) noexcept
{
    return {_mm_sub_ps(a.mLow, b.mLow), _mm_sub_ps(a.mHigh, b.mHigh)};
}
NORVANE_PAIR_INLINE Pair operator*(Pair a, Pair b) noexcept
{
    return {_mm_mul_ps(a.mLow, b.mLow), _mm_mul_ps(a.mHigh, b.mHigh)};
}
NORVANE_PAIR_INLINE Pair operator/(Pair a, Pair b) noexcept
{
    return {_mm_div_ps(a.mLow, b.mLow), _mm_div_ps(a.mHigh, b.mHigh)};
}

struct PairOps
{
    using V = Pair;

    NORVANE_PAIR_INLINE static V Splat(float x) noexcept { return {_mm_set1_ps(x), _mm_set1_ps(x)}; }
    NORVANE_PAIR_INLINE static V Load(const float* a, const float* b) noexcept { return {_mm_loadu_ps(a), _mm_loadu_ps(b)}; }
    /// x in the first core's lanes, y in the second's.
    NORVANE_PAIR_INLINE static V Both(float x, float y) noexcept { return {_mm_set1_ps(x), _mm_set1_ps(y)}; }
    NORVANE_PAIR_INLINE static void Store(V v, float* a, float* b) noexcept
    {
        _mm_storeu_ps(a, v.mLow);
        _mm_storeu_ps(b, v.mHigh);
    }
    NORVANE_PAIR_INLINE static V Clamp(V x, V low, V high) noexcept
    {
        return {ClampV(x.mLow, low.mLow, high.mLow), ClampV(x.mHigh, low.mHigh, high.mHigh)};
    }
    NORVANE_PAIR_INLINE static V Greater(V a, V b) noexcept
    {
        return {_mm_cmpgt_ps(a.mLow, b.mLow), _mm_cmpgt_ps(a.mHigh, b.mHigh)};
    }
    NORVANE_PAIR_INLINE static V GreaterEqual(V a, V b) noexcept
    {
        return {_mm_cmpge_ps(a.mLow, b.mLow), _mm_cmpge_ps(a.mHigh, b.mHigh)};
    }
    NORVANE_PAIR_INLINE static V SameBits(V a, V b) noexcept
    {
        return {_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(a.mLow), _mm_castps_si128(b.mLow))),
                _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(a.mHigh), _mm_castps_si128(b.mHigh)))};
    }
    NORVANE_PAIR_INLINE static V Select(V mask, V whenTrue, V whenFalse) noexcept
    {
        return {::Norvane::Processor::Select(mask.mLow, whenTrue.mLow, whenFalse.mLow),
                ::Norvane::Processor::Select(mask.mHigh, whenTrue.mHigh, whenFalse.mHigh)};
    }
    NORVANE_PAIR_INLINE static V Abs(V x) noexcept { return {AbsV(x.mLow), AbsV(x.mHigh)}; }
    NORVANE_PAIR_INLINE static V Neg(V x) noexcept { return {NegV(x.mLow), NegV(x.mHigh)}; }
    /// The sign bits: lanes 0-3 in bits 0-3, lanes 4-7 in bits 4-7.
    NORVANE_PAIR_INLINE static int LaneMask(V mask) noexcept
    {
        return _mm_movemask_ps(mask.mLow) | (_mm_movemask_ps(mask.mHigh) << 4);
    }
    /// All ones in the first core's lanes when first, in the second's when second.
    NORVANE_PAIR_INLINE static V Halves(bool first, bool second) noexcept
    {
        return {_mm_castsi128_ps(_mm_set1_epi32(first ? -1 : 0)), _mm_castsi128_ps(_mm_set1_epi32(second ? -1 : 0))};
    }
    NORVANE_PAIR_INLINE static V Transconductance(V z) noexcept
    {
        return {TransconductanceV(z.mLow), TransconductanceV(z.mHigh)};
    }
    NORVANE_PAIR_INLINE static V WrightOmega(V h) noexcept { return {WrightOmegaV(h.mLow), WrightOmegaV(h.mHigh)}; }
    NORVANE_PAIR_INLINE static V Rail(V u, V a, V railTop) noexcept
    {
        return {RailV(u.mLow, a.mLow, railTop.mLow), RailV(u.mHigh, a.mHigh, railTop.mHigh)};
    }
    /// LookupV of the uniform table, one half at a time.
    NORVANE_PAIR_INLINE static V Lookup(const PairGrid<V>& grid, V x) noexcept
    {
        return {LookupHalf(grid.mQuads[0], grid.mLowest.mLow, grid.mInvStep.mLow, grid.mLastCell.mLow, x.mLow),
                LookupHalf(grid.mQuads[1], grid.mLowest.mHigh, grid.mInvStep.mHigh, grid.mLastCell.mHigh, x.mHigh)};
    }

private:
    NORVANE_PAIR_INLINE static __m128 LookupHalf(const float* quads, __m128 lowest, __m128 invStep, __m128 lastCell,
                                                 __m128 x) noexcept
    {
        const __m128 position = _mm_mul_ps(_mm_sub_ps(x, lowest), invStep);
        const __m128i cell = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(position, _mm_setzero_ps()), lastCell));
        __m128 q0 = _mm_loadu_ps(quads + 4 * _mm_cvtsi128_si32(cell));
        __m128 q1 = _mm_loadu_ps(quads + 4 * _mm_cvtsi128_si32(_mm_shuffle_epi32(cell, 0x55)));
        __m128 q2 = _mm_loadu_ps(quads + 4 * _mm_cvtsi128_si32(_mm_shuffle_epi32(cell, 0xAA)));
        __m128 q3 = _mm_loadu_ps(quads + 4 * _mm_cvtsi128_si32(_mm_shuffle_epi32(cell, 0xFF)));
        _MM_TRANSPOSE4_PS(q0, q1, q2, q3); // q0 grid points, q1 values, q2 differences
        const __m128 fraction = _mm_mul_ps(_mm_sub_ps(x, q0), invStep);
        return _mm_add_ps(q1, _mm_mul_ps(fraction, q2));
    }
};

// WideOps passes eight-float vectors by value between functions that are always inlined, so the
// calling convention GCC warns about never applies (GCC reports it where the templates are
// instantiated, at the end of the file, so the warning stays off from here on).
#pragma GCC diagnostic ignored "-Wpsabi"

using F4 = float __attribute__((vector_size(16)));
using F8 = float __attribute__((vector_size(32)));
using I8 = int32_t __attribute__((vector_size(32)));
using U8 = uint32_t __attribute__((vector_size(32)));
using U4L = uint64_t __attribute__((vector_size(32)));

/// Eight lanes as one GCC vector; the math functions are StepV's written for it. Built into the
/// AVX2 entry only (elsewhere GCC would split every operation into scalar pieces).
struct WideOps
{
    using V = F8;

    NORVANE_PAIR_INLINE static V Splat(float x) noexcept { return V{x, x, x, x, x, x, x, x}; }
    NORVANE_PAIR_INLINE static V Load(const float* a, const float* b) noexcept
    {
        F4 low;
        F4 high;
        std::memcpy(&low, a, sizeof low);
        std::memcpy(&high, b, sizeof high);
        return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
    }
    NORVANE_PAIR_INLINE static V Both(float x, float y) noexcept { return V{x, x, x, x, y, y, y, y}; }
    NORVANE_PAIR_INLINE static void Store(V v, float* a, float* b) noexcept
    {
        const F4 low = __builtin_shufflevector(v, v, 0, 1, 2, 3);
        const F4 high = __builtin_shufflevector(v, v, 4, 5, 6, 7);
        std::memcpy(a, &low, sizeof low);
        std::memcpy(b, &high, sizeof high);
    }
    // min and max as the SSE instructions define them: the second operand when either is NaN.
    // The bound goes through an empty asm so that the comparison and the choice see one register
    // and GCC emits minps/maxps (with a constant bound it otherwise compares and blends).
    NORVANE_PAIR_INLINE static V Min(V a, V b) noexcept
    {
        asm("" : "+x"(b));
        return a < b ? a : b;
    }
    NORVANE_PAIR_INLINE static V Max(V a, V b) noexcept
    {
        asm("" : "+x"(b));
        return a > b ? a : b;
    }
    NORVANE_PAIR_INLINE static V Clamp(V x, V low, V high) noexcept { return Min(Max(x, low), high); }
    NORVANE_PAIR_INLINE static V Less(V a, V b) noexcept { return reinterpret_cast<V>(a < b); }
    NORVANE_PAIR_INLINE static V Greater(V a, V b) noexcept { return reinterpret_cast<V>(a > b); }
    NORVANE_PAIR_INLINE static V GreaterEqual(V a, V b) noexcept { return reinterpret_cast<V>(a >= b); }
    NORVANE_PAIR_INLINE static V SameBits(V a, V b) noexcept
    {
        return reinterpret_cast<V>(reinterpret_cast<I8>(a) == reinterpret_cast<I8>(b));
    }
    NORVANE_PAIR_INLINE static V Select(V mask, V whenTrue, V whenFalse) noexcept
    {
        // Masks are all ones or all zeros per lane, so the sign bit decides (one blendvps).
        return reinterpret_cast<I8>(mask) < 0 ? whenTrue : whenFalse;
    }
    /// x where mask is clear, 0 where it is set.
    NORVANE_PAIR_INLINE static V ClearWhere(V mask, V x) noexcept
    {
        return reinterpret_cast<V>(~reinterpret_cast<I8>(mask) & reinterpret_cast<I8>(x));
    }
    NORVANE_PAIR_INLINE static V Abs(V x) noexcept { return reinterpret_cast<V>(reinterpret_cast<I8>(x) & 0x7FFFFFFF); }
    NORVANE_PAIR_INLINE static V Neg(V x) noexcept
    {
        return reinterpret_cast<V>(reinterpret_cast<I8>(x) ^ static_cast<int32_t>(0x80000000u));
    }
    NORVANE_PAIR_INLINE static int LaneMask(V mask) noexcept
    {
        return _mm_movemask_ps(__builtin_shufflevector(mask, mask, 0, 1, 2, 3)) |
               (_mm_movemask_ps(__builtin_shufflevector(mask, mask, 4, 5, 6, 7)) << 4);
    }
    NORVANE_PAIR_INLINE static V Halves(bool first, bool second) noexcept
    {
        const int32_t a = first ? -1 : 0;
        const int32_t b = second ? -1 : 0;
        return reinterpret_cast<V>(I8{a, a, a, a, b, b, b, b});
    }

    NORVANE_PAIR_INLINE static V FastLog2(V x) noexcept
    {
        const I8 bits = reinterpret_cast<I8>(x);
        const V mantissa = reinterpret_cast<V>((bits & 0x007FFFFF) | 0x3F000000);
        const V whole = __builtin_convertvector(bits, V) * Splat(1.1920929e-7f) - Splat(124.225517f);
        return (whole - Splat(1.4980303f) * mantissa) - Splat(1.72588003f) / (Splat(0.35208872f) + mantissa);
    }
    NORVANE_PAIR_INLINE static V FastPow2(V p) noexcept
    {
        const V clipped = Min(Max(p, Splat(-126.0f)), Splat(127.0f));
        const V whole = __builtin_convertvector(__builtin_convertvector(clipped, I8), V);
        const V negative = reinterpret_cast<V>(reinterpret_cast<I8>(Less(p, Splat(0.0f))) & reinterpret_cast<I8>(Splat(1.0f)));
        const V z = (clipped - whole) + negative;
        const V sum = ((clipped + Splat(121.274055f)) + Splat(27.7280235f) / (Splat(4.84252548f) - z)) - Splat(1.49012911f) * z;
        return reinterpret_cast<V>(__builtin_convertvector(Splat(8388608.0f) * sum, I8));
    }
    NORVANE_PAIR_INLINE static V Transconductance(V z) noexcept
    {
        const V z2 = z * z;
        const V y = (z * (Splat(27.0f) + z2)) / (Splat(27.0f) + Splat(9.0f) * z2);
        return Clamp(y, Splat(-1.0f), Splat(1.0f));
    }
    NORVANE_PAIR_INLINE static V WrightOmega(V h) noexcept
    {
        V poly = Splat(-0.00131429313f) * h + Splat(0.0477593131f);
        poly = poly * h + Splat(0.36319527f);
        poly = poly * h + Splat(0.631318331f);
        const V small = Less(h, Splat(8.0f));
        if (LaneMask(small) == 0xFF)
            return ClearWhere(Less(h, Splat(-3.3414595f)), poly);
        const V large = h - FastLog2(h) * Splat(0.693147182f);
        return ClearWhere(Less(h, Splat(-3.3414595f)), Select(small, poly, large));
    }
    NORVANE_PAIR_INLINE static V Rail(V u, V a, V railTop) noexcept
    {
        const V d = u - a;
        const V x = Splat(TolvanVCFCore::kRailSlope) * d;
        const V series = (Splat(-1.0f / TolvanVCFCore::kRailSlope) + Splat(0.5f) * d) - (x * d) * Splat(1.0f / 12.0f);
        const V exact = d / (Splat(1.0f) - FastPow2(x * Splat(kLog2E)));
        return Select(Less(Abs(x), Splat(0.01f)), series, exact) + railTop;
    }
    /// The quad at byte offset `offset` (a cell times 16).
    NORVANE_PAIR_INLINE static F4 Quad(const float* quads, uint64_t offset) noexcept
    {
        F4 q;
        std::memcpy(&q, reinterpret_cast<const char*>(quads) + offset, sizeof q);
        return q;
    }
    NORVANE_PAIR_INLINE static V Lookup(const PairGrid<V>& grid, V x) noexcept
    {
        const V position = (x - grid.mLowest) * grid.mInvStep;
        const I8 cell = __builtin_convertvector(Min(Max(position, Splat(0.0f)), grid.mLastCell), I8);
        // The byte offsets of the quads (cells are in [0, last cell]), taken out two at a time.
        const U4L offsets = reinterpret_cast<U4L>(reinterpret_cast<U8>(cell) << 4);
        const uint64_t o01 = offsets[0];
        const uint64_t o23 = offsets[1];
        const uint64_t o45 = offsets[2];
        const uint64_t o67 = offsets[3];
        const uint64_t o0 = o01 & 0xFFFFFFFFu, o1 = o01 >> 32, o2 = o23 & 0xFFFFFFFFu, o3 = o23 >> 32;
        const uint64_t o4 = o45 & 0xFFFFFFFFu, o5 = o45 >> 32, o6 = o67 & 0xFFFFFFFFu, o7 = o67 >> 32;
        // Row r holds the quads of lane r and lane r + 4; the in-lane 4 x 4 transpose of the rows
        // gives the grid points, the values and the differences.
        const V r0 = __builtin_shufflevector(Quad(grid.mQuads[0], o0), Quad(grid.mQuads[1], o4), 0, 1, 2, 3, 4, 5, 6, 7);
        const V r1 = __builtin_shufflevector(Quad(grid.mQuads[0], o1), Quad(grid.mQuads[1], o5), 0, 1, 2, 3, 4, 5, 6, 7);
        const V r2 = __builtin_shufflevector(Quad(grid.mQuads[0], o2), Quad(grid.mQuads[1], o6), 0, 1, 2, 3, 4, 5, 6, 7);
        const V r3 = __builtin_shufflevector(Quad(grid.mQuads[0], o3), Quad(grid.mQuads[1], o7), 0, 1, 2, 3, 4, 5, 6, 7);
        const V t0 = __builtin_shufflevector(r0, r1, 0, 8, 1, 9, 4, 12, 5, 13);
        const V t1 = __builtin_shufflevector(r2, r3, 0, 8, 1, 9, 4, 12, 5, 13);
        const V t2 = __builtin_shufflevector(r0, r1, 2, 10, 3, 11, 6, 14, 7, 15);
        const V t3 = __builtin_shufflevector(r2, r3, 2, 10, 3, 11, 6, 14, 7, 15);
        const V points = __builtin_shufflevector(t0, t1, 0, 1, 8, 9, 4, 5, 12, 13);
        const V values = __builtin_shufflevector(t0, t1, 2, 3, 10, 11, 6, 7, 14, 15);
        const V differences = __builtin_shufflevector(t2, t3, 0, 1, 8, 9, 4, 5, 12, 13);
        const V fraction = (x - points) * grid.mInvStep;
        return values + fraction * differences;
    }
};

/// The block constants of both cores, lane by lane.
template <typename V>
struct PairConstants
{
    V mBufferScale0, mBufferScale1;
    V mJ0Low, mJ0High, mJ1Low, mJ1High;
    V mFeedbackInputCoeff, mCoeffP, mScaledCoeffQ, mScaledCoeffD, mLogDrive, mFeedbackCurrentCoeff, mCoeffFS, mCoeffFW;
    V mRailA, mRailTop, mCoeffS, mStateInputCoeff, mCoeffW;
    V mBandPass;
    PairGrid<V> mGridJ0, mGridJ1;
};

template <typename V>
struct PairEvaluation
{
    V mResidual;
    V mIntegrator1Next;
    V mIntegrator2Next;  ///< before the rail
    V mHighNode;
    V mLowNode;
    V mBandNode;
    V mFeedbackCurrent;
};

/// FollowerOf for both cores.
template <typename Ops>
NORVANE_PAIR_INLINE typename Ops::V PairFollower(const PairConstants<typename Ops::V>& k, typename Ops::V v) noexcept
{
    return k.mBufferScale0 * Ops::Lookup(k.mGridJ0, Ops::Clamp(v, k.mJ0Low, k.mJ0High));
}

/// Evaluate (with FeedbackOf) for both cores, with the state s1, s2, S and gain g of the sample.
template <typename Ops>
NORVANE_PAIR_INLINE PairEvaluation<typename Ops::V> PairEvaluate(const PairConstants<typename Ops::V>& k,
                                                                 typename Ops::V s1, typename Ops::V s2,
                                                                 typename Ops::V state, typename Ops::V g,
                                                                 typename Ops::V x, typename Ops::V v,
                                                                 typename Ops::V follower2) noexcept
{
    using V = typename Ops::V;
    PairEvaluation<V> out;
    const V scale = Ops::Splat(kTransconductorScale);
    out.mBandNode = Ops::Clamp(follower2, Ops::Splat(-kBandLimit), Ops::Splat(kBandLimit));
    // FeedbackOf
    const V bp = out.mBandNode;
    const V aa = k.mFeedbackInputCoeff * bp;
    const V q = bp / Ops::Splat(47000.0f);
    const V p = k.mCoeffP * state + aa;
    const V ratio = (Ops::Splat(kInvIs2) * q) / k.mScaledCoeffQ;
    const V d = k.mScaledCoeffD;
    const V f = Ops::Splat(kInvNVt) * p - ratio * d;
    const V sigma = Ops::Select(Ops::Greater(f, Ops::Splat(0.0f)), Ops::Splat(1.0f), Ops::Splat(-1.0f));
    const V h = sigma * f + k.mLogDrive;
    out.mFeedbackCurrent = (Ops::Neg(sigma) * Ops::WrightOmega(h)) / d - ratio;
    const V e = k.mFeedbackCurrentCoeff * (bp * Ops::Splat(100000.0f));
    const V feedback = (k.mCoeffFS * state + e) + k.mCoeffFW * out.mFeedbackCurrent;
    // The first integrator is driven by the unclamped buffer output.
    const V p1 = g * Ops::Transconductance((follower2 + Ops::Splat(0.65f)) * scale * Ops::Splat(1.28f));
    const V y1 = s1 + p1;
    out.mIntegrator1Next = y1 + p1;
    out.mLowNode = k.mBufferScale1 * Ops::Lookup(k.mGridJ1, Ops::Clamp(y1, k.mJ1Low, k.mJ1High));
    out.mHighNode = (Ops::Neg(x) * Ops::Splat(kHighNodeInput) - out.mLowNode) + feedback;
    const V p2 = g * Ops::Transconductance((out.mHighNode + Ops::Splat(0.656f)) * scale * Ops::Splat(1.28f));
    const V y2 = s2 + p2;
    out.mIntegrator2Next = y2 + p2;
    out.mResidual = y2 - v;
    return out;
}

template <typename Ops>
NORVANE_PAIR_INLINE PairGrid<typename Ops::V> MakePairGrid(const TolvanVCFCore::UniformTable& a,
                                                           const TolvanVCFCore::UniformTable& b) noexcept
{
    return {Ops::Both(a.mLowest, b.mLowest), Ops::Both(a.mInvStep, b.mInvStep), Ops::Both(a.mLastCell, b.mLastCell),
            {a.mQuads.data(), b.mQuads.data()}};
}

/// The solver's output of each sample stored as it is (SolvePair).
template <typename Ops>
struct StoreOutput
{
    float* mA;
    float* mB;
    NORVANE_PAIR_INLINE typename Ops::V Input(typename Ops::V x) noexcept { return x; }
    NORVANE_PAIR_INLINE void Sample(typename Ops::V output, std::size_t at) noexcept { Ops::Store(output, mA + at, mB + at); }
    NORVANE_PAIR_INLINE void Finish() noexcept {}
};

template <typename Ops, typename Output>
NORVANE_PAIR_INLINE void SolvePairLanes(TolvanVCFCore& a, const TolvanVCFCore::BlockLanes& lanesA, TolvanVCFCore& b,
                                        const TolvanVCFCore::BlockLanes& lanesB, uint32_t n, Output& sink) noexcept
{
    using V = typename Ops::V;
    PairConstants<V> k;
    k.mBufferScale0 = Ops::Load(a.mBufferScale0, b.mBufferScale0);
    k.mBufferScale1 = Ops::Load(a.mBufferScale1, b.mBufferScale1);
    k.mJ0Low = Ops::Both(a.mJ0Low, b.mJ0Low);
    k.mJ0High = Ops::Both(a.mJ0High, b.mJ0High);
    k.mJ1Low = Ops::Both(a.mJ1Low, b.mJ1Low);
    k.mJ1High = Ops::Both(a.mJ1High, b.mJ1High);
    k.mFeedbackInputCoeff = Ops::Load(a.mFeedbackInputCoeff, b.mFeedbackInputCoeff);
    k.mCoeffP = Ops::Load(a.mCoeffP, b.mCoeffP);
    k.mScaledCoeffQ = Ops::Splat(kInvIs2) * Ops::Load(a.mCoeffQ, b.mCoeffQ);
    k.mScaledCoeffD = Ops::Load(a.mCoeffD, b.mCoeffD) * Ops::Splat(kInvNVt);
    k.mLogDrive = Ops::Load(a.mLogDrive, b.mLogDrive);
    k.mFeedbackCurrentCoeff = Ops::Load(a.mFeedbackCurrentCoeff, b.mFeedbackCurrentCoeff);
    k.mCoeffFS = Ops::Load(a.mCoeffFS, b.mCoeffFS);
    k.mCoeffFW = Ops::Load(a.mCoeffFW, b.mCoeffFW);
    k.mRailA = Ops::Load(a.mRailA, b.mRailA);
    k.mRailTop = Ops::Load(a.mRailTop, b.mRailTop);
    k.mCoeffS = Ops::Load(a.mCoeffS, b.mCoeffS);
    k.mStateInputCoeff = Ops::Load(a.mStateInputCoeff, b.mStateInputCoeff);
    k.mCoeffW = Ops::Load(a.mCoeffW, b.mCoeffW);
    k.mBandPass = Ops::Halves(lanesA.mBandPass, lanesB.mBandPass);
    k.mGridJ0 = MakePairGrid<Ops>(a.mUniformJ0, b.mUniformJ0);
    k.mGridJ1 = MakePairGrid<Ops>(a.mUniformJ1, b.mUniformJ1);

    V s1 = Ops::Load(a.mIntegrator1, b.mIntegrator1);
    V s2 = Ops::Load(a.mIntegrator2, b.mIntegrator2);
    V s2Prev = Ops::Load(a.mIntegrator2Prev, b.mIntegrator2Prev);
    V state = Ops::Load(a.mFeedbackState, b.mFeedbackState);

    // The first sample's x0 lookup, remembered per core as StepV remembers it.
    V follower0;
    {
        const V remembered = Ops::Load(a.mFollowerValue, b.mFollowerValue);
        const int same = Ops::LaneMask(Ops::SameBits(s2Prev, Ops::Load(a.mFollowerEstimate, b.mFollowerEstimate)));
        const bool cachedA = a.mFollowerValid && (same & 0xF) == 0xF;
        const bool cachedB = b.mFollowerValid && (same & 0xF0) == 0xF0;
        follower0 = cachedA && cachedB
                        ? remembered
                        : Ops::Select(Ops::Halves(cachedA, cachedB), remembered, PairFollower<Ops>(k, s2Prev));
    }

    PairEvaluation<V> kept{};
    V g = Ops::Splat(0.0f);
    uint64_t secantsA = 0;
    uint64_t secantsB = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        const std::size_t at = 4 * static_cast<std::size_t>(i);
        const V x = sink.Input(Ops::Load(lanesA.mInput + at, lanesB.mInput + at));
        g = Ops::Load(lanesA.mGain + at, lanesB.mGain + at);
        const V x1 = s2;
        const V x0 = s2Prev;
        const V follower1 = PairFollower<Ops>(k, x1);
        const PairEvaluation<V> e1 = PairEvaluate<Ops>(k, s1, s2, state, g, x, x1, follower1);
        kept = PairEvaluate<Ops>(k, s1, s2, state, g, x, x0, follower0);
        const V f1 = e1.mResidual;
        const V f0 = kept.mResidual;
        const int miss = Ops::LaneMask(Ops::Greater(Ops::Abs(f1), Ops::Splat(1e-5f)));
        if (miss != 0)
        {
            const bool stepA = (miss & 0xF) != 0;
            const bool stepB = (miss & 0xF0) != 0;
            const V df = f1 - f0;
            const V secant = x1 - (f1 * (x1 - x0)) / df;
            const V x2 = Ops::Select(Ops::GreaterEqual(Ops::Abs(df), Ops::Splat(1e-7f)), secant, x1);
            const PairEvaluation<V> e2 = PairEvaluate<Ops>(k, s1, s2, state, g, x, x2, PairFollower<Ops>(k, x2));
            if (stepA && stepB)
            {
                kept = e2;
            }
            else
            {
                const V take = Ops::Halves(stepA, stepB);
                kept.mIntegrator1Next = Ops::Select(take, e2.mIntegrator1Next, kept.mIntegrator1Next);
                kept.mIntegrator2Next = Ops::Select(take, e2.mIntegrator2Next, kept.mIntegrator2Next);
                kept.mHighNode = Ops::Select(take, e2.mHighNode, kept.mHighNode);
                kept.mLowNode = Ops::Select(take, e2.mLowNode, kept.mLowNode);
                kept.mBandNode = Ops::Select(take, e2.mBandNode, kept.mBandNode);
                kept.mFeedbackCurrent = Ops::Select(take, e2.mFeedbackCurrent, kept.mFeedbackCurrent);
            }
            secantsA += stepA ? 1 : 0;
            secantsB += stepB ? 1 : 0;
        }
        state = (k.mCoeffS * state + k.mStateInputCoeff * kept.mBandNode) + k.mCoeffW * kept.mFeedbackCurrent;
        s2Prev = x1;
        s2 = Ops::Rail(kept.mIntegrator2Next, k.mRailA, k.mRailTop);
        s1 = kept.mIntegrator1Next;
        follower0 = follower1;

        const V mix = Ops::Load(lanesA.mMix + at, lanesB.mMix + at);
        const V output = Ops::Select(k.mBandPass, kept.mBandNode,
                                     mix * kept.mHighNode + (Ops::Splat(1.0f) - mix) * kept.mLowNode);
        sink.Sample(output, at);
    }
    sink.Finish();
    if (n == 0)
        return;

    Ops::Store(s1, a.mIntegrator1, b.mIntegrator1);
    Ops::Store(s1, a.mIntegrator1Next, b.mIntegrator1Next);
    Ops::Store(s2, a.mIntegrator2, b.mIntegrator2);
    Ops::Store(s2, a.mIntegrator2Next, b.mIntegrator2Next);
    Ops::Store(s2Prev, a.mIntegrator2Prev, b.mIntegrator2Prev);
    Ops::Store(state, a.mFeedbackState, b.mFeedbackState);
    Ops::Store(kept.mHighNode, a.mHighNode, b.mHighNode);
    Ops::Store(kept.mLowNode, a.mLowNode, b.mLowNode);
    Ops::Store(kept.mBandNode, a.mBandNode, b.mBandNode);
    Ops::Store(kept.mFeedbackCurrent, a.mFeedbackCurrent, b.mFeedbackCurrent);
    Ops::Store(g, a.mGain, b.mGain);
    Ops::Store(s2Prev, a.mFollowerEstimate, b.mFollowerEstimate);
    Ops::Store(follower0, a.mFollowerValue, b.mFollowerValue);
    a.mFollowerValid = true;
    b.mFollowerValid = true;
    a.mResidualEvaluations += 2 * static_cast<uint64_t>(n) + secantsA;
    b.mResidualEvaluations += 2 * static_cast<uint64_t>(n) + secantsB;
}

void SolvePairSse2(TolvanVCFCore& a, const TolvanVCFCore::BlockLanes& lanesA, TolvanVCFCore& b,
                   const TolvanVCFCore::BlockLanes& lanesB, uint32_t n) noexcept
{
    StoreOutput<PairOps> sink{lanesA.mOutput, lanesB.mOutput};
    SolvePairLanes<PairOps>(a, lanesA, b, lanesB, n, sink);
}

__attribute__((target("avx2"))) void SolvePairAvx2(TolvanVCFCore& a, const TolvanVCFCore::BlockLanes& lanesA,
                                                   TolvanVCFCore& b, const TolvanVCFCore::BlockLanes& lanesB,
                                                   uint32_t n) noexcept
{
    StoreOutput<WideOps> sink{lanesA.mOutput, lanesB.mOutput};
    SolvePairLanes<WideOps>(a, lanesA, b, lanesB, n, sink);
}

// The output section on the eight lanes, one sample at a time, inside the solver loop: the
// solver's chain of dependent operations leaves execution units idle, and this work (which never
// feeds back into the solver) fills them. Each lane does what TolvanLowShelf::ProcessLanes and the
// owner's drive (DriveChunkAvx2) do, in the same order: the shelves in floats, the drive in doubles
// as two vectors of four lanes; the drive's choice between the mean of tanh over the step and the
// tanh of the midpoint (tiny steps) is made per lane. States move in every lane and are put back
// at the end only where they may move. A lane without the drive (inactive) passes the pre-shelf's
// output straight to the post-shelf, as the block-wise section leaves it in the lane buffer; its
// drive input is held at 0, so it computes nothing odd on the way.
struct FusedOutput
{
    using V = WideOps::V;
    using D4 = drive::D4;
    using L4 = drive::L4;

    V mPreB0, mPreB1, mPreB2, mPreA1, mPreA2;
    V mPostB0, mPostB1, mPostB2, mPostA1, mPostA2;
    V mPre1, mPre2, mPost1, mPost2;
    V mPreStart1, mPreStart2, mPostStart1, mPostStart2;
    V mActive, mWritten;
    L4 mActiveLow, mActiveHigh;
    D4 mPreviousLow, mPreviousHigh;           ///< previous drive input
    D4 mPreviousStartLow, mPreviousStartHigh;
    D4 mLogCoshLow, mLogCoshHigh;             ///< ln cosh of the previous drive input
    const TolvanVCFCore::OutputSection* mSectionA;
    const TolvanVCFCore::OutputSection* mSectionB;
    float* mOutputA;
    float* mOutputB;
    U8 mNoiseState;  ///< the noise generator of each lane
    V mNoiseOn;      ///< lanes whose input gets the noise floor

    NORVANE_PAIR_INLINE static V Coefficients(float a, float b) noexcept { return WideOps::Both(a, b); }
    NORVANE_PAIR_INLINE static V LaneBits(uint32_t a, uint32_t b) noexcept
    {
        const auto bit = [](uint32_t lanes, int lane) { return (lanes >> lane) & 1u ? -1 : 0; };
        return reinterpret_cast<V>(I8{bit(a, 0), bit(a, 1), bit(a, 2), bit(a, 3), bit(b, 0), bit(b, 1), bit(b, 2), bit(b, 3)});
    }
    NORVANE_PAIR_INLINE static L4 LaneBits4(uint32_t lanes) noexcept
    {
        const auto bit = [lanes](int lane) { return (lanes >> lane) & 1u ? int64_t{-1} : int64_t{0}; };
        return L4{bit(0), bit(1), bit(2), bit(3)};
    }

    NORVANE_PAIR_INLINE FusedOutput(const TolvanVCFCore::OutputSection& a, const TolvanVCFCore::OutputSection& b,
                                    float* outputA, float* outputB) noexcept
        : mSectionA(&a), mSectionB(&b), mOutputA(outputA), mOutputB(outputB)
    {
        const TolvanLowShelf& preA = *a.mPreShelf;
        const TolvanLowShelf& preB = *b.mPreShelf;
        const TolvanLowShelf& postA = *a.mPostShelf;
        const TolvanLowShelf& postB = *b.mPostShelf;
        mPreB0 = Coefficients(preA.mB0, preB.mB0);
        mPreB1 = Coefficients(preA.mB1, preB.mB1);
        mPreB2 = Coefficients(preA.mB2, preB.mB2);
        mPreA1 = Coefficients(preA.mA1, preB.mA1);
        mPreA2 = Coefficients(preA.mA2, preB.mA2);
        mPostB0 = Coefficients(postA.mB0, postB.mB0);
        mPostB1 = Coefficients(postA.mB1, postB.mB1);
        mPostB2 = Coefficients(postA.mB2, postB.mB2);
        mPostA1 = Coefficients(postA.mA1, postB.mA1);
        mPostA2 = Coefficients(postA.mA2, postB.mA2);
        mPreStart1 = mPre1 = WideOps::Load(preA.mState1, preB.mState1);
        mPreStart2 = mPre2 = WideOps::Load(preA.mState2, preB.mState2);
        mPostStart1 = mPost1 = WideOps::Load(postA.mState1, postB.mState1);
        mPostStart2 = mPost2 = WideOps::Load(postA.mState2, postB.mState2);
        mActive = LaneBits(a.mActiveLanes, b.mActiveLanes);
        mWritten = LaneBits(a.mWrittenLanes, b.mWrittenLanes);
        mActiveLow = LaneBits4(a.mActiveLanes);
        mActiveHigh = LaneBits4(b.mActiveLanes);
        mPreviousStartLow = mPreviousLow = drive::LoadD4(a.mDrivePrevious);
        mPreviousStartHigh = mPreviousHigh = drive::LoadD4(b.mDrivePrevious);
        mLogCoshLow = drive::LogCosh4(mPreviousLow);
        mLogCoshHigh = drive::LogCosh4(mPreviousHigh);
        mNoiseState = U8{a.mNoiseStart[0], a.mNoiseStart[1], a.mNoiseStart[2], a.mNoiseStart[3],
                         b.mNoiseStart[0], b.mNoiseStart[1], b.mNoiseStart[2], b.mNoiseStart[3]};
        mNoiseOn = LaneBits(a.mNoiseLanes, b.mNoiseLanes);
    }

    /// The input plus the noise floor, 0.001 (s / 2^31 - 1) for the generator's next state s, in the
    /// lanes that take it. The state converts to float in two exact 16-bit halves whose sum rounds
    /// once, as the conversion of the whole unsigned value does.
    NORVANE_PAIR_INLINE V Input(V x) noexcept
    {
        U8 state = mNoiseState;
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        mNoiseState = state;
        const V high = __builtin_convertvector(reinterpret_cast<I8>(state >> 16), V) * WideOps::Splat(65536.0f);
        const V low = __builtin_convertvector(reinterpret_cast<I8>(state & 0xFFFFu), V);
        const V unit = high + low;
        const V noise = WideOps::Splat(0.001f) * (unit * WideOps::Splat(4.65661287e-10f) - WideOps::Splat(1.0f));
        return WideOps::Select(mNoiseOn, x + noise, x);
    }

    /// The drive of four lanes: the make-up times the mean of tanh from the previous input to
    /// `input` (ln cosh of it in logCosh); the previous input and its ln cosh move on.
    NORVANE_PAIR_INLINE static D4 Drive(D4 input, D4 logCosh, D4& previous, D4& previousLogCosh, D4 makeUp) noexcept
    {
        using namespace drive;
        const D4 d = input - previous;
        const L4 large = AbsD4(d) > SplatD4(1e-5);
        const D4 step = SelectD4(large, d, SplatD4(1.0));
        const D4 mean = (logCosh - previousLogCosh) / step;
        D4 y = mean;
        if (!(large[0] & large[1] & large[2] & large[3]))
            y = SelectD4(large, mean, Tanh4((input + previous) * SplatD4(0.5)));
        previous = input;
        previousLogCosh = logCosh;
        return makeUp * y;
    }

    V mPending;
    std::size_t mPendingAt = 0;
    bool mHasPending = false;

    /// The output section lags one sample behind the solver.
    NORVANE_PAIR_INLINE void Sample(V x, std::size_t at) noexcept
    {
        if (mHasPending)
            Run(mPending, mPendingAt);
        mPending = x;
        mPendingAt = at;
        mHasPending = true;
    }

    NORVANE_PAIR_INLINE void Run(V x, std::size_t at) noexcept
    {
        using namespace drive;
        const V y = mPreB0 * x + mPre1;
        mPre1 = (mPreB1 * x - mPreA1 * y) + mPre2;
        mPre2 = mPreB2 * x - mPreA2 * y;
        const V driven = WideOps::Load(mSectionA->mDrive + at, mSectionB->mDrive + at) * y;
        const V makeUp = WideOps::Load(mSectionA->mMakeUp + at, mSectionB->mMakeUp + at);
        const D4 inputLow =
            SelectD4(mActiveLow, __builtin_convertvector(__builtin_shufflevector(driven, driven, 0, 1, 2, 3), D4), SplatD4(0.0));
        const D4 inputHigh =
            SelectD4(mActiveHigh, __builtin_convertvector(__builtin_shufflevector(driven, driven, 4, 5, 6, 7), D4), SplatD4(0.0));
        const D4 outLow = Drive(inputLow, LogCosh4(inputLow), mPreviousLow, mLogCoshLow,
                                __builtin_convertvector(__builtin_shufflevector(makeUp, makeUp, 0, 1, 2, 3), D4));
        const D4 outHigh = Drive(inputHigh, LogCosh4(inputHigh), mPreviousHigh, mLogCoshHigh,
                                 __builtin_convertvector(__builtin_shufflevector(makeUp, makeUp, 4, 5, 6, 7), D4));
        const F4 low = __builtin_convertvector(outLow, F4);
        const F4 high = __builtin_convertvector(outHigh, F4);
        // A lane without the drive passes the pre-shelf's output on.
        const V z = WideOps::Select(mActive, __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7), y);
        const V w = mPostB0 * z + mPost1;
        mPost1 = (mPostB1 * z - mPostA1 * w) + mPost2;
        mPost2 = mPostB2 * z - mPostA2 * w;
        WideOps::Store(w, mOutputA + at, mOutputB + at);
    }

    NORVANE_PAIR_INLINE void Finish() noexcept
    {
        if (mHasPending)
            Run(mPending, mPendingAt);
        TolvanLowShelf& preA = *mSectionA->mPreShelf;
        TolvanLowShelf& preB = *mSectionB->mPreShelf;
        TolvanLowShelf& postA = *mSectionA->mPostShelf;
        TolvanLowShelf& postB = *mSectionB->mPostShelf;
        WideOps::Store(WideOps::Select(mActive, mPre1, mPreStart1), preA.mState1, preB.mState1);
        WideOps::Store(WideOps::Select(mActive, mPre2, mPreStart2), preA.mState2, preB.mState2);
        WideOps::Store(WideOps::Select(mWritten, mPost1, mPostStart1), postA.mState1, postB.mState1);
        WideOps::Store(WideOps::Select(mWritten, mPost2, mPostStart2), postA.mState2, postB.mState2);
        const D4 previousLow = drive::SelectD4(mActiveLow, mPreviousLow, mPreviousStartLow);
        const D4 previousHigh = drive::SelectD4(mActiveHigh, mPreviousHigh, mPreviousStartHigh);
        std::memcpy(mSectionA->mDrivePrevious, &previousLow, sizeof previousLow);
        std::memcpy(mSectionB->mDrivePrevious, &previousHigh, sizeof previousHigh);
        if (mSectionA->mNoiseLanes != 0)
            *mSectionA->mNoiseGenerator = mNoiseState[mSectionA->mNoiseLastLane];
        if (mSectionB->mNoiseLanes != 0)
            *mSectionB->mNoiseGenerator = mNoiseState[4 + mSectionB->mNoiseLastLane];
    }
};

__attribute__((target("avx2"))) void SolvePairWithOutputAvx2(TolvanVCFCore& a, const TolvanVCFCore::BlockLanes& lanesA,
                                                             const TolvanVCFCore::OutputSection& sectionA, TolvanVCFCore& b,
                                                             const TolvanVCFCore::BlockLanes& lanesB,
                                                             const TolvanVCFCore::OutputSection& sectionB,
                                                             uint32_t n) noexcept
{
    FusedOutput sink(sectionA, sectionB, lanesA.mOutput, lanesB.mOutput);
    SolvePairLanes<WideOps>(a, lanesA, b, lanesB, n, sink);
}

} // namespace

void TolvanVCFCore::SolvePair(TolvanVCFCore& a, const BlockLanes& lanesA, TolvanVCFCore& b, const BlockLanes& lanesB,
                              uint32_t n) noexcept
{
    if (Norvane::dsp::UseAvx2())
        SolvePairAvx2(a, lanesA, b, lanesB, n);
    else
        SolvePairSse2(a, lanesA, b, lanesB, n);
}

bool TolvanVCFCore::SolvePairWithOutput(TolvanVCFCore& a, const BlockLanes& lanesA, const OutputSection& sectionA,
                                        TolvanVCFCore& b, const BlockLanes& lanesB, const OutputSection& sectionB,
                                        uint32_t n) noexcept
{
    if (!Norvane::dsp::UseAvx2())
        return false;
    SolvePairWithOutputAvx2(a, lanesA, sectionA, b, lanesB, sectionB, n);
    return true;
}

float MakeUpGain(float drive) noexcept
{
    const float d = 20.0f * std::log10(drive);
    const float q = (((-1.5121063e-5f * d - 6.6147064e-4f) * d + 0.012195489f) * d - 0.11237472f) * d + 10.071454f;
    return std::exp(std::clamp(q * 0.115129255f, -88.37626f, 88.37626f));
}

void TolvanLowShelf::SetUp(float sampleRate, float frequencyHz, float gainDb) noexcept
{
    mRadiansPerHz = static_cast<float>(2.0 * M_PI / sampleRate);
    const double w = static_cast<double>(frequencyHz) * mRadiansPerHz;
    const double g = std::pow(10.0, gainDb * 0.025); // sqrt of the linear gain
    const double c = std::cos(w);
    const double s = std::sin(w);
    const double slope = 2.5 * s * std::sqrt(g);
    const double a0 = (g + 1.0) + (g - 1.0) * c + slope;
    mA1 = static_cast<float>(-2.0 * ((g + 1.0) * c + (g - 1.0)) / a0);
    mA2 = static_cast<float>(((g + 1.0) + (g - 1.0) * c - slope) / a0);
    mB0 = static_cast<float>(g * ((g + 1.0) - (g - 1.0) * c + slope) / a0);
    mB1 = static_cast<float>(2.0 * g * ((g - 1.0) - (g + 1.0) * c) / a0);
    mB2 = static_cast<float>(g * ((g + 1.0) - (g - 1.0) * c - slope) / a0);
}

void TolvanLowShelf::Reset() noexcept
{
    for (int l = 0; l < TolvanVCFCore::kLanes; ++l)
        ResetLane(l);
}

void TolvanLowShelf::ResetLane(int lane) noexcept
{
    mState1[lane] = 0.0f;
    mState2[lane] = 0.0f;
}

void TolvanLowShelf::Process(int lane, const float* in, float* out, uint32_t n) noexcept
{
    float s1 = mState1[lane];
    float s2 = mState2[lane];
    for (uint32_t i = 0; i < n; ++i)
    {
        const float x = in[i];
        const float y = mB0 * x + s1;
        s1 = mB1 * x - mA1 * y + s2;
        s2 = mB2 * x - mA2 * y;
        out[i] = y;
    }
    mState1[lane] = s1;
    mState2[lane] = s2;
}

void TolvanLowShelf::ProcessLanes(float* const* buffers, const bool* active, uint32_t n) noexcept
{
    const __m128 b0 = _mm_set1_ps(mB0);
    const __m128 b1 = _mm_set1_ps(mB1);
    const __m128 b2 = _mm_set1_ps(mB2);
    const __m128 a1 = _mm_set1_ps(mA1);
    const __m128 a2 = _mm_set1_ps(mA2);
    const __m128 start1 = _mm_load_ps(mState1);
    const __m128 start2 = _mm_load_ps(mState2);
    __m128 s1 = start1;
    __m128 s2 = start2;
    float* const b[4] = {buffers[0], buffers[1], buffers[2], buffers[3]};
    for (uint32_t i = 0; i < n; ++i)
    {
        const __m128 x = _mm_setr_ps(b[0][i], b[1][i], b[2][i], b[3][i]);
        const __m128 y = _mm_add_ps(_mm_mul_ps(b0, x), s1);
        s1 = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(b1, x), _mm_mul_ps(a1, y)), s2);
        s2 = _mm_sub_ps(_mm_mul_ps(b2, x), _mm_mul_ps(a2, y));
        alignas(16) float out[4];
        _mm_store_ps(out, y);
        b[0][i] = out[0];
        b[1][i] = out[1];
        b[2][i] = out[2];
        b[3][i] = out[3];
    }
    const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(active[0] ? -1 : 0, active[1] ? -1 : 0, active[2] ? -1 : 0,
                                                        active[3] ? -1 : 0));
    _mm_store_ps(mState1, Select(keep, s1, start1));
    _mm_store_ps(mState2, Select(keep, s2, start2));
}

} // namespace Norvane::Processor
