#include "engine/effects/reverb/PlateReverbCore.h"

#include "engine/effects/common/SinCosFour.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Norvane::dsp {

namespace {

// Dattorro's lengths in samples at 29761 Hz. Input all-pass 2 is 407: the paper's 107 is a
// known misprint.
constexpr float kAllpassTable[PlateReverbCore::kNumAllpasses] = {142.0f, 407.0f, 379.0f, 277.0f,
                                                                 908.0f, 2656.0f, 672.0f, 1800.0f};
constexpr float kTankTable[PlateReverbCore::kNumTankDelays] = {4217.0f, 3163.0f, 4453.0f, 3720.0f};

// Output taps: left 0 .. 6, right 7 .. 13. The signs and sources are spelled out in the tap sums.
constexpr float kTapTable[PlateReverbCore::kNumTaps] = {266.0f,  2974.0f, 1913.0f, 1996.0f, 1990.0f,
                                                        187.0f,  1066.0f, 353.0f,  3627.0f, 1228.0f,
                                                        2673.0f, 2111.0f, 335.0f,  121.0f};

constexpr double kDecaySmoothSeconds = 0.05;
constexpr double kExcursionSmoothSeconds = 0.05;
constexpr double kInitialGlideSeconds = 0.5;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

/// All-pass step at a whole-sample length: q read back, v = x - g q written, g v + q out.
inline float AllpassWhole(AllpassDelayLine<float>& line, int32_t length, float x) noexcept
{
    const float q = line.SampleAt(length);
    const float v = x - line.mGain * q;
    line.Write(v);
    return line.mGain * v + q;
}

} // namespace

PlateReverbCore::PlateReverbCore()
{
    mPredelaySmoother.mTime = kInitialGlideSeconds;
    mDecaySmoother.mTime = kDecaySmoothSeconds;
    mSizeSmoother.mTime = kInitialGlideSeconds;
    mExcursionSmoother.mTime = kExcursionSmoothSeconds;
}

void PlateReverbCore::Init(float sampleRate, int blockSize)
{
    mSampleRate = sampleRate > 10000.0f ? sampleRate : kReferenceRate;
    mRateFactor = mSampleRate * kReferencePeriod;
    mBlockSize = static_cast<uint32_t>(std::max(blockSize, 0));
    mFillLength = static_cast<uint32_t>(BlockSliceLength(std::max(blockSize, 1)));

    const float largestExcursion = mSampleRate * kMaxExcursionMs * 0.001f;
    const int32_t modulationRoom = 2 * static_cast<int32_t>(largestExcursion);
    for (uint32_t i = 0; i < kNumAllpasses; ++i)
    {
        const int32_t longest = static_cast<int32_t>(kMaxSize * mRateFactor * kAllpassTable[i]);
        const bool modulated = i == kModulatedA || i == kModulatedB;
        AllpassDelayLine<float>& line = mAllpasses[i];
        line.Resize(static_cast<int32_t>(static_cast<float>(longest) * kMaxSize) + 5 +
                    (modulated ? modulationRoom : 0));
        line.mOffset = static_cast<float>(longest);
    }
    SetInputDiffusion1(mInputDiffusion1);
    SetInputDiffusion2(mInputDiffusion2);
    SetDecayDiffusion1(mDecayDiffusion1);
    SetDecayDiffusion2(mDecayDiffusion2);

    for (uint32_t j = 0; j < kNumTankDelays; ++j)
    {
        const int32_t base = static_cast<int32_t>(mRateFactor * kTankTable[j]);
        mTankDelays[j].Resize(static_cast<int32_t>(static_cast<float>(base) * kMaxSize) + 5);
    }
    mPredelayLine.Resize(static_cast<int32_t>(kMaxPredelaySeconds * mSampleRate) + 5);

    for (SmootherLPF* s : {&mPredelaySmoother, &mDecaySmoother})
    {
        s->mSampleRate = mSampleRate;
        s->mStepLength = 1;
        s->UpdateCoefficients();
    }
    for (SmootherInterpLPF* s : {&mSizeSmoother, &mExcursionSmoother})
    {
        s->mSampleRate = mSampleRate;
        s->mStepLength = 1;
        s->SetRampLength(mBlockSize);
        s->UpdateCoefficients();
    }

    mBuffers.assign(static_cast<std::size_t>(kNumWorkBuffers) * mFillLength, 0.0f);
}

void PlateReverbCore::Clear(float predelaySeconds, float decay, float size, float excursionMs) noexcept
{
    mDampingA = 0.0f;
    mDampingB = 0.0f;
    for (auto& line : mAllpasses)
        line.Clear();
    for (auto& line : mTankDelays)
        line.Clear();
    mPredelayLine.Clear();

    mPredelaySmoother.Reset(predelaySeconds * mSampleRate);
    mDecaySmoother.Reset(decay);
    mSizeSmoother.Reset(size);
    mExcursionSmoother.Reset(mSampleRate * excursionMs * 0.001f);

    mExcursionSettled = false;
    mPhase1 = 0.0f;
    mPhase2 = 1.0f;

    mSize = mSizeSmoother.Next();
    ApplySize();
    if (!mBuffers.empty())
    {
        std::fill(Work(kModulation1), Work(kModulation1) + mFillLength, 0.0f);
        std::fill(Work(kModulation2), Work(kModulation2) + mFillLength, 0.0f);
    }
}

