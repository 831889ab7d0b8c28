#include "wrapperlib/src/actions/SamplesManager.h"

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "basictools/stlutils/CException.h"
#include "jucenorvanelib/src/Preset/IPresetManager.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/actions/IParamActionHost.h"
#include "wrapperlib/src/actions/SamplePathForms.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace Norvane::WrapperLib {

namespace fs = std::filesystem;
using JuceNorvaneLib::SamplesManagerErrorText;

namespace {

// The engine writes its "current sample" with this origin; the manager's direct write of an
// absolute path for a relative one uses it too, so that the write reads as the engine's own.
constexpr uint32_t kEngineOrigin = 3;

// The text of a parameter's value up to its first zero byte; a float value reads as empty.
std::string ValueText(const ParamValue& value)
{
    if (!value.IsData())
        return {};
    const char* bytes = reinterpret_cast<const char*>(value.GetData());
    const size_t size = static_cast<size_t>(value.GetSize());
    return std::string(bytes, std::find(bytes, bytes + size, '\0'));
}

std::string GenericWeaklyCanonical(const std::string& path)
{
    return SamplePathForms::GenericText(SamplePathForms::WeaklyCanonical(fs::path(path)));
}

// The folder is missing, empty, or carries no permission bits.
bool IsUnusableFolder(const fs::path& folder)
{
    std::error_code error;
    if (!fs::exists(folder, error))
        return true;
    if (fs::is_directory(folder, error) && fs::is_empty(folder, error))
        return true;
    return fs::status(folder, error).permissions() == fs::perms::none;
}

} // namespace

fs::path SamplesManager::GetSamplesFolder(const std::string& instrumentName)
{
    Resources* resources = Resources::GetInstance();
    return GetSamplesFolder(instrumentName, resources->GetProgramDataPath(), resources->GetModuleFilePath());
}

fs::path SamplesManager::GetSamplesFolder(const std::string& instrumentName, const std::string& programData,
                                          const std::string& modulePath)
{
    fs::path result = fs::path(programData) / "Norvane" / "Samples" / instrumentName;
    const fs::path moduleRoot = fs::path(modulePath).parent_path().parent_path().parent_path();
    std::error_code error;
    if (!moduleRoot.empty() && fs::exists(moduleRoot, error) && IsUnusableFolder(result))
    {
        const fs::path alternative = moduleRoot / "data" / "sample" / instrumentName;
        if (fs::exists(alternative, error))
            result = alternative;
    }
    if (fs::exists(result, error))
        CLog::Log("description", CLog::Info, "[CONF] Samples located on ", result.string());
    else
        CLog::Log("description", CLog::Info, "[CONF] No samples folder defined.");
    return result;
}

std::unique_ptr<SamplesManager> SamplesManager::Create(xml_tools::Node* element, const ParamIdResolverFunction& resolver,
                                                       IParamActionHost& host,
                                                       JuceNorvaneLib::DeclarativeUI::SShared& shared,
                                                       uint32_t instrumentId)
{
    if (element == nullptr)
        NORVANE_THROW("No samplesmanager node.");
    const std::string instrumentName = JuceNorvaneLib::InstrumentTable::GetDisplayName(instrumentId, true);

    std::vector<uint32_t> sampleIds;
    std::vector<uint32_t> pathIds;
    std::vector<std::string> extensions;
    std::string samplesFolder;
    std::vector<std::string> ignoredExtensions;
    std::vector<std::string> ignoredFolders;
    std::vector<std::string> exportSubfolders;
    bool fullInAppExport = false;
    const SampleExportHelper::KeyResolver<uint32_t> idResolver = [&resolver](const std::string& name) {
        const int32_t id = resolver(name);
        if (id == -1)
            NORVANE_THROW("[SAMPLES MANAGER] unknown parameter " + name);
        return static_cast<uint32_t>(id);
    };
    SampleExportHelper::GetAllParametersAndExtensions<uint32_t>(
        *element, shared, sampleIds, pathIds, extensions, samplesFolder, idResolver, instrumentName,
        ignoredExtensions, ignoredFolders, exportSubfolders, fullInAppExport);

    auto manager = std::make_unique<SamplesManager>(host, std::move(sampleIds), std::move(pathIds),
                                                    std::move(samplesFolder), instrumentId);
    manager->SetExtensions(std::move(extensions));
    manager->SetExportConfiguration(std::move(exportSubfolders), std::move(ignoredExtensions),
                                    std::move(ignoredFolders), fullInAppExport);
    return manager;
}

