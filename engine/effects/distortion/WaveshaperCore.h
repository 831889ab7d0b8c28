// WaveshaperCore: the signal path of the waveshaper (distortion type 3) without its parameters.
//
// The driven signal goes into a cubic soft clipper that saturates at +-1, f(y) = 1.5 y - 0.5 y^3
// (sign(y) beyond +-1), run at twice the sample rate (ShaperOversampler) and anti-aliased with its
// antiderivative: the quotient (F(y) - F(p)) / (y - p) of the current and the previous curve input,
// or f at their midpoint when they are closer than 0.0001. An envelope of the driven signal feeds
// the module's "Overload" indicator, and a polynomial in the drive gives the automatic level
// compensation.
//
// The owning module computes the per-sample drive, wet, output-gain and compensation buffers and
// calls ProcessChannel for each processed channel. One envelope serves the whole module: it runs
// through channel 0's block and continues through channel 1's.
// Init may be called on any thread before processing; everything else is audio-thread code that
// allocates nothing and never throws.
#pragma once

#include "engine/effects/distortion/ShaperOversampler.h"

#include <cstdint>

namespace Norvane::dsp {

class WaveshaperCore
{
public:
    static constexpr float kAntiAliasThreshold = 0.0001f;

    /// The clipper curve f.
    static float Curve(float y) noexcept;
    /// Its antiderivative F (continuous, F(0) = 0).
    static double Antiderivative(double y) noexcept;
    /// Automatic compensation in dB for a drive of driveDb: -2.939394 dB at 0 dB, about -13.25 at 48.
    static float CompensationDb(float driveDb) noexcept;

    /// One anti-aliased clipper step with the channel's previous input; updates it.
    float Clip(int channel, float y) noexcept;

    /// Envelope coefficients for the sample rate (a 50 rad/s one-pole follower).
    void Init(float sampleRate) noexcept;
    /// Filters, anti-aliasing memories and the envelope to rest.
    void Clear() noexcept;

    /// out[i] = wet_i w_i outGain_i comp_i + (1 - wet_i) x_i, w_i the shaped sample of drive_i x_i.
    /// out may equal in. Advances the shared envelope.
    void ProcessChannel(int channel, const float* in, float* out, uint32_t n, const float* drive, const float* wet,
                        const float* outGain, const float* comp) noexcept;

    /// The envelope's last output (the owner compares it with 0.25 for "Overload").
    float GetEnvelope() const noexcept { return mEnvelope; }

    bool mAntiAliasing = true;

private:
    ShaperOversampler mOversampler[2];
    float mPrevious[2] = {0.0f, 0.0f};
    float mEnvG = 0.0f;
    float mEnvK = 0.0f;
    float mEnvelope = 0.0f;
    float mEnvState = 0.0f;
};

} // namespace Norvane::dsp
