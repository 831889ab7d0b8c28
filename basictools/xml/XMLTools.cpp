#include "basictools/xml/XMLTools.h"

#include "basictools/log/CLog.h"
#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/CheckedNumbers.h"

#include <utf8.h>

#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Norvane::xml_tools {

namespace {

constexpr size_t kMaxExcerptLength = 100;

// Reads the whole stream. The size is taken as a signed 32-bit value, as the stored files never
// come near 2 GB; anything that does not fit is treated as unmeasurable.
std::string ReadWholeStream(std::ifstream& file, const std::string& displayPath)
{
    if (!file.seekg(0, std::ios::end))
        return {};
    const std::streamoff end = file.tellg();
    if (end < 0 || end > INT32_MAX)
        return {};
    if (!file.seekg(0, std::ios::beg))
        return {};

    const auto size = static_cast<std::streamsize>(end);
    std::string text(static_cast<size_t>(size), '\0');
    file.read(text.data(), size);
    if (file.gcount() < size)
    {
        if (file.eof())
            CLog::Log("description", CLog::Error, "Unexpected end of file while reading: ", displayPath);
        else
            CLog::Log("description", CLog::Error, "Error reading: ", displayPath);
    }
    return text;
}

const char* CopyToPool(Document& document, std::string_view text)
{
    // Copied with a terminator so that callers may also read names and values as C strings.
    char* copy = document.allocate_string(nullptr, text.size() + 1);
    text.copy(copy, text.size());
    copy[text.size()] = '\0';
    return copy;
}

} // namespace

std::string ReadFileToString(const std::string& path)
{
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open())
        return {};
    return ReadWholeStream(file, path);
}

std::string ReadWideFileToString(const std::wstring& path)
{
    std::string utf8Path;
    try
    {
        static_assert(sizeof(wchar_t) == 4, "wide paths are UTF-32 on this platform");
        utf8::utf32to8(path.begin(), path.end(), std::back_inserter(utf8Path));
    }
    catch (const utf8::exception&)
    {
        return {};
    }
    std::ifstream file(std::filesystem::path(utf8Path), std::ios::in | std::ios::binary);
    if (!file.is_open())
        return {};
    return ReadWholeStream(file, utf8Path);
}

bool LoadDocument(const std::string& path, Document& document, std::string& text)
{
    std::string fileText = ReadFileToString(path);
    if (fileText.empty())
        return false;

    // The parse is destructive and starts by emptying the document, so a trial parse of a copy
    // decides first: malformed input must leave the caller's document and text as they were.
    {
        std::string trialText = fileText;
        auto trial = std::make_unique<Document>();
        try
        {
            trial->parse<rapidxml::parse_default>(trialText.data());
        }
        catch (const rapidxml::parse_error& error)
        {
            ThrowParseError(error, trialText, path);
        }
    }

    text = std::move(fileText);
    document.clear();
    try
    {
        document.parse<rapidxml::parse_default>(text.data());
    }
    catch (const rapidxml::parse_error& error)
    {
        ThrowParseError(error, text, path);
    }
    return true;
}

Node* LoadRootNode(const std::string& path, Document& document, std::string& text)
{
    if (!LoadDocument(path, document, text))
        return nullptr;
    return document.first_node(kRootNodeName);
}

std::unique_ptr<XMLDocument> ParseString(std::string text, bool keepAll)
{
    return std::make_unique<XMLDocument>(std::move(text), keepAll, "<string>");
}

void ThrowParseError(const rapidxml::parse_error& error, std::string_view parsedText, const std::string& fileName)
{
    std::string excerpt;
    const char* where = error.where<char>();
    const char* begin = parsedText.data();
    const char* end = begin + parsedText.size();
    if (where && where >= begin && where <= end)
    {
        for (const char* p = where; p < end && excerpt.size() < kMaxExcerptLength; ++p)
        {
            if (*p == '\0' || *p == '\n')
                break;
            excerpt += *p;
            if (*p == '>')
                break;
        }
    }
    NORVANE_THROW("Failed to parse file: " + fileName + "\nwith message: \"" + error.what() + "\"\nat location: " +
                  excerpt);
}

std::string GetAttributeNameForId(int id)
{
    switch (id)
    {
    case 0: return "item";
    case 1: return "path";
    case 2: return "id";
    case 3: return "name";
    default: NORVANE_THROW("Attribute name not defined for id " + std::to_string(id));
    }
}

bool ParseBool(std::string_view value, const std::string& attributeName, const std::string& label)
{
    if (value == "0" || value == "false")
        return false;
    if (value == "1" || value == "true")
        return true;
    NORVANE_THROW("Invalid argument for attribute " + attributeName + " in node " + label +
                  ": required one of 0, false, 1, true instead of : " + std::string(value));
}