void PlateReverbCore::SetInputDiffusion1(float g) noexcept
{
    mInputDiffusion1 = g;
    mAllpasses[kInput1].mGain = g;
    mAllpasses[kInput2].mGain = g;
}

void PlateReverbCore::SetInputDiffusion2(float g) noexcept
{
    mInputDiffusion2 = g;
    mAllpasses[kInput3].mGain = g;
    mAllpasses[kInput4].mGain = g;
}

void PlateReverbCore::SetDecayDiffusion1(float g) noexcept
{
    mDecayDiffusion1 = g;
    mAllpasses[kModulatedA].mGain = -g;
    mAllpasses[kModulatedB].mGain = -g;
}

void PlateReverbCore::SetDecayDiffusion2(float g) noexcept
{
    mDecayDiffusion2 = g;
    mAllpasses[kSecondA].mGain = g;
    mAllpasses[kSecondB].mGain = g;
}

void PlateReverbCore::SetModulationRate(float hz, float slowDown) noexcept
{
    mOmega1 = hz * kTwoPi / mSampleRate;
    mOmega2 = (1.0f - slowDown) * mOmega1;
}

void PlateReverbCore::SetSmoothTime(float seconds) noexcept
{
    const double t = seconds > 1e-12f ? seconds : 1e-12;
    mPredelaySmoother.mTime = t;
    mPredelaySmoother.UpdateCoefficients();
    mSizeSmoother.mTime = t;
    mSizeSmoother.UpdateCoefficients();
}

void PlateReverbCore::UpdateExcursion(float excursionMs, bool changed) noexcept
{
    if (changed)
    {
        const float e = mSampleRate * excursionMs * 0.001f;
        mExcursionSmoother.SetTarget(e);  // ignored when e is the ramp's value already
        mExcursionSettled = false;
        mExcursion = e;
    }
    if (changed || !mExcursionSettled)
    {
        if (mExcursionSmoother.IsSettled())
        {
            mExcursionSettled = true;
            mExcursion = mExcursionSmoother.Next();
        }
        else
        {
            mExcursionSmoother.RenderBlock(Work(kExcursionBuffer), mFillLength);
        }
    }
}

void PlateReverbCore::ApplySize() noexcept
{
    const float a = mSize * mRateFactor;
    for (uint32_t i = 0; i < kNumAllpasses; ++i)
    {
        const float b = std::max(a * kAllpassTable[i], 1.0f);
        const int32_t whole = static_cast<int32_t>(b);
        mAllpassLength[i] = {whole, b - static_cast<float>(whole)};
        mAllpasses[i].mOffset = static_cast<float>(whole);
    }
    for (uint32_t j = 0; j < kNumTankDelays; ++j)
    {
        const float b = a * kTankTable[j];
        const int32_t whole = static_cast<int32_t>(b);
        mTankLength[j] = {whole, b - static_cast<float>(whole)};
    }
    for (uint32_t t = 0; t < kNumTaps; ++t)
    {
        const float b = a * kTapTable[t];
        const int32_t whole = static_cast<int32_t>(b);
        mTapLength[t] = {whole, b - static_cast<float>(whole)};
    }
}

void PlateReverbCore::Process(const float* input, float* outLeft, float* outRight, uint32_t n,
                              const PlateReverbTargets& targets) noexcept
{
    const uint32_t n4 = n & ~3u;
    float* const modulation1 = Work(kModulation1);
    float* const modulation2 = Work(kModulation2);
    float* const phase1Buffer = Work(kPhase1);
    float* const phase2Buffer = Work(kPhase2);
    const float* const excursionBuffer = Work(kExcursionBuffer);
    float* const decayBuffer = Work(kDecayBuffer);
    float* const predelayed = Work(kPredelayed);

    // Modulation of the two tank all-passes.
    if (!mFrozen)
    {
        float phase1 = mPhase1;
        float phase2 = mPhase2;
        for (uint32_t k = 0; k < n; ++k)
        {
            phase1 += mOmega1;
            phase1Buffer[k] = phase1;
            phase2 += mOmega2;
            phase2Buffer[k] = phase2;
        }
        const __m128 settledExcursion = _mm_set1_ps(mExcursion);
        for (uint32_t k = 0; k < n4; k += 4)
        {
            const __m128 excursion = mExcursionSettled ? settledExcursion : _mm_loadu_ps(excursionBuffer + k);
            _mm_storeu_ps(modulation1 + k, _mm_mul_ps(Norvane::effects::SineFour(_mm_loadu_ps(phase1Buffer + k)), excursion));
            _mm_storeu_ps(modulation2 + k, _mm_mul_ps(Norvane::effects::SineFour(_mm_loadu_ps(phase2Buffer + k)), excursion));
        }
        mPhase1 = std::fmod(phase1, kTwoPi);
        mPhase2 = std::fmod(phase2, kTwoPi);
    }
    else if (n > 0)
    {
        // Held at whole samples, so the frozen tank is not low-passed by fractional reads.
        const float hold1 = std::round(modulation1[n - 1]);
        const float hold2 = std::round(modulation2[n - 1]);
        std::fill(modulation1, modulation1 + n4, hold1);
        std::fill(modulation2, modulation2 + n4, hold2);
    }

    // Decay and damping. Damping is specified at 29761 Hz; the pole moves so that the same setting
    // gives the same cutoff at any rate.
    const float* source;
    float damping;
    if (mFrozen)
    {
        source = Work(kZeros);
        mDecaySmoother.SetTarget(1.0f);
        damping = 0.0f;
    }
    else
    {
        source = input;
        mDecaySmoother.SetTarget(targets.mDecay);
        const float d = targets.mDamping;
        damping = 1.0f - (1.0f - d) / ((1.0f - d) + d * mRateFactor);
    }
    mDecaySmoother.RenderBlock(decayBuffer, mFillLength);

    mPredelaySmoother.SetTarget(targets.mPredelaySeconds * mSampleRate);
    mPredelaySmoother.RenderBlock(Work(kPredelayBuffer), mFillLength);

    mSizeSmoother.SetTarget(targets.mSize);

    if (n == 0)
        return;

    RenderPredelay(source, n);

    const bool linesFilled = mBlockTankRender && AreLinesFilled();
    for (uint32_t k = 0; k < n; ++k)
    {
        if (!mSizeSmoother.IsSettled())
        {
            if (linesFilled)
                RenderTankGlidingFilled(outLeft, outRight, k, predelayed[k], decayBuffer[k], damping, modulation1[k],
                                        modulation2[k]);
            else
                RenderTankGliding(outLeft, outRight, k, predelayed[k], decayBuffer[k], damping, modulation1[k],
                                  modulation2[k]);
        }
        else if (mBlockTankRender && CanRenderTankBlock(n - k))
        {
            // The lengths stand still for the rest of the block.
            RenderTankSteadyBlock(outLeft, outRight, k, n, predelayed, decayBuffer, damping, modulation1,
                                  modulation2);
            break;
        }
        else
        {
            RenderTankSteady(outLeft, outRight, k, predelayed[k], decayBuffer[k], damping, modulation1[k],
                             modulation2[k]);
        }
    }
}

