#include "engine/effects/distortion/MultiDistCurves.h"

#include "basictools/math/mapping/InterpolateCurve.h"

#include <array>
#include <initializer_list>
#include <cmath>
#include <limits>

namespace Norvane::dsp::MultiDistCurves {

namespace {

using Norvane::MappingTools::InterpolateCurve;

float Seg(float x0, float y0, float x1, float y1, float c, float x) noexcept
{
    return InterpolateCurve(x0, y0, x1, y1, x, c);
}

float Sign(float x) noexcept
{
    return x >= 0.0f ? 1.0f : -1.0f;
}

// A curve drawn as consecutive segments: constant mLow below the first breakpoint, segment j on
// [x0_j, x1_j), constant mHigh from the last breakpoint on. Odd curves list only a >= 0 and are
// mirrored. The antiderivative adds up the segment integrals from the first breakpoint.
struct Segment
{
    float mX0, mY0, mX1, mY1, mC;
};

constexpr int kMaxSegments = 12;

struct SegmentCurve
{
    bool mOdd = true;
    float mLow = 0.0f;
    float mHigh = 1.0f;
    int mCount = 0;
    Segment mSegments[kMaxSegments] = {};
    double mOffsets[kMaxSegments + 1] = {};  ///< integral from the first breakpoint to each segment start

    float Evaluate(float x) const noexcept
    {
        if (mOdd)
            return Sign(x) * EvaluateOneSided(std::fabs(x));
        return EvaluateOneSided(x);
    }

    float EvaluateOneSided(float x) const noexcept
    {
        if (x < mSegments[0].mX0)
            return mLow;
        for (int j = 0; j < mCount; ++j)
        {
            const Segment& s = mSegments[j];
            if (x < s.mX1)
                return Seg(s.mX0, s.mY0, s.mX1, s.mY1, s.mC, x);
        }
        return mHigh;
    }

    double Integrate(double x) const noexcept
    {
        if (mOdd)
            return IntegrateOneSided(std::fabs(x));
        return IntegrateOneSided(x);
    }

    double IntegrateOneSided(double x) const noexcept
    {
        const double first = mSegments[0].mX0;
        if (x < first)
            return mLow * (x - first);
        for (int j = 0; j < mCount; ++j)
        {
            const Segment& s = mSegments[j];
            if (x < s.mX1)
                return mOffsets[j] + SegmentIntegral(s.mX0, s.mY0, s.mX1, s.mY1, s.mC, x);
        }
        return mOffsets[mCount] + mHigh * (x - mSegments[mCount - 1].mX1);
    }

    void ComputeOffsets() noexcept
    {
        mOffsets[0] = 0.0;
        for (int j = 0; j < mCount; ++j)
        {
            const Segment& s = mSegments[j];
            mOffsets[j + 1] = mOffsets[j] + SegmentIntegral(s.mX0, s.mY0, s.mX1, s.mY1, s.mC, s.mX1);
        }
    }
};

struct CurveTables
{
    std::array<SegmentCurve, kNumCurves> mSegmented{};
    double mCurve7Period = 0.0;   ///< integral of curve 7 over one period on the negative side
    double mCurve7Quarter = 0.0;  ///< integral of curve 7 from 0 down to -0.25
    double mCurve8Offsets[17] = {};
    double mCurve8High = 0.0;

