#include "engine/tables/EquirippleDesign.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace Norvane::dsp {

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;

// The exchange works on 1-based arrays, as the classic program does; index 0 is unused. Keeping
// its indexing makes the search below comparable step by step with the published algorithm.
struct Problem
{
    int gridCount = 0;              // ngrid
    int functionCount = 0;          // nfcns: cosine terms of the approximation
    std::vector<double> grid;       // frequencies (fraction of the sampling rate)
    std::vector<double> gridCosine; // cos(2π·grid)
    std::vector<double> desired;
    std::vector<double> weight;
};

class Exchange
{
public:
    explicit Exchange(const Problem& problem)
        : p(problem), nfcns(problem.functionCount), nz(nfcns + 1), nzz(nfcns + 2), extremal(nzz + 1),
          x(nzz + 1), y(nzz + 1), ad(nzz + 1)
    {
    }

    // Runs the exchange, then returns the nfcns cosine coefficients alpha[1..nfcns].
    std::vector<double> Run(uint32_t maxIterations, double& deviationOut, uint32_t& iterationsOut);

private:
    // Barycentric weights of the Lagrange interpolation through the extremal abscissae; the
    // product is taken in interleaved subsets (stride jet) to keep it in range for long filters.
    double LagrangeWeight(int k, int jet) const
    {
        double product = 1.0;
        const double q = x[k];
        for (int start = 1; start <= jet; ++start)
            for (int j = start; j <= nz; j += jet)
                if (j != k)
                    product *= 2.0 * (q - x[j]);
        return 1.0 / product;
    }

    // Response of the current approximation at abscissa xf = cos(2π f).
    double Response(double xf) const
    {
        double numerator = 0.0;
        double denominator = 0.0;
        for (int j = 1; j <= nz; ++j)
        {
            const double c = ad[j] / (xf - x[j]);
            denominator += c;
            numerator += c * y[j];
        }
        return numerator / denominator;
    }

    // Weighted error at grid point l.
    double Error(int l) const { return (Response(p.gridCosine[l]) - p.desired[l]) * p.weight[l]; }

    const Problem& p;
    const int nfcns;
    const int nz;
    const int nzz;

public:
    std::vector<int> extremal; // iext
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> ad;
};

