// Resampler: integer-factor up- and down-sampling of one channel, with one of two filter kinds.
//
//   kind 0  IIR: a cascade of second-order sections (numerator 1, k, 1) from the engine's
//           oversampling designs (a 16th-order low-pass with unity gain at DC). Upsampling
//           zero-stuffs with the gain x L and filters; downsampling filters every sample (scaled by
//           the gain) and keeps the first of each group of L.
//   kind 1  polyphase FIR: a linear-phase low-pass of 48 x L + 1 taps; the interpolator runs L
//           sub-filters on the base-rate history, the decimator one dot product per output.
//           A factor without a kernel uses the single tap {1}, a plain copy at L = 1.
// Both kinds keep the filtered samples at positions 0, L, 2L, ... of the oversampled stream.
//
// One resampler serves one channel in both directions (separate states). The factor is fixed at
// construction (at most 32; a larger factor is built as 32); to change it, build a new one.
// Capacity is the largest base-rate block a call passes; longer calls are split internally (the
// FIR kind's histories are sized by it; the IIR kind needs no buffers).
//
// Several IIR resamplers of one design (SharesLanesWith), each on its own channel, can run side by
// side with UpsampleLanes / DownsampleLanes: one resampler per SIMD lane (four with SSE2, eight with
// AVX2 where UseAvx2 allows), so that one step of the cascade serves every channel. Each lane does
// its own resampler's operations in its own order, so every channel gets the bits its own
// Upsample / Downsample would give, and only the resamplers passed in change state.
//
// Threading and real time: construction, ConfigureFir and copies allocate (Prepare time);
// Reset, Upsample, Downsample and the lane calls allocate nothing, take no lock and never throw.
// The IIR designs and FIR kernels are read from the engine tables (BuildEngineTables must have
// run; before that the resampler is silent).
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/tables/IIRDesign.h"

#include <cstdint>
#include <vector>

namespace Norvane::dsp {

class Resampler
{
public:
    static constexpr int32_t kKindIIR = 0;
    static constexpr int32_t kKindFIR = 1;
    static constexpr uint32_t kMaxFactor = 32;
    /// Sections of the IIR designs that run in lanes (the engine's 16th-order oversampling designs).
    static constexpr uint32_t kLaneSections = 8;

    /// One second-order section's two states (transposed direct form II).
    struct SectionState
    {
        float mS1 = 0.0f;
        float mS2 = 0.0f;
    };

    /// Factor min(factor, 32); kind 0 takes the table's IIR design, kind 1 its FIR kernel.
    Resampler(uint32_t factor, int32_t kind, uint32_t capacity);
    /// Kind 0 with the caller's own design.
    Resampler(uint32_t factor, const IIRDesign& design);

    /// Sets the FIR interpolator and decimator up for the coefficients (kind 1).
    void ConfigureFir(const std::vector<float>& coefficients, uint32_t factor, uint32_t capacity);
    /// All filter states and histories to zero.
    void Reset() noexcept;
    /// n base-rate samples in, n x factor out. Audio thread.
    void Upsample(const float* in, float* out, uint32_t n) noexcept;
    /// n x factor oversampled samples in, n out. Audio thread.
    void Downsample(const float* in, float* out, uint32_t n) noexcept;

    /// True for the IIR kind with kLaneSections sections: the resamplers the lane calls take.
    bool RunsInLanes() const noexcept { return mKind == kKindIIR && mSectionCount == kLaneSections; }
    /// Both run in lanes with the same factor, gains and coefficients (compared bit for bit).
    bool SharesLanesWith(const Resampler& other) const noexcept;

    /// Upsamples count channels at once: resamplers[c] takes n samples from in[c] and writes
    /// n x factor samples to out[c], exactly as resamplers[c]->Upsample(in[c], out[c], n). Every
    /// resampler must share lanes with resamplers[0]. Audio thread.
    static void UpsampleLanes(Resampler* const* resamplers, const float* const* in, float* const* out, uint32_t count,
                              uint32_t n) noexcept;
    /// Downsamples count channels at once (n x factor samples in, n out), as Downsample does each. Audio thread.
    static void DownsampleLanes(Resampler* const* resamplers, const float* const* in, float* const* out,
                                uint32_t count, uint32_t n) noexcept;

    uint32_t GetFactor() const noexcept { return mFactor; }
    int32_t GetKind() const noexcept { return mKind; }
    /// Delay of an up/down round trip in base-rate samples.
    int32_t GetLatency() const noexcept { return mLatency; }
    uint32_t GetSectionCount() const noexcept { return mSectionCount; }
    float GetGain() const noexcept { return mGain; }

private:
    struct SectionCoefficients
    {
        float mA1 = 0.0f;
        float mA2 = 0.0f;
    };
    template <bool Up>
    static void RunLanes(Resampler* const* resamplers, const float* const* in, float* const* out, uint32_t count,
                         uint32_t n) noexcept;

    void SetDesign(const IIRDesign& design);
    float RunCascade(float v, std::vector<SectionState>& state) const noexcept;
    /// The IIR kind over a whole chunk with a fixed number of sections, the states held in
    /// registers for the chunk (RunCascade's arithmetic, step for step).
    template <uint32_t Sections, bool Up>
    void RunCascadeChunk(const float* in, float* out, uint32_t n, std::vector<SectionState>& state) const noexcept;
    void UpsampleChunk(const float* in, float* out, uint32_t n) noexcept;
    void DownsampleChunk(const float* in, float* out, uint32_t n) noexcept;

    uint32_t mFactor = 1;
    int32_t mKind = kKindIIR;
    int32_t mLatency = 0;
    float mGain = 0.0f;
    float mUpGain = 0.0f;
    std::vector<float> mNumerator;
    std::vector<SectionCoefficients> mDenominator;
    std::vector<SectionState> mUpState;
    std::vector<SectionState> mDownState;
    uint32_t mSectionCount = 0;
    uint32_t mCapacity = 0;  ///< base-rate samples per internal chunk (FIR kind)

    // Polyphase interpolator: L sub-filters of mPhaseLength taps each, every one stored reversed
    // (oldest sample first) so that a phase is one dot product with the history window.
    uint32_t mPhaseLength = 0;
    BlockBufferArray mPhases;          ///< L x mPhaseLength
    BlockBufferArray mUpHistory;       ///< mPhaseLength - 1 kept samples, then one chunk
    // Decimator: the taps reversed, zero-padded at the front to a multiple of 4.
    uint32_t mDecimatorLength = 0;
    BlockBufferArray mDecimatorTaps;   ///< mDecimatorLength
    BlockBufferArray mDownHistory;     ///< mDecimatorLength - 1 kept samples, then one chunk x L
};

} // namespace Norvane::dsp
