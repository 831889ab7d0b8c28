// Mpg123AudioFormat: a JUCE audio format that reads MPEG audio (MP3, and layers I and II) with
// libmpg123, for the preview streamer.
//
// JUCE's own MP3 reader (juce::MP3AudioFormat in JUCE 7.0.5) writes past its decoding arrays on
// malformed frames (intensity stereo with an out-of-range band limit indexes the 576 frequency
// lines of a granule from 576 on), and previews are downloaded data. libmpg123 is the decoder the
// Debian desktop uses, maintained and fuzzed upstream; this class puts it behind JUCE's
// AudioFormat / AudioFormatReader interface so the rest of the preview chain stays JUCE's.
//
// The reader reads its InputStream through mpg123's reader callbacks (read and seek; seeking
// backwards needs a seekable stream such as RewindableInputStream) and never seeks to the end of
// the stream, so a preview plays while it downloads. Samples come out as 32-bit floats at the
// file's own rate; the length comes from a Xing/LAME header, else is estimated from the stream's
// size, else found by reading the stream through. Writing is not supported.
//
// Threading: a reader is used by one thread at a time, like every AudioFormatReader.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace Norvane {

class Mpg123AudioFormat : public juce::AudioFormat
{
public:
    Mpg123AudioFormat();

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    // A reader owning `sourceStream`, or null when the data is not MPEG audio that mpg123 decodes
    // (the stream is then deleted only if `deleteStreamIfOpeningFails`).
    juce::AudioFormatReader* createReaderFor(juce::InputStream* sourceStream,
                                             bool deleteStreamIfOpeningFails) override;

    // Always null: previews are only read.
    juce::AudioFormatWriter* createWriterFor(juce::OutputStream*, double, unsigned int, int,
                                             const juce::StringPairArray&, int) override;
    using juce::AudioFormat::createWriterFor;
};

} // namespace Norvane
