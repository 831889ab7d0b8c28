// ISamplesManager: the samples manager of an instrument slot, which resolves the sample files that
// presets and sample parameters refer to. The editor (sample loaders, the missing-sample popup)
// reaches the manager only through this interface; the implementation is
// WrapperLib::SamplesManager (wrapperlib/src/actions/SamplesManager.h).
//
// Listeners (`IListener`, not owned) hear every result of applying a sample and the manager's
// destruction; a listener removes itself in its own destructor. They are told from a copy of the
// set, so a listener may subscribe or unsubscribe while it is being told.
//
// Results are `SamplesManagerError` codes, never exceptions; `SamplesManagerErrorText` gives their
// fixed texts. A manager exists only for the instruments of `UsesSamples`.
//
// `AudioSample` is the reference to one sample file: its path and the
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
//
// Threading: the manager's operations and the listener calls run on the message thread.
#pragma once

#include "jucenorvanelib/src/Samples/FixedString256.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Norvane::JuceNorvaneLib {

// The outcome of resolving or writing one sample. Code 8 is never produced; 9 (an unset sample)
// is not an error for logging purposes.
enum class SamplesManagerError : uint8_t
{
    Success = 0,
    InternalError = 1,
    IndexerNotFound = 2,
    PathNotFoundInIndexer = 3,
    PathDoesNotExist = 4,
    InvalidFolderPathFormat = 5,
    FileNotFound = 6,
    InvalidFilenameFormat = 7,
    InvalidNodeDependency = 8,
    EmptySample = 9,
    PathTooLong = 10,
};

// "Success", "Internal error", ... "Path to sample file is too long"; empty for any other code.
std::string_view SamplesManagerErrorText(uint8_t code);
inline std::string_view SamplesManagerErrorText(SamplesManagerError code)
{
    return SamplesManagerErrorText(static_cast<uint8_t>(code));
}

// The instruments that play user samples: the only ones that may have a samples manager.
inline constexpr std::array<uint32_t, 24> UsesSamples = {0,  15, 22, 26, 34, 35, 52, 53, 60, 66, 67, 69,
                                                         71, 75, 77, 78, 82, 84, 86, 87, 89, 96, 101, 102};
bool InstrumentUsesSamples(uint32_t instrumentId);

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

    class IListener
    {
    public:
        virtual ~IListener() = default;
        // The outcome of applying the sample of `sampleParamId`, with the path tried last.
        virtual void OnSampleResult(uint32_t sampleParamId, SamplesManagerError code, const std::string& path) = 0;
        // The manager is being destroyed: forget it (do not call it back).
        virtual void OnSamplesManagerDestroyed(ISamplesManager* manager) = 0;
        // Re-bind from the first manager to the second and add yourself to it.
        virtual void SamplesManagerReplaced(ISamplesManager* previous, ISamplesManager* next) = 0;
    };

    ISamplesManager() = default;
    ISamplesManager(const ISamplesManager&) = delete;
    ISamplesManager& operator=(const ISamplesManager&) = delete;
    // Tells every listener OnSamplesManagerDestroyed(this), then drops the set.
    virtual ~ISamplesManager();

    // Registers a folder in the folder table; `slot` receives its slot (-1 when refused).
    virtual bool AddSamplesFolder(const std::string& path, int32_t& slot) = 0;
    // Finds the file of a sample; `path` receives the path tried last.
    virtual SamplesManagerError ResolveSamplePath(const AudioSample& sample, std::string& path) = 0;
    // Replaces the folder of one slot; an empty path frees the slot.
    virtual bool SetSamplesFolder(int32_t slot, const std::string& path) = 0;
    // Resolves a sample and writes the engine-path parameter paired with `sampleParamId` and, with
    // `storeSample`, the sample-object parameter.
    virtual SamplesManagerError ApplySample(const AudioSample& sample, uint32_t sampleParamId, bool storeSample,
                                            std::string& path) = 0;
    // Builds a sample from a file path and writes the sample-object parameter and, with
    // `setEnginePath`, the engine-path parameter.
    virtual SamplesManagerError LoadSampleFromPath(const std::string& path, uint32_t sampleParamId,
                                                   bool setEnginePath) = 0;
    // Writes a path (with its terminating zero) into an engine-path parameter.
    virtual SamplesManagerError SetEnginePath(const std::string& path, uint32_t enginePathParamId) = 0;
    virtual std::string GetInstrumentSamplesFolder() const = 0;
    // The sample held by a sample-object parameter (the empty sample for any other id).
    virtual AudioSample GetSample(uint32_t sampleParamId) = 0;
    virtual std::vector<uint32_t> GetSampleParamIds() const = 0;
    // Accepted extensions with their dot (".wav"), compared with a file's lower-cased extension.
    virtual std::vector<std::string> GetSampleExtensions() const = 0;

    // A listener already present is not added twice; neither call takes ownership.
    void AddListener(IListener* listener);
    void RemoveListener(IListener* listener);

protected:
    // OnSampleResult on every listener, in set order, over a copy of the set; a listener removed
    // by an earlier one in the same round is not told.
    void NotifySampleResult(uint32_t sampleParamId, SamplesManagerError code, const std::string& path);

private:
    std::set<IListener*> mListeners;
};

} // namespace Norvane::JuceNorvaneLib
