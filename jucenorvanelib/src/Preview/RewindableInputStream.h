// RewindableInputStream: makes a forward-only stream (a web stream) seekable backwards by keeping
// every byte read from it.
//
// JUCE's MP3 reader scans ahead for frame headers and then steps back, sometimes by more than its
// own 8 KB read buffer. A web stream cannot go back, and the reader's buffered stream then spins
// for ever (its skip loop never sees the end). Behind this stream every position already read can
// be revisited; positions ahead are read through. The kept bytes are bounded by `maxBytes`: past
// that the stream ends.
//
// Not thread-safe; used by one thread at a time (the message thread while the reader is created,
// then the buffering source's time-slice thread).
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace Norvane {

class RewindableInputStream : public juce::InputStream
{
public:
    RewindableInputStream(std::unique_ptr<juce::InputStream> source, size_t maxBytes);

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read(void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return static_cast<juce::int64>(mPosition); }
    bool setPosition(juce::int64 newPosition) override;

private:
    // Reads from the source until `end` bytes are kept, the source ends or the bound is reached.
    void FillTo(size_t end);

    std::unique_ptr<juce::InputStream> mSource;
    const size_t mMaxBytes;
    std::vector<char> mData;
    size_t mPosition = 0;
    bool mSourceEnded = false;
};

} // namespace Norvane
