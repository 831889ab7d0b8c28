#include "wrapperlib/src/VST3/DefaultPresetFiles.h"

#include "basictools/log/CLog.h"
#include "basictools/xml/XMLTools.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/Preset/PresetSerialization.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <vector>

namespace Norvane::WrapperLib {

namespace fs = std::filesystem;

namespace {

// The maker's host instrument: the first featured item is the default of every bank.
constexpr uint32_t kHostInstrumentEntry = 60;

std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            return parts;
        start = slash + 1;
    }
}

// The first regular file of the factory bank folder in name order (readdir's order is not
// sorted), names beginning with "." skipped.
std::string FirstFactoryFile(const std::string& productName, const std::string& presetsRoot, const std::string& bank)
{
    const std::string bankFolder = bank.empty() ? std::string("Factory") : bank;
    const fs::path folder = fs::path(presetsRoot) / productName / "Factory" / bankFolder;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return {};
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    {
        std::error_code typeError;
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(typeError) && (name.size() < 2 || name.front() != '.'))
            names.push_back(name);
    }
    if (names.empty())
        return {};
    std::sort(names.begin(), names.end());
    std::string result = productName;
    result += "/Factory/";
    result += bankFolder;
    result += '/';
    result += names.front();
    return result;
}

} // namespace

std::string FindDefaultPresetPath(const std::string& productName, const std::string& presetsRoot,
                                  const std::string& featuredFileName, const std::string& bank,
                                  const std::string& userDefaultPath)
{
    if (productName.empty())
        return {};
    std::error_code error;
    if (!userDefaultPath.empty() && fs::exists(userDefaultPath, error))
        return userDefaultPath;

    const std::string featuredPath = presetsRoot + "/" + productName + "/" + featuredFileName;
    xml_tools::Document document;
    std::string text;
    try
    {
        if (!fs::exists(featuredPath, error) || !xml_tools::LoadDocument(featuredPath, document, text))
            return {};
    }
    catch (const std::exception&)
    {
        return {};
    }
    const xml_tools::Node* root = document.first_node();
    if (root == nullptr)
        return {};

    const bool hostInstrument = productName == JuceNorvaneLib::InstrumentTable::GetDisplayName(kHostInstrumentEntry, true);
    for (const xml_tools::Node* item = root->first_node("item"); item != nullptr; item = item->next_sibling("item"))
    {
        const std::string path = xml_tools::GetRequiredAttribute(item, "path");
        if (hostInstrument)
            return path;
        const std::vector<std::string> parts = SplitPath(path);
        if (parts.size() < 2 || parts[0] != productName)
            continue;
        if (bank.empty() || (parts.size() >= 3 && parts[1] == bank))
            return path;
    }
    return FirstFactoryFile(productName, presetsRoot, bank);
}

bool LoadDefaultPreset(const std::string& path, const std::string& presetsRoot, JuceNorvaneLib::PresetData& out)
{
    if (path.empty())
    {
        CLog::Log("init", CLog::Error, "Load default preset failed - init preset path empty");
        return false;
    }
    std::string resolved = path;
    std::ifstream file(resolved, std::ios::in | std::ios::binary);
    if (!file.is_open() && !presetsRoot.empty())
    {
        resolved = presetsRoot + "/" + path;
        file.open(resolved, std::ios::in | std::ios::binary);
    }
    if (!file.is_open())
    {
        CLog::Log("init", CLog::Error, "Load preset failed [File not found] ", "\n[LOG] ## ", "initPresetPath", " = ",
                  path, "\n[LOG] ## ", "path", " = ", resolved, "\n[LOG] ## ", "presetDBFolder", " = ", presetsRoot);
        return false;
    }
    try
    {
        JuceNorvaneLib::LoadPresetDataFromStream(out, file);
        out.Normalize();
    }
    catch (const std::exception& exception)
    {
        CLog::Log("init", CLog::Error, "Read preset failed : ", exception.what(), "\n[LOG] ## ", "initPresetPath",
                  " = ", path, "\n[LOG] ## ", "path", " = ", resolved);
        return false;
    }
    return true;
}

} // namespace Norvane::WrapperLib
