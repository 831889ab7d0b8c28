// Helpers for the oscillator tests: signal buffers with the modulation marker in front, a runner
// that drives a module block by block with RunModule, a naive saw for comparisons, pitch by zero
// crossings and the off-harmonic energy of a spectrum. Test code only; not part of the engine.
#pragma once

#include "engine/dsp/Module.h"
#include "engine/dsp/ModuleParam.h"
#include "engine/dsp/testsupport/Fft.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Norvane::dsp::testing {

/// A channel buffer preceded by one marker float (0: not connected; kModulationMarker: modulated).
class SignalBuffer
{
public:
    explicit SignalBuffer(std::size_t size = 0, float value = 0.0f) : mStorage(size + 1, value) { mStorage[0] = 0.0f; }

    float* data() noexcept { return mStorage.data() + 1; }
    const float* data() const noexcept { return mStorage.data() + 1; }
    std::size_t size() const noexcept { return mStorage.size() - 1; }
    float& operator[](std::size_t k) noexcept { return mStorage[k + 1]; }
    float operator[](std::size_t k) const noexcept { return mStorage[k + 1]; }

    void Fill(float value) noexcept
    {
        for (std::size_t k = 1; k < mStorage.size(); ++k)
            mStorage[k] = value;
    }
    void SetModulated(bool modulated) noexcept { mStorage[0] = modulated ? ModuleParam::kModulationMarker : 0.0f; }

private:
    std::vector<float> mStorage;
};

/// Runs a module on fixed input and output buffers; unconnected inputs are null.
class ModuleRunner
{
public:
    ModuleRunner(uint32_t numInputs, uint32_t numOutputs, uint32_t blockSize)
        : mInputs(numInputs, nullptr), mOutputBuffers(numOutputs, SignalBuffer(blockSize)), mOutputs(numOutputs),
          mBlockSize(blockSize)
    {
        for (uint32_t k = 0; k < numOutputs; ++k)
            mOutputs[k] = mOutputBuffers[k].data();
    }

    void Connect(uint32_t input, float* buffer) { mInputs[input] = buffer; }
    float* Output(uint32_t output) { return mOutputs[output]; }

    /// One block of n samples (n = the block size when 0); returns RunModule's result.
    bool Run(Module& module, uint32_t n = 0)
    {
        ProcessContext context;
        context.mInputs = mInputs.empty() ? nullptr : mInputs.data();
        context.mOutputs = mOutputs.data();
        context.mNumInputs = static_cast<uint32_t>(mInputs.size());
        context.mNumOutputs = static_cast<uint32_t>(mOutputs.size());
        context.mNumSamples = n == 0 ? mBlockSize : n;
        return RunModule(module, context);
    }

    /// Runs blocks until `count` samples of output `output` are collected.
    std::vector<float> Render(Module& module, std::size_t count, uint32_t output = 0)
    {
        std::vector<float> result;
        result.reserve(count + mBlockSize);
        while (result.size() < count)
        {
            Run(module);
            result.insert(result.end(), mOutputs[output], mOutputs[output] + mBlockSize);
        }
        result.resize(count);
        return result;
    }

private:
    std::vector<float*> mInputs;
    std::vector<SignalBuffer> mOutputBuffers;
    std::vector<float*> mOutputs;
    uint32_t mBlockSize;
};

inline double RmsLevel(const float* x, std::size_t n)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < n; ++k)
        sum += static_cast<double>(x[k]) * x[k];
    return n == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(n));
}

inline double PeakLevel(const float* x, std::size_t n)
{
    double peak = 0.0;
    for (std::size_t k = 0; k < n; ++k)
        peak = std::fmax(peak, std::fabs(static_cast<double>(x[k])));
    return peak;
}

/// A trivial (aliasing) saw 2 x phase - 1 of the given frequency, phase starting at 0.
inline std::vector<float> NaiveSaw(double frequencyHz, double sampleRate, std::size_t count, float amplitude = 1.0f)
{
    std::vector<float> samples(count);
    const double increment = frequencyHz / sampleRate;
    double phase = 0.0;
    for (std::size_t k = 0; k < count; ++k)
    {
        phase += increment;
        phase -= std::floor(phase);
        samples[k] = amplitude * static_cast<float>(2.0 * phase - 1.0);
    }
    return samples;
}

/// Frequency from the upward zero crossings (linearly interpolated) of samples[skip..).
inline double ZeroCrossingFrequency(const std::vector<float>& samples, double sampleRate, std::size_t skip = 0)
{
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t k = skip + 1; k < samples.size(); ++k)
    {
        if (samples[k - 1] < 0.0f && samples[k] >= 0.0f)
        {
            const double at = static_cast<double>(k - 1) + samples[k - 1] / (samples[k - 1] - samples[k]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
}

/// Energy of a power spectrum outside +-guard bins around the harmonics of f below Nyquist and
/// outside the DC region.
inline double OffHarmonicEnergy(const std::vector<double>& power, double frequencyHz, double sampleRate,
                                std::size_t guard)
{
    const std::size_t bins = power.size();
    const double binHz = sampleRate / (2.0 * static_cast<double>(bins - 1));
    std::vector<bool> excluded(bins, false);
    for (std::size_t k = 0; k <= guard && k < bins; ++k)
        excluded[k] = true;
    for (double f = frequencyHz; f < sampleRate / 2.0; f += frequencyHz)
    {
        const auto centre = static_cast<std::ptrdiff_t>(std::lround(f / binHz));
        for (std::ptrdiff_t k = centre - static_cast<std::ptrdiff_t>(guard);
             k <= centre + static_cast<std::ptrdiff_t>(guard); ++k)
            if (k >= 0 && k < static_cast<std::ptrdiff_t>(bins))
                excluded[static_cast<std::size_t>(k)] = true;
    }
    double energy = 0.0;
    for (std::size_t k = 0; k < bins; ++k)
        if (!excluded[k])
            energy += power[k];
    return energy;
}

} // namespace Norvane::dsp::testing
