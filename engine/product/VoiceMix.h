// VoiceMix: the per-voice signal routines of the product's block: the one-pole high-passes that take
// the DC off a voice, the VCA that the first envelope drives, the unison spread gains and the mix of
// one voice into the stereo bus with its pan and level ramps.
//
// The pan law is the sine/cosine law over 0 .. pi/2 (left cos, right sin); the sine and cosine are
// single-precision minimax polynomials (the common Cephes sinf/cosf coefficients) on [0, pi/4]
// with the quadrant folded, accurate to about 1e-7 on the pan range.
//
// Everything here is plain arithmetic on caller-owned buffers: real-time safe, no allocation.
#pragma once

#include <cstdint>

namespace Norvane::Processor {

/// Coefficients of a first-order DC-blocking high-pass y = b0 x + s, s' = b1 x - a1 y.
struct OnePoleHighPass
{
    float mB0 = 1.0f;
    float mB1 = -1.0f;
    float mA1 = 0.0f;

    /// Corner at omega / fs radians per sample, u = tan(omega / fs), computed in single precision.
    static OnePoleHighPass FromAngle(float omegaOverFs) noexcept;
    /// The same, computed in double precision and stored in single precision.
    static OnePoleHighPass FromAngleDouble(double omegaOverFs) noexcept;

    /// Filters n samples in place with the state s.
    void Run(float* samples, uint32_t n, float& state) const noexcept;
    /// Run on each of `count` buffers in place, buffer k with the state *states1[k], followed by a
    /// second pass with *states2[k] when states2 is not null (two of these filters in series). The
    /// same bits as Run buffer by buffer; four buffers at a time share one vector, so their
    /// recursions overlap.
    void RunBuffers(float* const* buffers, float* const* states1, float* const* states2, uint32_t count,
                    uint32_t n) const noexcept;
};

/// The VCA: g = max(0, (e - 0.0245) x 1.0251154) per sample; the gains go to gains, the audio is
/// multiplied by them.
void ApplyVoiceVca(const float* envelope, float* gains, float* audio, uint32_t n) noexcept;

/// The VCA gain of one envelope value.
inline float VcaGain(float envelope) noexcept
{
    const float g = (envelope - 0.0245f) * 1.0251154f;
    return g > 0.0f ? g : 0.0f;
}

/// Stereo gains of the n voices of a unison group spread by s (0 .. 1): voice 0 is centred when n
/// is odd; the pairs move outwards by 2s / (n - 1) each, the first voice of a pair to the left
/// (1 + a, 1 - a), the second to the right (1 - a, 1 + a). n of 0 or 1 gives (1, 1).
void ComputeUnisonSpreadGains(uint32_t n, float spread, float* left, float* right) noexcept;

/// Single-precision sine and cosine of an angle in [0, pi/2].
float PanSin(float theta) noexcept;
float PanCos(float theta) noexcept;

/// bus += pan-law x unison gain x voice x level, per sample: left uses cos(pan[i]), right
/// sin(pan[i]). level and pan are per-sample ramps (radians for pan). n is a multiple of 4.
void MixVoiceIntoBus(float unisonLeft, float unisonRight, const float* voice, float* busLeft, float* busRight,
                     const float* level, const float* pan, uint32_t n) noexcept;

/// The same with a constant level and pan angle.
void MixVoiceIntoBusConstant(float unisonLeft, float unisonRight, const float* voice, float* busLeft,
                             float* busRight, float level, float pan, uint32_t n) noexcept;

} // namespace Norvane::Processor