SamplesManager::SamplesManager(IParamActionHost& host, std::vector<uint32_t> sampleParamIds,
                               std::vector<uint32_t> enginePathIds, std::string instrumentSamplesFolder,
                               uint32_t instrumentId)
    : mHost(host)
    , mSampleParamIds(std::move(sampleParamIds))
    , mEnginePathIds(std::move(enginePathIds))
    , mExtensions{".wav"}
    , mInstrumentSamplesFolder(std::move(instrumentSamplesFolder))
    , mInstrumentId(instrumentId)
{
    if (!JuceNorvaneLib::InstrumentUsesSamples(instrumentId))
        NORVANE_THROW("[SamplesManager] You need to add the current instrumentId to `JuceNorvaneLib::UsesSamples`");
    JuceNorvaneLib::IPresetManager* presetManager = host.GetPresetManager();
    if (presetManager == nullptr)
        NORVANE_THROW("[SamplesManager] Preset Manager not initialized");
    // Both lists are read pairwise; a shorter engine-path list would leave samples without a path.
    if (mSampleParamIds.size() != mEnginePathIds.size())
        NORVANE_THROW("[SamplesManager] Each sample needs its engine path parameter");

    mOrigin = host.TakePrivateOrigin();
    IParamManager& params = host.GetParamManager();
    for (const uint32_t id : mSampleParamIds)
        params.AddParamListener(id, this);
    for (const uint32_t id : mEnginePathIds)
        params.AddParamListener(id, this);

    mFolders = std::make_unique<FilePathIndexer>();
    int32_t slot = -1;
    AddSamplesFolder(mInstrumentSamplesFolder, slot);

    const fs::path& packFolder = presetManager->GetPresetBrowserController().mPackSamplesFolder;
    if (!packFolder.empty())
        SetPackSamplesFolder(packFolder / JuceNorvaneLib::InstrumentTable::GetDisplayName(instrumentId, true));
}

SamplesManager::~SamplesManager() = default;

void SamplesManager::SetExtensions(std::vector<std::string> extensions)
{
    if (extensions.empty())
        mExtensions = {".wav"};
    else
        mExtensions = std::move(extensions);
}

void SamplesManager::SetExportConfiguration(std::vector<std::string> exportSubfolders,
                                            std::vector<std::string> ignoredExtensions,
                                            std::vector<std::string> ignoredFolders, bool fullInAppExport)
{
    mExportSubfolders = std::move(exportSubfolders);
    mIgnoredExportExtensions = std::move(ignoredExtensions);
    mIgnoredExportFolders = std::move(ignoredFolders);
    mFullInAppExport = fullInAppExport;
}

bool SamplesManager::AddSamplesFolder(const std::string& path, int32_t& slot)
{
    return mFolders->AddFolder(path, slot);
}

bool SamplesManager::SetSamplesFolder(int32_t slot, const std::string& path)
{
    return mFolders->SetFolder(slot, path);
}

void SamplesManager::SetPackSamplesFolder(const fs::path& path)
{
    if (mPackFolderSlot == -1)
    {
        int32_t slot = -1;
        if (AddSamplesFolder(path.string(), slot))
            mPackFolderSlot = slot;
    }
    else
        SetSamplesFolder(mPackFolderSlot, path.string());
}

SamplesManager::SamplesManagerError SamplesManager::GetFolder(int32_t slot, std::string& text) const
{
    return mFolders->GetFolder(slot, text) ? SamplesManagerError::Success : SamplesManagerError::PathNotFoundInIndexer;
}

bool SamplesManager::FindFolderFor(const std::string& path, std::string& folder, std::string& relativePath,
                                   int32_t& slot) const
{
    // Every registered slot is examined (a freed slot below a registered one does not hide it),
    // and a folder matches only at an element boundary: "/a/S" does not hold "/a/Sx/kick.wav".
    for (int32_t i = 0; i < FilePathIndexer::kCapacity; ++i)
    {
        std::string text;
        if (!mFolders->GetFolder(i, text))
            continue;
        const std::string canonical = GenericWeaklyCanonical(text);
        if (!SamplePathForms::IsInsideFolder(path, canonical) || path.size() == canonical.size())
            continue;
        folder = canonical;
        size_t restStart = canonical.size();
        if (restStart < path.size() && path[restStart] == '/')
            ++restStart;
        relativePath = path.substr(restStart);
        slot = i;
        return true;
    }
    folder.clear();
    relativePath = path;
    slot = -1;
    return false;
}