void PlateReverbCore::RenderPredelay(const float* source, uint32_t n) noexcept
{
    const float* const predelay = Work(kPredelayBuffer);
    float* const predelayed = Work(kPredelayed);
    const bool constant = mPredelaySmoother.IsSettled() && predelay[mFillLength - 1] == predelay[0];
    for (uint32_t k = 0; k < n; ++k)
    {
        const float p = predelay[k];
        const float x = source[k];
        const int32_t whole = static_cast<int32_t>(p);
        if (whole < 1)
            predelayed[k] = x;
        else if (constant)
            predelayed[k] = mPredelayLine.SampleAt(whole);
        else
            predelayed[k] = mPredelayLine.ReadLinear(whole, p - static_cast<float>(whole));
        mPredelayLine.Write(x);
    }
}

void PlateReverbCore::RenderTankSteady(float* outLeft, float* outRight, uint32_t k, float u, float decay,
                                       float damping, float m1, float m2) noexcept
{
    auto& ap = mAllpasses;
    auto& line = mTankDelays;
    const auto& apLength = mAllpassLength;
    const auto& lineLength = mTankLength;
    const auto& tap = mTapLength;

    float w = AllpassWhole(ap[kInput1], apLength[kInput1].mWhole, u);
    w = AllpassWhole(ap[kInput2], apLength[kInput2].mWhole, w);
    w = AllpassWhole(ap[kInput3], apLength[kInput3].mWhole, w);
    w = AllpassWhole(ap[kInput4], apLength[kInput4].mWhole, w);

    // Half A, fed by the end of half B.
    float t = line[kSecondDelayB].SampleAt(lineLength[kSecondDelayB].mWhole - 1);
    float a = ap[kModulatedA].ProcessAllpass(w + decay * t, m1);
    float y = line[kFirstA].SampleAt(lineLength[kFirstA].mWhole);
    line[kFirstA].Write(a);
    mDampingA = (1.0f - damping) * y + damping * mDampingA;
    line[kSecondDelayA].Write(AllpassWhole(ap[kSecondA], apLength[kSecondA].mWhole, mDampingA));

    // Half B, fed by the end of half A (just written).
    t = line[kSecondDelayA].SampleAt(lineLength[kSecondDelayA].mWhole - 1);
    a = ap[kModulatedB].ProcessAllpass(w + decay * t, m2);
    y = line[kFirstB].SampleAt(lineLength[kFirstB].mWhole);
    line[kFirstB].Write(a);
    mDampingB = (1.0f - damping) * y + damping * mDampingB;
    line[kSecondDelayB].Write(AllpassWhole(ap[kSecondB], apLength[kSecondB].mWhole, mDampingB));

    outLeft[k] = line[kFirstA].SampleAt(tap[0].mWhole) + line[kFirstA].SampleAt(tap[1].mWhole) -
                 ap[kSecondA].SampleAt(tap[2].mWhole) + line[kSecondDelayA].SampleAt(tap[3].mWhole) -
                 line[kFirstB].SampleAt(tap[4].mWhole) - ap[kSecondB].SampleAt(tap[5].mWhole) -
                 line[kSecondDelayB].SampleAt(tap[6].mWhole);
    outRight[k] = line[kFirstB].SampleAt(tap[7].mWhole) + line[kFirstB].SampleAt(tap[8].mWhole) -
                  ap[kSecondB].SampleAt(tap[9].mWhole) + line[kSecondDelayB].SampleAt(tap[10].mWhole) -
                  line[kFirstA].SampleAt(tap[11].mWhole) - ap[kSecondA].SampleAt(tap[12].mWhole) -
                  line[kSecondDelayA].SampleAt(tap[13].mWhole);
}

namespace {

/// A filled ring read and written through locals. The plate's delays lie in [0, length], where
/// one conditional add wraps an index; others wrap as often as it takes, as the line's own reads do.
struct Ring
{
    float* mData;
    int32_t mLength;
    int32_t mWrite;

