#include "engine/tolvan/filter/TolvanVCFVec.h"

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "engine/dsp/oscillators/XorshiftRandom.h"
#include "engine/dsp/CpuFeatures.h"
#include "engine/dsp/FastMath.h"
#include "engine/tolvan/filter/TolvanDriveMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

namespace Norvane::Processor {

using Norvane::dsp::LinInterp1D;
using Norvane::dsp::ModuleParam;
using Norvane::dsp::ProcessContext;

namespace {

constexpr const char* kLogCategory = "audio_engine";

// Mapping kinds of the parameters (the mapping curve numbers).
constexpr int32_t kLinear = 1;
constexpr int32_t kExponential = 4;

// Cutoff: fc = 1033.84399 e^(-0.511602342 v) with v = -1.3548553 log2(fc / 1033.84399); the
// integrator gain is fc x 62.670044 / fs.
constexpr float kCutoffCentre = 1033.84399f;
constexpr float kCutoffToV = -1.3548553f;
constexpr float kVToExponent = -0.511602342f;
constexpr float kModExponentScale = 1.95464301f;
constexpr float kCutoffToGain = 62.670044f;
constexpr float kMinCutoff = 5.0f;
constexpr float kMaxCutoff = 20000.0f;

// The buffers' rest operating points (see JfetBufferModel.h); the fallback lines pass through them.
constexpr float kJ0RestInput = -0.68211f;
constexpr float kJ0RestOutput = -0.65f;
constexpr float kJ1RestInput = 0.68643f;
constexpr float kJ1RestOutput = 0.66527f;
constexpr float kJ1Slope = (2.62868f - 0.66527f) / (2.71796f - 0.68643f);

constexpr float kStartAxis[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
constexpr float kStartBounds[2] = {0.0f, 1.0f};
// Rest value of the first integrator: rows normalised cutoff, columns resonance.
constexpr float kStartValues[25] = {
    2.999f,    2.1536365f, 1.70437f,  1.3617f,  0.96627f,  //
    2.7308f,   1.88515f,   1.43435f,  1.0923f,  0.69563f,  //
    2.71796f,  1.87228f,   1.4209f,   1.0786f,  0.68643f,  //
    2.716117f, 1.8191f,    1.42608f,  1.08505f, 0.69636f,  //
    2.71584f,  1.8885f,    1.443164f, 1.10841f, 0.7434f,   //
};

inline float DbToDrive(float db) noexcept
{
    return std::pow(10.0f, 0.05f * db);
}

// Double-precision e^x (x <= 0), ln cosh and tanh without library calls, two values at a time
// (SSE2), for the drive section. e^x: x = (n / 64) ln 2 + r with |r| <= ln 2 / 128 (ln 2 / 64 in two
// parts), n = 64 k + j; e^x = 2^k 2^(j/64) e^r with 2^(j/64) from a table and e^r by its Taylor
// series to r^5 (relative error below 1e-16 besides the table's rounding); 2^k from the exponent
// bits; x is held above -700.
using Vec2 = __m128d;
using drive::kExp2Fractions;

inline Vec2 ExpNonPositive(Vec2 x) noexcept
{
    const Vec2 roundShift = _mm_set1_pd(6755399441055744.0); // 1.5 x 2^52: adding it rounds to an integer
    const Vec2 clipped = _mm_max_pd(x, _mm_set1_pd(-700.0));
    const Vec2 shifted = _mm_add_pd(_mm_mul_pd(clipped, _mm_set1_pd(92.332482616893656)), roundShift); // 64 / ln 2
    const Vec2 n = _mm_sub_pd(shifted, roundShift);
    const Vec2 r = _mm_sub_pd(_mm_sub_pd(clipped, _mm_mul_pd(n, _mm_set1_pd(0.010830424693267559633))),
                              _mm_mul_pd(n, _mm_set1_pd(2.98158582698529328128e-12)));
    Vec2 e = _mm_set1_pd(1.0 / 120.0);
    e = _mm_add_pd(_mm_mul_pd(e, r), _mm_set1_pd(1.0 / 24.0));
    e = _mm_add_pd(_mm_mul_pd(e, r), _mm_set1_pd(1.0 / 6.0));
    e = _mm_add_pd(_mm_mul_pd(e, r), _mm_set1_pd(0.5));
    e = _mm_add_pd(_mm_mul_pd(e, r), _mm_set1_pd(1.0));
    e = _mm_add_pd(_mm_mul_pd(e, r), _mm_set1_pd(1.0));
    const __m128i whole = _mm_sub_epi64(_mm_castpd_si128(shifted), _mm_castpd_si128(roundShift));
    const __m128i fraction = _mm_and_si128(whole, _mm_set1_epi64x(63));
    const Vec2 table = _mm_setr_pd(kExp2Fractions.mValues[_mm_cvtsi128_si32(fraction)],
                                   kExp2Fractions.mValues[_mm_cvtsi128_si32(_mm_unpackhi_epi64(fraction, fraction))]);
    // (n - j) is 64 k, so shifting it by 46 places k at the exponent.
    const __m128i scale =
        _mm_add_epi64(_mm_slli_epi64(_mm_sub_epi64(whole, fraction), 46), _mm_set1_epi64x(int64_t{1023} << 52));
    return _mm_mul_pd(_mm_mul_pd(e, table), _mm_castsi128_pd(scale));
}

/// ln(1 + t) for t in [0, 1]: 1 + t = 2^e m with m in [0.707, 1.415] (e is 0 or 1), then
/// ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| <= 0.172, by its series to s^19.
inline Vec2 Log1pUnit(Vec2 t) noexcept
{
    const Vec2 y = _mm_add_pd(_mm_set1_pd(1.0), t);
    const Vec2 halve = _mm_cmpgt_pd(y, _mm_set1_pd(1.4142135623730951));
    const Vec2 m = _mm_or_pd(_mm_and_pd(halve, _mm_mul_pd(y, _mm_set1_pd(0.5))), _mm_andnot_pd(halve, y));
    const Vec2 s = _mm_div_pd(_mm_sub_pd(m, _mm_set1_pd(1.0)), _mm_add_pd(m, _mm_set1_pd(1.0)));
    const Vec2 s2 = _mm_mul_pd(s, s);
    Vec2 sum = _mm_set1_pd(1.0 / 19.0);
    for (int k = 17; k >= 1; k -= 2)
        sum = _mm_add_pd(_mm_mul_pd(sum, s2), _mm_set1_pd(1.0 / k));
    return _mm_add_pd(_mm_and_pd(halve, _mm_set1_pd(0.69314718055994531)), _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(2.0), s), sum));
}

inline Vec2 AbsD(Vec2 x) noexcept
{
    return _mm_andnot_pd(_mm_set1_pd(-0.0), x);
}

/// ln cosh a = |a| - ln 2 + ln(1 + e^(-2 |a|)).
inline Vec2 LogCosh(Vec2 a) noexcept
{
    const Vec2 magnitude = AbsD(a);
    return _mm_add_pd(_mm_sub_pd(magnitude, _mm_set1_pd(0.69314718055994531)),
                      Log1pUnit(ExpNonPositive(_mm_mul_pd(_mm_set1_pd(-2.0), magnitude))));
}

/// tanh m = sign(m) (1 - e^(-2 |m|)) / (1 + e^(-2 |m|)).
inline Vec2 TanhD(Vec2 m) noexcept
{
    const Vec2 t = ExpNonPositive(_mm_mul_pd(_mm_set1_pd(-2.0), AbsD(m)));
    const Vec2 magnitude = _mm_div_pd(_mm_sub_pd(_mm_set1_pd(1.0), t), _mm_add_pd(_mm_set1_pd(1.0), t));
    return _mm_or_pd(magnitude, _mm_and_pd(_mm_set1_pd(-0.0), m));
}

/// Slots after a chunk in each drive scratch array: the four-wide loops read three past it.
constexpr uint32_t kDriveScratchPad = 4;

/// The drive of one chunk, two samples at a time: out[i] = makeUp[i] x the mean of tanh from
/// inputs[i] to inputs[i + 1] (inputs[0] is the previous chunk's last input), for i < count.
/// logCosh receives ln cosh of inputs[0..count]; inputs[count + 1] must be readable.
void DriveChunkSse2(const double* inputs, double* logCosh, uint32_t count, const float* makeUp, float* out) noexcept
{
    for (uint32_t i = 0; i <= count; i += 2)
        _mm_storeu_pd(logCosh + i, LogCosh(_mm_loadu_pd(inputs + i)));
    for (uint32_t i = 0; i < count; i += 2)
    {
        const Vec2 a = _mm_loadu_pd(inputs + i + 1);
        const Vec2 previous = _mm_loadu_pd(inputs + i);
        const Vec2 d = _mm_sub_pd(a, previous);
        const Vec2 large = _mm_cmpgt_pd(AbsD(d), _mm_set1_pd(1e-5));
        const Vec2 step = _mm_or_pd(_mm_and_pd(large, d), _mm_andnot_pd(large, _mm_set1_pd(1.0)));
        const Vec2 mean = _mm_div_pd(_mm_sub_pd(_mm_loadu_pd(logCosh + i + 1), _mm_loadu_pd(logCosh + i)), step);
        Vec2 y = mean;
        if (_mm_movemask_pd(large) != 3)
            y = _mm_or_pd(_mm_and_pd(large, mean),
                          _mm_andnot_pd(large, TanhD(_mm_mul_pd(_mm_add_pd(a, previous), _mm_set1_pd(0.5)))));
        alignas(16) double result[2];
        _mm_store_pd(result, y);
        out[i] = static_cast<float>(makeUp[i] * result[0]);
        if (i + 1 < count)
            out[i + 1] = static_cast<float>(makeUp[i + 1] * result[1]);
    }
}

// The same drive four samples at a time, with the four-double forms of TolvanDriveMath.h.
using namespace drive;

/// DriveChunkSse2 four samples at a time; inputs[count + 1 .. count + 3] must be readable and
/// logCosh must hold count + 4 values.
__attribute__((target("avx2"))) void DriveChunkAvx2(const double* inputs, double* logCosh, uint32_t count,
                                                    const float* makeUp, float* out) noexcept
{
    for (uint32_t i = 0; i <= count; i += 4)
    {
        const D4 value = LogCosh4(LoadD4(inputs + i));
        std::memcpy(logCosh + i, &value, sizeof value);
    }
    for (uint32_t i = 0; i < count; i += 4)
    {
        const D4 a = LoadD4(inputs + i + 1);
        const D4 previous = LoadD4(inputs + i);
        const D4 d = a - previous;
        const L4 large = AbsD4(d) > SplatD4(1e-5);
        const D4 step = SelectD4(large, d, SplatD4(1.0));
        const D4 mean = (LoadD4(logCosh + i + 1) - LoadD4(logCosh + i)) / step;
        D4 y = mean;
        if (!(large[0] & large[1] & large[2] & large[3]))
            y = SelectD4(large, mean, Tanh4((a + previous) * SplatD4(0.5)));
        const uint32_t last = count - i < 4 ? count - i : 4;
        for (uint32_t k = 0; k < last; ++k)
            out[i + k] = static_cast<float>(makeUp[i + k] * y[k]);
    }
}

/// Arrays of mInterleaved: input/output, gain, mix, drive and make-up.
constexpr std::size_t kInterleavedArrays = 5;

/// Interleaves n samples of four lane buffers: sample i of lane l to out[4 i + l].
void InterleaveFour(float* const* lanes, float* out, uint32_t n) noexcept
{
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        __m128 r0 = _mm_loadu_ps(lanes[0] + i);
        __m128 r1 = _mm_loadu_ps(lanes[1] + i);
        __m128 r2 = _mm_loadu_ps(lanes[2] + i);
        __m128 r3 = _mm_loadu_ps(lanes[3] + i);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _mm_storeu_ps(out + 4 * i, r0);
        _mm_storeu_ps(out + 4 * i + 4, r1);
        _mm_storeu_ps(out + 4 * i + 8, r2);
        _mm_storeu_ps(out + 4 * i + 12, r3);
    }
    for (; i < n; ++i)
        for (uint32_t lane = 0; lane < 4; ++lane)
            out[4 * i + lane] = lanes[lane][i];
}