SamplesManager::SamplesManagerError SamplesManager::ResolveSamplePath(const AudioSample& sample, std::string& path)
{
    const std::string_view stored = sample.path.GetText();
    path.assign(stored.data(), std::find(stored.begin(), stored.end(), '\0'));
    if (path.empty())
        return SamplesManagerError::EmptySample;

    std::error_code error;
    if (sample.folderIndex == -1 && fs::exists(fs::path(path), error))
        return SamplesManagerError::Success;
    if (!mFolders)
        return SamplesManagerError::IndexerNotFound;

    const std::string sampleText = path;
    SamplesManagerError result = SamplesManagerError::PathNotFoundInIndexer;
    int32_t examined = 0;
    for (int32_t slot = 0; slot < FilePathIndexer::kCapacity && examined < mFolders->GetCount(); ++slot)
    {
        std::string folderText;
        result = GetFolder(slot, folderText);
        if (result != SamplesManagerError::Success)
            continue;
        ++examined;
        const fs::path folder(folderText);
        const fs::path file = folder / sampleText;
        path = SamplePathForms::GenericText(file);
        if (!fs::exists(folder, error))
            result = SamplesManagerError::PathDoesNotExist;
        else if (fs::is_regular_file(folder, error))
            result = SamplesManagerError::InvalidFolderPathFormat;
        else if (!fs::exists(file, error))
            result = SamplesManagerError::FileNotFound;
        else if (std::find(mExtensions.begin(), mExtensions.end(), SamplePathForms::LowerCaseExtension(file)) ==
                 mExtensions.end())
            result = SamplesManagerError::InvalidFilenameFormat;
        else
            return SamplesManagerError::Success;
    }
    return result;
}

void SamplesManager::SetDataParam(uint32_t paramId, const void* bytes, size_t length)
{
    mWriteGuard = true;
    mHost.GetParamManager().SetParamValue(mOrigin, paramId, ParamValue(bytes, length));
    mWriteGuard = false;
}

int32_t SamplesManager::SampleIndex(uint32_t paramId) const
{
    const auto it = std::find(mSampleParamIds.begin(), mSampleParamIds.end(), paramId);
    return it == mSampleParamIds.end() ? -1 : static_cast<int32_t>(it - mSampleParamIds.begin());
}

int32_t SamplesManager::EnginePathIndex(uint32_t paramId) const
{
    const auto it = std::find(mEnginePathIds.begin(), mEnginePathIds.end(), paramId);
    return it == mEnginePathIds.end() ? -1 : static_cast<int32_t>(it - mEnginePathIds.begin());
}

SamplesManager::SamplesManagerError SamplesManager::ApplySample(const AudioSample& sample, uint32_t sampleParamId,
                                                                bool storeSample, std::string& path)
{
    path.clear();
    const int32_t index = SampleIndex(sampleParamId);
    if (index < 0)
        return SamplesManagerError::InternalError;
    const uint32_t enginePathId = mEnginePathIds[static_cast<size_t>(index)];

    const SamplesManagerError result = ResolveSamplePath(sample, path);
    if (result != SamplesManagerError::Success)
    {
        SetDataParam(enginePathId, nullptr, 0);
        return result;
    }
    if (path.size() >= JuceNorvaneLib::FixedString256::kCapacity)
    {
        SetDataParam(enginePathId, nullptr, 0);
        return SamplesManagerError::PathTooLong;
    }
    SetDataParam(enginePathId, path.data(), path.size());
    if (storeSample)
    {
        const std::string archive = AudioSample::ToString(sample);
        SetDataParam(sampleParamId, archive.data(), archive.size());
    }
    return SamplesManagerError::Success;
}

SamplesManager::SamplesManagerError SamplesManager::LoadSampleFromPath(const std::string& path, uint32_t sampleParamId,
                                                                       bool setEnginePath)
{
    std::string folder;
    std::string relativePath;
    int32_t slot = -1;
    const bool found = !path.empty() && FindFolderFor(GenericWeaklyCanonical(path), folder, relativePath, slot);
    AudioSample sample;
    const std::string& storedText = found ? relativePath : path;
    // A sample object keeps at most 255 bytes: a longer text would be stored cut and later point
    // at nothing, so it is refused before either parameter changes.
    if (storedText.size() > JuceNorvaneLib::FixedString256::kMaxLength)
        return SamplesManagerError::PathTooLong;
    sample.path.Assign(storedText);
    sample.indexerId = 0;
    sample.folderIndex = found ? slot : -1;

    const int32_t index = SampleIndex(sampleParamId);
    if (index >= 0)
    {
        const std::string archive = AudioSample::ToString(sample);
        SetDataParam(sampleParamId, archive.data(), archive.size());
    }
    if (!setEnginePath)
        return SamplesManagerError::Success;
    if (index < 0)
        return SamplesManagerError::InternalError;

    const uint32_t enginePathId = mEnginePathIds[static_cast<size_t>(index)];
    if (path.empty())
    {
        SetDataParam(enginePathId, nullptr, 0);
        return SamplesManagerError::EmptySample;
    }
    if (path.size() >= kEnginePathCapacity)
    {
        SetDataParam(enginePathId, nullptr, 0);
        return SamplesManagerError::PathTooLong;
    }
    SetDataParam(enginePathId, path.c_str(), path.size() + 1);
    return SamplesManagerError::Success;
}

