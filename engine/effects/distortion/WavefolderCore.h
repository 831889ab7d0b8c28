// WavefolderCore: the signal path of the wavefolder (distortion type 9) without its parameters.
//
// The driven signal is folded back into [-1, 1] by a sine law, sin(pi/2 x), or a triangle law of
// period 4 that equals x on [-1, 1]. The triangle law can be anti-aliased with its antiderivative
// (computed in double precision), and either law can run at twice the rate (ShaperOversampler).
// An overload is flagged when a value entering the fold exceeds +-1. Tabulated compensations (one
// per law, 42 entries from -60 to +63 dB drive in 3 dB steps) keep the level roughly constant.
//
// The owning module fills the per-sample drive (linear), drive^(1/4) and its inverse, wet,
// output-gain and compensation buffers and calls ProcessChannel per channel. The feedback input and
// output are optional: a null pointer leaves that path out.
// Real time: no allocation, never throws.
#pragma once

#include "engine/effects/distortion/ShaperOversampler.h"

#include <cstdint>

namespace Norvane::dsp {

class WavefolderCore
{
public:
    static constexpr int kTableSize = 42;
    static constexpr float kAntiAliasThreshold = 0.0001f;

    /// sin(1.5707964 x).
    static float SineFold(float x) noexcept;
    /// The triangle of period 4 and amplitude 1 that equals x on [-1, 1].
    static float TriangleFold(float x) noexcept;
    /// Antiderivative of TriangleFold, continuous.
    static double TriangleAntiderivative(double x) noexcept;
    /// The anti-aliased triangle law for input x after p (both clamped to +-998).
    static float TriangleFoldAntiAliased(float x, float p) noexcept;
    /// Compensation in dB for a drive of driveDb and the sine or triangle law; linear interpolation
    /// in the table, held at its first and last entries outside -60 .. +63 dB.
    static float CompensationDb(bool sineLaw, float driveDb) noexcept;

    void Clear() noexcept;

    /// Folds drive_i quarter_i x_i (+ feedbackIn_i) and mixes
    /// out_i = wet_i / quarter_i outGain_i comp_i fold_i + (1 - wet_i) x_i; feedbackOut gets fold_i.
    /// Sets mOverload when a fold input exceeded +-1. out may equal in.
    void ProcessChannel(int channel, const float* in, const float* feedbackIn, float* out, float* feedbackOut,
                        uint32_t n, const float* drive, const float* quarter, const float* inverseQuarter,
                        const float* wet, const float* outGain, const float* comp) noexcept;

    bool mSineLaw = true;
    bool mOversampling = true;
    bool mAntiAliasing = true;
    bool mOverload = false;

private:
    float Fold(int channel, float x) noexcept;

    ShaperOversampler mOversampler[2];
    float mPrevious[2] = {0.0f, 0.0f};
};

} // namespace Norvane::dsp
