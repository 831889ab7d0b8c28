// The title search of XMLUtils.h: through an element's subtree, a layout file's loops and the files
// it includes.
#include "jucenorvanelib/src/Utils/XMLUtils.h"

#include "basictools/stlutils/CException.h"
#include "basictools/xml/XMLDocument.h"
#include "jucenorvanelib/src/Utils/BasicShared.h"
#include "jucenorvanelib/src/Utils/ForSource.h"

#include <algorithm>
#include <filesystem>

namespace Norvane::JuceNorvaneLib {

namespace {

void Collect(xml_tools::Node* element, const std::string& name, std::vector<xml_tools::Node*>& out)
{
    if (std::string_view(element->name(), element->name_size()) == name)
        out.push_back(element);
    for (xml_tools::Node& child : ChildrenNamed(*element, ""))
        Collect(&child, name, out);
}

// A title that refers to a loop constant cannot be resolved outside its loop (the reference syntax
// throws for an unknown name); it only fails to match there, so the loop passes can find it.
bool TitleMatches(const xml_tools::Node& element, const std::string& title, const BasicShared& shared)
{
    std::string elementTitle;
    try
    {
        elementTitle = shared.SubstituteConstants(GetStringAttribute("title", &element, nullptr, ""));
    }
    catch (const CException&)
    {
        return false;
    }
    if (const std::size_t colon = elementTitle.find(':'); colon != std::string::npos)
        elementTitle.resize(colon);
    return elementTitle == title;
}

// The titled element in the <for> loops of `scope`, with the loop values in force at the match.
FoundNode SearchLoops(xml_tools::Node* scope, const std::string& file, const std::string& title,
                      BasicShared& shared)
{
    for (xml_tools::Node* loop : CollectNodesNamed(scope, "for"))
    {
        std::vector<ForSource> sources = ExpandForNode(*loop, shared);
        for (;;)
        {
            bool all = true;
            for (ForSource& source : sources)
                all = source.Next(shared, true) && all;
            if (!all)
                break;
            if (xml_tools::Node* found = FindNodeByTitle(scope, title, shared))
            {
                FoundNode result{found, file, {}};
                for (const ForSource& source : sources)
                {
                    result.mLoopConstants[source.mName] = source.mCurrent;
                    source.Finish(shared, true);
                }
                return result;
            }
        }
        // Sources of unequal lengths may leave some published when the first one ends.
        for (const ForSource& source : sources)
            source.Finish(shared, true);
    }
    return {};
}

FoundNode SearchFile(const std::string& folder, const std::string& file, const std::string& title,
                     const std::string& section, std::unique_ptr<XMLDocument>& document, BasicShared& shared,
                     bool skipDirect, bool followIncludes, std::vector<std::string>& includeChain)
{
    // Files that include each other would otherwise recurse without end.
    if (std::find(includeChain.begin(), includeChain.end(), file) != includeChain.end())
        return {};
    if (!XMLDocument::LoadFile(std::filesystem::path(folder + file), document) || !document)
        return {};
    xml_tools::Node* root = document->GetDocument().first_node(xml_tools::kRootNodeName);
    if (!root)
        return {};
    xml_tools::Node* scope = FirstChildNamed(*root, section);
    if (!scope)
        scope = root;

    if (!skipDirect)
    {
        if (xml_tools::Node* found = FindNodeByTitle(scope, title, shared))
            return {found, file, {}};
        if (FoundNode found = SearchLoops(scope, file, title, shared); found.mNode)
            return found;
    }
    if (!followIncludes)
        return {};

    std::vector<std::string> includes; // copied: loading the next file frees this document
    if (xml_tools::Node* components = FirstChildNamed(*root, "components"))
        for (xml_tools::Node* include : CollectNodesNamed(components, "xmlfile_component"))
            if (const xml_tools::Attribute* name = include->first_attribute("filename"))
                includes.emplace_back(name->value(), name->value_size());

    includeChain.push_back(file);
    FoundNode result;
    for (const std::string& include : includes)
        if (result = SearchFile(folder, include, title, section, document, shared, false, false, includeChain);
            result.mNode)
            break;
    if (!result.mNode)
        for (const std::string& include : includes)
            if (result = SearchFile(folder, include, title, section, document, shared, true, true, includeChain);
                result.mNode)
                break;
    includeChain.pop_back();
    return result;
}

} // namespace

xml_tools::Node* FindNodeByTitle(xml_tools::Node* element, const std::string& title, const BasicShared& shared)
{
    if (!element)
        return nullptr;
    if (TitleMatches(*element, title, shared))
        return element;
    for (xml_tools::Node& child : ChildrenNamed(*element, ""))
        if (xml_tools::Node* found = FindNodeByTitle(&child, title, shared))
            return found;
    return nullptr;
}

std::vector<xml_tools::Node*> CollectNodesNamed(xml_tools::Node* element, const std::string& name)
{
    std::vector<xml_tools::Node*> found;
    if (element)
        Collect(element, name, found);
    return found;
}

FoundNode FindTitledNodeInFile(const std::string& folder, const std::string& file, const std::string& title,
                               const std::string& section, std::unique_ptr<XMLDocument>& document,
                               BasicShared& shared, bool skipDirect, bool followIncludes)
{
    std::vector<std::string> includeChain;
    return SearchFile(folder, file, title, section, document, shared, skipDirect, followIncludes, includeChain);
}

} // namespace Norvane::JuceNorvaneLib