/// The reverse: in[4 i + l] to sample i of lane l, for the lanes whose pointer is not null.
void DeinterleaveFour(const float* in, float* const* lanes, uint32_t n) noexcept
{
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        __m128 r0 = _mm_loadu_ps(in + 4 * i);
        __m128 r1 = _mm_loadu_ps(in + 4 * i + 4);
        __m128 r2 = _mm_loadu_ps(in + 4 * i + 8);
        __m128 r3 = _mm_loadu_ps(in + 4 * i + 12);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        if (lanes[0] != nullptr)
            _mm_storeu_ps(lanes[0] + i, r0);
        if (lanes[1] != nullptr)
            _mm_storeu_ps(lanes[1] + i, r1);
        if (lanes[2] != nullptr)
            _mm_storeu_ps(lanes[2] + i, r2);
        if (lanes[3] != nullptr)
            _mm_storeu_ps(lanes[3] + i, r3);
    }
    for (; i < n; ++i)
        for (uint32_t lane = 0; lane < 4; ++lane)
            if (lanes[lane] != nullptr)
                lanes[lane][i] = in[4 * i + lane];
}

inline bool HasInput(const ProcessContext& context, uint32_t input) noexcept
{
    return context.mInputs != nullptr && input < context.mNumInputs && context.mInputs[input] != nullptr;
}

