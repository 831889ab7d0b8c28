#include "wrapperlib/src/actions/ActionFileParsingHelper.h"

#include "basictools/log/CLog.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/StlUtils.h"
#include "basictools/xml/XMLDocument.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace Norvane::WrapperLib::ActionFileParsingHelper {

namespace {

using JuceNorvaneLib::DeclarativeUI::SShared;
namespace XMLUtils = JuceNorvaneLib::XMLUtils;

// The constants files being read, innermost last: an include of one of them would never end.
using IncludeChain = std::vector<std::filesystem::path>;

bool ParseConstants(const xml_tools::Node& root, SShared& shared, const std::string& folder, IncludeChain& chain);

std::string RawAttribute(const xml_tools::Node& element, const std::string& name)
{
    return xml_tools::GetRequiredAttribute(&element, name);
}

void ParseIncludedFile(const xml_tools::Node& element, SShared& shared, const std::string& folder,
                       IncludeChain& chain)
{
    const std::string fileName = stlutils::ReplaceAll(RawAttribute(element, "filename"), "\\", "/");
    // Joined as text: a name that starts with "/" still stays below the folder.
    const std::string path = folder.empty() ? fileName : folder + "/" + fileName;

    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        NORVANE_THROW("Could not find file " + path);

    const std::filesystem::path identity = std::filesystem::weakly_canonical(path, error);
    if (std::find(chain.begin(), chain.end(), identity) != chain.end())
        NORVANE_THROW("Constants file " + path + " includes itself");

    std::string text = xml_tools::ReadFileToString(path);
    if (text.empty())
        NORVANE_THROW("Failed to read file " + path);
    const auto document = std::make_unique<XMLDocument>(std::move(text), false, path);
    const xml_tools::Node* root = document->GetRoot();
    if (!root || root->type() != rapidxml::node_element)
        NORVANE_THROW("File " + path + " has no root node.");

    chain.push_back(identity);
    ParseConstants(*root, shared, folder, chain);
    chain.pop_back();
}

bool StartsLikeAName(const std::string& name)
{
    return !name.empty() && name[0] != '-' && !(name[0] >= '0' && name[0] <= '9');
}

bool ParseConstants(const xml_tools::Node& root, SShared& shared, const std::string& folder, IncludeChain& chain)
{
    const xml_tools::Node* constants = XMLUtils::FirstChildNamed(root, "constants");
    if (!constants)
        return true;

    for (const xml_tools::Node* element = XMLUtils::FirstChildNamed(*constants, ""); element;
         element = element->next_sibling())
    {
        if (element->type() != rapidxml::node_element)
            continue;
        const std::string_view kind(element->name(), element->name_size());
        if (kind == "xmlfile")
        {
            ParseIncludedFile(*element, shared, folder, chain);
            continue;
        }

        const std::string name = RawAttribute(*element, "name");
        if (!StartsLikeAName(name))
            NORVANE_THROW("Constants can't begin with a '-' or a number: " + name);
        const xml_tools::Attribute* ignoreAttribute = element->first_attribute("ignore-if-exists");
        const bool ignoreIfExists =
            ignoreAttribute && std::string_view(ignoreAttribute->value(), ignoreAttribute->value_size()) == "1";

        if (kind == "double")
        {
            const std::string value = RawAttribute(*element, "value");
            shared.AddDoubleConstant(name, ArithmeticExpression::Evaluate(value, shared.GetDoubleConstants()),
                                     ignoreIfExists);
        }
        else if (kind == "string")
        {
            shared.AddStringConstant(name, RawAttribute(*element, "value"), ignoreIfExists);
        }
        else
        {
            NORVANE_LOG_LOC("gui", CLog::Error, "[XML] Constants Node not supported in param xml: ", kind,
                            " title = ", name);
            return false;
        }
    }
    return true;
}

} // namespace

bool ParseActionConstants(const xml_tools::Node& root, SShared& shared, const std::string& folder)
{
    IncludeChain chain;
    return ParseConstants(root, shared, folder, chain);
}

} // namespace Norvane::WrapperLib::ActionFileParsingHelper