bool GetBoolAttribute(const Attribute* attribute, const std::string& label)
{
    if (!attribute)
        NORVANE_THROW("Attribute empty for node " + label);
    return ParseBool(std::string_view(attribute->value(), attribute->value_size()),
                     std::string(attribute->name(), attribute->name_size()), label);
}

bool GetAttribute(const Attribute* attribute, const std::string& label,
                  const std::unordered_map<std::string, double>& numericConstants)
{
    if (!attribute)
        NORVANE_THROW("Attribute empty for node " + label);
    const std::string attributeName(attribute->name(), attribute->name_size());
    std::string_view value(attribute->value(), attribute->value_size());
    if (value.size() >= 3 && value.substr(0, 2) == "${" && value.back() == '}')
        value = value.substr(2, value.size() - 3);
    const auto constant = numericConstants.find(std::string(value));
    if (constant == numericConstants.end())
        return ParseBool(value, attributeName, label);
    const std::string rounded = std::to_string(static_cast<long long>(std::llround(constant->second)));
    return ParseBool(rounded, attributeName, label);
}

std::string GetRequiredAttribute(const Node* node, const std::string& name)
{
    const Attribute* attribute = node ? node->first_attribute(name.data(), name.size()) : nullptr;
    if (!attribute)
        NORVANE_THROW("Attribute (" + name + ") required not defined");
    return std::string(attribute->value(), attribute->value_size());
}

bool ReadVersion(const Node* node, int& major, int& minor, int& patch)
{
    const std::string version = GetRequiredAttribute(node, "version");
    const size_t firstDot = version.find('.');
    if (firstDot == std::string::npos)
        NORVANE_THROW("Version without . : " + version);
    const size_t secondDot = version.find('.', firstDot + 1);
    if (secondDot == std::string::npos)
        NORVANE_THROW("Version without 2 . : " + version);

    major = stlutils::StoI(version.substr(0, firstDot));
    minor = stlutils::StoI(version.substr(firstDot + 1, secondDot - firstDot - 1));
    patch = stlutils::StoI(version.substr(secondDot + 1));
    return true;
}

std::string GetPredefinedStyleName(const Node* node)
{
    if (!node)
        return {};
    const std::string_view nodeName(node->name(), node->name_size());
    const char* attributeName = nodeName == "predefined-style" ? "title" : "predefined-style";
    const Attribute* attribute = node->first_attribute(attributeName);
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

Node* CreateDocument(Document* document)
{
    if (!document)
        return nullptr;
    Node* declaration = document->allocate_node(rapidxml::node_declaration);
    declaration->append_attribute(document->allocate_attribute("version", "1.0"));
    declaration->append_attribute(document->allocate_attribute("encoding", "utf-8"));
    document->append_node(declaration);

    Node* root = document->allocate_node(rapidxml::node_element, kRootNodeName);
    document->append_node(root);
    return root;
}

Node* AddNode(Document& document, std::string_view name, Node* parent)
{
    Node* node = document.allocate_node(rapidxml::node_element);
    node->name(CopyToPool(document, name), name.size());
    if (parent)
        parent->append_node(node);
    return node;
}

void AddAttribute(Document& document, Node* node, std::string_view name, std::string_view value)
{
    Attribute* attribute = document.allocate_attribute();
    attribute->name(CopyToPool(document, name), name.size());
    attribute->value(CopyToPool(document, value), value.size());
    node->append_attribute(attribute);
}

Node* CloneNode(Document& document, std::string_view name, Node* parent, const Node* source)
{
    Node* clone = AddNode(document, name, parent);
    for (const Attribute* attribute = source->first_attribute(); attribute; attribute = attribute->next_attribute())
        AddAttribute(document, clone, std::string_view(attribute->name(), attribute->name_size()),
                     std::string_view(attribute->value(), attribute->value_size()));

    for (const Node* child = source->first_node(); child; child = child->next_sibling())
    {
        switch (child->type())
        {
        case rapidxml::node_element:
            CloneNode(document, std::string_view(child->name(), child->name_size()), clone, child);
            break;
        case rapidxml::node_data:
        case rapidxml::node_cdata:
        {
            // Text content would otherwise vanish from the copy.
            const std::string_view value(child->value(), child->value_size());
            Node* text = document.allocate_node(child->type());
            text->value(CopyToPool(document, value), value.size());
            clone->append_node(text);
            break;
        }
        default:
            break;
        }
    }
    return clone;
}

} // namespace Norvane::xml_tools