    CurveTables()
    {
        auto set = [this](int t, bool odd, float low, float high, std::initializer_list<Segment> segments) {
            SegmentCurve& curve = mSegmented[t];
            curve.mOdd = odd;
            curve.mLow = low;
            curve.mHigh = high;
            curve.mCount = 0;
            for (const Segment& s : segments)
                curve.mSegments[curve.mCount++] = s;
            curve.ComputeOffsets();
        };
        set(3, true, 0.0f, 1.0f, {{0.0f, 0.0f, 1.0f, 1.0f, -4.5781655f}});
        set(4, false, -0.5821325f, 0.9052924f,
            {{-1.0f, -0.5821325f, -0.9375f, -0.6023055f, 2.0f},
             {-0.9375f, -0.6023055f, -0.25f, -1.0f, 1.2114142f},
             {-0.25f, -1.0f, 0.0f, 0.0f, 0.7714677f},
             {0.0f, 0.0f, 0.058495f, 5.4193144f * 0.058495f, 0.0f},
             {0.058495f, 0.3170028f, 0.718663f, 1.0f, -2.2265773f},
             {0.718663f, 1.0f, 1.0f, 0.9052924f, -0.34447402f}});
        set(5, false, -1.0f, 1.0f,
            {{-0.5f, -1.0f, -0.125f, -0.5f, -2.6771033f},
             {-0.125f, -0.5f, 0.0f, 0.0f, 0.0f},
             {0.0f, 0.0f, 0.375f, 0.5f, 0.0f},
             {0.375f, 0.5f, 0.625f, 1.0f, -3.3231502f}});
        {
            SegmentCurve& curve = mSegmented[6];
            curve.mOdd = true;
            curve.mLow = 0.0f;
            curve.mHigh = 1.0f;
            curve.mCount = 0;
            for (int k = 0; k < 10; ++k)
            {
                const float c = (k % 2 == 0) ? -3.6384306f : 3.6384306f;
                curve.mSegments[curve.mCount++] = {0.05625f * static_cast<float>(k), 0.09375f * static_cast<float>(k),
                                                   0.05625f * static_cast<float>(k + 1),
                                                   0.09375f * static_cast<float>(k + 1), c};
            }
            curve.mSegments[curve.mCount++] = {0.5625f, 0.9375f, 1.0f, 1.0f, -15.788583f};
            curve.ComputeOffsets();
        }
        set(9, true, 0.0f, 1.0f,
            {{0.0f, 0.0f, 0.125f, 0.25f, -4.72403f},
             {0.125f, 0.25f, 0.25f, 0.0f, 4.72403f},
             {0.25f, 0.0f, 1.0f, 1.0f, -13.693368f}});
        set(10, true, 0.0f, 1.0f,
            {{0.0f, 0.0f, 0.06552262f, 0.29668674f, -1.9456403f},
             {0.06552262f, 0.29668674f, 0.079563186f, 0.49246988f, 4.524576f},
             {0.079563186f, 0.49246988f, 0.3978159f, 0.935241f, -1.4062476f},
             {0.3978159f, 0.935241f, 0.5444617f, 1.0f, -0.6786957f}});
        set(11, true, 0.0f, 1.0f,
            {{0.0f, 0.0f, 0.125f, 0.25f, -2.999285f},
             {0.125f, 0.25f, 0.1875f, 0.25f, 0.0f},
             {0.1875f, 0.25f, 0.5625f, 1.0f, 0.0f}});
        set(12, true, 0.0f, 1.0f,
            {{0.0f, 0.0f, 0.1875f, 0.375f, 0.0f},
             {0.1875f, 0.375f, 0.25f, 0.25f, 0.0f},
             {0.25f, 0.25f, 0.375f, 0.75f, 0.0f},
             {0.375f, 0.75f, 1.0f, 1.0f, -10.496884f}});

        mCurve7Quarter = SegmentIntegral(0.0, 0.0, -0.25, -1.0, -4.7152257f, -0.25);
        const double half = mCurve7Quarter + SegmentIntegral(-0.25, -1.0, -0.5, 0.0, 4.7152257f, -0.5);
        mCurve7Period = -half;  // from -0.5 up to 0

        // Curve 8: sixteen flat steps; step g starts at x_g = (17 g - 7.9997025) / 271.99.
        mCurve8Offsets[0] = 0.0;
        for (int g = 1; g <= 16; ++g)
        {
            const double xg = (17.0 * g - 7.9997025) / 271.99;
            mCurve8Offsets[g] = mCurve8Offsets[g - 1] - xg / 16.0;
        }
        const double top = 1.9411764 / 2.0;
        const int gTop = static_cast<int>(std::floor(std::floor(271.99 * top + 7.9997025) / 17.0));
        mCurve8High = gTop / 16.0 * top + mCurve8Offsets[gTop] - top;
    }
};

const CurveTables gTables;

double Curve7Antiderivative(double x) noexcept
{
    if (x > 0.0)
    {
        // Triangle of period 0.5 in x between 0 and 1: integrate over whole periods of t = 2x.
        const double t = 2.0 * x;
        const double m = std::floor(t);
        const double r = t - m;
        const double partial = r <= 0.5 ? r * r : 2.0 * r - r * r - 0.5;
        return 0.5 * (0.5 * m + partial);
    }
    const double n = std::trunc(2.0 * x);
    const double r = x - n / 2.0;
    double within;
    if (r >= -0.25)
        within = SegmentIntegral(0.0, 0.0, -0.25, -1.0, -4.7152257f, r);
    else
        within = gTables.mCurve7Quarter + SegmentIntegral(-0.25, -1.0, -0.5, 0.0, 4.7152257f, r);
    return n * gTables.mCurve7Period + within;
}

double Curve8Antiderivative(double x) noexcept
{
    const double a = std::fabs(x);
    if (2.0 * a >= 1.9411764)
        return a + gTables.mCurve8High;
    int g = static_cast<int>(std::floor(std::floor(271.99 * a + 7.9997025) / 17.0));
    g = g < 0 ? 0 : (g > 16 ? 16 : g);
    return g / 16.0 * a + gTables.mCurve8Offsets[g];
}

// Rational approximation of cos with t the squared angle, accurate on [0, (pi/2)^2].
double CosOfSquare(double t) noexcept
{
    return (39251520.0 - ((14615.0 * t - 1075032.0) * t + 1.84716e7) * t) /
           (((127.0 * t + 16632.0) * t + 1154160.0) * t + 39251520.0);
}

} // namespace

double SegmentIntegral(double x0, double y0, double x1, double y1, double c, double x) noexcept
{
    const double width = x1 - x0;
    if (width == 0.0)
        return 0.0;
    const double u = (x - x0) / width;
    double area;  // integral over u from 0, in units of the segment width
    if (c == 0.0)
        area = y0 * u + (y1 - y0) * u * u * 0.5;
    else if (c >= 1000.0)
        area = y0 * u;
    else if (c <= -1000.0)
        area = y1 * u;
    else if (c < 0.0)
        area = y0 * u + (y1 - y0) / std::expm1(c) * (std::expm1(c * u) / c - u);
    else
    {
        // Mirror image: y = y1 + (y0 - y1) expm1(-c v) / expm1(-c) with v = 1 - u.
        auto h = [c](double v) { return -std::expm1(-c * v) / c - v; };
        area = y1 * u + (y0 - y1) / std::expm1(-c) * (h(1.0) - h(1.0 - u));
    }
    return area * width;
}

float Curve(int curve, float x) noexcept
{
    const float s = Sign(x);
    const float a = std::fabs(x);
    switch (curve)
    {
    case 1:
        if (a < 1.0f / 3.0f)
            return s * 2.0f * a;
        if (a <= 2.0f / 3.0f)
        {
            const float d = 2.0f - 3.0f * a;
            return s * (3.0f - d * d) / 3.0f;
        }
        return s;
    case 2:
        return a <= 0.5f ? 2.0f * x : s;
    case 7:
        if (x > 0.0f)
            return 2.0f * std::fabs(2.0f * x - std::floor(2.0f * x + 0.5f));
        {
            const float r = (2.0f * x - std::trunc(2.0f * x)) * 0.5f;
            if (r > -0.25f)
                return Seg(0.0f, 0.0f, -0.25f, -1.0f, -4.7152257f, r);
            return Seg(-0.25f, -1.0f, -0.5f, 0.0f, 4.7152257f, r);
        }
    case 8:
    {
        if (2.0f * a - 0.9411765f >= 1.0f)
            return s;
        const float k = std::floor(std::floor((2.0f * a - 0.9411765f + 1.0f) * 135.995f) / 17.0f);
        return s * k / 16.0f;
    }
    case 13:
        if (a > 0.75f)
            return -s;
        return 4.0f * std::fabs(x + 0.25f - std::floor(x + 0.75f)) - 1.0f;
    case 14:
        if (a > 0.75f)
            return -s;
        return std::sin(6.2831855f * x);
    case 15:
        return 2.0f * (2.0f * x - 1.0f - std::floor(2.0f * x - 0.5f));
    case 3:
    case 4:
    case 5:
    case 6:
    case 9:
    case 10:
    case 11:
    case 12:
        return gTables.mSegmented[curve].Evaluate(x);
    default:
        return 2.0501223f * x / (2.055593f * std::fabs(0.83233666f * x) + 0.5536444f);
    }
}

double Antiderivative(int curve, double x) noexcept
{
    const double a = std::fabs(x);
    switch (curve)
    {
    case 1:
        if (a < 1.0 / 3.0)
            return a * a;
        if (a <= 2.0 / 3.0)
        {
            const double d = 2.0 - 3.0 * a;
            return a + d * d * d / 27.0 - 0.25925925925925924;
        }
        return a - 0.25925925925925924;
    case 2:
        return a <= 0.5 ? a * a : a - 0.25;
    case 7:
        return Curve7Antiderivative(x);
    case 8:
        return Curve8Antiderivative(x);
    case 13:
        if (x < -0.75)
            return x + 0.875;
        if (x > 0.75)
            return 0.875 - x;
        if (x > 0.25)
            return 0.875 - (2.0 * (x - 0.75) * (x - 0.75) + x);
        {
            const double b = x + 0.25;
            return 2.0 * (b * std::fabs(b) - x * 0.5) - 0.125;
        }
    case 14:
    {
        constexpr double kTwoPi = 6.283185307179586;
        constexpr double kInvTwoPi = 0.15915494309189535;
        if (a > 0.75)
            return 0.75 - a;
        if (a <= 0.25)
            return -kInvTwoPi * CosOfSquare((kTwoPi * x) * (kTwoPi * x));
        if (x > 0.25)
            return kInvTwoPi * CosOfSquare(kTwoPi * kTwoPi * (x - 0.5) * (x - 0.5));
        const double angle = kTwoPi * x + 3.141592653589793;
        return kInvTwoPi * CosOfSquare(angle * angle);
    }
    case 15:
    {
        const double v = std::floor(2.0 * x - 0.5);
        return (v + 1.0) * (v + 1.0) * 0.5 + 2.0 * (x * x - x - v * x);
    }
    case 3:
    case 4:
    case 5:
    case 6:
    case 9:
    case 10:
    case 11:
    case 12:
        return gTables.mSegmented[curve].Integrate(x);
    default:
        return 1.1982394 * (a - 0.32358977 * std::log1p(3.0903327 * a));
    }
}

} // namespace Norvane::dsp::MultiDistCurves
