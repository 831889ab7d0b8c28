// ResamplingReaderSource: a positionable source that plays a reader source at another sample rate.
//
// A preview decodes at the file's own rate while the host runs at its rate; played unconverted, a
// 44.1 kHz file in a 48 kHz host would sound 8.8 % fast and sharp. This wraps the reader source in
// a JUCE ResamplingAudioSource and maps read positions between the two rates, so that it can sit
// behind a BufferingAudioSource (which needs a positionable source). It runs on the buffering
// source's time-slice thread, never on the audio thread.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace Norvane {

class ResamplingReaderSource : public juce::PositionableAudioSource
{
public:
    ResamplingReaderSource(std::unique_ptr<juce::AudioFormatReaderSource> source, double sourceSampleRate,
                           int numChannels);

    void prepareToPlay(int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;

    void setNextReadPosition(juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override { return mPosition; }
    juce::int64 getTotalLength() const override;
    bool isLooping() const override { return false; }

private:
    std::unique_ptr<juce::AudioFormatReaderSource> mSource;
    juce::ResamplingAudioSource mResampler;
    const double mSourceSampleRate;
    // source samples per output sample
    double mRatio = 1.0;
    juce::int64 mPosition = 0;
};

} // namespace Norvane