inline float* OutputOf(const ProcessContext& context, uint32_t output) noexcept
{
    return context.mOutputs != nullptr && output < context.mNumOutputs ? context.mOutputs[output] : nullptr;
}

} // namespace

std::vector<ModuleParam> TolvanVCFVec<1>::MakeParams()
{
    std::vector<ModuleParam> shared;
    shared.emplace_back("K", kExponential, 8.0f, 14000.0f, 6.0f);
    shared.emplace_back("Res", kExponential, 0.0f, 1.0f, -2.6f);
    shared.emplace_back("Mix", kLinear, 0.0f, 1.0f, 0.0f);
    shared.push_back(ModuleParam::InitStepped("FiltType", 2, 0.0f, 1.0f));
    shared.push_back(ModuleParam::InitStepped("ModSource", 4, 0.0f, 1.0f));
    shared.emplace_back("ModAmount", kLinear, -1.0f, 1.0f, 0.0f);
    shared.emplace_back("Overdrive", kExponential, -30.0f, 5.0f, -3.0f);
    shared.emplace_back("KeyboardAmount", kLinear, 0.0f, 2.0f, 0.0f);
    shared.emplace_back("Disp_FilterDriveTrim", kLinear, -5.0f, 5.0f, 0.0f);
    shared.emplace_back("Disp_KAmt", kLinear, 0.0f, 1.0f, 0.0f);
    shared.emplace_back("Disp_ResAmt", kLinear, 0.0f, 1.0f, 0.0f);
    shared.emplace_back("Disp_FilterDriveAmt", kLinear, 0.0f, 1.0f, 0.0f);
    std::vector<ModuleParam> perLane;
    perLane.emplace_back("Disp_ConfK", kLinear, -1.0f, 1.0f, 0.0f);
    perLane.emplace_back("Disp_ConfRes", kLinear, -1.0f, 1.0f, 0.0f);
    perLane.emplace_back("Disp_ConfFilterDrive", kLinear, -1.0f, 1.0f, 0.0f);
    return ExpandPerLaneParams(shared, perLane);
}

TolvanVCFVec<1>::TolvanVCFVec(std::string name)
    : UnitModule(std::move(name), kNumInputs, kNumOutputs, MakeParams()),
      mRandomState(Norvane::dsp::MakeXorshiftSeed())
{
    FillStartValueTable();
    // Initial values given in plain units; the normalised values read back from them.
    SetPlainValue(kDispDriveTrim, 0.0f);
    SetPlainValue(kDispDriveAmount, 0.0f);
    for (uint32_t lane = 0; lane < kLaneCount; ++lane)
    {
        SetPlainValue(kDispConfCutoff0 + lane, 0.0f);
        SetPlainValue(kDispConfResonance0 + lane, 0.0f);
        SetPlainValue(kDispConfDrive0 + lane, 0.0f);
    }
    LoadTables();
}

void TolvanVCFVec<1>::FillStartValueTable()
{
    mStartValueTable = MakeInterp2D(kStartAxis, 5, kStartBounds, 2, kStartAxis, 5, kStartBounds, 2);
    mStartValueTable.SetValues(std::vector<float>(std::begin(kStartValues), std::end(kStartValues)));
}

bool TolvanVCFVec<1>::LoadBufferTable(LinInterp1D<float>& table, const std::string& relativePath)
{
    std::string folder;
    Norvane::Resources* resources = CSingleton<Norvane::Resources>::GetInstance();
    resources->EnsureSearchList();
    const bool found = resources->FindFile(relativePath, folder, true);
    const bool loaded = table.Load(found ? folder + relativePath : std::string());
    if (loaded && table.IsValid())
        return true;
    CLog::Log(kLogCategory, CLog::Error, "TolvanVCFVec: buffer table ", relativePath,
              loaded ? " is malformed" : " could not be loaded", "; using a linear buffer");
    return false;
}

LinInterp1D<float> TolvanVCFVec<1>::LinearBufferTable(float restInput, float restOutput, float slope, float scale)
{
    constexpr float kLow = -16.0f;
    constexpr float kHigh = 16.0f;
    LinInterp1D<float> table;
    table.Build({kLow, kHigh}, {kLow, kHigh},
                {(restOutput + slope * (kLow - restInput)) / scale, (restOutput + slope * (kHigh - restInput)) / scale});
    return table;
}

