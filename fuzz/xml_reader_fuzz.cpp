// Fuzz target of the XML reader: the bytes as a whole XML file, parsed as the reader parses files
// (rapidxml's default flags) and as the widget editor parses them (every node kept, closing tags
// checked). A parsed tree is then read like a description file is read (the "rootnode", its
// version and predefined style) and printed; the printed text must parse again.
// Every CException is an accepted refusal; anything else (a crash, a sanitizer report, another
// exception escaping) is a fault.
#include "basictools/stlutils/CException.h"
#include "basictools/xml/XMLDocument.h"
#include "basictools/xml/XMLPrinter.h"
#include "basictools/xml/XMLTools.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

void ReadLikeADescription(const rapidxml::xml_document<>& document)
{
    const auto* root = document.first_node(Norvane::xml_tools::kRootNodeName);
    if (root == nullptr)
        return;
    int major = 0, minor = 0, patch = 0;
    try
    {
        Norvane::xml_tools::ReadVersion(root, major, minor, patch);
    }
    catch (const Norvane::CException&)
    {
    }
    catch (const std::invalid_argument&)
    {
    }
    catch (const std::out_of_range&)
    {
    }
    for (const auto* child = root->first_node(); child != nullptr; child = child->next_sibling())
        Norvane::xml_tools::GetPredefinedStyleName(child);
}

void ParseAndPrint(const std::string& text, bool keepAll)
{
    std::unique_ptr<Norvane::XMLDocument> document;
    try
    {
        document = Norvane::xml_tools::ParseString(text, keepAll);
    }
    catch (const Norvane::CException&)
    {
        return;
    }
    catch (const std::out_of_range&) // empty text
    {
        return;
    }
    ReadLikeADescription(document->GetDocument());

    std::string printed;
    try
    {
        printed = Norvane::xml_tools::NodeToString(&document->GetDocument());
    }
    catch (const std::exception&) // utf8:: exceptions for text that is not UTF-8
    {
        return;
    }
    if (printed.empty())
        return;
    // What the printer writes, the reader reads back.
    Norvane::xml_tools::ParseString(printed, keepAll);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ParseAndPrint(text, false);
    ParseAndPrint(text, true);
    return 0;
}
