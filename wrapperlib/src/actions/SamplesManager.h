// SamplesManager ("samplesmanager" in the actions file): keeps each sample of an instrument that
// plays user samples in step across its two data parameters, the sample object (the archive of an
// ISamplesManager::AudioSample, saved in presets, never sent to the engine) and the engine path
// (a 260-byte block with the sample file's absolute path, zero-terminated).
//
//     <samplesmanager extension=".wav">
//       <sample param="Sample" processor_param="Sample Path" export-subfolder="Kits"/>
//     </samplesmanager>
//
// When a sample object changes, the manager resolves its file through a table of up to 16 samples
// folders (FilePathIndexer: slot 0 the instrument samples folder, then the sound-pack samples
// folder) and writes the absolute path into the engine path; when something writes a path into an
// engine path, the sample object follows it, anchored to the folder that holds the file. Every
// outcome is told to the listeners; `RefreshAllSamples` re-applies all samples after a preset load.
//
// The manager writes with its own change origin; notifications caused by its own writes are
// dropped (the write guard). It exists only for the instruments of JuceNorvaneLib::UsesSamples.
//
// Threading: message thread only (parameter notifications are delivered there).
#pragma once

#include "basictools/xml/XMLTools.h"
#include "jucenorvanelib/src/Samples/ISamplesManager.h"
#include "wrapperlib/src/actions/FilePathIndexer.h"
#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/actions/ParamIdResolver.h"
#include "wrapperlib/src/actions/SampleExportHelper.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
class SShared;
}

namespace Norvane::WrapperLib {

class IParamActionHost;

class SamplesManager : public JuceNorvaneLib::ISamplesManager, public IParamAction
{
public:
    using SamplesManagerError = JuceNorvaneLib::SamplesManagerError;

    // Size of the engine-path block; a path written there keeps its terminating zero.
    static constexpr size_t kEnginePathCapacity = 260;

    // Reads the element and builds the manager. Throws CException "No samplesmanager node." for a
    // null element, "[SAMPLES MANAGER] unknown parameter <name>" for a name the resolver does not
    // know, the element reader's errors (SampleExportHelper), and the construction errors below.
    static std::unique_ptr<SamplesManager> Create(xml_tools::Node* element, const ParamIdResolverFunction& resolver,
                                                  IParamActionHost& host,
                                                  JuceNorvaneLib::DeclarativeUI::SShared& shared,
                                                  uint32_t instrumentId);

    // Throws CException "[SamplesManager] You need to add the current instrumentId to
    // `JuceNorvaneLib::UsesSamples`" for an instrument outside UsesSamples, "[SamplesManager]
    // Preset Manager not initialized" without a preset manager, and std::runtime_error "The preset
    // Browser Controller hasn't been created yet" without its browser controller. Registers the
    // manager on every sample-object id, then on every engine-path id; std::out_of_range for an id
    // that names no parameter.
    SamplesManager(IParamActionHost& host, std::vector<uint32_t> sampleParamIds, std::vector<uint32_t> enginePathIds,
                   std::string instrumentSamplesFolder, uint32_t instrumentId);
    ~SamplesManager() override;

    // ----- ISamplesManager -----
    bool AddSamplesFolder(const std::string& path, int32_t& slot) override;
    SamplesManagerError ResolveSamplePath(const AudioSample& sample, std::string& path) override;
    bool SetSamplesFolder(int32_t slot, const std::string& path) override;
    SamplesManagerError ApplySample(const AudioSample& sample, uint32_t sampleParamId, bool storeSample,
                                    std::string& path) override;
    SamplesManagerError LoadSampleFromPath(const std::string& path, uint32_t sampleParamId,
                                           bool setEnginePath) override;
    SamplesManagerError SetEnginePath(const std::string& path, uint32_t enginePathParamId) override;
    std::string GetInstrumentSamplesFolder() const override { return mInstrumentSamplesFolder; }
    AudioSample GetSample(uint32_t sampleParamId) override;
    std::vector<uint32_t> GetSampleParamIds() const override { return mSampleParamIds; }
    std::vector<std::string> GetSampleExtensions() const override { return mExtensions; }

    // ----- IParamListener -----
    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override;

    // Applies every sample object again (without storing it), logging and telling the listeners.
    void RefreshAllSamples();
    // Registers the sound-pack samples folder, or replaces the one registered before.
    void SetPackSamplesFolder(const std::filesystem::path& path);
    int32_t GetPackFolderSlot() const { return mPackFolderSlot; }
    // The configuration with parameter names instead of ids.
    SampleExportParameters GetExportParameters() const;

    // <program data>/Norvane/Samples/<instrument>, or <module root>/data/sample/<instrument> when
    // that exists and the first is missing, empty or without permissions (the module root is three
    // levels above the module file). Logs where the samples are ("description", info).
    static std::filesystem::path GetSamplesFolder(const std::string& instrumentName);
    static std::filesystem::path GetSamplesFolder(const std::string& instrumentName, const std::string& programData,
                                                  const std::string& modulePath);

    // The registered folder whose weakly canonical form contains `path` (a generic weakly
    // canonical text) at an element boundary, first by slot: its canonical text, the rest of the
    // path and its slot. False (empty folder, the whole path, slot -1) when none does.
    bool FindFolderFor(const std::string& path, std::string& folder, std::string& relativePath, int32_t& slot) const;
    // 0 and the slot's text; 3 (path not found in indexer) for a free slot or one out of range.
    SamplesManagerError GetFolder(int32_t slot, std::string& text) const;

    void SetExtensions(std::vector<std::string> extensions);
    void SetExportConfiguration(std::vector<std::string> exportSubfolders,
                                std::vector<std::string> ignoredExtensions,
                                std::vector<std::string> ignoredFolders, bool fullInAppExport);
    uint32_t GetOrigin() const { return mOrigin; }
    const std::vector<uint32_t>& GetEnginePathIds() const { return mEnginePathIds; }

private:
    // Writes a block (an empty one for a null pointer with length 0) with the manager's origin,
    // with the write guard set.
    void SetDataParam(uint32_t paramId, const void* bytes, size_t length);
    // The position of an id in the sample-object list, or -1.
    int32_t SampleIndex(uint32_t paramId) const;
    int32_t EnginePathIndex(uint32_t paramId) const;
    // Applies the sample of one sample-object parameter, logs a missing file, tells the listeners.
    void ApplyAndReport(uint32_t sampleParamId);
    void OnEnginePathChanged(size_t index);

    IParamActionHost& mHost;
    uint32_t mOrigin = 0;
    std::unique_ptr<FilePathIndexer> mFolders;
    std::vector<uint32_t> mSampleParamIds;
    std::vector<uint32_t> mEnginePathIds;
    std::vector<std::string> mExtensions;
    std::vector<std::string> mExportSubfolders;
    std::vector<std::string> mIgnoredExportExtensions;
    std::vector<std::string> mIgnoredExportFolders;
    bool mFullInAppExport = false;
    std::string mInstrumentSamplesFolder;
    int32_t mPackFolderSlot = -1;
    uint32_t mInstrumentId = 0;
    bool mWriteGuard = false;
};

} // namespace Norvane::WrapperLib