void TolvanVCFVec<1>::LoadTables()
{
    LinInterp1D<float> j0;
    LinInterp1D<float> j1;
    const bool j0Loaded = LoadBufferTable(j0, kTableJ0Name);
    const bool j1Loaded = LoadBufferTable(j1, kTableJ1Name);
    if (!j0Loaded)
        j0 = LinearBufferTable(kJ0RestInput, kJ0RestOutput, 1.0f, 31500.0f);
    if (!j1Loaded)
        j1 = LinearBufferTable(kJ1RestInput, kJ1RestOutput, kJ1Slope, 200000.0f);
    mTablesFromFiles = j0Loaded && j1Loaded;
    SetBufferTables(j0, j1);
}

void TolvanVCFVec<1>::Init(float sampleRate, int blockSize)
{
    mBlockSize = static_cast<uint32_t>(blockSize);
    Norvane::dsp::AllocateBlockBuffers(blockSize, mBufferArray, mLaneBuffer, mCutoffBuffer, mMixBuffer, mDriveBuffer,
                                       mMakeupBuffer);
    mDriveInterleavedSamples = 0;
    mDriveScratch.assign(2 * (static_cast<std::size_t>(blockSize > 0 ? (blockSize + 3) & ~3 : 4) + kDriveScratchPad), 0.0);
    mInterleaved.assign(kInterleavedArrays * static_cast<std::size_t>(kLaneCount) * static_cast<std::size_t>(std::max(blockSize, 1)), 0.0f);
    InitCore(sampleRate);
    mPreShelf.SetUp(sampleRate, 310.0f, -6.0f);
    mPostShelf.SetUp(sampleRate, 310.0f, 6.0f);
    for (int lane = 0; lane < kLaneCount; ++lane)
    {
        mDriveSmoother[lane].mSampleRate = sampleRate;
        mDriveSmoother[lane].mStepLength = 1;
        mDriveSmoother[lane].UpdateCoefficients();
        mResonanceSmoother[lane].mSampleRate = sampleRate;
        mResonanceSmoother[lane].mStepLength = mBlockSize;
        mResonanceSmoother[lane].UpdateCoefficients();
        mMixSmoother[lane].mSampleRate = sampleRate;
        mMixSmoother[lane].mStepLength = 1;
        mMixSmoother[lane].SetRampLength(mBlockSize);
        mMixSmoother[lane].UpdateCoefficients();
    }
}

void TolvanVCFVec<1>::Reset(bool /*full*/)
{
    for (double& previous : mDrivePrev)
        previous = 0.0;
    ResetCore();
    mPreShelf.Reset();
    mPostShelf.Reset();
    for (bool& needsInit : mLaneNeedsInit)
        needsInit = true;
}

void TolvanVCFVec<1>::ResetLane(uint32_t lane) noexcept
{
    ResetCoreLane(static_cast<int>(lane));
    mPreShelf.ResetLane(static_cast<int>(lane));
    mPostShelf.ResetLane(static_cast<int>(lane));
    mDrivePrev[lane] = 0.0;
}

float TolvanVCFVec<1>::StartValueFor(float cutoffHz, float resonance) const noexcept
{
    // Dispersion can carry both inputs outside the table's axes.
    const float kn = mParams[kCutoff].mRange.MapInverse(cutoffHz);
    return mStartValueTable.Interpolate(std::clamp(kn, 0.0f, 1.0f), std::clamp(resonance, 0.0f, 1.0f));
}

float TolvanVCFVec<1>::LaneStartValue(float kMod, float resMod, uint32_t lane) noexcept
{
    ModuleParam& cutoff = mParams[kCutoff];
    ModuleParam& resonance = mParams[kResonance];
    const float k = cutoff.NormalizedToPlain(std::clamp(cutoff.GetNormalized() + kMod, 0.0f, 1.0f)) * mCutoffDispersion[lane];
    const float r =
        resonance.NormalizedToPlain(std::clamp(resonance.GetNormalized() + resMod, 0.0f, 1.0f)) * mResonanceDispersion[lane];
    return StartValueFor(k, r);
}

bool TolvanVCFVec<1>::UpdateParameters(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;

    mNumActiveLanes = 0;
    mNumInactiveLanes = 0;
    for (uint32_t lane = 0; lane < kLaneCount; ++lane)
    {
        if (HasInput(context, kAudioInput + lane))
            mActiveLanes[mNumActiveLanes++] = lane;
        else
            mInactiveLanes[mNumInactiveLanes++] = lane;
    }

    // Dispersion. Any lane's own setting counts as a change, not only lane 0's.
    auto anyLaneChanged = [this](uint32_t first) {
        return IsParamChanged(first) || IsParamChanged(first + 1) || IsParamChanged(first + 2) ||
               IsParamChanged(first + 3);
    };
    if (anyLaneChanged(kDispConfCutoff0) || IsParamChanged(kDispCutoffAmount))
        for (uint32_t lane = 0; lane < kLaneCount; ++lane)
            mCutoffDispersion[lane] = 1.0f + 0.25f * GetPlainValue(kDispCutoffAmount) * GetPlainValue(kDispConfCutoff0 + lane);
    if (anyLaneChanged(kDispConfResonance0) || IsParamChanged(kDispResonanceAmount))
        for (uint32_t lane = 0; lane < kLaneCount; ++lane)
            mResonanceDispersion[lane] =
                1.0f + 0.5f * GetPlainValue(kDispResonanceAmount) * GetPlainValue(kDispConfResonance0 + lane);
    if (anyLaneChanged(kDispConfDrive0) || IsParamChanged(kDispDriveAmount) || IsParamChanged(kDispDriveTrim))
        for (uint32_t lane = 0; lane < kLaneCount; ++lane)
            mRailOffset[lane] = std::clamp(5.0f * GetPlainValue(kDispDriveAmount) * GetPlainValue(kDispConfDrive0 + lane) -
                                          GetPlainValue(kDispDriveTrim),
                                      -5.0f, 5.0f);

    for (uint32_t a = 0; a < mNumActiveLanes; ++a)
    {
        const uint32_t lane = mActiveLanes[a];
        if (!mLaneNeedsInit[lane])
            continue;
        const float r = mParams[kResonance].GetModulatedValue(context, kResonanceModInput + lane) *
                        mResonanceDispersion[lane];
        const float k = mParams[kCutoff].GetModulatedValue(context, kCutoffModInput + lane) * mCutoffDispersion[lane];
        mIntegrator1[lane] = StartValueFor(k, r);
        mDriveSmoother[lane].Reset(DbToDrive(mParams[kOverdrive].GetModulatedValue(context, kOverdriveModInput + lane)));
        mDriveSmoother[lane].RenderBlock(mDriveBuffer[lane], n);
        mResonanceSmoother[lane].Reset(r);
        mMixSmoother[lane].Reset(mParams[kMix].GetModulatedValue(context, kMixModInput + lane));
        mDriveChanged[lane] = true;
    }

    if (IsParamChanged(kFilterType))
        mBandPass = mParams[kFilterType].GetNormalized() > 0.5f;

    for (uint32_t a = 0; a < mNumActiveLanes; ++a)
    {
        const uint32_t lane = mActiveLanes[a];
        Norvane::dsp::SmootherLPF& drive = mDriveSmoother[lane];
        drive.SetTarget(DbToDrive(mParams[kOverdrive].GetModulatedValue(context, kOverdriveModInput + lane)));
        if (drive.GetTarget() != drive.GetCurrent())
        {
            drive.RenderBlock(mDriveBuffer[lane], n);
            mDriveChanged[lane] = true;
        }
    }

    for (uint32_t lane = 0; lane < kLaneCount; ++lane)
    {
        if (!mDriveChanged[lane])
            continue;
        for (uint32_t i = 0; i < n; ++i)
            mMakeupBuffer[lane][i] = MakeUpGain(mDriveBuffer[lane][i]);
        mDriveChanged[lane] = false;
        mDriveInterleavedSamples = 0;
    }

    for (bool& needsInit : mLaneNeedsInit)
        needsInit = false;
    return true;
}

