// SampleExportHelper: the export configuration of an instrument that plays user samples
// (`SampleExportParameters`), its readers, and the three rewrites of a preset whose sample files
// travel with it:
//   - CollectExportSamples: a user's preset export or a sound-store pack export;
//   - CollectHardwareSamples: sending a preset to a hardware controller;
//   - ResolveImportedSamples: placing the sample files that came with an imported preset.
// Each rewrites the preset's sample-object values (`PresetData::mStringParams`, the archive of an
// `ISamplesManager::AudioSample`) to where the files will be and lists the files to move; the
// caller packages or writes them.
//
//     SampleExportParameters config = manager.GetExportParameters();
//     std::vector<SampleFileTransfer> files;
//     SampleExportHelper::CollectExportSamples(preset, files, config, "", false);
//
// The configuration comes from the "samplesmanager" element of an actions file:
//
//     <samplesmanager extension=".wav;.aif" ignore-export-ext=".nrvx" ignore-export-folders="Factory/"
//                     full-inapp-export="0">
//       <sample param="Sample 1" processor_param="Sample 1 Path" export-subfolder="Kits"/>
//     </samplesmanager>
//
// Sample paths are outside data: every listed source and every written destination stays inside
// its folder. A relative sample path that normalises outside the samples folder is skipped, an
// absolute export source is listed only when it is a regular file with an accepted sample
// extension, and an imported file whose path is absolute or leaves the samples folder is dropped.
//
// Errors: the readers throw CException; file-system errors of the path operations propagate.
// Threading: message thread, or a worker of the caller's; no shared state.
#pragma once

#include "basictools/xml/XMLTools.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib {
class PresetData;
namespace DeclarativeUI {
class SShared;
}
} // namespace Norvane::JuceNorvaneLib

namespace Norvane::WrapperLib {

struct SampleExportParameters
{
    // Names of the sample-object parameters, in declaration order.
    std::vector<std::string> sampleParams;
    // Names of the engine-path parameters, entry k paired with sampleParams[k].
    std::vector<std::string> pathParams;
    // Extensions (with their dot, exact case) whose samples are not exported.
    std::vector<std::string> ignoreExportExtensions;
    // A relative sample path containing one of these texts is not exported.
    std::vector<std::string> ignoreExportFolders;
    // One per sample (empty when not declared).
    std::vector<std::string> exportSubfolders;
    // The instrument samples folder, generic form.
    std::string samplesFolder;
    bool fullInAppExport = false;
    // Accepted sample extensions (".wav" when none is declared), lower case with their dot: an
    // absolute export source must carry one of them.
    std::vector<std::string> sampleExtensions;

    bool operator==(const SampleExportParameters&) const = default;
};

// One file to copy: `source` absolute, `destination` relative to the export, `baseFolder` the
// folder the source was taken relative to (empty for an absolute sample path).
struct SampleFileTransfer
{
    std::filesystem::path source;
    std::filesystem::path destination;
    std::filesystem::path baseFolder;

    bool operator==(const SampleFileTransfer&) const = default;
};

// One file that came with an imported preset: `path` relative on input, `data` its bytes.
struct EmbeddedSampleFile
{
    std::filesystem::path path;
    std::string data;
};

class SampleExportHelper
{
public:
    template <typename Key>
    using KeyResolver = std::function<Key(const std::string& name)>;

    // Reads a "samplesmanager" element. Key = uint32_t (parameter ids, for SamplesManager::Create)
    // or std::string (parameter names, for another instrument's actions file). The samples folder
    // is the generic text of SamplesManager::GetSamplesFolder(instrumentName). Throws CException
    // "[SAMPLES MANAGER] unknown tag name <tag>" for a child other than "sample" and
    // "[SAMPLES MANAGER] missing param id for sample and/or processor path <tag>" for a "sample"
    // without "param" or "processor_param"; the resolver may throw for unknown names.
    template <typename Key>
    static void GetAllParametersAndExtensions(xml_tools::Node& element, JuceNorvaneLib::DeclarativeUI::SShared& shared,
                                              std::vector<Key>& sampleKeys, std::vector<Key>& pathKeys,
                                              std::vector<std::string>& extensions, std::string& samplesFolder,
                                              const KeyResolver<Key>& resolver, const std::string& instrumentName,
                                              std::vector<std::string>& ignoredExtensions,
                                              std::vector<std::string>& ignoredFolders,
                                              std::vector<std::string>& exportSubfolders, bool& fullInAppExport);

    // Handles one element of another instrument's actions file: "samplesmanager" replaces the
    // result, "xmlfile_actions" (while the result is absent) reads the named file through the
    // resource search list, anything else is ignored. Throws CException for a missing "filename"
    // and for an included file that cannot be loaded or has no "rootnode".
    static void ReadActionsElement(xml_tools::Node& element, JuceNorvaneLib::DeclarativeUI::SShared& shared,
                                   uint32_t instrumentId, std::optional<SampleExportParameters>& result);

    // Rewrites the preset's samples to their place inside the export and lists the files.
    static void CollectExportSamples(JuceNorvaneLib::PresetData& preset, std::vector<SampleFileTransfer>& files,
                                     const SampleExportParameters& config, const std::string& keyPrefix,
                                     bool storePackExport);

    // The same for a hardware controller; a transfer already listed is not added again. Throws
    // std::filesystem::filesystem_error when the samples folder does not exist.
    static void CollectHardwareSamples(JuceNorvaneLib::PresetData& preset, std::vector<SampleFileTransfer>& files,
                                       const SampleExportParameters& config, const std::string& keyPrefix);

    // Decides where each embedded file is written (its `path` becomes absolute) or drops it when an
    // equal or protected file is already there, and rewrites the preset's references to match.
    static void ResolveImportedSamples(JuceNorvaneLib::PresetData& preset, std::vector<EmbeddedSampleFile>& files,
                                       const SampleExportParameters& config, const std::string& keyPrefix);

    // <folder>/<stem>_<n><extension> ("kick.wav", 2 -> "kick_2.wav").
    static std::filesystem::path NumberedFileName(const std::filesystem::path& path, int n);
};

} // namespace Norvane::WrapperLib
