// Fuzz target of the sound-file reader: the bytes as a downloaded preview, decoded the way the
// preview's AudioStreamer decodes one (MP3 check, JUCE's format reader behind the rewindable
// stream, resampling to the prepared rate), then played to the end in host-sized blocks, at most
// a few seconds of audio. Refusal is a null source; samples must be finite.
#include "jucenorvanelib/src/Preview/AudioStreamer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 48000.0; // differs from 44.1 kHz files, so the resampler runs too
constexpr juce::int64 kMaxSamples = 4 * 48000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Norvane::AudioStreamer* streamer = [] {
        auto* created = new Norvane::AudioStreamer();
        created->Prepare(kRate, kBlock);
        return created;
    }();

    auto input = std::make_unique<juce::MemoryInputStream>(data, size, false);
    std::unique_ptr<juce::PositionableAudioSource> source = streamer->CreateSource(std::move(input));
    if (source == nullptr)
        return 0;
    source->prepareToPlay(kBlock, kRate);
    juce::AudioBuffer<float> buffer(2, kBlock);
    const juce::int64 total = std::min(source->getTotalLength(), kMaxSamples);
    for (juce::int64 position = 0; position < total; position += kBlock)
    {
        buffer.clear();
        source->getNextAudioBlock(juce::AudioSourceChannelInfo(buffer));
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < kBlock; ++i)
                if (!std::isfinite(buffer.getSample(channel, i)))
                    std::abort();
    }
    source->releaseResources();
    return 0;
}