    int32_t Wrap(int32_t index) const noexcept
    {
        if (index < 0)
            index += mLength;
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(mLength))
        {
            while (index < 0)
                index += mLength;
            while (index >= mLength)
                index -= mLength;
        }
        return index;
    }
    int32_t Index(int32_t delay) const noexcept { return Wrap(mWrite - delay); }
    float At(int32_t delay) const noexcept { return mData[Index(delay)]; }
    void Write(float value) noexcept
    {
        mData[mWrite] = value;
        mWrite = mWrite + 1 == mLength ? 0 : mWrite + 1;
    }
};

/// AllpassWhole on a ring.
inline float AllpassWhole(Ring& ring, float gain, int32_t length, float x) noexcept
{
    const float q = ring.At(length);
    const float v = x - gain * q;
    ring.Write(v);
    return gain * v + q;
}

/// AllpassDelayLine::ProcessAllpass on a ring: the same reads and arithmetic. Past the check
/// t >= 1, so its truncation is its floor.
inline float AllpassModulated(Ring& ring, float gain, float offset, float x, float delay) noexcept
{
    const float t = delay + offset;
    const int32_t whole = static_cast<int32_t>(t);
    float w;
    if (whole < 1)
    {
        w = ring.At(1);
    }
    else
    {
        const float wholeValue = static_cast<float>(whole);
        const int32_t newer = ring.Index(whole);
        const int32_t older = newer == 0 ? ring.mLength - 1 : newer - 1;
        const float a = ring.mData[newer];
        const float b = ring.mData[older];
        w = a + (t - wholeValue) * (b - a);
    }
    const float v = x - w * gain;
    ring.Write(v);
    return v * gain + w;
}

/// Four consecutive samples of a ring from index on (index in [0, length)).
inline __m128 LoadFour(const Ring& ring, int32_t index) noexcept
{
    if (index + 3 < ring.mLength)
        return _mm_loadu_ps(ring.mData + index);
    float values[4];
    for (int32_t j = 0; j < 4; ++j)
    {
        const int32_t i = index + j;
        values[j] = ring.mData[i >= ring.mLength ? i - ring.mLength : i];
    }
    return _mm_loadu_ps(values);
}

// The lines the output taps read, in the order of the tap table: left 0 .. 6, right 7 .. 13.
enum TapLine : uint32_t { kTapFirstA = 0, kTapSecondDelayA, kTapFirstB, kTapSecondDelayB, kTapSecondA, kTapSecondB, kNumTapLines };
constexpr TapLine kTapSource[PlateReverbCore::kNumTaps] = {
    kTapFirstA, kTapFirstA, kTapSecondA, kTapSecondDelayA, kTapFirstB, kTapSecondB, kTapSecondDelayB,
    kTapFirstB, kTapFirstB, kTapSecondB, kTapSecondDelayB, kTapFirstA, kTapSecondA, kTapSecondDelayA};

/// The lines and settings of one half of the tank.
struct TankHalf
{
    Ring* mModulated;
    float mModulatedGain;
    float mOffset;
    Ring* mFirst;
    int32_t mFirstLength;
    Ring* mSecond;
    float mSecondGain;
    int32_t mSecondLength;
    Ring* mSecondDelay;
};

/// Four consecutive places from the write position on lie inside the ring, so four writes need
/// no wrap.
inline bool FourFit(const Ring& ring) noexcept
{
    return ring.mWrite + 4 <= ring.mLength;
}

inline void AdvanceFour(Ring& ring) noexcept
{
    ring.mWrite = ring.mWrite + 4 == ring.mLength ? 0 : ring.mWrite + 4;
}

/// A whole-sample line read of four consecutive samples whose reads all lie behind the four
/// writes: the delay is at least 4, and the places neither wrap nor meet the writes.
inline bool FourReadsBehind(const Ring& ring, int32_t delay) noexcept
{
    return delay >= 4 && delay <= ring.mLength - 4 && ring.Index(delay) + 4 <= ring.mLength;
}

