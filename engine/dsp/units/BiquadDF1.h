// BiquadDF1: a second-order IIR section in direct form I, float, as the engine's effect units
// use it (super unison's pre/post filters, the band splitter's crossovers).
//
//     y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2,  then x2 = x1, x1 = x, y2 = y1, y1 = y
//
// Coefficients are shared by value; each channel keeps its own BiquadState. Real time: inline,
// allocation-free, never throws.
#pragma once

namespace Norvane::dsp {

struct BiquadCoefficients
{
    float mB0 = 1.0f;
    float mB1 = 0.0f;
    float mB2 = 0.0f;
    float mA1 = 0.0f;
    float mA2 = 0.0f;
};

struct BiquadState
{
    float mX1 = 0.0f;
    float mX2 = 0.0f;
    float mY1 = 0.0f;
    float mY2 = 0.0f;

    void Clear() noexcept { *this = BiquadState{}; }

    float Process(const BiquadCoefficients& c, float x) noexcept
    {
        const float y = c.mB0 * x + c.mB1 * mX1 + c.mB2 * mX2 - c.mA1 * mY1 - c.mA2 * mY2;
        mX2 = mX1;
        mX1 = x;
        mY2 = mY1;
        mY1 = y;
        return y;
    }
};

} // namespace Norvane::dsp
