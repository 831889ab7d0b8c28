// ISamplesManager: the samples manager of an instrument slot, which resolves the sample files that
// presets and sample parameters refer to.
//
// For now it declares only `AudioSample`, the reference to one sample file: its path and the
// samples folder the path is relative to. The record never travels as a struct: it is stored as
// the bytes of a portable binary archive (the value of the "audio sample object" data parameters,
// and through them of presets and the plug-in state):
//
//     std::string bytes = ISamplesManager::AudioSample::ToString(ISamplesManager::AudioSample("Kick.wav", 0));
//     ISamplesManager::AudioSample back = ISamplesManager::AudioSample::FromString(bytes);
//
// The archive layout is a file format (stored presets carry it); see PortableBinaryArchive.h.
// The record is plain data; ToString and FromString share no state and may run on any thread
// (they allocate, so not on the audio thread).
#pragma once

#include "jucenorvanelib/src/Samples/FixedString256.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Norvane::JuceNorvaneLib {

class ISamplesManager
{
public:
    struct AudioSample
    {
        // The empty sample: no path, indexerId -1, folderIndex -1.
        AudioSample() = default;
        // `path` assigned as FixedString256::Assign does (at most 255 bytes), folderIndex -1.
        AudioSample(std::string_view samplePath, int32_t indexer);

        // A sample is set when its path is not empty.
        bool IsSet() const { return path.length != 0; }

        // The archive bytes of the sample (288 to 297 bytes).
        static std::string ToString(const AudioSample& sample);
        // The sample read back from its archive bytes. Empty bytes, or a first byte 0, give the
        // empty sample silently. A broken archive logs one line (category "parameters", error) and
        // gives the fields read before the fault, the others empty. The path length read is capped
        // at 255 and the last text byte kept zero, so the text can always be used as a C string.
        static AudioSample FromString(std::string_view bytes);

        bool operator==(const AudioSample& other) const = default;

        // Relative to the samples folder `folderIndex` when that is not -1, else as given.
        FixedString256 path;
        // 0 when the sample was set from a path; -1 in the empty sample.
        int32_t indexerId = -1;
        // The samples manager's folder that `path` is relative to; -1 for none.
        int32_t folderIndex = -1;
    };

    virtual ~ISamplesManager() = default;
};

} // namespace Norvane::JuceNorvaneLib
