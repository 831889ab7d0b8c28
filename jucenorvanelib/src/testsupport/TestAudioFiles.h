// Test fixtures for the preview streamer: two-channel test tones encoded with libsndfile (MP3 or
// 16-bit WAV) and returned as the file's bytes, plus measurements of rendered audio.
// Test support only; never linked into a module.
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace Norvane::testing {

struct ToneSpec
{
    double sampleRate = 44100.0;
    double seconds = 2.0;
    double leftHz = 440.0;
    double rightHz = 880.0;
    float amplitude = 0.5f;
};

// Encodes the tone (left and right sines) in the given libsndfile format into `path` and
// returns the file's bytes.
inline std::string WriteToneFile(const std::filesystem::path& path, int format, const ToneSpec& tone)
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(tone.sampleRate);
    info.channels = 2;
    info.format = format;
    SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        throw std::runtime_error(std::string("sf_open failed: ") + sf_strerror(nullptr));
    const auto frames = static_cast<size_t>(tone.seconds * tone.sampleRate);
    std::vector<float> interleaved(frames * 2);
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / tone.sampleRate;
        interleaved[2 * i] = tone.amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * tone.leftHz * t));
        interleaved[2 * i + 1] = tone.amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * tone.rightHz * t));
    }
    sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(file);

    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Amplitude of the component at `hz` (Goertzel over the whole span).
inline double ToneAmplitude(const float* samples, size_t count, double hz, double sampleRate)
{
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const double s0 = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}

// Frequency from the rising zero crossings (interpolated) between the first and the last one.
inline double ZeroCrossingFrequency(const float* samples, size_t count, double sampleRate)
{
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < count; ++i)
    {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            const double fraction = samples[i - 1] / (samples[i - 1] - samples[i]);
            const double at = static_cast<double>(i - 1) + fraction;
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * sampleRate / (last - first);
}

inline double Rms(const float* samples, size_t count)
{
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

} // namespace Norvane::testing
