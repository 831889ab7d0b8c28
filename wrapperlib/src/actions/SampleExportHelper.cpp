#include "wrapperlib/src/actions/SampleExportHelper.h"

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "basictools/stlutils/CException.h"
#include "basictools/xml/XMLDocument.h"
#include "jucenorvanelib/src/DeclarativeUI/ExpandTemplatesWithCallback.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/Preset/PresetData.h"
#include "jucenorvanelib/src/Samples/ISamplesManager.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"
#include "wrapperlib/src/actions/ActionFileParsingHelper.h"
#include "wrapperlib/src/actions/SamplePathForms.h"
#include "wrapperlib/src/actions/SamplesManager.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace Norvane::WrapperLib {

namespace fs = std::filesystem;
namespace DeclarativeUI = JuceNorvaneLib::DeclarativeUI;
using AudioSample = JuceNorvaneLib::ISamplesManager::AudioSample;
using JuceNorvaneLib::PresetData;

namespace {

// Splits at ';' as a line reader does: a trailing ';' adds nothing, an empty item between two ';'
// is kept.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    std::istringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ';'))
        items.push_back(item);
    return items;
}

std::string RawAttribute(const xml_tools::Node& element, const char* name)
{
    const xml_tools::Attribute* attribute = element.first_attribute(name);
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

// The sample stored under prefix + name, or nullptr when the preset has no such value.
std::string* FindSampleValue(PresetData& preset, const std::string& keyPrefix, const std::string& name)
{
    std::string key = keyPrefix;
    key += name;
    const auto it = preset.mStringParams.find(key);
    return it == preset.mStringParams.end() ? nullptr : &it->second;
}

// Points the stored sample at `path` (generic text, indexer 0, folder kept).
void RewriteSample(std::string& value, AudioSample sample, const fs::path& path)
{
    sample.path.Assign(SamplePathForms::GenericText(path));
    sample.indexerId = 0;
    value = AudioSample::ToString(sample);
}

bool Contains(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

bool HasIgnoredExtension(const fs::path& path, const SampleExportParameters& config)
{
    return Contains(config.ignoreExportExtensions, path.extension().string());
}

// An absolute sample path may only bring an existing sample file into an export, never any other
// local file that a crafted preset names.
bool IsExportableAbsoluteSource(const fs::path& path, const SampleExportParameters& config)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return false;
    const std::string extension = SamplePathForms::LowerCaseExtension(path);
    if (config.sampleExtensions.empty())
        return extension == ".wav";
    return Contains(config.sampleExtensions, extension);
}

std::string_view BankName(const PresetData& preset)
{
    return preset.mId.mPack;
}

bool SameContents(const fs::path& file, const std::string& data)
{
    std::error_code error;
    if (!fs::is_regular_file(file, error) || fs::file_size(file, error) != data.size() || error)
        return false;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return false;
    const std::string contents((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    return contents == data;
}

bool FirstElementIs(const fs::path& path, const char* name)
{
    return !path.empty() && *path.begin() == fs::path(name);
}

} // namespace

template <typename Key>
void SampleExportHelper::GetAllParametersAndExtensions(
    xml_tools::Node& element, DeclarativeUI::SShared& shared, std::vector<Key>& sampleKeys, std::vector<Key>& pathKeys,
    std::vector<std::string>& extensions, std::string& samplesFolder, const KeyResolver<Key>& resolver,
    const std::string& instrumentName, std::vector<std::string>& ignoredExtensions,
    std::vector<std::string>& ignoredFolders, std::vector<std::string>& exportSubfolders, bool& fullInAppExport)
{
    samplesFolder = SamplePathForms::GenericText(SamplesManager::GetSamplesFolder(instrumentName));

    for (const std::string& extension : SplitList(RawAttribute(element, "extension")))
        extensions.push_back(shared.SubstituteConstants(extension));
    ignoredExtensions = SplitList(RawAttribute(element, "ignore-export-ext"));
    ignoredFolders = SplitList(RawAttribute(element, "ignore-export-folders"));
    fullInAppExport = JuceNorvaneLib::XMLUtils::GetBoundedAttribute<int>("full-inapp-export", &element, nullptr, 0,
                                                                         shared.GetDoubleConstants(), 2147483647) > 0;

    DeclarativeUI::ExpandTemplatesWithCallback(
        element, shared, "",
        [&](xml_tools::Node& child) {
            const std::string tag(child.name(), child.name_size());
            if (tag != "sample")
                NORVANE_THROW("[SAMPLES MANAGER] unknown tag name " + tag);
            if (!child.first_attribute("param") || !child.first_attribute("processor_param"))
                NORVANE_THROW("[SAMPLES MANAGER] missing param id for sample and/or processor path " + tag);
            namespace XMLUtils = JuceNorvaneLib::XMLUtils;
            sampleKeys.push_back(resolver(shared.GetRequiredAttribute("param", &child, nullptr, "")));
            pathKeys.push_back(resolver(shared.GetRequiredAttribute("processor_param", &child, nullptr, "")));
            exportSubfolders.push_back(
                shared.GetStringAttribute("export-subfolder", &child, nullptr, ""));
        },
        DeclarativeUI::kExpandForActions);
}

template void SampleExportHelper::GetAllParametersAndExtensions<uint32_t>(
    xml_tools::Node&, DeclarativeUI::SShared&, std::vector<uint32_t>&, std::vector<uint32_t>&,
    std::vector<std::string>&, std::string&, const KeyResolver<uint32_t>&, const std::string&,
    std::vector<std::string>&, std::vector<std::string>&, std::vector<std::string>&, bool&);
template void SampleExportHelper::GetAllParametersAndExtensions<std::string>(
    xml_tools::Node&, DeclarativeUI::SShared&, std::vector<std::string>&, std::vector<std::string>&,
    std::vector<std::string>&, std::string&, const KeyResolver<std::string>&, const std::string&,
    std::vector<std::string>&, std::vector<std::string>&, std::vector<std::string>&, bool&);

void SampleExportHelper::ReadActionsElement(xml_tools::Node& element, DeclarativeUI::SShared& shared,
                                            uint32_t instrumentId, std::optional<SampleExportParameters>& result)
{
    const std::string tag(element.name(), element.name_size());
    if (tag == "xmlfile_actions")
    {
        if (result)
            return;
        const xml_tools::Attribute* fileName = element.first_attribute("filename");
        if (!fileName)
            NORVANE_THROW("Attribute (filename) required not defined");
        const std::string name(fileName->value(), fileName->value_size());
        std::string folder;
        if (!Resources::GetInstance()->FindFile(name, folder, false))
        {
            CLog::Log("description", CLog::Error, "[XML] Could not get file: ", name);
            return;
        }
        const fs::path path = fs::path(folder) / name;
        std::unique_ptr<XMLDocument> document;
        bool loaded = false;
        try
        {
            loaded = XMLDocument::LoadFile(path, document);
        }
        catch (const std::exception&)
        {
            loaded = false;
        }
        xml_tools::Node* root = loaded && document ? document->GetRoot() : nullptr;
        if (root == nullptr || std::string_view(root->name(), root->name_size()) != "rootnode")
            NORVANE_THROW("Node (rootnode) required not defined ");
        ActionFileParsingHelper::ParseActionConstants(*root, shared, path.parent_path().string());
        std::optional<SampleExportParameters> included;
        for (xml_tools::Node* child = root->first_node(); child; child = child->next_sibling())
            if (child->type() == rapidxml::node_element)
                ReadActionsElement(*child, shared, instrumentId, included);
        result = std::move(included);
        return;
    }
    if (tag != "samplesmanager")
        return;

    SampleExportParameters config;
    const KeyResolver<std::string> byName = [](const std::string& name) { return name; };
    GetAllParametersAndExtensions<std::string>(
        element, shared, config.sampleParams, config.pathParams, config.sampleExtensions, config.samplesFolder,
        byName, JuceNorvaneLib::InstrumentTable::GetDisplayName(instrumentId, true), config.ignoreExportExtensions,
        config.ignoreExportFolders, config.exportSubfolders, config.fullInAppExport);
    if (config.sampleExtensions.empty())
        config.sampleExtensions = {".wav"};
    result = std::move(config);
}

void SampleExportHelper::CollectExportSamples(PresetData& preset, std::vector<SampleFileTransfer>& files,
                                              const SampleExportParameters& config, const std::string& keyPrefix,
                                              bool storePackExport)
{
    const std::string_view bank = BankName(preset);
    std::string factoryBank = "Factory/";
    factoryBank += bank;
    for (size_t i = 0; i < config.sampleParams.size(); ++i)
    {
        std::string* value = FindSampleValue(preset, keyPrefix, config.sampleParams[i]);
        if (!value)
            continue;
        const AudioSample sample = AudioSample::FromString(*value);
        const fs::path p(std::string(sample.path.GetText()));
        const std::string genericText = SamplePathForms::GenericText(p);
        const bool override =
            storePackExport && (config.fullInAppExport || genericText.find(factoryBank) != std::string::npos);
        if (p.empty() || (HasIgnoredExtension(p, config) && !override))
            continue;

        SampleFileTransfer transfer;
        if (p.is_absolute())
        {
            if (!IsExportableAbsoluteSource(p, config))
                continue;
            transfer.source = p;
        }
        else
        {
            const bool ignoredFolder = std::any_of(
                config.ignoreExportFolders.begin(), config.ignoreExportFolders.end(),
                [&genericText](const std::string& folder) { return genericText.find(folder) != std::string::npos; });
            if ((ignoredFolder && !override) || !SamplePathForms::StaysInsideRoot(p))
                continue;
            transfer.source = fs::path(config.samplesFolder) / p;
            transfer.baseFolder = fs::path(config.samplesFolder);
        }

        if (FirstElementIs(p, "Factory"))
            transfer.destination = p;
        else
        {
            const std::string subfolder = i < config.exportSubfolders.size() ? config.exportSubfolders[i] : "";
            transfer.destination = fs::path("User") / subfolder / fs::path(std::string(bank)) / p.filename();
        }
        // The bank name and subfolder come with the preset: the destination must stay in the export.
        if (!SamplePathForms::StaysInsideRoot(transfer.destination))
            continue;

        RewriteSample(*value, sample, transfer.destination);
        files.push_back(std::move(transfer));
    }
}

void SampleExportHelper::CollectHardwareSamples(PresetData& preset, std::vector<SampleFileTransfer>& files,
                                                const SampleExportParameters& config, const std::string& keyPrefix)
{
    const fs::path base = fs::canonical(fs::path(config.samplesFolder));
    const std::string_view bank = BankName(preset);
    for (size_t i = 0; i < config.sampleParams.size(); ++i)
    {
        std::string* value = FindSampleValue(preset, keyPrefix, config.sampleParams[i]);
        if (!value)
            continue;
        const AudioSample sample = AudioSample::FromString(*value);
        const fs::path p(std::string(sample.path.GetText()));
        if (p.empty() || HasIgnoredExtension(p, config))
            continue;

        SampleFileTransfer transfer{{}, {}, base};
        if (p.is_absolute())
        {
            if (!IsExportableAbsoluteSource(p, config))
                continue;
            transfer.source = p;
            transfer.destination = fs::path("User") / fs::path(std::string(bank)) / p.filename();
            if (!SamplePathForms::StaysInsideRoot(transfer.destination))
                continue;
            RewriteSample(*value, sample, transfer.destination);
        }
        else
        {
            if (!SamplePathForms::StaysInsideRoot(p))
                continue;
            transfer.source = base / p;
            transfer.destination = p;
        }
        if (std::find(files.begin(), files.end(), transfer) == files.end())
            files.push_back(std::move(transfer));
    }
}

void SampleExportHelper::ResolveImportedSamples(PresetData& preset, std::vector<EmbeddedSampleFile>& files,
                                                const SampleExportParameters& config, const std::string& keyPrefix)
{
    // The embedded paths come from outside: a file that would land outside the samples folder is
    // dropped, and the preset keeps its reference.
    for (auto it = files.begin(); it != files.end();)
    {
        if (SamplePathForms::StaysInsideRoot(it->path))
        {
            ++it;
            continue;
        }
        CLog::Log("preset", CLog::Error, "Imported sample file outside the samples folder dropped: ",
                  it->path.string());
        it = files.erase(it);
    }

    const fs::path samplesFolder(config.samplesFolder);
    const std::string_view bank = BankName(preset);
    std::error_code error;
    for (size_t i = 0; i < config.sampleParams.size(); ++i)
    {
        std::string* value = FindSampleValue(preset, keyPrefix, config.sampleParams[i]);
        if (!value)
            continue;
        const AudioSample sample = AudioSample::FromString(*value);
        const std::string a =
            SamplePathForms::GenericText(SamplePathForms::LexicallyNormal(fs::path(std::string(sample.path.GetText()))));
        if (a.empty())
            continue;
        const auto match = std::find_if(files.begin(), files.end(), [&a](const EmbeddedSampleFile& file) {
            return SamplePathForms::GenericText(SamplePathForms::LexicallyNormal(file.path)) == a;
        });
        if (match == files.end())
            continue;
        EmbeddedSampleFile& r = *match;

        fs::path h = samplesFolder / r.path;
        if (!fs::exists(h, error))
        {
            if (FirstElementIs(r.path, "Factory"))
            {
                r.path = h;
                continue;
            }
            const std::string subfolder = i < config.exportSubfolders.size() ? config.exportSubfolders[i] : "";
            const fs::path b = fs::path(preset.mId.mFactory ? "Factory" : "User") / subfolder /
                               fs::path(std::string(bank)) / r.path.filename();
            if (b == r.path)
            {
                r.path = h;
                continue;
            }
            // The bank name comes with the preset: a place outside the samples folder is refused.
            if (!SamplePathForms::StaysInsideRoot(b))
            {
                CLog::Log("preset", CLog::Error, "Imported sample file outside the samples folder dropped: ",
                          b.string());
                files.erase(match);
                continue;
            }
            RewriteSample(*value, sample, b);
            h = samplesFolder / b;
            if (!fs::exists(h, error))
            {
                r.path = h;
                continue;
            }
            r.path = b;
        }

        // A file is already at h: use it when it is the same, or when it is a sample file that the
        // instrument may have loaded (those are never duplicated).
        static const std::vector<std::string> kKeptExtensions = {".wav", ".nrva", ".nrvx", ".sfz"};
        if (fs::is_regular_file(h, error) &&
            (SameContents(h, r.data) || Contains(kKeptExtensions, h.extension().string())))
        {
            files.erase(match);
            continue;
        }
        int n = 1;
        for (;; ++n)
        {
            const fs::path candidate = NumberedFileName(h, n);
            if (!fs::exists(candidate, error) || SameContents(candidate, r.data))
                break;
        }
        const bool existed = fs::exists(NumberedFileName(h, n), error);
        r.path = NumberedFileName(r.path, n);
        RewriteSample(*value, sample, r.path);
        if (existed)
            files.erase(match);
        else
            r.path = samplesFolder / r.path;
    }
}

fs::path SampleExportHelper::NumberedFileName(const fs::path& path, int n)
{
    std::string name = path.stem().string();
    name += '_';
    name += std::to_string(n);
    name += path.extension().string();
    return path.parent_path() / name;
}

} // namespace Norvane::WrapperLib
