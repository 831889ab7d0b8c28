// Test support: plays notes through a processor (the product behind the processor interface, in
// process or from the loaded engine library), applies patch files by parameter name and measures
// the rendered audio (peak, RMS, pitch by zero crossings). Test support only.
#pragma once

#include "processorsdk/include/NorvaneProcessorInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace Norvane::testing {

/// Stereo audio rendered by a ProductPlayer.
struct RenderedAudio
{
    std::vector<float> mLeft;
    std::vector<float> mRight;
    float mSampleRate = 48000.0f;

    uint32_t Frames() const { return static_cast<uint32_t>(mLeft.size()); }
    /// Largest magnitude over [from, to) seconds (both channels).
    float Peak(double from = 0.0, double to = 1e9) const
    {
        float peak = 0.0f;
        for (uint32_t i = Index(from); i < Index(to); ++i)
            peak = std::max({peak, std::fabs(mLeft[i]), std::fabs(mRight[i])});
        return peak;
    }
    /// RMS of one channel over [from, to) seconds.
    double Rms(int channel, double from, double to) const
    {
        const std::vector<float>& x = channel == 0 ? mLeft : mRight;
        double sum = 0.0;
        const uint32_t a = Index(from), b = Index(to);
        for (uint32_t i = a; i < b; ++i)
            sum += static_cast<double>(x[i]) * x[i];
        return b > a ? std::sqrt(sum / (b - a)) : 0.0;
    }
    /// Fundamental by rising zero crossings (linearly interpolated) of the left channel over
    /// [from, to) seconds, after removing the mean; 0 when fewer than two crossings.
    double ZeroCrossingFrequency(double from, double to) const
    {
        const uint32_t a = Index(from), b = Index(to);
        double mean = 0.0;
        for (uint32_t i = a; i < b; ++i)
            mean += mLeft[i];
        mean /= std::max<uint32_t>(b - a, 1);
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (uint32_t i = a; i + 1 < b; ++i)
        {
            const double x0 = mLeft[i] - mean, x1 = mLeft[i + 1] - mean;
            if (x0 < 0.0 && x1 >= 0.0)
            {
                const double t = i + x0 / (x0 - x1);
                if (first < 0.0)
                    first = t;
                last = t;
                ++crossings;
            }
        }
        return crossings > 1 ? mSampleRate * (crossings - 1) / (last - first) : 0.0;
    }
    uint32_t Index(double seconds) const
    {
        return static_cast<uint32_t>(std::clamp(seconds * mSampleRate, 0.0, static_cast<double>(mLeft.size())));
    }
};

/// Drives one processor: parameters by name, MIDI notes, host blocks of the engine's block size.
class ProductPlayer
{
public:
    /// releasePresetLoading: write "PresetLoading" 0 first, as a host does after its first preset.
    ProductPlayer(Processor::IProcessor_V9& processor, float sampleRate = 48000.0f, bool releasePresetLoading = true)
        : mProcessor(processor), mSampleRate(sampleRate)
    {
        EXPECT_TRUE(processor.SetSampleRate(&mSampleRate));
        mBlock = processor.GetBlockSizeForSampleRate(mSampleRate);
        mLeftBuffer.assign(mBlock, 0.0f);
        mRightBuffer.assign(mBlock, 0.0f);
        mPending.reserve(256);
        const uint32_t count = processor.GetParameterCount();
        for (uint32_t id = 0; id < count; ++id)
        {
            Processor::ParameterInfo info;
            if (processor.GetParameterName(id, &info))
                mIds.emplace(std::string(info.mName, strnlen(info.mName, sizeof(info.mName))), id);
        }
        if (releasePresetLoading)
            Set("PresetLoading", 0.0f);
    }

    uint32_t Id(const std::string& name) const
    {
        const auto found = mIds.find(name);
        EXPECT_NE(found, mIds.end()) << name;
        return found == mIds.end() ? 0u : found->second;
    }
    void Set(const std::string& name, float normalized) { mProcessor.SetParameterValue(Id(name), normalized); }
    float Get(const std::string& name)
    {
        float value = -1.0f;
        mProcessor.GetParameterValue(Id(name), &value);
        return value;
    }

    /// Applies a NAME=NORMALISED patch file (comments and blank lines skipped).
    void ApplyPatch(const std::string& path)
    {
        std::ifstream in(path);
        ASSERT_TRUE(in.good()) << path;
        std::string line;
        while (std::getline(in, line))
        {
            const auto first = line.find_first_not_of(" \t\r");
            if (first == std::string::npos || line[first] == '#')
                continue;
            const auto equals = line.rfind('=');
            ASSERT_NE(equals, std::string::npos) << line;
            Set(line.substr(0, equals), std::stof(line.substr(equals + 1)));
        }
    }

    void NoteOn(uint8_t note, uint8_t velocity = 100) { Midi(0x90, note, velocity); }
    void NoteOff(uint8_t note, uint8_t velocity = 64) { Midi(0x80, note, velocity); }
    void Midi(uint8_t status, uint8_t data1, uint8_t data2)
    {
        Processor::NorvaneMIDIPacket packet;
        packet.mStatus = status;
        packet.mData1 = data1;
        packet.mData2 = data2;
        mPending.push_back(packet);
    }

    /// Renders whole engine blocks for at least `seconds` and appends them to audio; pending MIDI
    /// goes with the first block.
    void Render(double seconds, RenderedAudio& audio)
    {
        audio.mSampleRate = mSampleRate;
        const auto blocks = static_cast<uint32_t>(std::ceil(seconds * mSampleRate / mBlock));
        for (uint32_t b = 0; b < blocks; ++b)
            RenderBlock(audio);
    }
    /// One engine block.
    void RenderBlock(RenderedAudio& audio)
    {
        // Reused buffers, so that a block allocates nothing on the test's side either.
        std::vector<float>& left = mLeftBuffer;
        std::vector<float>& right = mRightBuffer;
        float* outputs[2] = {left.data(), right.data()};
        Processor::NorvaneProcessData data;
        data.mOutputs = outputs;
        data.mNumOutputs = 2;
        data.mNumFrames = mBlock;
        data.mSampleRate = mSampleRate;
        mProcessor.ClearMidiQueue();
        for (const Processor::NorvaneMIDIPacket& packet : mPending)
            mProcessor.PushMidiEvent(&packet);
        EXPECT_TRUE(mProcessor.Process(&data));
        mPending.clear();
        audio.mLeft.insert(audio.mLeft.end(), left.begin(), left.end());
        audio.mRight.insert(audio.mRight.end(), right.begin(), right.end());
    }

    uint32_t BlockSize() const { return mBlock; }
    Processor::IProcessor_V9& Processor() { return mProcessor; }

private:
    Processor::IProcessor_V9& mProcessor;
    float mSampleRate;
    uint32_t mBlock = 0;
    std::map<std::string, uint32_t> mIds;
    std::vector<Processor::NorvaneMIDIPacket> mPending;
    std::vector<float> mLeftBuffer;
    std::vector<float> mRightBuffer;
};

inline std::string PatchPath(const std::string& name)
{
    return std::string(KESTREL_SOURCE_DIR) + "/tools/patches/" + name;
}

} // namespace Norvane::testing
