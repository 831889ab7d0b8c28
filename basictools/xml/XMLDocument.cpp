#include "basictools/xml/XMLDocument.h"

#include "basictools/xml/XMLTools.h"

#include <stdexcept>
#include <strings.h>

namespace Norvane {

namespace {

// rapidxml reads "<?xml" that is not followed by a blank as a processing instruction whose
// target is "xml". That target is reserved for the declaration, and the printer's "<?xml ...?>"
// would come back as one: such a text is refused as malformed.
void RefuseReservedTargets(rapidxml::xml_node<>* parent)
{
    for (rapidxml::xml_node<>* node = parent->first_node(); node != nullptr; node = node->next_sibling())
    {
        if (node->type() == rapidxml::node_pi && node->name_size() == 3 && strncasecmp(node->name(), "xml", 3) == 0)
            throw rapidxml::parse_error("processing instruction with the reserved target xml", node->name());
        if (node->type() == rapidxml::node_element)
            RefuseReservedTargets(node);
    }
}

} // namespace

XMLDocument::XMLDocument(std::string text, bool keepAll, const std::string& fileName)
    : mText(std::move(text))
{
    if (mText.empty())
        throw std::out_of_range("invalid string position");

    try
    {
        if (keepAll)
        {
            mDocument.parse<rapidxml::parse_full>(mText.data());
            RefuseReservedTargets(&mDocument);
        }
        else
            mDocument.parse<rapidxml::parse_default>(mText.data());
    }
    catch (const rapidxml::parse_error& error)
    {
        xml_tools::ThrowParseError(error, mText, fileName);
    }

    mRoot = mDocument.first_node();
    if (mRoot && mRoot->type() == rapidxml::node_declaration)
        mRoot = mRoot->next_sibling();
}

bool XMLDocument::LoadFile(const std::filesystem::path& path, std::unique_ptr<XMLDocument>& document)
{
    std::string text = xml_tools::ReadFileToString(path.string());
    if (text.empty())
        return false;
    document = std::make_unique<XMLDocument>(std::move(text), false, path.string());
    return true;
}

} // namespace Norvane
