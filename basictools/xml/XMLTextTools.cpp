#include "basictools/xml/XMLTextTools.h"

#include "basictools/xml/XMLPrinter.h"

#include <algorithm>
#include <array>

namespace Norvane::xml_tools {

namespace {

constexpr std::array<std::string_view, 4> kAssignmentForms = {"=\"", "= \"", " =\"", " = \""};
constexpr char kValueDelimiter = '"';

const Node* LastElementChild(const Node* node)
{
    // rapidxml's last_node reads an unset link on a node without children: ask only when there is one.
    if (node->first_node() == nullptr)
        return nullptr;
    for (const Node* child = node->last_node(); child; child = child->previous_sibling())
        if (child->type() == rapidxml::node_element)
            return child;
    return nullptr;
}

bool HasChildNodes(const Node* node)
{
    return node->first_node() != nullptr;
}

} // namespace

std::optional<size_t> FindAttributeAssignment(std::string_view text, std::string_view name)
{
    for (std::string_view form : kAssignmentForms)
    {
        std::string pattern(name);
        pattern += form;
        const size_t position = text.find(pattern);
        if (position != std::string_view::npos)
            return position;
    }
    return std::nullopt;
}

std::string GetAttributeValueFromText(std::string_view text, std::string_view name, bool stopAtColon)
{
    if (text.empty() || name.empty())
        return {};
    const std::optional<size_t> assignment = FindAttributeAssignment(text, name);
    if (!assignment)
        return {};

    const size_t openingQuote = text.find(kValueDelimiter, *assignment);
    const size_t valueBegin = openingQuote + 1; // an assignment form always holds the opening quote
    size_t valueEnd = text.find(kValueDelimiter, valueBegin);
    if (stopAtColon)
    {
        const size_t colon = text.find(':', valueBegin);
        if (colon < valueEnd)
            valueEnd = colon;
    }
    if (valueEnd == std::string_view::npos)
        valueEnd = text.size();
    return std::string(text.substr(valueBegin, valueEnd - valueBegin));
}

std::optional<std::pair<size_t, size_t>> FindElementSpanByTitle(std::string_view text, const Node* node,
                                                                 size_t start)
{
    if (!node || start > text.size())
        return std::nullopt;
    const Attribute* title = node->first_attribute("title");
    if (!title)
        return std::nullopt;

    std::string pattern = "title=\"";
    pattern.append(title->value(), title->value_size());
    pattern += '"';
    const size_t match = text.find(pattern, start);
    if (match == std::string_view::npos)
        return std::nullopt;
    const size_t begin = text.rfind('<', match);
    if (begin == std::string_view::npos)
        return std::nullopt;

    if (HasChildNodes(node))
    {
        if (const Node* lastChild = LastElementChild(node))
        {
            const auto childSpan = FindElementSpanByTitle(text, lastChild, begin + 1);
            if (!childSpan)
                return std::nullopt;
            const size_t close = text.find('>', childSpan->second);
            if (close == std::string_view::npos)
                return std::nullopt;
            return std::make_pair(begin, close + 1);
        }
        // Only text inside: the element ends with its closing tag.
        std::string closingTag = "</";
        closingTag.append(node->name(), node->name_size());
        closingTag += '>';
        const size_t close = text.find(closingTag, begin);
        if (close == std::string_view::npos)
            return std::nullopt;
        return std::make_pair(begin, close + closingTag.size());
    }

    const size_t close = text.find("/>", begin);
    if (close == std::string_view::npos)
        return std::nullopt;
    return std::make_pair(begin, close + 2);
}

bool ReplaceElementInFile(const std::string& path, const Node* node)
{
    std::string text = ReadFileToString(path);
    if (text.empty())
        return false;
    const auto span = FindElementSpanByTitle(text, node, 0);
    if (!span)
        return false;

    // The character after the element (normally its line break) goes too: the printer ends with "\n".
    const size_t replacedEnd = std::min(span->second + 1, text.size());
    const std::string printed = NodeToString(node);
    text.replace(span->first, replacedEnd - span->first, printed);
    return WriteFileReplacing(path, text);
}

} // namespace Norvane::xml_tools
