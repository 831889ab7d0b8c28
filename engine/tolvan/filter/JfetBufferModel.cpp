#include "engine/tolvan/filter/JfetBufferModel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <utility>

namespace Norvane::Processor {

namespace {

struct RestPoint
{
    double mInput;
    double mOutput;
    double mLoad;
};

// The filter's rest operating points the design must pass through (see the header).
constexpr std::array<RestPoint, 3> kRestPoints = {{
    {-0.68211, -0.65, 31500.0},
    {2.71796, 2.62868, 200000.0},
    {0.68643, 0.66527, 200000.0},
}};

constexpr double kLoadJ0 = 31500.0;
constexpr double kLoadJ1 = 200000.0;

// Grid segments: {first bound, spacing, intervals}.
struct GridSegment
{
    double mFrom;
    double mStep;
    int mIntervals;
};
constexpr std::array<GridSegment, 3> kGrid = {{{-16.0, 0.04, 300}, {-4.0, 0.01, 800}, {4.0, 0.04, 300}}};

double DrainCurrent(const JfetFollowerDesign& design, double vgs, double vds)
{
    const double overdrive = vgs - design.mPinchOff;
    if (overdrive <= 0.0 || vds <= 0.0)
        return 0.0;
    const double beta = design.mIdss / (design.mPinchOff * design.mPinchOff);
    if (vds >= overdrive)
        return beta * overdrive * overdrive;
    return beta * (2.0 * overdrive * vds - vds * vds);
}

} // namespace

double JfetFollower::Output(double input) const
{
    // f(Vs) = Id + Ig - load current falls strictly with Vs.
    auto excess = [this, input](double vs) {
        const double vgs = input - vs;
        const double gate = vgs > 0.0 ? kGateSaturation * std::expm1(std::min(vgs / kThermalVoltage, 200.0)) : 0.0;
        const double load = (vs + kSupply) / mDesign.mSourceResistor + vs / mLoadResistor;
        return DrainCurrent(mDesign, vgs, kSupply - vs) + gate - load;
    };
    double low = -kSupply - 1.0;    // excess > 0 here: the load would pull current in
    double high = input + 1.0;      // gate reverse-biased, little current: excess < 0
    while (excess(high) > 0.0)
        high += 1.0;
    for (int i = 0; i < 200 && high - low > 1e-13; ++i)
    {
        const double middle = 0.5 * (low + high);
        (excess(middle) > 0.0 ? low : high) = middle;
    }
    return 0.5 * (low + high);
}

JfetFollowerDesign FitJfetFollowerDesign()
{
    auto residuals = [](const std::array<double, 3>& p) {
        std::array<double, 3> r{};
        for (std::size_t k = 0; k < kRestPoints.size(); ++k)
        {
            JfetFollower follower{{p[0], p[1], p[2]}, kRestPoints[k].mLoad};
            r[k] = follower.Output(kRestPoints[k].mInput) - kRestPoints[k].mOutput;
        }
        return r;
    };

    std::array<double, 3> p = {1.0e-3, -1.0, 15000.0};
    for (int iteration = 0; iteration < 30; ++iteration)
    {
        const std::array<double, 3> r = residuals(p);
        // Jacobian by forward differences, then Gaussian elimination with partial pivoting.
        double m[3][4];
        for (int k = 0; k < 3; ++k)
        {
            std::array<double, 3> q = p;
            const double h = std::fabs(p[k]) * 1e-7;
            q[k] += h;
            const std::array<double, 3> rk = residuals(q);
            for (int i = 0; i < 3; ++i)
                m[i][k] = (rk[i] - r[i]) / h;
        }
        for (int i = 0; i < 3; ++i)
            m[i][3] = -r[i];
        for (int c = 0; c < 3; ++c)
        {
            int pivot = c;
            for (int i = c + 1; i < 3; ++i)
                if (std::fabs(m[i][c]) > std::fabs(m[pivot][c]))
                    pivot = i;
            for (int j = 0; j < 4; ++j)
                std::swap(m[c][j], m[pivot][j]);
            for (int i = 0; i < 3; ++i)
            {
                if (i == c)
                    continue;
                const double f = m[i][c] / m[c][c];
                for (int j = c; j < 4; ++j)
                    m[i][j] -= f * m[c][j];
            }
        }
        for (int i = 0; i < 3; ++i)
            p[i] += m[i][3] / m[i][i];
    }
    return {p[0], p[1], p[2]};
}

std::vector<float> MakeJfetBufferTable(const JfetFollowerDesign& design, double loadResistor)
{
    std::vector<float> points;
    std::vector<float> bounds;
    for (const GridSegment& segment : kGrid)
    {
        bounds.push_back(static_cast<float>(segment.mFrom));
        // Each segment's first point is the previous segment's last one.
        for (int k = points.empty() ? 0 : 1; k <= segment.mIntervals; ++k)
            points.push_back(static_cast<float>(segment.mFrom + segment.mStep * k));
    }
    bounds.push_back(points.back());

    const JfetFollower follower{design, loadResistor};
    std::vector<float> file;
    file.reserve(2 + 2 * points.size() + bounds.size());
    file.push_back(static_cast<float>(points.size()));
    file.push_back(static_cast<float>(bounds.size()));
    file.insert(file.end(), points.begin(), points.end());
    file.insert(file.end(), bounds.begin(), bounds.end());
    for (const float point : points)
        file.push_back(static_cast<float>(follower.Output(point) / loadResistor));
    return file;
}

std::vector<float> MakeJfetBufferJ0Table()
{
    return MakeJfetBufferTable(FitJfetFollowerDesign(), kLoadJ0);
}

std::vector<float> MakeJfetBufferJ1Table()
{
    return MakeJfetBufferTable(FitJfetFollowerDesign(), kLoadJ1);
}

bool WriteFloatFile(const std::string& path, const std::vector<float>& values)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    for (const float value : values)
    {
        uint32_t bits = std::bit_cast<uint32_t>(value);
        const char bytes[4] = {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
                               static_cast<char>((bits >> 16) & 0xFF), static_cast<char>((bits >> 24) & 0xFF)};
        file.write(bytes, 4);
    }
    return static_cast<bool>(file);
}

} // namespace Norvane::Processor