/// One half of the tank over samples begin .. n - 1, reading its feed from `feed` at feedIndex
/// onwards (one place per sample). Sample by sample it is: the modulated all-pass, the first
/// delay, the damping low-pass, the second all-pass, and the write of the half's end. Four
/// samples go at once where every read of the four lies behind their writes; each sample still
/// gets the operations of the step in their order, and the damping runs lane after lane.
void RunTankHalf(const Ring& feed, int32_t feedIndex, const TankHalf& half, const float* diffused, const float* decay,
                 const float* modulation, float damping, float undamped, float& damped, uint32_t begin,
                 uint32_t n) noexcept
{
    Ring& modulated = *half.mModulated;
    Ring& first = *half.mFirst;
    Ring& second = *half.mSecond;
    Ring& secondDelay = *half.mSecondDelay;
    const __m128 modulatedGain = _mm_set1_ps(half.mModulatedGain);
    const __m128 offset = _mm_set1_ps(half.mOffset);
    const __m128 secondGain = _mm_set1_ps(half.mSecondGain);
    uint32_t k = begin;
    while (k < n)
    {
        int32_t whole[4] = {};
        __m128 t = _mm_setzero_ps();
        bool four = k + 4 <= n && FourFit(modulated) && FourFit(first) && FourFit(second) && FourFit(secondDelay) &&
                    FourReadsBehind(first, half.mFirstLength) && FourReadsBehind(second, half.mSecondLength);
        if (four)
        {
            t = _mm_add_ps(_mm_loadu_ps(modulation + k), offset);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(whole), _mm_cvttps_epi32(t));
            for (int32_t j = 0; j < 4 && four; ++j)
                four = whole[j] >= 4 && whole[j] <= modulated.mLength - 5;
        }
        if (!four)
        {
            const float fed = feed.mData[feedIndex];
            feedIndex = feedIndex + 1 == feed.mLength ? 0 : feedIndex + 1;
            const float a = AllpassModulated(modulated, half.mModulatedGain, half.mOffset, diffused[k] + decay[k] * fed,
                                             modulation[k]);
            const float y = first.At(half.mFirstLength);
            first.Write(a);
            damped = undamped * y + damping * damped;
            secondDelay.Write(AllpassWhole(second, half.mSecondGain, half.mSecondLength, damped));
            ++k;
            continue;
        }

        const __m128 fed = LoadFour(feed, feedIndex);
        feedIndex += 4;
        if (feedIndex >= feed.mLength)
            feedIndex -= feed.mLength;
        const __m128 x = _mm_add_ps(_mm_loadu_ps(diffused + k), _mm_mul_ps(_mm_loadu_ps(decay + k), fed));

        // The modulated all-pass: lane j reads around the place written whole[j] - j samples before
        // the first of the four.
        // (Lanes gathered in registers: a vector load of four scalar stores would stall.)
        float newer[4];
        float older[4];
        for (int32_t j = 0; j < 4; ++j)
        {
            const int32_t index = modulated.Wrap(modulated.mWrite + j - whole[j]);
            newer[j] = modulated.mData[index];
            older[j] = modulated.mData[index == 0 ? modulated.mLength - 1 : index - 1];
        }
        const __m128 wholeValue = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(whole)));
        const __m128 a = _mm_setr_ps(newer[0], newer[1], newer[2], newer[3]);
        const __m128 b = _mm_setr_ps(older[0], older[1], older[2], older[3]);
        const __m128 w = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(t, wholeValue), _mm_sub_ps(b, a)));
        const __m128 v = _mm_sub_ps(x, _mm_mul_ps(w, modulatedGain));
        _mm_storeu_ps(modulated.mData + modulated.mWrite, v);
        AdvanceFour(modulated);
        const __m128 allpassOut = _mm_add_ps(_mm_mul_ps(v, modulatedGain), w);

        // The first delay.
        float y[4];
        _mm_storeu_ps(y, _mm_loadu_ps(first.mData + first.Index(half.mFirstLength)));
        _mm_storeu_ps(first.mData + first.mWrite, allpassOut);
        AdvanceFour(first);

        // The damping low-pass, one sample after the other.
        const float damped0 = undamped * y[0] + damping * damped;
        const float damped1 = undamped * y[1] + damping * damped0;
        const float damped2 = undamped * y[2] + damping * damped1;
        damped = undamped * y[3] + damping * damped2;
        const __m128 dampedFour = _mm_setr_ps(damped0, damped1, damped2, damped);

        // The second all-pass, into the half's end.
        const __m128 q = _mm_loadu_ps(second.mData + second.Index(half.mSecondLength));
        const __m128 secondIn = _mm_sub_ps(dampedFour, _mm_mul_ps(secondGain, q));
        _mm_storeu_ps(second.mData + second.mWrite, secondIn);
        AdvanceFour(second);
        _mm_storeu_ps(secondDelay.mData + secondDelay.mWrite, _mm_add_ps(_mm_mul_ps(secondGain, secondIn), q));
        AdvanceFour(secondDelay);
        k += 4;
    }
}

} // namespace

bool PlateReverbCore::AreLinesFilled() const noexcept
{
    const auto filled = [](const auto& line) { return line.IsFilled(); };
    return std::all_of(mAllpasses.begin(), mAllpasses.end(), filled) &&
           std::all_of(mTankDelays.begin(), mTankDelays.end(), filled);
}

bool PlateReverbCore::CanRenderTankBlock(uint32_t count) const noexcept
{
    if (!AreLinesFilled())
        return false;
    const int32_t tapLineLength[kNumTapLines] = {
        mTankDelays[kFirstA].GetLength(), mTankDelays[kSecondDelayA].GetLength(), mTankDelays[kFirstB].GetLength(),
        mTankDelays[kSecondDelayB].GetLength(), mAllpasses[kSecondA].GetLength(), mAllpasses[kSecondB].GetLength()};
    // The tap of sample k reads the place written d - 1 samples before it; the samples after k
    // write the next count - 1 - k places, which must stay clear of it.
    for (uint32_t t = 0; t < kNumTaps; ++t)
    {
        const int64_t d = mTapLength[t].mWhole;
        if (d < 1 || d + static_cast<int64_t>(count) > tapLineLength[kTapSource[t]])
            return false;
    }
    return true;
}