SamplesManager::SamplesManagerError SamplesManager::SetEnginePath(const std::string& path, uint32_t enginePathParamId)
{
    if (path.size() < kEnginePathCapacity)
    {
        SetDataParam(enginePathParamId, path.c_str(), path.size() + 1);
        return SamplesManagerError::Success;
    }
    SetDataParam(enginePathParamId, nullptr, 0);
    return SamplesManagerError::PathTooLong;
}

SamplesManager::AudioSample SamplesManager::GetSample(uint32_t sampleParamId)
{
    if (SampleIndex(sampleParamId) < 0)
        return {};
    const ParamValue& value = mHost.GetParamManager().GetParamInterface(sampleParamId).GetValue();
    if (!value.IsData())
        return AudioSample::FromString({});
    return AudioSample::FromString(
        std::string_view(reinterpret_cast<const char*>(value.GetData()), static_cast<size_t>(value.GetSize())));
}

void SamplesManager::ApplyAndReport(uint32_t sampleParamId)
{
    const AudioSample sample = GetSample(sampleParamId);
    std::string path;
    const SamplesManagerError result = ApplySample(sample, sampleParamId, false, path);
    if (result != SamplesManagerError::Success && result != SamplesManagerError::EmptySample && !path.empty())
        CLog::Log("preset", CLog::Error, "Missing sample: ", path, ": ", SamplesManagerErrorText(result));
    NotifySampleResult(sampleParamId, result, path);
}

void SamplesManager::ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin)
{
    (void)value;
    (void)origin;
    if (mWriteGuard)
        return;
    mWriteGuard = true;
    if (SampleIndex(paramId) >= 0)
        ApplyAndReport(paramId);
    else if (const int32_t index = EnginePathIndex(paramId); index >= 0)
        OnEnginePathChanged(static_cast<size_t>(index));
    mWriteGuard = false;
}

void SamplesManager::OnEnginePathChanged(size_t index)
{
    const uint32_t enginePathId = mEnginePathIds[index];
    const uint32_t sampleParamId = mSampleParamIds[index];
    std::string text = ValueText(mHost.GetParamManager().GetParamInterface(enginePathId).GetValue());
    const bool relative = !fs::path(text).is_absolute();
    if (relative && !text.empty())
    {
        std::string absolute = mInstrumentSamplesFolder;
        absolute += '/';
        absolute += text;
        text = std::move(absolute);
    }

    bool same = false;
    std::string currentPath;
    if (ResolveSamplePath(GetSample(sampleParamId), currentPath) == SamplesManagerError::Success)
        same = GenericWeaklyCanonical(text) == GenericWeaklyCanonical(currentPath);

    if (!same)
        LoadSampleFromPath(text, sampleParamId, relative);
    else if (relative)
    {
        mWriteGuard = true;
        mHost.GetParamManager().SetParamValue(kEngineOrigin, enginePathId, ParamValue(text.c_str(), text.size() + 1));
    }
}

void SamplesManager::RefreshAllSamples()
{
    for (const uint32_t id : mSampleParamIds)
        ApplyAndReport(id);
}

SampleExportParameters SamplesManager::GetExportParameters() const
{
    const IParamManager& params = mHost.GetParamManager();
    SampleExportParameters config;
    for (const uint32_t id : mSampleParamIds)
        config.sampleParams.push_back(params.GetDescriptor(id).mName);
    for (const uint32_t id : mEnginePathIds)
        config.pathParams.push_back(params.GetDescriptor(id).mName);
    config.samplesFolder = mInstrumentSamplesFolder;
    config.ignoreExportExtensions = mIgnoredExportExtensions;
    config.ignoreExportFolders = mIgnoredExportFolders;
    config.exportSubfolders = mExportSubfolders;
    config.fullInAppExport = mFullInAppExport;
    config.sampleExtensions = mExtensions;
    return config;
}

} // namespace Norvane::WrapperLib
