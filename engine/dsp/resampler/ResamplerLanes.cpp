// The lane calls of Resampler: several IIR resamplers of one design, one per SIMD lane.
//
// Every lane carries one channel through the same expressions as RunCascadeChunk, in the same
// order, so a lane's floats are the ones the channel's own resampler would compute. The vectors
// are GCC vector types: the four-lane version is SSE2, the eight-lane version is the same template
// inlined into a function built for AVX2 (never FMA, which would round differently).
//
// Samples move between the channels' own buffers and the lanes four at a time: four consecutive
// samples of each channel are loaded and transposed into four vectors of one sample per lane (and
// the reverse on the way out). The last n mod 4 samples go one at a time.
#include "engine/dsp/resampler/Resampler.h"

#include "engine/dsp/CpuFeatures.h"

#include <algorithm>
#include <cstring>

namespace Norvane::dsp {

namespace {

using V4 = float __attribute__((vector_size(16)));
using V8 = float __attribute__((vector_size(32)));
using I4 = int __attribute__((vector_size(16)));

#define NORVANE_LANES_INLINE [[gnu::always_inline]] inline

constexpr uint32_t kSections = Resampler::kLaneSections;
constexpr uint32_t kMaxLanes = 8;

/// One pack of channels for one kernel run. Lanes past mCount repeat lane 0's input and state and
/// are never written back.
struct LanePack
{
    float mK[kSections];
    float mA1[kSections];
    float mA2[kSections];
    float mGain = 0.0f;
    uint32_t mFactor = 1;
    uint32_t mCount = 0;
    const float* mIn[kMaxLanes];
    float* mOut[kMaxLanes];
    Resampler::SectionState* mState[kMaxLanes];
};

NORVANE_LANES_INLINE V4 LoadV4(const float* p) noexcept
{
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

NORVANE_LANES_INLINE void StoreV4(float* p, const V4& v) noexcept
{
    std::memcpy(p, &v, sizeof v);
}

/// Rows r0..r3 of a 4 x 4 block become its columns.
NORVANE_LANES_INLINE void Transpose4(V4& r0, V4& r1, V4& r2, V4& r3) noexcept
{
    const I4 low{0, 4, 1, 5};
    const I4 high{2, 6, 3, 7};
    const I4 first{0, 1, 4, 5};
    const I4 second{2, 3, 6, 7};
    const V4 t0 = __builtin_shuffle(r0, r1, low);
    const V4 t1 = __builtin_shuffle(r2, r3, low);
    const V4 t2 = __builtin_shuffle(r0, r1, high);
    const V4 t3 = __builtin_shuffle(r2, r3, high);
    r0 = __builtin_shuffle(t0, t1, first);
    r1 = __builtin_shuffle(t0, t1, second);
    r2 = __builtin_shuffle(t2, t3, first);
    r3 = __builtin_shuffle(t2, t3, second);
}

/// Four samples from lanes[0..3] at `at` as four vectors x[q] = (lane 0 sample q, lane 1 sample q, ...).
NORVANE_LANES_INLINE void LoadColumns4(const float* const* lanes, std::size_t at, V4 (&x)[4]) noexcept
{
    x[0] = LoadV4(lanes[0] + at);
    x[1] = LoadV4(lanes[1] + at);
    x[2] = LoadV4(lanes[2] + at);
    x[3] = LoadV4(lanes[3] + at);
    Transpose4(x[0], x[1], x[2], x[3]);
}

/// The reverse of LoadColumns4 for the first `count` lanes (at least one).
NORVANE_LANES_INLINE void StoreColumns4(float* const* lanes, uint32_t count, std::size_t at, V4 r0, V4 r1, V4 r2,
                                        V4 r3) noexcept
{
    Transpose4(r0, r1, r2, r3);
    StoreV4(lanes[0] + at, r0);
    if (count > 1)
        StoreV4(lanes[1] + at, r1);
    if (count > 2)
        StoreV4(lanes[2] + at, r2);
    if (count > 3)
        StoreV4(lanes[3] + at, r3);
}

/// Four lanes, SSE2.
struct Lanes4
{
    using V = V4;
    static constexpr uint32_t kWidth = 4;

    NORVANE_LANES_INLINE static void Splat(V& v, float x) noexcept { v = V{x, x, x, x}; }
    NORVANE_LANES_INLINE static void LoadColumns(const float* const* lanes, std::size_t at, V (&x)[4]) noexcept
    {
        LoadColumns4(lanes, at, x);
    }
    NORVANE_LANES_INLINE static void StoreColumns(float* const* lanes, uint32_t count, std::size_t at,
                                                  const V (&v)[4]) noexcept
    {
        StoreColumns4(lanes, count, at, v[0], v[1], v[2], v[3]);
    }
};

/// Eight lanes as two 4 x 4 blocks; built into the AVX2 entry only.
struct Lanes8
{
    using V = V8;
    static constexpr uint32_t kWidth = 8;

    NORVANE_LANES_INLINE static void Splat(V& v, float x) noexcept { v = V{x, x, x, x, x, x, x, x}; }
    NORVANE_LANES_INLINE static void LoadColumns(const float* const* lanes, std::size_t at, V (&x)[4]) noexcept
    {
        V4 a[4], b[4];
        LoadColumns4(lanes, at, a);
        LoadColumns4(lanes + 4, at, b);
        for (uint32_t q = 0; q < 4; ++q)
            x[q] = __builtin_shufflevector(a[q], b[q], 0, 1, 2, 3, 4, 5, 6, 7);
    }
    NORVANE_LANES_INLINE static void StoreColumns(float* const* lanes, uint32_t count, std::size_t at,
                                                  const V (&v)[4]) noexcept
    {
        StoreColumns4(lanes, std::min<uint32_t>(count, 4), at, __builtin_shufflevector(v[0], v[0], 0, 1, 2, 3),
                      __builtin_shufflevector(v[1], v[1], 0, 1, 2, 3), __builtin_shufflevector(v[2], v[2], 0, 1, 2, 3),
                      __builtin_shufflevector(v[3], v[3], 0, 1, 2, 3));
        if (count > 4)
            StoreColumns4(lanes + 4, count - 4, at, __builtin_shufflevector(v[0], v[0], 4, 5, 6, 7),
                          __builtin_shufflevector(v[1], v[1], 4, 5, 6, 7),
                          __builtin_shufflevector(v[2], v[2], 4, 5, 6, 7),
                          __builtin_shufflevector(v[3], v[3], 4, 5, 6, 7));
    }
};

/// One oversampled step through the eight sections (RunCascadeChunk's expressions).
template <typename V>
NORVANE_LANES_INLINE void CascadeStep(V& v, V (&s1)[kSections], V (&s2)[kSections], const V (&k)[kSections],
                                      const V (&a1)[kSections], const V (&a2)[kSections]) noexcept
{
#pragma GCC unroll 8
    for (uint32_t s = 0; s < kSections; ++s)
    {
        const V y = v + s1[s];
        s1[s] = k[s] * v - a1[s] * y + s2[s];
        s2[s] = v - a2[s] * y;
        v = y;
    }
}

/// n base-rate samples of every lane of the pack; Factor 0 takes the pack's factor at run time.
template <typename Ops, bool Up, uint32_t Factor>
NORVANE_LANES_INLINE void CascadeLanes(const LanePack& p, uint32_t n) noexcept
{
    using V = typename Ops::V;
    constexpr uint32_t W = Ops::kWidth;
    V s1[kSections], s2[kSections], k[kSections], a1[kSections], a2[kSections];
    for (uint32_t s = 0; s < kSections; ++s)
    {
        for (uint32_t l = 0; l < W; ++l)
        {
            s1[s][l] = p.mState[l][s].mS1;
            s2[s][l] = p.mState[l][s].mS2;
        }
        Ops::Splat(k[s], p.mK[s]);
        Ops::Splat(a1[s], p.mA1[s]);
        Ops::Splat(a2[s], p.mA2[s]);
    }
    V gain, zero;
    Ops::Splat(gain, p.mGain);
    Ops::Splat(zero, 0.0f);
    const uint32_t L = Factor != 0 ? Factor : p.mFactor;

    uint32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        if constexpr (Up)
        {
            V x[4];
            Ops::LoadColumns(p.mIn, i, x);
            V pending[4];
            uint32_t filled = 0;
            for (uint32_t q = 0; q < 4; ++q)
            {
                for (uint32_t j = 0; j < L; ++j)
                {
                    // Zero-stuffing: only the first of each group carries the input.
                    V v = j == 0 ? x[q] * gain : zero;
                    CascadeStep(v, s1, s2, k, a1, a2);
                    pending[filled] = v;
                    if (++filled == 4)
                    {
                        Ops::StoreColumns(p.mOut, p.mCount, static_cast<std::size_t>(i + q) * L + j - 3, pending);
                        filled = 0;
                    }
                }
            }
        }
        else
        {
            V kept[4];
            for (uint32_t g = 0; g < L; ++g)
            {
                V x[4];
                Ops::LoadColumns(p.mIn, static_cast<std::size_t>(i) * L + 4 * g, x);
                for (uint32_t r = 0; r < 4; ++r)
                {
                    V v = x[r] * gain;
                    CascadeStep(v, s1, s2, k, a1, a2);
                    // The first of each group of L is kept.
                    const uint32_t t = 4 * g + r;
                    if (t % L == 0)
                        kept[t / L] = v;
                }
            }
            Ops::StoreColumns(p.mOut, p.mCount, i, kept);
        }
    }
    for (; i < n; ++i)
    {
        for (uint32_t j = 0; j < L; ++j)
        {
            const std::size_t at = Up ? i : static_cast<std::size_t>(i) * L + j;
            V v = zero;
            if (!Up || j == 0)
            {
                V x;
                for (uint32_t l = 0; l < W; ++l)
                    x[l] = p.mIn[l][at];
                v = x * gain;
            }
            CascadeStep(v, s1, s2, k, a1, a2);
            if (Up)
                for (uint32_t l = 0; l < p.mCount; ++l)
                    p.mOut[l][static_cast<std::size_t>(i) * L + j] = v[l];
            else if (j == 0)
                for (uint32_t l = 0; l < p.mCount; ++l)
                    p.mOut[l][i] = v[l];
        }
    }

    for (uint32_t s = 0; s < kSections; ++s)
    {
        for (uint32_t l = 0; l < p.mCount; ++l)
        {
            p.mState[l][s].mS1 = s1[s][l];
            p.mState[l][s].mS2 = s2[s][l];
        }
    }
}

template <typename Ops, bool Up>
NORVANE_LANES_INLINE void RunPack(const LanePack& p, uint32_t n) noexcept
{
    // The engine's voices resample by two; other factors take the general loop.
    if (p.mFactor == 2)
        CascadeLanes<Ops, Up, 2>(p, n);
    else
        CascadeLanes<Ops, Up, 0>(p, n);
}

void RunPack4(const LanePack& p, uint32_t n, bool up) noexcept
{
    if (up)
        RunPack<Lanes4, true>(p, n);
    else
        RunPack<Lanes4, false>(p, n);
}

__attribute__((target("avx2"))) void RunPack8(const LanePack& p, uint32_t n, bool up) noexcept
{
    if (up)
        RunPack<Lanes8, true>(p, n);
    else
        RunPack<Lanes8, false>(p, n);
}

bool SameBits(float a, float b) noexcept
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

bool Resampler::SharesLanesWith(const Resampler& other) const noexcept
{
    if (!RunsInLanes() || !other.RunsInLanes() || mFactor != other.mFactor || !SameBits(mGain, other.mGain) ||
        !SameBits(mUpGain, other.mUpGain))
        return false;
    for (uint32_t s = 0; s < kLaneSections; ++s)
    {
        if (!SameBits(mNumerator[s], other.mNumerator[s]) || !SameBits(mDenominator[s].mA1, other.mDenominator[s].mA1) ||
            !SameBits(mDenominator[s].mA2, other.mDenominator[s].mA2))
            return false;
    }
    return true;
}

template <bool Up>
void Resampler::RunLanes(Resampler* const* resamplers, const float* const* in, float* const* out, uint32_t count,
                         uint32_t n) noexcept
{
    if (count == 0 || n == 0)
        return;
    const bool wide = UseAvx2();
    const Resampler& design = *resamplers[0];
    LanePack pack;
    for (uint32_t s = 0; s < kLaneSections; ++s)
    {
        pack.mK[s] = design.mNumerator[s];
        pack.mA1[s] = design.mDenominator[s].mA1;
        pack.mA2[s] = design.mDenominator[s].mA2;
    }
    pack.mGain = Up ? design.mUpGain : design.mGain;
    pack.mFactor = design.mFactor;

    for (uint32_t start = 0; start < count;)
    {
        const uint32_t remaining = count - start;
        if (remaining == 1)
        {
            // One channel alone gains nothing from the lanes.
            if constexpr (Up)
                resamplers[start]->Upsample(in[start], out[start], n);
            else
                resamplers[start]->Downsample(in[start], out[start], n);
            return;
        }
        const uint32_t width = wide && remaining > 4 ? 8 : 4;
        pack.mCount = std::min(width, remaining);
        for (uint32_t l = 0; l < width; ++l)
        {
            const uint32_t c = start + (l < pack.mCount ? l : 0);
            pack.mIn[l] = in[c];
            pack.mOut[l] = out[c];
            Resampler& resampler = *resamplers[c];
            pack.mState[l] = Up ? resampler.mUpState.data() : resampler.mDownState.data();
        }
        if (width == 8)
            RunPack8(pack, n, Up);
        else
            RunPack4(pack, n, Up);
        start += pack.mCount;
    }
}

void Resampler::UpsampleLanes(Resampler* const* resamplers, const float* const* in, float* const* out, uint32_t count,
                              uint32_t n) noexcept
{
    RunLanes<true>(resamplers, in, out, count, n);
}

void Resampler::DownsampleLanes(Resampler* const* resamplers, const float* const* in, float* const* out,
                                uint32_t count, uint32_t n) noexcept
{
    RunLanes<false>(resamplers, in, out, count, n);
}

} // namespace Norvane::dsp