void PlateReverbCore::RenderTankSteadyBlock(float* outLeft, float* outRight, uint32_t begin, uint32_t n,
                                            const float* predelayed, const float* decay, float damping,
                                            const float* modulation1, const float* modulation2) noexcept
{
    const auto ring = [](auto& line) { return Ring{line.Data(), line.GetLength(), line.GetWritePosition()}; };

    // The input diffusers: each touches only its own line, so running them one after the other
    // over the block does every line's reads and writes in the order sample by sample does.
    float* const diffused = Work(kDiffused);
    const float* stageInput = predelayed;
    for (uint32_t i = kInput1; i <= kInput4; ++i)
    {
        Ring line = ring(mAllpasses[i]);
        const float gain = mAllpasses[i].mGain;
        const int32_t length = mAllpassLength[i].mWhole;
        // Four samples at once read places written at least four samples earlier, so reading all
        // four before writing any is the order sample by sample.
        const bool fourAtOnce = length >= 4 && length <= line.mLength - 4;
        const __m128 gainVector = _mm_set1_ps(gain);
        uint32_t k = begin;
        while (k < n)
        {
            const int32_t read = line.Index(length);
            if (fourAtOnce && k + 4 <= n && read + 4 <= line.mLength && line.mWrite + 4 <= line.mLength)
            {
                const __m128 q = _mm_loadu_ps(line.mData + read);
                const __m128 v = _mm_sub_ps(_mm_loadu_ps(stageInput + k), _mm_mul_ps(gainVector, q));
                _mm_storeu_ps(line.mData + line.mWrite, v);
                _mm_storeu_ps(diffused + k, _mm_add_ps(_mm_mul_ps(gainVector, v), q));
                line.mWrite = line.mWrite + 4 == line.mLength ? 0 : line.mWrite + 4;
                k += 4;
            }
            else
            {
                diffused[k] = AllpassWhole(line, gain, length, stageInput[k]);
                ++k;
            }
        }
        mAllpasses[i].SetWritePosition(line.mWrite);
        stageInput = diffused;
    }

    Ring modulatedA = ring(mAllpasses[kModulatedA]);
    Ring secondA = ring(mAllpasses[kSecondA]);
    Ring modulatedB = ring(mAllpasses[kModulatedB]);
    Ring secondB = ring(mAllpasses[kSecondB]);
    Ring firstA = ring(mTankDelays[kFirstA]);
    Ring secondDelayA = ring(mTankDelays[kSecondDelayA]);
    Ring firstB = ring(mTankDelays[kFirstB]);
    Ring secondDelayB = ring(mTankDelays[kSecondDelayB]);
    // Write positions at the first sample, for the taps.
    const Ring tapLines[kNumTapLines] = {firstA, secondDelayA, firstB, secondDelayB, secondA, secondB};

    const float gainModulatedA = mAllpasses[kModulatedA].mGain;
    const float gainSecondA = mAllpasses[kSecondA].mGain;
    const float gainModulatedB = mAllpasses[kModulatedB].mGain;
    const float gainSecondB = mAllpasses[kSecondB].mGain;
    const float offsetA = mAllpasses[kModulatedA].mOffset;
    const float offsetB = mAllpasses[kModulatedB].mOffset;
    const int32_t lengthSecondA = mAllpassLength[kSecondA].mWhole;
    const int32_t lengthSecondB = mAllpassLength[kSecondB].mWhole;
    const int32_t feedFromB = mTankLength[kSecondDelayB].mWhole - 1;
    const int32_t feedFromA = mTankLength[kSecondDelayA].mWhole - 1;
    const int32_t lengthFirstA = mTankLength[kFirstA].mWhole;
    const int32_t lengthFirstB = mTankLength[kFirstB].mWhole;

    float dampedA = mDampingA;
    float dampedB = mDampingB;
    const float undamped = 1.0f - damping;
    const int64_t count = static_cast<int64_t>(n) - static_cast<int64_t>(begin);
    // Half A may run over the whole block before half B when A reads only what B wrote before the
    // block (feedFromB >= count) and B's reads of A's end are not overwritten by A's later samples.
    const bool halvesApart =
        feedFromB >= count && feedFromA >= 1 && feedFromA + count <= static_cast<int64_t>(secondDelayA.mLength);
    if (halvesApart)
    {
        const TankHalf halfA{&modulatedA, gainModulatedA, offsetA,      &firstA,       lengthFirstA,
                             &secondA,    gainSecondA,    lengthSecondA, &secondDelayA};
        const TankHalf halfB{&modulatedB, gainModulatedB, offsetB,      &firstB,       lengthFirstB,
                             &secondB,    gainSecondB,    lengthSecondB, &secondDelayB};
        // Where each half's feed is read at the first sample: B's end as it stood before the
        // sample, A's end just after A wrote it.
        const int32_t feedIndexA = secondDelayB.Index(feedFromB);
        const int32_t feedIndexB = secondDelayA.Wrap(secondDelayA.mWrite + 1 - feedFromA);
        RunTankHalf(secondDelayB, feedIndexA, halfA, diffused, decay, modulation1, damping, undamped, dampedA, begin, n);
        RunTankHalf(secondDelayA, feedIndexB, halfB, diffused, decay, modulation2, damping, undamped, dampedB, begin, n);
    }
    else
    {
        for (uint32_t k = begin; k < n; ++k)
        {
            const float w = diffused[k];

            // Half A, fed by the end of half B.
            float t = secondDelayB.At(feedFromB);
            float a = AllpassModulated(modulatedA, gainModulatedA, offsetA, w + decay[k] * t, modulation1[k]);
            float y = firstA.At(lengthFirstA);
            firstA.Write(a);
            dampedA = undamped * y + damping * dampedA;
            secondDelayA.Write(AllpassWhole(secondA, gainSecondA, lengthSecondA, dampedA));

            // Half B, fed by the end of half A (just written).
            t = secondDelayA.At(feedFromA);
            a = AllpassModulated(modulatedB, gainModulatedB, offsetB, w + decay[k] * t, modulation2[k]);
            y = firstB.At(lengthFirstB);
            firstB.Write(a);
            dampedB = undamped * y + damping * dampedB;
            secondDelayB.Write(AllpassWhole(secondB, gainSecondB, lengthSecondB, dampedB));
        }
    }
    mDampingA = dampedA;
    mDampingB = dampedB;
    mAllpasses[kModulatedA].SetWritePosition(modulatedA.mWrite);
    mAllpasses[kSecondA].SetWritePosition(secondA.mWrite);
    mAllpasses[kModulatedB].SetWritePosition(modulatedB.mWrite);
    mAllpasses[kSecondB].SetWritePosition(secondB.mWrite);
    mTankDelays[kFirstA].SetWritePosition(firstA.mWrite);
    mTankDelays[kSecondDelayA].SetWritePosition(secondDelayA.mWrite);
    mTankDelays[kFirstB].SetWritePosition(firstB.mWrite);
    mTankDelays[kSecondDelayB].SetWritePosition(secondDelayB.mWrite);

    // The output taps. Sample k's tap at delay d reads the place written d - 1 samples before it,
    // which no later sample of the block has overwritten (CanRenderTankBlock); four samples'
    // places are consecutive. Each sum is formed in the order of the sample-by-sample expression.
    int32_t tapIndex[kNumTaps];
    for (uint32_t t = 0; t < kNumTaps; ++t)
        tapIndex[t] = tapLines[kTapSource[t]].Index(mTapLength[t].mWhole - 1);
    const auto advance = [&](int32_t step) {
        for (uint32_t t = 0; t < kNumTaps; ++t)
        {
            const int32_t index = tapIndex[t] + step;
            const int32_t length = tapLines[kTapSource[t]].mLength;
            tapIndex[t] = index >= length ? index - length : index;
        }
    };
    const auto four = [&](uint32_t t) { return LoadFour(tapLines[kTapSource[t]], tapIndex[t]); };
    const auto one = [&](uint32_t t) { return tapLines[kTapSource[t]].mData[tapIndex[t]]; };
    uint32_t k = begin;
    for (; k + 4 <= n; k += 4)
    {
        __m128 left = _mm_add_ps(four(0), four(1));
        left = _mm_sub_ps(left, four(2));
        left = _mm_add_ps(left, four(3));
        left = _mm_sub_ps(left, four(4));
        left = _mm_sub_ps(left, four(5));
        left = _mm_sub_ps(left, four(6));
        __m128 right = _mm_add_ps(four(7), four(8));
        right = _mm_sub_ps(right, four(9));
        right = _mm_add_ps(right, four(10));
        right = _mm_sub_ps(right, four(11));
        right = _mm_sub_ps(right, four(12));
        right = _mm_sub_ps(right, four(13));
        _mm_storeu_ps(outLeft + k, left);
        _mm_storeu_ps(outRight + k, right);
        advance(4);
    }
    for (; k < n; ++k)
    {
        outLeft[k] = one(0) + one(1) - one(2) + one(3) - one(4) - one(5) - one(6);
        outRight[k] = one(7) + one(8) - one(9) + one(10) - one(11) - one(12) - one(13);
        advance(1);
    }
}

