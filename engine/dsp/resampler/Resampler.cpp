#include "engine/dsp/resampler/Resampler.h"

#include "engine/tables/ResamplerTables.h"

#include <algorithm>
#include <cstring>

namespace Norvane::dsp {

namespace {

uint32_t RoundUpTo(uint32_t value, uint32_t multiple) noexcept
{
    return (value + multiple - 1) / multiple * multiple;
}

/// Four partial sums so that the loop vectorises without reassociating float additions.
float Dot(const float* a, const float* b, uint32_t n) noexcept
{
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
    for (uint32_t k = 0; k < n; k += 4)
    {
        s0 += a[k] * b[k];
        s1 += a[k + 1] * b[k + 1];
        s2 += a[k + 2] * b[k + 2];
        s3 += a[k + 3] * b[k + 3];
    }
    return (s0 + s1) + (s2 + s3);
}

const IIRDesign& TableIIRDesign(uint32_t factor)
{
    static const IIRDesign silent{};
    return ResamplerIIRDesigns.IsBuilt() ? FindResamplerIIRDesign(factor) : silent;
}

const std::vector<float>& TableFIRKernel(uint32_t factor)
{
    static const std::vector<float> single{1.0f};
    return ResamplerFIRKernels.IsBuilt() ? FindResamplerFIRKernel(factor) : single;
}

} // namespace

Resampler::Resampler(uint32_t factor, int32_t kind, uint32_t capacity)
    : mFactor(std::clamp<uint32_t>(factor, 1, kMaxFactor)), mKind(kind), mCapacity(std::max<uint32_t>(capacity, 1))
{
    if (kind == kKindFIR)
        ConfigureFir(TableFIRKernel(mFactor), mFactor, capacity);
    else
        SetDesign(TableIIRDesign(mFactor));
}

Resampler::Resampler(uint32_t factor, const IIRDesign& design)
    : mFactor(std::clamp<uint32_t>(factor, 1, kMaxFactor)), mKind(kKindIIR), mCapacity(1)
{
    SetDesign(design);
}

void Resampler::SetDesign(const IIRDesign& design)
{
    mKind = kKindIIR;
    mGain = design.mGain;
    mUpGain = design.mGain * static_cast<float>(mFactor);
    mLatency = design.mLatency;
    mSectionCount = static_cast<uint32_t>(
        std::min<std::size_t>({static_cast<std::size_t>(std::max(design.mSectionCount, 0)), design.mNumeratorB1.size(),
                               design.mDenominatorA.size() / 2}));
    mNumerator.assign(design.mNumeratorB1.begin(), design.mNumeratorB1.begin() + mSectionCount);
    mDenominator.resize(mSectionCount);
    for (uint32_t s = 0; s < mSectionCount; ++s)
        mDenominator[s] = {design.mDenominatorA[2 * s], design.mDenominatorA[2 * s + 1]};
    mUpState.assign(mSectionCount, SectionState{});
    mDownState.assign(mSectionCount, SectionState{});
}

void Resampler::ConfigureFir(const std::vector<float>& coefficients, uint32_t factor, uint32_t capacity)
{
    mKind = kKindFIR;
    mFactor = std::clamp<uint32_t>(factor, 1, kMaxFactor);
    mCapacity = std::max<uint32_t>(capacity, 1);
    const uint32_t taps = static_cast<uint32_t>(coefficients.size());
    const uint32_t L = mFactor;
    mLatency = taps > 0 ? static_cast<int32_t>((taps - 1) / L) : 0;

    // Interpolator: coefficient t belongs to phase t mod L at position t / L.
    const uint32_t padded = RoundUpTo(std::max<uint32_t>(taps, 4), L);
    mPhaseLength = RoundUpTo(padded / L, 4);
    mPhases.assign(static_cast<std::size_t>(L) * mPhaseLength, 0.0f);
    for (uint32_t t = 0; t < taps; ++t)
    {
        const uint32_t phase = t % L;
        const uint32_t position = t / L;
        mPhases[static_cast<std::size_t>(phase) * mPhaseLength + (mPhaseLength - 1 - position)] = coefficients[t];
    }
    mUpHistory.assign(mPhaseLength - 1 + mCapacity, 0.0f);

    // Decimator: the taps reversed, so that the window ending at the current sample is one dot product.
    mDecimatorLength = RoundUpTo(std::max<uint32_t>(taps, 1), 4);
    mDecimatorTaps.assign(mDecimatorLength, 0.0f);
    for (uint32_t t = 0; t < taps; ++t)
        mDecimatorTaps[mDecimatorLength - 1 - t] = coefficients[t];
    mDownHistory.assign(mDecimatorLength - 1 + static_cast<std::size_t>(mCapacity) * L, 0.0f);
}

void Resampler::Reset() noexcept
{
    std::fill(mUpState.begin(), mUpState.end(), SectionState{});
    std::fill(mDownState.begin(), mDownState.end(), SectionState{});
    std::fill(mUpHistory.begin(), mUpHistory.end(), 0.0f);
    std::fill(mDownHistory.begin(), mDownHistory.end(), 0.0f);
}

float Resampler::RunCascade(float v, std::vector<SectionState>& state) const noexcept
{
    // Transposed direct form II, numerator 1 + k z^-1 + z^-2.
    for (uint32_t s = 0; s < mSectionCount; ++s)
    {
        SectionState& st = state[s];
        const SectionCoefficients& a = mDenominator[s];
        const float y = v + st.mS1;
        st.mS1 = mNumerator[s] * v - a.mA1 * y + st.mS2;
        st.mS2 = v - a.mA2 * y;
        v = y;
    }
    return v;
}

void Resampler::Upsample(const float* in, float* out, uint32_t n) noexcept
{
    if (mKind != kKindFIR)
    {
        UpsampleChunk(in, out, n);
        return;
    }
    while (n > 0)
    {
        const uint32_t chunk = std::min(n, mCapacity);
        UpsampleChunk(in, out, chunk);
        in += chunk;
        out += static_cast<std::size_t>(chunk) * mFactor;
        n -= chunk;
    }
}

void Resampler::Downsample(const float* in, float* out, uint32_t n) noexcept
{
    if (mKind != kKindFIR)
    {
        DownsampleChunk(in, out, n);
        return;
    }
    while (n > 0)
    {
        const uint32_t chunk = std::min(n, mCapacity);
        DownsampleChunk(in, out, chunk);
        in += static_cast<std::size_t>(chunk) * mFactor;
        out += chunk;
        n -= chunk;
    }
}

template <uint32_t Sections, bool Up>
void Resampler::RunCascadeChunk(const float* in, float* out, uint32_t n, std::vector<SectionState>& state) const noexcept
{
    // Kept in locals, the section states stay in registers across samples instead of making a
    // round trip through memory on every section of every sample.
    float s1[Sections], s2[Sections], k[Sections], a1[Sections], a2[Sections];
    for (uint32_t s = 0; s < Sections; ++s)
    {
        s1[s] = state[s].mS1;
        s2[s] = state[s].mS2;
        k[s] = mNumerator[s];
        a1[s] = mDenominator[s].mA1;
        a2[s] = mDenominator[s].mA2;
    }
    const uint32_t L = mFactor;
    const float gain = Up ? mUpGain : mGain;
    for (uint32_t i = 0; i < n; ++i)
    {
        for (uint32_t j = 0; j < L; ++j)
        {
            // Upsampling zero-stuffs: only the first of each group carries the input.
            float v = Up ? (j == 0 ? in[i] * gain : 0.0f) : in[static_cast<std::size_t>(i) * L + j] * gain;
#pragma GCC unroll 16
            for (uint32_t s = 0; s < Sections; ++s)
            {
                const float y = v + s1[s];
                s1[s] = k[s] * v - a1[s] * y + s2[s];
                s2[s] = v - a2[s] * y;
                v = y;
            }
            if (Up)
                out[static_cast<std::size_t>(i) * L + j] = v;
            else if (j == 0)
                out[i] = v;
        }
    }
    for (uint32_t s = 0; s < Sections; ++s)
    {
        state[s].mS1 = s1[s];
        state[s].mS2 = s2[s];
    }
}

void Resampler::UpsampleChunk(const float* in, float* out, uint32_t n) noexcept
{
    const uint32_t L = mFactor;
    if (mKind != kKindFIR)
    {
        // The engine's oversampling designs are 16th order: eight sections.
        if (mSectionCount == 8)
        {
            RunCascadeChunk<8, true>(in, out, n, mUpState);
            return;
        }
        for (uint32_t i = 0; i < n; ++i)
        {
            out[static_cast<std::size_t>(i) * L] = RunCascade(in[i] * mUpGain, mUpState);
            for (uint32_t j = 1; j < L; ++j)
                out[static_cast<std::size_t>(i) * L + j] = RunCascade(0.0f, mUpState);
        }
        return;
    }
    // Polyphase: out[iL + j] = L x sum over m of c[j + Lm] x[i - m].
    const uint32_t kept = mPhaseLength - 1;
    std::memcpy(mUpHistory.data() + kept, in, sizeof(float) * n);
    const float scale = static_cast<float>(L);
    for (uint32_t i = 0; i < n; ++i)
    {
        const float* window = mUpHistory.data() + i;
        for (uint32_t j = 0; j < L; ++j)
            out[static_cast<std::size_t>(i) * L + j] =
                scale * Dot(mPhases.data() + static_cast<std::size_t>(j) * mPhaseLength, window, mPhaseLength);
    }
    std::memmove(mUpHistory.data(), mUpHistory.data() + n, sizeof(float) * kept);
}

void Resampler::DownsampleChunk(const float* in, float* out, uint32_t n) noexcept
{
    const uint32_t L = mFactor;
    if (mKind != kKindFIR)
    {
        if (mSectionCount == 8)
        {
            RunCascadeChunk<8, false>(in, out, n, mDownState);
            return;
        }
        for (uint32_t i = 0; i < n; ++i)
        {
            const float* group = in + static_cast<std::size_t>(i) * L;
            out[i] = RunCascade(group[0] * mGain, mDownState);
            for (uint32_t j = 1; j < L; ++j)
                RunCascade(group[j] * mGain, mDownState);
        }
        return;
    }
    // out[i] = sum over t of c[t] u[iL - t]: the window of mDecimatorLength samples ending at iL.
    const uint32_t kept = mDecimatorLength - 1;
    const std::size_t total = static_cast<std::size_t>(n) * L;
    std::memcpy(mDownHistory.data() + kept, in, sizeof(float) * total);
    for (uint32_t i = 0; i < n; ++i)
        out[i] = Dot(mDecimatorTaps.data(), mDownHistory.data() + static_cast<std::size_t>(i) * L, mDecimatorLength);
    std::memmove(mDownHistory.data(), mDownHistory.data() + total, sizeof(float) * kept);
}

} // namespace Norvane::dsp