void TolvanVCFVec<1>::RenderLaneControls(const ProcessContext& context, uint32_t lane)
{
    const uint32_t n = context.mNumSamples;
    const float fs = mSampleRate;

    const float amount = mParams[kModAmount].GetModulatedValue(context, kModAmountModInput + lane);
    const int source = static_cast<int>(GetPlainValue(kModSource));
    switch (source)
    {
    case 0:
        mModBase[lane] = kLfoInput;
        mModDepth[lane] = 3.0672f * amount;
        break;
    case 1:
        mModBase[lane] = kEnv1Input;
        mModDepth[lane] = 10.8f * amount;
        break;
    case 2:
        mModBase[lane] = kEnv2Input;
        mModDepth[lane] = 10.8f * amount;
        break;
    default:
        mModDepth[lane] = 0.0f;
        break;
    }

    const float keyboardAmount = mParams[kKeyboardAmount].GetModulatedValue(context, kKeyboardAmountModInput + lane);
    const float key = HasInput(context, kKeyTrackInput + lane)
                          ? std::clamp(context.mInputs[kKeyTrackInput + lane][0], -1.0f, 1.0f)
                          : 0.0f;
    const float keyFactor = std::exp2(5.0f * key * keyboardAmount);

    const float fc0 = std::clamp(mParams[kCutoff].GetModulatedValue(context, kCutoffModInput + lane) * keyFactor *
                                mCutoffDispersion[lane],
                            kMinCutoff, kMaxCutoff);
    const float v = kCutoffToV * dsp::FastLog2(fc0 / kCutoffCentre);

    float* cutoff = mCutoffBuffer[lane];
    const uint32_t modInput = mModBase[lane] + lane;
    if (source != 3 && Norvane::dsp::ModuleParam::IsInputModulated(context, modInput))
    {
        // fc = fc0 e^(depth m / 1.95464301), per sample.
        const float* modulation = context.mInputs[modInput];
        const float depth = mModDepth[lane];
        for (uint32_t i = 0; i < n; ++i)
        {
            const float fc = std::clamp(kCutoffCentre * dsp::FastPow2((depth * modulation[i] - v) * 1.44269502f / kModExponentScale),
                                   kMinCutoff, kMaxCutoff);
            cutoff[i] = fc * kCutoffToGain / fs;
        }
    }
    else
    {
        const float fc = std::clamp(kCutoffCentre * dsp::FastExp(kVToExponent * v), kMinCutoff, kMaxCutoff);
        const float g = fc * kCutoffToGain / fs;
        for (uint32_t i = 0; i < n; ++i)
            cutoff[i] = g;
    }

    // Resonance falls slightly at high cutoffs, from the block's first cutoff (in Hz).
    const double firstCutoffHz = static_cast<double>(cutoff[0]) * 0.015956587 * static_cast<double>(fs);
    const double compensation =
        firstCutoffHz > 2000.0
            ? ((7.5202022e-10 - 3.5858584e-14 * firstCutoffHz) * firstCutoffHz - 6.5080799e-06) * firstCutoffHz + 1.01029396
            : 1.0;
    Norvane::dsp::SmootherLPF& resonance = mResonanceSmoother[lane];
    resonance.SetTarget(static_cast<float>(mParams[kResonance].GetModulatedValue(context, kResonanceModInput + lane) *
                                           compensation * mResonanceDispersion[lane]));
    mResonance[lane] = resonance.Next();

    const float mix = mParams[kMix].GetModulatedValue(context, kMixModInput + lane);
    Norvane::dsp::SmootherInterpLPF& mixSmoother = mMixSmoother[lane];
    if (static_cast<double>(mix) != mixSmoother.mRampValue)
        mixSmoother.SetTarget(mix);
    mixSmoother.RenderBlock(mMixBuffer[lane], n);
}

