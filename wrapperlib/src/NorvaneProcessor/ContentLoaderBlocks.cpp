// ContentLoader: the walk of a parameter section, which expands "block" elements into named
// copies, and the "IDX_<block>" substitution of texts.
#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"

#include "basictools/log/CLog.h"
#include "basictools/stlutils/CException.h"
#include "wrapperlib/src/NorvaneProcessor/ParametersParsingHelper.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace Norvane::WrapperLib {

namespace {

constexpr const char* kCategory = "description";

std::string_view NameOf(const xml_tools::Node* node)
{
    return std::string_view(node->name(), node->name_size());
}

const xml_tools::Attribute* FindAttribute(const xml_tools::Node* node, std::string_view name)
{
    return node->first_attribute(name.data(), name.size());
}

std::string ValueOf(const xml_tools::Attribute* attribute)
{
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

int32_t EvaluateInteger(const xml_tools::Attribute* attribute, const ContentLoader::ParsingContext& context)
{
    const double value = std::trunc(ArithmeticExpression::Evaluate(
        std::string_view(attribute->value(), attribute->value_size()), context.mNumericConstants));
    if (!(value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()))
        NORVANE_THROW("Value out of the 32-bit range: " + ValueOf(attribute));
    return static_cast<int32_t>(value);
}

bool ReadBool(const xml_tools::Node* block, std::string_view name, bool fallback)
{
    const xml_tools::Attribute* attribute = FindAttribute(block, name);
    return attribute ? xml_tools::GetBoolAttribute(attribute, std::string(NameOf(block))) : fallback;
}

// The names of a named item list that gives one name per block copy.
const ItemList* FindCopyNames(const xml_tools::Node* block, std::string_view attributeName,
                              const std::string& blockName, int32_t copies,
                              const ContentLoader::ParsingContext& context)
{
    const xml_tools::Attribute* attribute = FindAttribute(block, attributeName);
    if (!attribute)
        return nullptr;
    const std::string listName = ValueOf(attribute);
    const auto found = context.mItemLists.find(listName);
    if (found == context.mItemLists.end() || found->second == nullptr)
        NORVANE_THROW("can't find item_list " + listName + " for block " + blockName);
    const size_t count = found->second->mNames.size();
    if (count != static_cast<size_t>(copies))
        NORVANE_THROW("item_list " + listName + " has " + std::to_string(count) + " values but block " + blockName +
                      " expects " + std::to_string(copies));
    return found->second;
}

void ExpandBlock(xml_tools::Node* block, ContentLoader::ParsingContext& context,
                 ContentLoader::ParametersParsingHelper& helper, const std::string& hostName,
                 const ContentLoader::ParamNamingContext& outer)
{
    const xml_tools::Attribute* nameAttribute = FindAttribute(block, "name");
    if (!nameAttribute)
        NORVANE_THROW("Attribute (name) required not defined");
    const std::string name = ValueOf(nameAttribute);

    const xml_tools::Attribute* nbblock = FindAttribute(block, "nbblock");
    const int32_t copies = nbblock ? EvaluateInteger(nbblock, context) : 1;
    if (copies < 0)
        NORVANE_THROW("Bad nbblock in block " + name + ": " + std::to_string(copies));
    const xml_tools::Attribute* firstblock = FindAttribute(block, "firstblock");
    const int32_t first = firstblock ? EvaluateInteger(firstblock, context) : 1;

    const xml_tools::Attribute* displayName = FindAttribute(block, "display_name");
    const xml_tools::Attribute* groupName = FindAttribute(block, "group_name");
    const xml_tools::Attribute* parentGroupName = FindAttribute(block, "parent_group_name");
    const std::string blockProcName = ValueOf(FindAttribute(block, "block_procname"));
    bool underscore = ReadBool(block, "underscore", true);
    const bool procNameNoPrefix = ReadBool(block, "block_procname_no_prefix", false);
    // A nameless block that only groups adds nothing to the names below it.
    if (name.empty() && (groupName || parentGroupName) && copies == 1)
        underscore = false;

    const ItemList* names = FindCopyNames(block, "name_list", name, copies, context);
    const ItemList* displayNames = FindCopyNames(block, "display_name_list", name, copies, context);

    for (int32_t copy = 0; copy < copies; ++copy)
    {
        const std::string suffix = copies == 1 ? std::string() : std::to_string(static_cast<int64_t>(copy) + first);
        const std::string number = std::to_string(copy + 1);

        std::string copyName = name + suffix;
        if (const xml_tools::Attribute* own = FindAttribute(block, "block" + number + "_name"))
            copyName = ValueOf(own);
        else if (names)
            copyName = names->mNames[static_cast<size_t>(copy)];
        const std::string fullName =
            outer.mInBlockNodeName.empty() ? copyName
                                           : outer.mInBlockNodeName + (outer.mUnderscore ? "_" : "") + copyName;

        std::string copyDisplayName;
        if (const xml_tools::Attribute* own = FindAttribute(block, "block" + number + "_displayname"))
            copyDisplayName = ReplaceBlockIndices(ValueOf(own), fullName, 0);
        else if (displayNames)
            copyDisplayName = displayNames->mNames[static_cast<size_t>(copy)];
        else if (displayName)
        {
            copyDisplayName = ReplaceBlockIndices(ValueOf(displayName), fullName, 0);
            if (!copyDisplayName.empty())
                copyDisplayName += suffix;
        }
        else
            copyDisplayName = copyName;

        ContentLoader::ParamNamingContext inner;
        inner.mInBlockNodeName = fullName;
        if (copyDisplayName.empty())
            inner.mInBlockDisplayName = outer.mInBlockDisplayName;
        else if (!outer.mInBlockDisplayName.empty())
            inner.mInBlockDisplayName = outer.mInBlockDisplayName + (outer.mUnderscore ? " " : "") + copyDisplayName;
        else
            inner.mInBlockDisplayName = copyDisplayName;
        if (!outer.mInBlockProcName.empty())
            inner.mInBlockProcName = outer.mInBlockProcName + (outer.mUnderscore ? "_" : "");
        if (!blockProcName.empty())
            inner.mInBlockProcName += blockProcName + suffix;
        inner.mUnderscore = underscore;
        inner.mBlockProcNameNoPrefix = procNameNoPrefix;

        // By default the outermost block names the parent group and the next one the group.
        const std::string ownName = copyDisplayName.empty() ? copyName : copyDisplayName;
        const std::string ownGroup = groupName ? ReplaceBlockIndices(ValueOf(groupName), fullName, 0) : ownName;
        inner.mParentGroupName = outer.mParentGroupName;
        inner.mGroupName = outer.mGroupName;
        if (!parentGroupName)
        {
            if (outer.mParentGroupName.empty())
                inner.mParentGroupName = ownGroup;
            else if (groupName || outer.mGroupName.empty())
                inner.mGroupName = ownGroup;
        }
        else if (parentGroupName->value_size() != 0)
        {
            inner.mParentGroupName = ValueOf(parentGroupName);
            inner.mGroupName = ownGroup;
        }
        else
        {
            inner.mParentGroupName = (outer.mParentGroupName.empty() ? "" : outer.mParentGroupName + " ") + ownGroup;
            inner.mGroupName.clear();
        }

        ContentLoader::ReadAndInsertParamsTags(block, context, helper, hostName, inner);
    }
}

} // namespace

void ContentLoader::ReadAndInsertParamsTags(xml_tools::Node* node, ParsingContext& context,
                                            ParametersParsingHelper& helper, const std::string& hostName,
                                            const ParamNamingContext& naming)
{
    CLog::Log(kCategory, CLog::Info, "ReadAndInsertParamsTags ", NameOf(node),
              ", inBlockNodeName:", naming.mInBlockNodeName);

    for (xml_tools::Node* child = node->first_node(); child; child = child->next_sibling())
    {
        const std::string_view kind = child->type() == rapidxml::node_element ? NameOf(child) : std::string_view();
        if (kind == "if")
        {
            ReadConditional(child, context, [&](xml_tools::Node* ifElement) {
                ReadAndInsertParamsTags(ifElement, context, helper, hostName, naming);
            });
        }
        else if (kind == "param")
        {
            ParamDescriptor descriptor =
                ReadParam(child, context, helper.mIsVst, naming, helper.mMainProcessorInstance,
                          helper.mAllowAssignableInternalParam, helper.mMidiAssignableByDefault);
            if (descriptor.mName == "PluginEnabled")
                CLog::Log(kCategory, CLog::Warning,
                          "Deprecated mandatory parameter PluginEnabled found in xml parameters file, consider "
                          "removing it.");
            helper.OnParamRead(descriptor);
            helper.AddParam(std::move(descriptor));
        }
        else if (kind == "block")
        {
            ExpandBlock(child, context, helper, hostName, naming);
        }
        else if (kind == "xmlfile_parameters")
        {
            std::filesystem::path includedPath;
            XMLDocument& included = LoadIncludedFile(child, context, includedPath);
            const std::filesystem::path outerFile = context.mCurrentFile;
            context.mCurrentFile = includedPath;
            try
            {
                ReadItemListDefinitions(included.GetRoot(), context, false);
                ReadMappingTables(included.GetRoot(), context);
                ReadAndInsertParamsTags(included.GetRoot(), context, helper, hostName, naming);
            }
            catch (...)
            {
                context.mCurrentFile = outerFile;
                throw;
            }
            context.mCurrentFile = outerFile;
        }
        else if (kind == "constants" || kind == "item_list" || kind == "mapping-table")
        {
            // Definitions are read at the roots of the content file and of included files only.
        }
        else
        {
            NORVANE_THROW("Node not enabled " + std::string(NameOf(child)) + " under parent " +
                          std::string(NameOf(node)));
        }
    }
}

std::string ReplaceBlockIndices(const std::string& text, const std::string& name, int32_t offset)
{
    static constexpr std::string_view kToken = "IDX_";
    std::string result = text;
    size_t position = result.find(kToken);
    while (position != std::string::npos)
    {
        const size_t keyBegin = position + kToken.size();
        size_t keyEnd = std::min(result.find_first_of("_ ", keyBegin), result.find(kToken, keyBegin));
        keyEnd = std::min(keyEnd, result.size());
        const std::string key = result.substr(keyBegin, keyEnd - keyBegin);
        if (key.empty())
            NORVANE_THROW("Empty block name in '" + text + "' for parameter " + name);

        // The first occurrence of the key that carries a number ("Env" in "Envelope_Env2" is the second).
        size_t found = name.find(key);
        const auto isDigit = [&](size_t at) { return at < name.size() && name[at] >= '0' && name[at] <= '9'; };
        while (found != std::string::npos && !isDigit(found + key.size()))
            found = name.find(key, found + 1);
        if (found == std::string::npos)
            NORVANE_THROW("Couldn't find idx in block " + key + " for parameter " + name);

        const size_t digitsBegin = found + key.size();
        size_t digitsEnd = digitsBegin;
        while (isDigit(digitsEnd))
            ++digitsEnd;
        const std::string digits = name.substr(digitsBegin, digitsEnd - digitsBegin);
        int32_t number = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error != std::errc() || end != digits.data() + digits.size())
            NORVANE_THROW("Bad block index for parameter " + name + ": " + digits);

        const std::string replacement = std::to_string(static_cast<int64_t>(number) + offset);
        result.replace(position, kToken.size() + key.size(), replacement);
        position = result.find(kToken, position + replacement.size());
    }
    return result;
}

} // namespace Norvane::WrapperLib
