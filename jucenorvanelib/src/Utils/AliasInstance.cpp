#include "jucenorvanelib/src/Utils/AliasInstance.h"

#include "basictools/log/CLog.h"
#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/CheckedNumbers.h"
#include "basictools/stlutils/StlUtils.h"
#include "jucenorvanelib/src/Utils/BasicShared.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>

namespace Norvane::JuceNorvaneLib {

namespace {

enum class AliasKind
{
    Number,
    LowerLetters,
    UpperLetters,
};

std::string AliasText(int value, AliasKind kind)
{
    switch (kind)
    {
    case AliasKind::LowerLetters:
        return std::string(1, static_cast<char>('a' + value));
    case AliasKind::UpperLetters:
        return std::string(1, static_cast<char>('A' + value));
    case AliasKind::Number:
        break;
    }
    return std::to_string(value);
}

bool IsSingleLetter(const xml_tools::Attribute* attribute)
{
    return attribute && attribute->value_size() == 1 &&
           std::isalpha(static_cast<unsigned char>(attribute->value()[0]));
}

int LetterIndex(const xml_tools::Attribute& attribute)
{
    return std::tolower(static_cast<unsigned char>(attribute.value()[0])) - 'a';
}

AliasKind LetterKind(const xml_tools::Attribute& attribute)
{
    return std::islower(static_cast<unsigned char>(attribute.value()[0])) ? AliasKind::LowerLetters
                                                                         : AliasKind::UpperLetters;
}

int EvaluateBound(const std::string& name, const xml_tools::Node& element, const BasicShared& shared)
{
    return GetBoundedAttribute<int>(name, &element, nullptr, 0, shared.GetDoubleConstants(),
                                    std::numeric_limits<int>::max());
}

std::string ElementName(const xml_tools::Node& element)
{
    return std::string(element.name(), element.name_size());
}

// The item texts see only the aliases of their own step, in the context's syntax.
std::string SubstituteAliases(const std::string& text, const std::map<std::string, std::string>& aliases,
                              const BasicShared& shared)
{
    return shared.UsesBracketConstants() ? stlutils::ReplaceConstants(text, aliases)
                                         : stlutils::ReplaceConstantNames(text, aliases);
}

struct ParallelAlias
{
    std::string mName;
    int mOffset = 0;
    AliasKind mKind = AliasKind::Number;
};

void ExpandReplaceNode(xml_tools::Node& unit, xml_tools::Node& replace, const BasicShared& shared,
                       std::vector<AliasInstance>& instances)
{
    const std::string mainName = GetStringAttribute("src", &replace, nullptr, "");
    const xml_tools::Attribute* from = replace.first_attribute("from");
    const xml_tools::Attribute* to = replace.first_attribute("to");
    int start = 0;
    int end = 0;
    AliasKind mainKind = AliasKind::Number;
    if (IsSingleLetter(from) && IsSingleLetter(to))
    {
        start = LetterIndex(*from);
        end = LetterIndex(*to);
        mainKind = LetterKind(*from);
    }
    else
    {
        start = EvaluateBound("from", replace, shared);
        end = EvaluateBound("to", replace, shared);
    }

    std::vector<ParallelAlias> parallels;
    for (int k = 2;; ++k)
    {
        const std::string suffix = std::to_string(k);
        const xml_tools::Attribute* source = GetAttribute("src" + suffix, &replace, nullptr);
        if (!source)
            break;
        ParallelAlias parallel;
        parallel.mName.assign(source->value(), source->value_size());
        const xml_tools::Attribute* parallelFrom = GetAttribute("from" + suffix, &replace, nullptr);
        int parallelStart = 0;
        if (IsSingleLetter(parallelFrom))
        {
            parallelStart = LetterIndex(*parallelFrom);
            parallel.mKind = LetterKind(*parallelFrom);
            if (parallelStart + (end - start) > 25)
                NORVANE_THROW("Can't use letters in array node because it would go after Z.");
        }
        else if (parallelFrom)
            parallelStart = EvaluateBound("from" + suffix, replace, shared);
        parallel.mOffset = parallelStart - start;
        parallels.push_back(std::move(parallel));
    }

    const xml_tools::Node* firstItem = replace.first_node("item");
    for (int i = std::min(start, end); i <= std::max(start, end); ++i)
    {
        std::map<std::string, std::string> aliases;
        if (!mainName.empty())
            aliases[mainName] = AliasText(start <= end ? i : start + end - i, mainKind);
        // Parallel aliases follow the ascending counter, also under a descending main range.
        for (const ParallelAlias& parallel : parallels)
            aliases[parallel.mName] = AliasText(i + parallel.mOffset, parallel.mKind);

        if (!firstItem)
        {
            instances.push_back({aliases, &unit});
            CLog::Log("gui", CLog::Notice, "[XML] Array - Duplicate node - No item - Add one duplicate. Src = ",
                      mainName, " Dest = ", i);
            continue;
        }
        for (const xml_tools::Node& item : ChildrenNamed(replace, "item"))
        {
            const std::string source = GetRequiredStringAttribute("src", &item, nullptr, "");
            const std::string dest = GetRequiredStringAttribute("dest", &item, nullptr, "");
            aliases[source] = SubstituteAliases(dest, aliases, shared);
            for (int k = 2;; ++k)
            {
                const std::string suffix = std::to_string(k);
                const xml_tools::Attribute* more = GetAttribute("src" + suffix, &item, nullptr);
                if (!more)
                    break;
                const std::string moreDest = GetRequiredStringAttribute("dest" + suffix, &item, nullptr, "");
                aliases[std::string(more->value(), more->value_size())] = SubstituteAliases(moreDest, aliases, shared);
            }
            instances.push_back({aliases, &unit});
            CLog::Log("gui", CLog::Notice, "[XML] Array - Duplicate node - Item - Add one duplicate. Src = ", source,
                      " Dest = ", dest);
        }
    }
}

// The whole text is a decimal number (C locale), within the double range.
bool ReadsAsNumber(const std::string& text, double& value)
{
    try
    {
        std::size_t consumed = 0;
        value = stlutils::StoD(text, &consumed);
        return consumed == text.size();
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace

void AliasInstance::ApplyToConstants(BasicShared& shared) const
{
    for (const auto& [name, text] : mAliases)
    {
        if (!shared.GetStringConstants().contains(name))
            NORVANE_THROW("Constant " + name + " has not been defined in string constants");
        shared.SetStringConstant(name, shared.SubstituteConstants(text));
    }
}

std::vector<AliasInstance> ReplaceNodeGetListOfAliasMap(xml_tools::Node& element, const BasicShared& shared)
{
    std::vector<xml_tools::Node*> units{&element};
    for (xml_tools::Node& child : ChildrenNamed(element, ""))
    {
        if (std::string_view(child.name(), child.name_size()) == "group")
            units.push_back(&child);
        else if (units.size() > 1)
            throw CException("Group failed in " + ElementName(element) +
                                 ": as soon as there is a group, we cant have different children - move it to a "
                                 "group wihtout replace",
                             "Norvane::JuceNorvaneLib::ReplaceNodeGetListOfAliasMap", __LINE__);
    }

    std::vector<AliasInstance> instances;
    for (xml_tools::Node* unit : units)
    {
        if (!FirstChildNamed(*unit, "replace"))
        {
            instances.push_back({{}, unit});
            continue;
        }
        for (xml_tools::Node& replace : ChildrenNamed(*unit, "replace"))
            ExpandReplaceNode(*unit, replace, shared, instances);
    }
    CLog::Log("gui", CLog::Notice, "[XML] Array - Duplicate node ", instances.size(), " times.");
    return instances;
}

void BuildAliasedChildren(xml_tools::Node& element, BasicShared& shared, const std::string& childNameFilter,
                          const AliasedChildCallback& callback, bool numericAliases)
{
    for (const AliasInstance& instance : ReplaceNodeGetListOfAliasMap(element, shared))
    {
        instance.ApplyToConstants(shared);
        if (numericAliases)
            for (const auto& [name, text] : instance.mAliases)
                if (double value = 0.0; ReadsAsNumber(text, value))
                    shared.SetDoubleConstant(name, value);
        for (xml_tools::Node& child : ChildrenNamed(*instance.mNode, childNameFilter))
            if (std::string_view(child.name(), child.name_size()) != "replace")
                callback(child);
    }
}

} // namespace Norvane::JuceNorvaneLib