void TolvanVCFVec<1>::RenderOutputSection(uint32_t lane, uint32_t n, bool wide) noexcept
{
    // The shelves run on the four lanes together in Process, around this drive section.
    float* buffer = mLaneBuffer[lane];
    const float* drive = mDriveBuffer[lane];
    const float* makeUp = mMakeupBuffer[lane];
    // First-order antiderivative anti-aliasing of tanh: the mean of tanh over the step from the
    // previous input, (ln cosh a - ln cosh previous) / (a - previous), ln cosh being tanh's
    // antiderivative; the tanh of the midpoint when the step is tiny. Element 0 of the scratch
    // arrays holds the previous input, so every loop runs without a dependency between samples.
    // Chunks of a multiple of four up to the block size; the scratch holds two arrays of chunk +
    // kDriveScratchPad.
    const uint32_t chunk = static_cast<uint32_t>(mDriveScratch.size() / 2) - kDriveScratchPad;
    for (uint32_t start = 0; start < n; start += chunk)
    {
        const uint32_t count = n - start < chunk ? n - start : chunk;
        double* inputs = mDriveScratch.data();
        double* logCosh = inputs + chunk + kDriveScratchPad;
        inputs[0] = mDrivePrev[lane];
        for (uint32_t i = 0; i < count; ++i)
            inputs[i + 1] = static_cast<double>(drive[start + i] * buffer[start + i]);
        for (uint32_t i = count + 1; i < count + kDriveScratchPad; ++i)
            inputs[i] = 0.0;
        if (wide)
            DriveChunkAvx2(inputs, logCosh, count, makeUp + start, buffer + start);
        else
            DriveChunkSse2(inputs, logCosh, count, makeUp + start, buffer + start);
        mDrivePrev[lane] = inputs[count];
    }
}

bool TolvanVCFVec<1>::Process(ProcessContext& context)
{
    BeginBlock(context);
    SolveBlock(context.mNumSamples);
    EndBlock(context);
    return true;
}

void TolvanVCFVec<1>::BeginBlock(const ProcessContext& context, bool inputsLater)
{
    const uint32_t n = context.mNumSamples;
    if (!inputsLater)
        FillLaneInputs(context);
    const bool anyActive = mNumActiveLanes > 0;
    const uint32_t firstActive = anyActive ? mActiveLanes[0] : 0;

    for (uint32_t a = 0; a < mNumActiveLanes; ++a)
        RenderLaneControls(context, mActiveLanes[a]);
    if (anyActive)
        for (uint32_t b = 0; b < mNumInactiveLanes; ++b)
        {
            const uint32_t lane = mInactiveLanes[b];
            std::memcpy(mCutoffBuffer[lane], mCutoffBuffer[firstActive], n * sizeof(float));
            mResonance[lane] = mResonance[firstActive];
        }

    UpdateBlockCoefficients(mResonance);
}

void TolvanVCFVec<1>::FillLaneInputs(const ProcessContext& context) noexcept
{
    // Inputs with a noise floor of +-0.001 (one draw per sample and active lane, lane after lane);
    // inactive lanes take the first active lane's.
    const uint32_t n = context.mNumSamples;
    AddNoiseFloor(context, n);
    if (mNumActiveLanes > 0)
        for (uint32_t b = 0; b < mNumInactiveLanes; ++b)
            std::memcpy(mLaneBuffer[mInactiveLanes[b]], mLaneBuffer[mActiveLanes[0]], n * sizeof(float));
}

void TolvanVCFVec<1>::UpdateNoiseJumps(uint32_t n) noexcept
{
    if (n == mNoiseJumpSteps)
        return;
    mNoiseJump = Norvane::dsp::XorshiftJump::Steps(n);
    mNoiseHalf = n >= 16 ? ((n / 2 + 3) & ~3u) : n;
    mNoiseHalfJump = Norvane::dsp::XorshiftJump::Steps(mNoiseHalf);
    mNoiseJumpSteps = n;
}

void TolvanVCFVec<1>::AddNoiseFloor(const ProcessContext& context, uint32_t n) noexcept
{
    const uint32_t count = mNumActiveLanes;
    if (count == 0 || n == 0)
        return;
    // The active lanes draw one after the other from one generator: lane a's draws start where
    // lane a - 1's end, n steps on. With the generator's n-step map the lanes run side by side in
    // one vector (spare vector lanes run on an unused copy), and with its map of the first `half`
    // steps a second vector runs each lane's later samples beside the first, so the chain of
    // dependent steps is half as long. The draws go to a scratch area of the interleaved buffer
    // (unused until the solver), sample i of lane a at [4 i + a], and are then added to the inputs.
    UpdateNoiseJumps(n);
    const std::size_t stride = mInterleaved.size() / kInterleavedArrays;
    if (stride < 4 * static_cast<std::size_t>(n))
        return; // longer than the block Init prepared for
    const uint32_t half = mNoiseHalf;
    alignas(16) uint32_t start[kLaneCount];
    alignas(16) uint32_t later[kLaneCount];
    start[0] = mRandomState;
    for (uint32_t a = 1; a < kLaneCount; ++a)
        start[a] = a < count ? mNoiseJump.Apply(start[a - 1]) : start[0];
    for (uint32_t a = 0; a < kLaneCount; ++a)
        later[a] = half < n ? mNoiseHalfJump.Apply(start[a]) : start[a];
    __m128i first = _mm_load_si128(reinterpret_cast<const __m128i*>(start));
    __m128i second = _mm_load_si128(reinterpret_cast<const __m128i*>(later));

    // One draw of four lanes: the state as a float (rounded once, as the unsigned conversion
    // rounds: both 16-bit halves convert exactly and their sum rounds), then the noise value.
    const auto draw = [](__m128i& state) noexcept {
        state = _mm_xor_si128(state, _mm_slli_epi32(state, 13));
        state = _mm_xor_si128(state, _mm_srli_epi32(state, 17));
        state = _mm_xor_si128(state, _mm_slli_epi32(state, 5));
        const __m128 high = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(state, 16)), _mm_set1_ps(65536.0f));
        const __m128 low = _mm_cvtepi32_ps(_mm_and_si128(state, _mm_set1_epi32(0xFFFF)));
        const __m128 unit = _mm_add_ps(high, low);
        return _mm_mul_ps(_mm_set1_ps(0.001f), _mm_sub_ps(_mm_mul_ps(unit, _mm_set1_ps(4.65661287e-10f)), _mm_set1_ps(1.0f)));
    };
    float* noise = mInterleaved.data();
    const uint32_t rest = n - half;
    uint32_t j = 0;
    for (; j < rest; ++j)
    {
        _mm_storeu_ps(noise + 4 * j, draw(first));
        _mm_storeu_ps(noise + 4 * (half + j), draw(second));
    }
    for (; j < half; ++j)
        _mm_storeu_ps(noise + 4 * j, draw(first));

    const float* input[kLaneCount];
    float* buffer[kLaneCount];
    for (uint32_t a = 0; a < count; ++a)
    {
        input[a] = context.mInputs[kAudioInput + mActiveLanes[a]];
        buffer[a] = mLaneBuffer[mActiveLanes[a]];
    }
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        __m128 r0 = _mm_loadu_ps(noise + 4 * i);
        __m128 r1 = _mm_loadu_ps(noise + 4 * i + 4);
        __m128 r2 = _mm_loadu_ps(noise + 4 * i + 8);
        __m128 r3 = _mm_loadu_ps(noise + 4 * i + 12);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3); // now lane by lane, four samples each
        const __m128 rows[kLaneCount] = {r0, r1, r2, r3};
        for (uint32_t a = 0; a < count; ++a)
            _mm_storeu_ps(buffer[a] + i, _mm_add_ps(_mm_loadu_ps(input[a] + i), rows[a]));
    }
    for (; i < n; ++i)
        for (uint32_t a = 0; a < count; ++a)
            buffer[a][i] = input[a][i] + noise[4 * i + a];
    alignas(16) uint32_t end[kLaneCount];
    _mm_store_si128(reinterpret_cast<__m128i*>(end), rest > 0 ? second : first);
    mRandomState = end[count - 1];
}