std::vector<double> Exchange::Run(uint32_t maxIterations, double& deviationOut, uint32_t& iterationsOut)
{
    std::vector<int>& iext = extremal;
    const int ngrid = p.gridCount;
    double dev = 0.0;
    double devl = -1.0;
    uint32_t iteration = 0;

    // Search states, named after what each step of the classic program does.
    enum class Step
    {
        NewIteration,    // solve for the deviation on the current extremal set
        NextExtremum,    // move on to extremum j
        ClimbUp,         // keep climbing upward while the error grows
        StoreUp,         // the extremum ends just below l
        LookDown,        // try below the old extremum
        ClimbDown,       // keep climbing downward while the error grows
        StoreDown,       // the extremum ends just above l
        RetryUp,         // nothing below: look above again
        KeepOld,         // the extremum stays where it was
        Ends,            // every extremum placed: look beyond both ends
        AfterEnds,
        SearchAboveLast,
        Finish
    };

    int j = 0, l = 0, k1 = 0, knz = 0, klow = 0, kup = 0, nu = 0, nut = 0, nut1 = 0, jchnge = 0, luck = 0;
    double comp = 0.0, y1 = 0.0, ynz = 0.0, err = 0.0;
    Step step = Step::NewIteration;
    bool converged = false;

    while (step != Step::Finish)
    {
        switch (step)
        {
        case Step::NewIteration:
        {
            iext[nzz] = ngrid + 1;
            ++iteration;
            if (iteration > maxIterations)
            {
                step = Step::Finish;
                break;
            }
            for (int i = 1; i <= nz; ++i)
                x[i] = std::cos(TwoPi * p.grid[iext[i]]);
            const int jet = (nfcns - 1) / 15 + 1;
            for (int i = 1; i <= nz; ++i)
                ad[i] = LagrangeWeight(i, jet);

            double dnum = 0.0;
            double dden = 0.0;
            int sign = 1;
            for (int i = 1; i <= nz; ++i)
            {
                const int g = iext[i];
                dnum += ad[i] * p.desired[g];
                dden += sign * ad[i] / p.weight[g];
                sign = -sign;
            }
            dev = dnum / dden;
            nu = dev > 0.0 ? -1 : 1;
            dev = -nu * dev;
            sign = nu;
            for (int i = 1; i <= nz; ++i)
            {
                const int g = iext[i];
                y[i] = p.desired[g] + sign * dev / p.weight[g];
                sign = -sign;
            }
            // The deviation must grow from one iteration to the next; when it does not, the
            // approximation is as good as the grid allows.
            if (dev <= devl)
            {
                converged = true;
                step = Step::Finish;
                break;
            }
            devl = dev;
            jchnge = 0;
            k1 = iext[1];
            knz = iext[nz];
            klow = 0;
            nut = -nu;
            j = 1;
            step = Step::NextExtremum;
            break;
        }
        case Step::NextExtremum:
            if (j == nzz)
                ynz = comp;
            if (j >= nzz)
            {
                step = Step::Ends;
                break;
            }
            kup = iext[j + 1];
            l = iext[j] + 1;
            nut = -nut;
            if (j == 2)
                y1 = comp;
            comp = dev;
            if (l < kup)
            {
                err = Error(l);
                if (nut * err - comp > 0.0)
                {
                    comp = nut * err;
                    step = Step::ClimbUp;
                    break;
                }
            }
            --l;
            step = Step::LookDown;
            break;
        case Step::ClimbUp:
            while (++l < kup)
            {
                err = Error(l);
                if (nut * err - comp <= 0.0)
                    break;
                comp = nut * err;
            }
            step = Step::StoreUp;
            break;
        case Step::StoreUp:
            iext[j++] = l - 1;
            klow = l - 1;
            ++jchnge;
            step = Step::NextExtremum;
            break;
        case Step::LookDown:
            step = Step::Finish; // replaced below
            for (;;)
            {
                if (--l <= klow)
                {
                    step = Step::RetryUp;
                    break;
                }
                err = Error(l);
                if (nut * err - comp > 0.0)
                {
                    comp = nut * err;
                    step = Step::ClimbDown;
                    break;
                }
                if (jchnge > 0)
                {
                    step = Step::KeepOld;
                    break;
                }
            }
            break;
        case Step::ClimbDown:
            while (--l > klow)
            {
                err = Error(l);
                if (nut * err - comp <= 0.0)
                    break;
                comp = nut * err;
            }
            step = Step::StoreDown;
            break;
        case Step::StoreDown:
            klow = iext[j];
            iext[j] = l + 1;
            ++j;
            ++jchnge;
            step = Step::NextExtremum;
            break;
        case Step::RetryUp:
            l = iext[j] + 1;
            if (jchnge > 0)
            {
                step = Step::StoreUp;
                break;
            }
            step = Step::KeepOld;
            while (++l < kup)
            {
                err = Error(l);
                if (nut * err - comp > 0.0)
                {
                    comp = nut * err;
                    step = Step::ClimbUp;
                    break;
                }
            }
            break;
        case Step::KeepOld:
            klow = iext[j++];
            step = Step::NextExtremum;
            break;
        case Step::Ends:
            if (j > nzz)
            {
                step = Step::AfterEnds;
                break;
            }
            // Is there a larger error below the first extremum?
            k1 = std::min(k1, iext[1]);
            knz = std::max(knz, iext[nz]);
            nut1 = nut;
            nut = -nu;
            l = 0;
            kup = k1;
            comp = ynz * 1.00001;
            luck = 1;
            step = Step::SearchAboveLast;
            while (++l < kup)
            {
                err = Error(l);
                if (nut * err - comp > 0.0)
                {
                    comp = nut * err;
                    j = nzz;
                    step = Step::ClimbUp;
                    break;
                }
            }
            if (step == Step::SearchAboveLast)
                luck = 6;
            break;
        case Step::AfterEnds:
            if (luck > 9)
            {
                // A new extremum above the last one: drop the first.
                const int kn = iext[nzz];
                for (int i = 1; i <= nfcns; ++i)
                    iext[i] = iext[i + 1];
                iext[nz] = kn;
                step = Step::NewIteration;
                break;
            }
            if (comp > y1)
                y1 = comp;
            k1 = iext[nzz];
            step = Step::SearchAboveLast;
            break;
        case Step::SearchAboveLast:
        {
            // Is there a larger error above the last extremum?
            l = ngrid + 1;
            klow = knz;
            nut = -nut1;
            comp = y1 * 1.00001;
            bool found = false;
            while (--l > klow)
            {
                err = Error(l);
                if (nut * err - comp > 0.0)
                {
                    j = nzz;
                    comp = nut * err;
                    luck += 10;
                    found = true;
                    break;
                }
            }
            if (found)
            {
                step = Step::ClimbDown;
                break;
            }
            if (luck == 6)
            {
                // Nothing new beyond either end: continue while the set still changed.
                step = jchnge > 0 ? Step::NewIteration : Step::Finish;
                break;
            }
            // A new extremum below the first one: drop the last.
            for (int i = 1; i <= nfcns; ++i)
                iext[nzz - i] = iext[nz - i];
            iext[1] = k1;
            step = Step::NewIteration;
            break;
        }
        case Step::Finish:
            break;
        }
    }
    (void)converged;
    deviationOut = dev;
    iterationsOut = iteration;

    // Cosine coefficients from the final approximation, sampled at cn equally spaced frequencies
    // and transformed back (inverse DFT). The band edges cover 0 to 0.5, so no change of variable
    // is needed.
    const int cn = 2 * nfcns - 1;
    const double delf = 1.0 / cn;
    const double fsh = 1.0e-6;
    x[nzz] = -2.0;
    std::vector<double> a(nfcns + 1);
    int m = 1;
    for (int i = 1; i <= nfcns; ++i)
    {
        const double ft = (i - 1) * delf;
        const double xt = std::cos(TwoPi * ft);
        for (;;)
        {
            const double xe = x[m];
            if (xt > xe)
            {
                a[i] = (xt - xe < fsh) ? y[m] : Response(std::cos(TwoPi * ft));
                break;
            }
            if (xe - xt < fsh)
            {
                a[i] = y[m];
                break;
            }
            ++m;
        }
        if (m > 1)
            --m;
    }

    std::vector<double> alpha(nfcns + 1);
    const double dden = TwoPi / cn;
    for (int i = 1; i <= nfcns; ++i)
    {
        double sum = 0.0;
        const double dnum = (i - 1) * dden;
        for (int k = 1; k <= nfcns - 1; ++k)
            sum += a[k + 1] * std::cos(dnum * k);
        alpha[i] = 2.0 * sum + a[1];
    }
    for (int i = 2; i <= nfcns; ++i)
        alpha[i] *= 2.0 / cn;
    alpha[1] /= cn;
    return alpha;
}

} // namespace