void PlateReverbCore::RenderTankGliding(float* outLeft, float* outRight, uint32_t k, float u, float decay,
                                        float damping, float m1, float m2) noexcept
{
    const float size = mSizeSmoother.Next();
    if (size != mSize)
    {
        mSize = size;
        ApplySize();
    }

    auto& ap = mAllpasses;
    auto& line = mTankDelays;
    const auto& apLength = mAllpassLength;
    const auto& lineLength = mTankLength;
    const auto& tap = mTapLength;
    const auto read = [](const DelayLineBase<float>& l, const Length& length) {
        return l.ReadLinear(length.mWhole, length.mFraction);
    };

    float w = ap[kInput1].ProcessAllpass(u, apLength[kInput1].mFraction);
    w = ap[kInput2].ProcessAllpass(w, apLength[kInput2].mFraction);
    w = ap[kInput3].ProcessAllpass(w, apLength[kInput3].mFraction);
    w = ap[kInput4].ProcessAllpass(w, apLength[kInput4].mFraction);

    float t = line[kSecondDelayB].ReadLinear(lineLength[kSecondDelayB].mWhole - 1, lineLength[kSecondDelayB].mFraction);
    float a = ap[kModulatedA].ProcessAllpass(w + decay * t, m1 + apLength[kModulatedA].mFraction);
    float y = read(line[kFirstA], lineLength[kFirstA]);
    line[kFirstA].Write(a);
    mDampingA = (1.0f - damping) * y + damping * mDampingA;
    line[kSecondDelayA].Write(ap[kSecondA].ProcessAllpass(mDampingA, apLength[kSecondA].mFraction));

    t = line[kSecondDelayA].ReadLinear(lineLength[kSecondDelayA].mWhole - 1, lineLength[kSecondDelayA].mFraction);
    a = ap[kModulatedB].ProcessAllpass(w + decay * t, m2 + apLength[kModulatedB].mFraction);
    y = read(line[kFirstB], lineLength[kFirstB]);
    line[kFirstB].Write(a);
    mDampingB = (1.0f - damping) * y + damping * mDampingB;
    line[kSecondDelayB].Write(ap[kSecondB].ProcessAllpass(mDampingB, apLength[kSecondB].mFraction));

    outLeft[k] = read(line[kFirstA], tap[0]) + read(line[kFirstA], tap[1]) - read(ap[kSecondA], tap[2]) +
                 read(line[kSecondDelayA], tap[3]) - read(line[kFirstB], tap[4]) - read(ap[kSecondB], tap[5]) -
                 read(line[kSecondDelayB], tap[6]);
    outRight[k] = read(line[kFirstB], tap[7]) + read(line[kFirstB], tap[8]) - read(ap[kSecondB], tap[9]) +
                  read(line[kSecondDelayB], tap[10]) - read(line[kFirstA], tap[11]) - read(ap[kSecondA], tap[12]) -
                  read(line[kSecondDelayA], tap[13]);
}