void TolvanVCFVec<1>::SolveBlock(uint32_t n) noexcept
{
    alignas(16) float x[kLaneCount];
    alignas(16) float g[kLaneCount];
    for (uint32_t i = 0; i < n; ++i)
    {
        for (int lane = 0; lane < kLaneCount; ++lane)
        {
            x[lane] = mLaneBuffer[lane][i];
            g[lane] = mCutoffBuffer[lane][i];
        }
        Step(x, g);
        for (int lane = 0; lane < kLaneCount; ++lane)
        {
            const float mix = mMixBuffer[lane][i];
            mLaneBuffer[lane][i] = mBandPass ? mBandNode[lane] : mix * mHighNode[lane] + (1.0f - mix) * mLowNode[lane];
        }
    }
}

void TolvanVCFVec<1>::EndBlock(const ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    const bool anyActive = mNumActiveLanes > 0;
    const uint32_t firstActive = anyActive ? mActiveLanes[0] : 0;

    // Output section of the active lanes: -6 dB shelf, drive, +6 dB shelf (whose state only moves in
    // lanes with an output).
    bool active[kLaneCount] = {};
    bool written[kLaneCount] = {};
    for (uint32_t a = 0; a < mNumActiveLanes; ++a)
    {
        active[mActiveLanes[a]] = true;
        written[mActiveLanes[a]] = OutputOf(context, mActiveLanes[a]) != nullptr;
    }
    mPreShelf.ProcessLanes(mLaneBuffer, active, n);
    const bool wide = Norvane::dsp::UseAvx2();
    for (uint32_t a = 0; a < mNumActiveLanes; ++a)
        RenderOutputSection(mActiveLanes[a], n, wide);
    mPostShelf.ProcessLanes(mLaneBuffer, written, n);
    for (uint32_t lane = 0; lane < kLaneCount; ++lane)
        if (written[lane])
            std::memcpy(OutputOf(context, lane), mLaneBuffer[lane], n * sizeof(float));
    if (anyActive)
    {
        const float* firstOutput = OutputOf(context, firstActive);
        for (uint32_t b = 0; b < mNumInactiveLanes; ++b)
        {
            float* output = OutputOf(context, mInactiveLanes[b]);
            if (output != nullptr && firstOutput != nullptr)
                std::memcpy(output, firstOutput, n * sizeof(float));
        }
    }
}

TolvanVCFCore::BlockLanes TolvanVCFVec<1>::InterleaveLanes(uint32_t n, bool withDrive, const ProcessContext* rawInputs) noexcept
{
    const std::size_t stride = mInterleaved.size() / kInterleavedArrays;
    float* input = mInterleaved.data();
    float* gain = input + stride;
    float* mix = gain + stride;
    if (rawInputs != nullptr && mNumActiveLanes > 0)
    {
        // The audio inputs without the noise floor, the first active lane's in inactive lanes.
        float* raw[kLaneCount];
        for (uint32_t lane = 0; lane < kLaneCount; ++lane)
            raw[lane] = rawInputs->mInputs[kAudioInput + mActiveLanes[0]];
        for (uint32_t a = 0; a < mNumActiveLanes; ++a)
            raw[mActiveLanes[a]] = rawInputs->mInputs[kAudioInput + mActiveLanes[a]];
        InterleaveFour(raw, input, n);
    }
    else
    {
        InterleaveFour(mLaneBuffer, input, n);
    }
    InterleaveFour(mCutoffBuffer, gain, n);
    InterleaveFour(mMixBuffer, mix, n);
    if (withDrive)
    {
        // The drive and make-up buffers change only with the drive (UpdateParameters), so their
        // interleaved copies stay until then.
        if (n > mDriveInterleavedSamples)
        {
            InterleaveFour(mDriveBuffer, mix + stride, n);
            InterleaveFour(mMakeupBuffer, mix + 2 * stride, n);
            mDriveInterleavedSamples = n;
        }
    }
    BlockLanes lanes;
    lanes.mInput = input;
    lanes.mGain = gain;
    lanes.mMix = mix;
    lanes.mOutput = input;
    lanes.mBandPass = mBandPass;
    return lanes;
}

void TolvanVCFVec<1>::DeinterleaveLanes(uint32_t n) noexcept
{
    DeinterleaveFour(mInterleaved.data(), mLaneBuffer, n);
}

