#include "engine/tables/ChebyshevDesign.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace Norvane::dsp {

namespace {

using Complex = std::complex<double>;

constexpr double BaseRateHz = 44100.0;

// Bilinear transform with the band edge pre-warped: s has already been scaled by tan(π·f/fs).
Complex Bilinear(Complex s)
{
    return (1.0 + s) / (1.0 - s);
}

struct Section
{
    double b1 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// Gain that makes the DC gain of the cascade exactly 1.
double UnitDcGain(const std::vector<Section>& sections)
{
    double dcGain = 1.0;
    for (const Section& section : sections)
        dcGain *= (2.0 + section.b1) / (1.0 + section.a1 + section.a2);
    return 1.0 / dcGain;
}

IIRDesign ToRecord(double gain, const std::vector<Section>& sections, uint32_t factor)
{
    std::vector<float> numerator;
    std::vector<float> denominator;
    for (const Section& section : sections)
    {
        numerator.push_back(static_cast<float>(section.b1));
        denominator.push_back(static_cast<float>(section.a1));
        denominator.push_back(static_cast<float>(section.a2));
    }
    IIRDesign design(static_cast<float>(gain), std::move(numerator), std::move(denominator), 0,
                     static_cast<int32_t>(sections.size()));
    design.mLatency = CascadeLatency(design, factor);
    return design;
}

} // namespace

IIRDesign DesignChebyshev2LowPass(uint32_t factor)
{
    constexpr int order = 16;
    constexpr double stopbandDb = 100.0;
    constexpr double stopbandEdgeHz = 24500.0;
    const double pi = std::numbers::pi;

    // Analog prototype with its stopband edge at 1 rad/s: poles are the reciprocals of the
    // Chebyshev type I poles, zeros lie on the imaginary axis at 1/sin θ.
    const double epsilon = 1.0 / std::sqrt(std::pow(10.0, stopbandDb / 10.0) - 1.0);
    const double mu = std::asinh(1.0 / epsilon) / order;
    const double warp = std::tan(pi * stopbandEdgeHz / (BaseRateHz * factor));

    // Upper-half-plane members of each conjugate pair (m > 0), mapped to the z-plane.
    std::vector<Complex> poles;
    std::vector<Complex> zeros;
    for (int m = 1; m < order; m += 2)
    {
        const double theta = pi * m / (2.0 * order);
        // m and -m give a conjugate pair; keep the one with positive imaginary part in z.
        for (int sign : {1, -1})
        {
            const double t = sign * theta;
            const Complex pole = 1.0 / Complex(-std::sinh(mu) * std::cos(t), -std::cosh(mu) * std::sin(t));
            const Complex zero(0.0, 1.0 / std::sin(t));
            const Complex zPole = Bilinear(pole * warp);
            const Complex zZero = Bilinear(zero * warp);
            if (zPole.imag() > 0.0)
                poles.push_back(zPole);
            if (zZero.imag() > 0.0)
                zeros.push_back(zZero);
        }
    }

    // Pole pairs by increasing radius: the pair nearest the unit circle becomes the last section.
    std::sort(poles.begin(), poles.end(), [](Complex a, Complex b) { return std::abs(a) < std::abs(b); });

    // From the last section down, each pole pair takes the nearest zero pair still free.
    const size_t sectionCount = poles.size();
    std::vector<Section> sections(sectionCount);
    for (size_t k = sectionCount; k-- > 0;)
    {
        auto nearest = std::min_element(zeros.begin(), zeros.end(), [&](Complex a, Complex b) {
            return std::abs(a - poles[k]) < std::abs(b - poles[k]);
        });
        sections[k].b1 = -2.0 * nearest->real();
        sections[k].a1 = -2.0 * poles[k].real();
        sections[k].a2 = std::norm(poles[k]);
        zeros.erase(nearest);
    }
    return ToRecord(UnitDcGain(sections), sections, factor);
}

IIRDesign DesignChebyshev1LowPass(uint32_t order, uint32_t factor)
{
    constexpr double rippleDb = 1.0;
    constexpr double passbandEdgeHz = 20000.0;
    const double pi = std::numbers::pi;

    const double epsilon = std::sqrt(std::pow(10.0, rippleDb / 10.0) - 1.0);
    const double mu = std::asinh(1.0 / epsilon) / order;
    const double warp = std::tan(pi * passbandEdgeHz / (BaseRateHz * factor));

    std::vector<Complex> poles;
    for (int m = 1; m < static_cast<int>(order); m += 2)
    {
        const Complex pole = -std::sinh(Complex(mu, pi * m / (2.0 * order)));
        Complex zPole = Bilinear(pole * warp);
        if (zPole.imag() < 0.0)
            zPole = std::conj(zPole);
        poles.push_back(zPole);
    }
    // Pair nearest the unit circle first.
    std::sort(poles.begin(), poles.end(), [](Complex a, Complex b) { return std::abs(a) > std::abs(b); });

    // All zeros at z = -1.
    std::vector<Section> sections;
    for (Complex pole : poles)
        sections.push_back({2.0, -2.0 * pole.real(), std::norm(pole)});
    return ToRecord(UnitDcGain(sections), sections, factor);
}

int32_t CascadeLatency(const IIRDesign& design, uint32_t factor)
{
    if (factor == 0)
        return 0;
    // DC group delay of one section with b0 = b2 = 1 is 1 - (a1 + 2·a2)/(1 + a1 + a2).
    double delay = 0.0;
    for (int32_t k = 0; k < design.mSectionCount; ++k)
    {
        const double a1 = design.mDenominatorA[2 * k];
        const double a2 = design.mDenominatorA[2 * k + 1];
        delay += 1.0 - (a1 + 2.0 * a2) / (1.0 + a1 + a2);
    }
    return static_cast<int32_t>(std::ceil(2.0 * delay / factor));
}

} // namespace Norvane::dsp
