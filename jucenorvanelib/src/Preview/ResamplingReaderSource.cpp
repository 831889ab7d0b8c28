#include "jucenorvanelib/src/Preview/ResamplingReaderSource.h"

#include <cmath>

namespace Norvane {

ResamplingReaderSource::ResamplingReaderSource(std::unique_ptr<juce::AudioFormatReaderSource> source,
                                               double sourceSampleRate, int numChannels)
    : mSource(std::move(source))
    , mResampler(mSource.get(), false, numChannels)
    , mSourceSampleRate(sourceSampleRate)
{
}

void ResamplingReaderSource::prepareToPlay(int samplesPerBlockExpected, double sampleRate)
{
    mRatio = (sampleRate > 0.0 && mSourceSampleRate > 0.0) ? mSourceSampleRate / sampleRate : 1.0;
    mResampler.setResamplingRatio(mRatio);
    mResampler.prepareToPlay(samplesPerBlockExpected, sampleRate);
}

void ResamplingReaderSource::releaseResources()
{
    mResampler.releaseResources();
}

void ResamplingReaderSource::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    mResampler.getNextAudioBlock(info);
    mPosition += info.numSamples;
}

void ResamplingReaderSource::setNextReadPosition(juce::int64 newPosition)
{
    if (newPosition == mPosition)
        return;
    mPosition = newPosition;
    mSource->setNextReadPosition(static_cast<juce::int64>(std::llround(static_cast<double>(newPosition) * mRatio)));
    mResampler.flushBuffers();
}

juce::int64 ResamplingReaderSource::getTotalLength() const
{
    return static_cast<juce::int64>(std::llround(static_cast<double>(mSource->getTotalLength()) / mRatio));
}

} // namespace Norvane