TolvanVCFCore::OutputSection TolvanVCFVec<1>::OutputLanes(const ProcessContext& context) noexcept
{
    const std::size_t stride = mInterleaved.size() / kInterleavedArrays;
    OutputSection section;
    section.mPreShelf = &mPreShelf;
    section.mPostShelf = &mPostShelf;
    section.mDrivePrevious = mDrivePrev;
    section.mDrive = mInterleaved.data() + 3 * stride;
    section.mMakeUp = mInterleaved.data() + 4 * stride;
    for (uint32_t a = 0; a < mNumActiveLanes; ++a)
    {
        const uint32_t lane = mActiveLanes[a];
        section.mActiveLanes |= 1u << lane;
        if (OutputOf(context, lane) != nullptr)
            section.mWrittenLanes |= 1u << lane;
    }
    // The noise floor (as AddNoiseFloor draws it): active lane a's draws start n steps after lane
    // a - 1's; an inactive lane draws what the first active lane draws, so its input is a copy.
    const uint32_t n = context.mNumSamples;
    if (mNumActiveLanes > 0 && n > 0)
    {
        UpdateNoiseJumps(n);
        uint32_t state = mRandomState;
        for (uint32_t lane = 0; lane < kLaneCount; ++lane)
            section.mNoiseStart[lane] = state;
        for (uint32_t a = 0; a < mNumActiveLanes; ++a)
        {
            if (a > 0)
                state = mNoiseJump.Apply(state);
            section.mNoiseStart[mActiveLanes[a]] = state;
        }
        section.mNoiseLanes = 0xF;
        section.mNoiseLastLane = mActiveLanes[mNumActiveLanes - 1];
        section.mNoiseGenerator = &mRandomState;
    }
    return section;
}

void TolvanVCFVec<1>::WriteOutputs(const ProcessContext& context, uint32_t n) noexcept
{
    // The lane buffers end as EndBlock leaves them (a block without active lanes solves them
    // again), then the outputs as EndBlock writes them.
    DeinterleaveFour(mInterleaved.data(), mLaneBuffer, n);
    for (uint32_t a = 0; a < mNumActiveLanes; ++a)
    {
        float* output = OutputOf(context, mActiveLanes[a]);
        if (output != nullptr)
            std::memcpy(output, mLaneBuffer[mActiveLanes[a]], n * sizeof(float));
    }
    if (mNumActiveLanes > 0)
    {
        const float* firstOutput = OutputOf(context, mActiveLanes[0]);
        for (uint32_t b = 0; b < mNumInactiveLanes; ++b)
        {
            float* output = OutputOf(context, mInactiveLanes[b]);
            if (output != nullptr && firstOutput != nullptr)
                std::memcpy(output, firstOutput, n * sizeof(float));
        }
    }
}

bool TolvanVCFVec<1>::CanSolvePairWithOutput(const TolvanVCFVec<1>& a, const TolvanVCFVec<1>& b, uint32_t n) noexcept
{
    return Norvane::dsp::UseAvx2() && a.CanSolvePaired() && b.CanSolvePaired() && n <= a.mBlockSize && n <= b.mBlockSize;
}

void TolvanVCFVec<1>::SolveBlockPairWithOutput(TolvanVCFVec<1>& a, const ProcessContext& contextA, TolvanVCFVec<1>& b,
                                               const ProcessContext& contextB, uint32_t n) noexcept
{
    const OutputSection sectionA = a.OutputLanes(contextA);
    const OutputSection sectionB = b.OutputLanes(contextB);
    const BlockLanes lanesA = a.InterleaveLanes(n, true, &contextA);
    const BlockLanes lanesB = b.InterleaveLanes(n, true, &contextB);
    if (SolvePairWithOutput(a, lanesA, sectionA, b, lanesB, sectionB, n))
    {
        a.WriteOutputs(contextA, n);
        b.WriteOutputs(contextB, n);
        return;
    }
    // Only when AVX2 was switched off since CanSolvePairWithOutput: nothing ran, so the block the
    // usual way.
    a.FillLaneInputs(contextA);
    b.FillLaneInputs(contextB);
    SolveBlockPair(a, b, n);
    a.EndBlock(contextA);
    b.EndBlock(contextB);
}

void TolvanVCFVec<1>::SolveBlockPair(TolvanVCFVec<1>& a, TolvanVCFVec<1>& b, uint32_t n) noexcept
{
    if (!a.CanSolvePaired() || !b.CanSolvePaired() || n > a.mBlockSize || n > b.mBlockSize)
    {
        a.SolveBlock(n);
        b.SolveBlock(n);
        return;
    }
    const BlockLanes lanesA = a.InterleaveLanes(n, false);
    const BlockLanes lanesB = b.InterleaveLanes(n, false);
    SolvePair(a, lanesA, b, lanesB, n);
    a.DeinterleaveLanes(n);
    b.DeinterleaveLanes(n);
}

bool TolvanVCFVec<1>::RunPair(TolvanVCFVec<1>& a, ProcessContext& contextA, TolvanVCFVec<1>& b, ProcessContext& contextB)
{
    const auto accepts = [](TolvanVCFVec<1>& filter, ProcessContext& context) {
        return filter.UpdateParameters(context) && filter.GetNumInputs() >= context.mNumInputs &&
               filter.GetNumOutputs() >= context.mNumOutputs;
    };
    const bool readyA = accepts(a, contextA);
    const bool readyB = accepts(b, contextB);
    if (readyA && readyB && contextA.mNumSamples == contextB.mNumSamples)
    {
        const uint32_t n = contextA.mNumSamples;
        const bool together = CanSolvePairWithOutput(a, b, n);
        a.BeginBlock(contextA, together);
        b.BeginBlock(contextB, together);
        if (together)
        {
            SolveBlockPairWithOutput(a, contextA, b, contextB, n);
        }
        else
        {
            SolveBlockPair(a, b, n);
            a.EndBlock(contextA);
            b.EndBlock(contextB);
        }
    }
    else
    {
        if (readyA)
            a.Process(contextA);
        if (readyB)
            b.Process(contextB);
    }
    const auto finish = [](TolvanVCFVec<1>& filter) {
        filter.SetFirstBlock(false);
        filter.SetAllChanged(false);
    };
    if (readyA)
        finish(a);
    if (readyB)
        finish(b);
    return readyA && readyB;
}

} // namespace Norvane::Processor
