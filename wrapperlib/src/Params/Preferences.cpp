#include "wrapperlib/src/Params/Preferences.h"

#include "basictools/log/CLog.h"
#include "basictools/stlutils/Base64.h"
#include "basictools/stlutils/CheckedNumbers.h"
#include "basictools/xml/XMLDocument.h"
#include "basictools/xml/XMLPrinter.h"
#include "basictools/xml/XMLTools.h"

#include <exception>
#include <fstream>
#include <memory>
#include <string_view>

namespace Norvane::WrapperLib {

namespace {

constexpr const char* kLogCategory = "gui";
// The bad-data line has a category of its own, trailing blank included.
constexpr const char* kDataLogCategory = "Preferences ";

// The C library's atof in the C locale: the leading number, 0.0 when there is none.
float ReadFloat(std::string_view text)
{
    try
    {
        return static_cast<float>(stlutils::StoD(text));
    }
    catch (const std::exception&)
    {
        return 0.0f;
    }
}

std::string_view ValueOf(const xml_tools::Attribute* attribute)
{
    return std::string_view(attribute->value(), attribute->value_size());
}

} // namespace

void Preferences::SetFilePath(const std::string& baseFolder)
{
    std::string folder = baseFolder;
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    const size_t separator = folder.find_last_of("/\\");
    folder.resize(separator == std::string::npos ? 0 : separator);
    mFilePath = folder + kFileSuffix;
}

void Preferences::SetFloatPreference(const std::string& name, float value)
{
    for (FloatEntry& entry : mParamValues)
        if (entry.mName == name)
        {
            entry.mValue = value;
            return;
        }
    mParamValues.push_back({name, value});
}

void Preferences::SetDataPreference(const std::string& name, const uint8_t* bytes, size_t length)
{
    std::vector<uint8_t> data = bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + length) : std::vector<uint8_t>();
    for (DataEntry& entry : mParamData)
        if (entry.mName == name)
        {
            entry.mBytes = std::move(data);
            return;
        }
    mParamData.push_back({name, std::move(data)});
}

bool Preferences::Load()
{
    mParamValues.clear();
    mParamData.clear();
    mGuiValues.clear();
    mGuiTexts.clear();

    if (!std::ifstream(mFilePath, std::ios::binary).is_open())
    {
        NORVANE_LOG_LOC(kLogCategory, CLog::Notice, " xml pref file not found : ", mFilePath);
        return false;
    }
    try
    {
        if (!LoadEntries(xml_tools::ReadFileToString(mFilePath)))
        {
            NORVANE_LOG_LOC(kLogCategory, CLog::Error, " Error on opening preferences XML file : ", mFilePath);
            return false;
        }
    }
    catch (const std::exception& error)
    {
        NORVANE_LOG_LOC(kLogCategory, CLog::Error, "[XML] Error on parse preferences file ", mFilePath, " : ",
                        error.what());
        return false;
    }
    catch (...)
    {
        NORVANE_LOG_LOC(kLogCategory, CLog::Error, "[XML] Error on parse preferences file ", mFilePath);
        return false;
    }
    return true;
}

bool Preferences::LoadEntries(const std::string& text)
{
    const xml_tools::Node* root = nullptr;
    std::unique_ptr<XMLDocument> document;
    if (!text.empty())
    {
        document = std::make_unique<XMLDocument>(text, false, mFilePath);
        root = document->GetDocument().first_node(xml_tools::kRootNodeName);
    }
    if (root == nullptr)
        return false;

    for (const xml_tools::Node* node = root->first_node(); node != nullptr; node = node->next_sibling())
    {
        if (node->type() != rapidxml::node_element)
            continue;
        const std::string name = xml_tools::GetRequiredAttribute(node, "name");
        if (const xml_tools::Attribute* data = node->first_attribute("data"))
        {
            DataEntry entry{name, {}};
            if (!stlutils::DecodeBase64(ValueOf(data), entry.mBytes))
                NORVANE_LOG_LOC(kDataLogCategory, CLog::Error,
                                " Error while reading preference (bad data for data pref ", name, ")");
            mParamData.push_back(std::move(entry));
            continue;
        }
        const std::string value = xml_tools::GetRequiredAttribute(node, "value");
        const std::string_view tag(node->name(), node->name_size());
        if (tag == "guiStr")
            mGuiTexts[name] = value;
        else if (tag == "param")
            mParamValues.push_back({name, ReadFloat(value)});
        else if (tag == "gui")
            mGuiValues[name] = ReadFloat(value);
    }
    return true;
}

bool Preferences::Save()
{
    try
    {
        xml_tools::Document document;
        xml_tools::Node* root = xml_tools::CreateDocument(&document);
        if (root == nullptr)
        {
            NORVANE_LOG_LOC(kLogCategory, CLog::Error, " Error on opening XML document.");
            return false;
        }
        const auto addEntry = [&](std::string_view tag, const std::string& name, std::string_view attribute,
                                  const std::string& value) {
            xml_tools::Node* node = xml_tools::AddNode(document, tag, root);
            xml_tools::AddAttribute(document, node, "name", name);
            xml_tools::AddAttribute(document, node, attribute, value);
        };
        for (const FloatEntry& entry : mParamValues)
            addEntry("param", entry.mName, "value", Norvane::stlutils::FixedText(entry.mValue));
        for (const auto& [name, value] : mGuiValues)
            addEntry("gui", name, "value", Norvane::stlutils::FixedText(value));
        for (const auto& [name, text] : mGuiTexts)
            addEntry("guiStr", name, "value", text);
        for (const DataEntry& entry : mParamData)
            addEntry("param", entry.mName, "data", stlutils::EncodeBase64(entry.mBytes.data(), entry.mBytes.size()));

        if (!xml_tools::WriteFileReplacing(mFilePath, xml_tools::NodeToString(&document)))
        {
            NORVANE_LOG_LOC(kLogCategory, CLog::Error, " Failed to save preferences on file ", mFilePath);
            return false;
        }
        return true;
    }
    catch (const std::exception& error)
    {
        NORVANE_LOG_LOC(kLogCategory, CLog::Error, "[XML] Error on write preferences file ", mFilePath, " : ",
                        error.what());
        return false;
    }
}

} // namespace Norvane::WrapperLib
