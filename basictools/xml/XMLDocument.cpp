#include "basictools/xml/XMLDocument.h"

#include "basictools/xml/XMLTools.h"

#include <stdexcept>

namespace Norvane {

XMLDocument::XMLDocument(std::string text, bool keepAll, const std::string& fileName)
    : mText(std::move(text))
{
    if (mText.empty())
        throw std::out_of_range("invalid string position");

    try
    {
        if (keepAll)
            mDocument.parse<rapidxml::parse_full>(mText.data());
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