EquirippleResult DesignEquirippleLowPass(const EquirippleLowPassParams& params)
{
    if (params.numTaps < 3 || params.numTaps % 2 == 0)
        throw std::invalid_argument("DesignEquirippleLowPass: the number of taps must be odd and at least 3");
    if (!(params.passbandEdge > 0.0 && params.passbandEdge < params.stopbandEdge && params.stopbandEdge < 0.5))
        throw std::invalid_argument("DesignEquirippleLowPass: band edges out of order");
    if (params.gridDensity == 0)
        throw std::invalid_argument("DesignEquirippleLowPass: grid density 0");

    Problem problem;
    const int nfcns = static_cast<int>(params.numTaps / 2 + 1);
    problem.functionCount = nfcns;
    const double delf = 0.5 / (static_cast<double>(params.gridDensity) * nfcns);

    // Dense grid: each band from its lower edge in steps of delf, its last point moved onto its
    // upper edge.
    const double edges[4] = {0.0, params.passbandEdge, params.stopbandEdge, 0.5};
    const double desired[2] = {1.0, 0.0};
    const double weights[2] = {params.passbandWeight, params.stopbandWeight};
    problem.grid.push_back(0.0);
    problem.desired.push_back(0.0);
    problem.weight.push_back(0.0);
    for (int band = 0; band < 2; ++band)
    {
        const double lower = edges[2 * band];
        const double upper = edges[2 * band + 1];
        double f = lower;
        do
        {
            problem.grid.push_back(f);
            problem.desired.push_back(desired[band]);
            problem.weight.push_back(weights[band]);
            f += delf;
        } while (f <= upper);
        problem.grid.back() = upper;
    }
    problem.gridCount = static_cast<int>(problem.grid.size()) - 1;
    problem.gridCosine.resize(problem.grid.size());
    for (size_t i = 0; i < problem.grid.size(); ++i)
        problem.gridCosine[i] = std::cos(TwoPi * problem.grid[i]);
    // One sentinel entry past the end (the search may look at index ngrid + 1 as a bound only).
    problem.grid.push_back(0.5);
    problem.gridCosine.push_back(-1.0);
    problem.desired.push_back(0.0);
    problem.weight.push_back(1.0);

    Exchange exchange(problem);
    const double spacing = static_cast<double>(problem.gridCount - 1) / nfcns;
    for (int i = 1; i <= nfcns; ++i)
        exchange.extremal[i] = static_cast<int>((i - 1) * spacing) + 1;
    exchange.extremal[nfcns + 1] = problem.gridCount;

    EquirippleResult result;
    const std::vector<double> alpha = exchange.Run(params.maxIterations, result.deviation, result.iterations);

    // Impulse response of the symmetric odd-length filter from its cosine coefficients.
    const int numTaps = static_cast<int>(params.numTaps);
    result.taps.assign(numTaps, 0.0);
    for (int i = 1; i <= nfcns - 1; ++i)
    {
        const double tap = 0.5 * alpha[nfcns + 1 - i];
        result.taps[i - 1] = tap;
        result.taps[numTaps - i] = tap;
    }
    result.taps[nfcns - 1] = alpha[1];
    return result;
}

} // namespace Norvane::dsp