namespace {

/// DelayLineBase::ReadLinear on a ring.
inline float ReadLinear(const Ring& ring, const PlateReverbCore::Length& length) noexcept
{
    const int32_t newer = ring.Index(length.mWhole);
    const int32_t older = newer == 0 ? ring.mLength - 1 : newer - 1;
    const float a = ring.mData[newer];
    const float b = ring.mData[older];
    return a + length.mFraction * (b - a);
}

} // namespace

void PlateReverbCore::RenderTankGlidingFilled(float* outLeft, float* outRight, uint32_t k, float u, float decay,
                                              float damping, float m1, float m2) noexcept
{
    const float size = mSizeSmoother.Next();
    if (size != mSize)
    {
        mSize = size;
        ApplySize();
    }

    const auto ring = [](auto& line) { return Ring{line.Data(), line.GetLength(), line.GetWritePosition()}; };
    const auto allpass = [this](Ring& line, uint32_t i, float x, float delay) {
        return AllpassModulated(line, mAllpasses[i].mGain, mAllpasses[i].mOffset, x, delay);
    };
    const auto& apLength = mAllpassLength;
    const auto& lineLength = mTankLength;
    const auto& tap = mTapLength;
    Ring in[4] = {ring(mAllpasses[kInput1]), ring(mAllpasses[kInput2]), ring(mAllpasses[kInput3]),
                  ring(mAllpasses[kInput4])};
    Ring modulatedA = ring(mAllpasses[kModulatedA]);
    Ring secondA = ring(mAllpasses[kSecondA]);
    Ring modulatedB = ring(mAllpasses[kModulatedB]);
    Ring secondB = ring(mAllpasses[kSecondB]);
    Ring firstA = ring(mTankDelays[kFirstA]);
    Ring secondDelayA = ring(mTankDelays[kSecondDelayA]);
    Ring firstB = ring(mTankDelays[kFirstB]);
    Ring secondDelayB = ring(mTankDelays[kSecondDelayB]);

    float w = u;
    for (uint32_t i = kInput1; i <= kInput4; ++i)
        w = allpass(in[i], i, w, apLength[i].mFraction);

    const Length feedB{lineLength[kSecondDelayB].mWhole - 1, lineLength[kSecondDelayB].mFraction};
    float t = ReadLinear(secondDelayB, feedB);
    float a = allpass(modulatedA, kModulatedA, w + decay * t, m1 + apLength[kModulatedA].mFraction);
    float y = ReadLinear(firstA, lineLength[kFirstA]);
    firstA.Write(a);
    mDampingA = (1.0f - damping) * y + damping * mDampingA;
    secondDelayA.Write(allpass(secondA, kSecondA, mDampingA, apLength[kSecondA].mFraction));

    const Length feedA{lineLength[kSecondDelayA].mWhole - 1, lineLength[kSecondDelayA].mFraction};
    t = ReadLinear(secondDelayA, feedA);
    a = allpass(modulatedB, kModulatedB, w + decay * t, m2 + apLength[kModulatedB].mFraction);
    y = ReadLinear(firstB, lineLength[kFirstB]);
    firstB.Write(a);
    mDampingB = (1.0f - damping) * y + damping * mDampingB;
    secondDelayB.Write(allpass(secondB, kSecondB, mDampingB, apLength[kSecondB].mFraction));

    outLeft[k] = ReadLinear(firstA, tap[0]) + ReadLinear(firstA, tap[1]) - ReadLinear(secondA, tap[2]) +
                 ReadLinear(secondDelayA, tap[3]) - ReadLinear(firstB, tap[4]) - ReadLinear(secondB, tap[5]) -
                 ReadLinear(secondDelayB, tap[6]);
    outRight[k] = ReadLinear(firstB, tap[7]) + ReadLinear(firstB, tap[8]) - ReadLinear(secondB, tap[9]) +
                  ReadLinear(secondDelayB, tap[10]) - ReadLinear(firstA, tap[11]) - ReadLinear(secondA, tap[12]) -
                  ReadLinear(secondDelayA, tap[13]);

    for (uint32_t i = kInput1; i <= kInput4; ++i)
        mAllpasses[i].SetWritePosition(in[i].mWrite);
    mAllpasses[kModulatedA].SetWritePosition(modulatedA.mWrite);
    mAllpasses[kSecondA].SetWritePosition(secondA.mWrite);
    mAllpasses[kModulatedB].SetWritePosition(modulatedB.mWrite);
    mAllpasses[kSecondB].SetWritePosition(secondB.mWrite);
    mTankDelays[kFirstA].SetWritePosition(firstA.mWrite);
    mTankDelays[kSecondDelayA].SetWritePosition(secondDelayA.mWrite);
    mTankDelays[kFirstB].SetWritePosition(firstB.mWrite);
    mTankDelays[kSecondDelayB].SetWritePosition(secondDelayB.mWrite);
}

} // namespace Norvane::dsp
