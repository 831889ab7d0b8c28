#include "basictools/xml/XMLPrinter.h"

#include "basictools/platform/Platform.h"
#include "basictools/platform/ReplacingFileWriter.h"

#include <utf8.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace Norvane::xml_tools {

namespace {

constexpr char kNoUnescapedQuote = '\0';

void AppendHex(std::string& out, uint32_t codePoint)
{
    char buffer[16];
    const int length = std::snprintf(buffer, sizeof buffer, "&#x%x;", static_cast<unsigned>(codePoint));
    out.append(buffer, static_cast<size_t>(length));
}

// Escapes a value byte by byte; `unescapedQuote` is the quote character left as it is (the one that
// does not delimit the attribute value), or kNoUnescapedQuote.
void AppendEscaped(std::string& out, const char* data, size_t size, char unescapedQuote)
{
    const char* p = data;
    const char* const end = data + size;
    while (p < end)
    {
        const char c = *p;
        if (static_cast<unsigned char>(c) >= 0x80)
        {
            // utf8::next validates the whole sequence and throws for a broken one.
            AppendHex(out, utf8::next(p, end));
            continue;
        }
        if (c != kNoUnescapedQuote && c == unescapedQuote)
            out += c;
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '\'')
            out += "&apos;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '\n')
            out += "&#10;";
        else if (c == '\0')
            out += "&#0;"; // the reader turns "&#;" and "&#0;" into a NUL; written raw, it would end the text
        else
            out += c;
        ++p;
    }
}

// Appends text written without escaping (comment, CDATA, doctype, processing instruction),
// leaving out NUL bytes. rapidxml terminates names in place: in "<?target?value?>" the target's
// terminator overwrites the first byte of the value, which would otherwise be printed as a NUL
// that ends the document for every reader.
void AppendRaw(std::string& out, const char* data, size_t size)
{
    for (const char c : std::string_view(data, size))
        if (c != '\0')
            out += c;
}

void AppendIndent(std::string& out, int depth)
{
    out.append(static_cast<size_t>(depth), '\t');
}

void AppendAttributes(std::string& out, const Node* node)
{
    for (const Attribute* attribute = node->first_attribute(); attribute; attribute = attribute->next_attribute())
    {
        const std::string_view value(attribute->value(), attribute->value_size());
        const bool holdsDoubleQuote = value.find('"') != std::string_view::npos;
        const char delimiter = holdsDoubleQuote ? '\'' : '"';
        const char unescaped = holdsDoubleQuote ? '"' : '\'';
        out += ' ';
        out.append(attribute->name(), attribute->name_size());
        out += '=';
        out += delimiter;
        AppendEscaped(out, value.data(), value.size(), unescaped);
        out += delimiter;
    }
}

void PrintNode(std::string& out, const Node* node, int depth);

void PrintChildren(std::string& out, const Node* node, int depth)
{
    for (const Node* child = node->first_node(); child; child = child->next_sibling())
        PrintNode(out, child, depth);
}

void PrintElement(std::string& out, const Node* node, int depth)
{
    AppendIndent(out, depth);
    out += '<';
    out.append(node->name(), node->name_size());
    AppendAttributes(out, node);

    const Node* firstChild = node->first_node();
    if (!firstChild && node->value_size() == 0)
    {
        out += "/>";
        return;
    }

    out += '>';
    if (!firstChild)
    {
        AppendEscaped(out, node->value(), node->value_size(), kNoUnescapedQuote);
    }
    else if (!firstChild->next_sibling() && firstChild->type() == rapidxml::node_data)
    {
        AppendEscaped(out, firstChild->value(), firstChild->value_size(), kNoUnescapedQuote);
    }
    else
    {
        out += '\n';
        PrintChildren(out, node, depth + 1);
        AppendIndent(out, depth);
    }
    out += "</";
    out.append(node->name(), node->name_size());
    out += '>';
}

void PrintNode(std::string& out, const Node* node, int depth)
{
    switch (node->type())
    {
    case rapidxml::node_document:
        PrintChildren(out, node, depth);
        return; // each top-level node ends its own line
    case rapidxml::node_element:
        PrintElement(out, node, depth);
        break;
    case rapidxml::node_data:
        AppendIndent(out, depth);
        AppendEscaped(out, node->value(), node->value_size(), kNoUnescapedQuote);
        break;
    case rapidxml::node_cdata:
        AppendIndent(out, depth);
        out += "<![CDATA[";
        AppendRaw(out, node->value(), node->value_size());
        out += "]]>";
        break;
    case rapidxml::node_comment:
        AppendIndent(out, depth);
        out += "<!--";
        AppendRaw(out, node->value(), node->value_size());
        out += "-->";
        break;
    case rapidxml::node_declaration:
        AppendIndent(out, depth);
        out += "<?xml";
        AppendAttributes(out, node);
        if (node->first_attribute() == nullptr)
            out += ' '; // "<?xml?>" would read as a processing instruction named "xml"
        out += "?>";
        break;
    case rapidxml::node_doctype:
        AppendIndent(out, depth);
        out += "<!DOCTYPE ";
        AppendRaw(out, node->value(), node->value_size());
        out += '>';
        break;
    case rapidxml::node_pi:
        AppendIndent(out, depth);
        out += "<?";
        out.append(node->name(), node->name_size());
        out += ' ';
        AppendRaw(out, node->value(), node->value_size());
        out += "?>";
        break;
    }
    out += '\n';
}

} // namespace

std::string NodeToString(const Node* node)
{
    std::string out;
    if (node)
        PrintNode(out, node, 0);
    return out;
}

bool WriteFileReplacing(const std::string& path, const std::string& text)
{
    return platform::ReplacingFileWriter::WriteWhole(path, text);
}

bool SaveDocument(const std::string& path, const Document* document)
{
    if (!document)
        return false;
    return WriteFileReplacing(path, NodeToString(document));
}

} // namespace Norvane::xml_tools
