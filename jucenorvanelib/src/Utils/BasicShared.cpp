#include "jucenorvanelib/src/Utils/BasicShared.h"

#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/StlUtils.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"

namespace Norvane::JuceNorvaneLib {

std::string BasicShared::ResolveValue(const std::string& text) const
{
    return SubstituteConstants(text);
}

void BasicShared::AddStringConstant(const std::string& name, const std::string& value, bool ignoreIfExists)
{
    // Bare names are replaced as plain text, so a name inside another would corrupt every use of
    // the longer one.
    if (!mBracketConstants)
    {
        std::string overlapping;
        if (stlutils::FindOverlappingName(name, mStringConstants, overlapping))
        {
            if (overlapping != name)
                NORVANE_THROW("Conflict in constant names (one is a substring of the other): " + name + " vs " +
                              overlapping + " ");
            if (!ignoreIfExists)
                NORVANE_THROW("String constant " + name + " already exists !");
        }
    }

    if (mStringConstants.contains(name))
    {
        if (ignoreIfExists)
            return;
        NORVANE_THROW("String constant " + name + " already exists !");
    }
    mStringConstants.emplace(name, value);
}

void BasicShared::AddColourConstant(const std::string& name, uint32_t argb, bool ignoreIfExists)
{
    if (!mColourConstants.emplace(name, argb).second && !ignoreIfExists)
        NORVANE_THROW("Color constant " + name + " already exists !");
}

void BasicShared::AddDoubleConstant(const std::string& name, double value, bool ignoreIfExists)
{
    if (!mDoubleConstants.emplace(name, value).second && !ignoreIfExists)
        NORVANE_THROW("Double constant " + name + "already exists !");
}

void BasicShared::SetSyntaxVersion(int32_t version)
{
    mSyntaxVersion = version;
    mBracketConstants = version > 1;
}

std::string BasicShared::SubstituteConstants(const std::string& text) const
{
    if (mBracketConstants)
        return stlutils::ReplaceConstants(text, mStringConstants);
    return stlutils::ReplaceConstantNames(text, mStringConstants);
}

std::string BasicShared::GetRequiredAttribute(const std::string& name, const xml_tools::Node* element,
                                              const xml_tools::Node* fallback, const std::string& context) const
{
    return SubstituteConstants(GetRequiredStringAttribute(name, element, fallback, context));
}

std::string BasicShared::GetStringAttribute(const std::string& name, const xml_tools::Node* element,
                                            const xml_tools::Node* fallback, const std::string& defaultValue) const
{
    const xml_tools::Attribute* attribute = GetAttribute(name, element, fallback);
    return attribute ? SubstituteConstants(std::string(attribute->value(), attribute->value_size())) : defaultValue;
}

namespace {

// The two halves of a connector end, substituted; null when neither is written.
bool ReadConnectorPair(const BasicShared& shared, const xml_tools::Node& element, const char* nameAttribute,
                       const char* targetAttribute, std::string& name, std::string& target)
{
    name = shared.GetStringAttribute(nameAttribute, &element, nullptr, "");
    target = shared.GetStringAttribute(targetAttribute, &element, nullptr, "");
    if (name.empty() && target.empty())
        return false;
    const std::string elementName(element.name(), element.name_size());
    if (target.empty())
        NORVANE_THROW(elementName + ": can't have attribute " + nameAttribute + " without attribute " +
                      targetAttribute + ".");
    if (name.empty())
        NORVANE_THROW(elementName + ": can't have attribute " + targetAttribute + " without attribute " +
                      nameAttribute + ".");
    return true;
}

} // namespace

DeclarativeUI::Signals* BasicShared::ReadConnectorSource(const xml_tools::Node& element, std::string& signalName,
                                                         std::string& sourceName)
{
    if (!ReadConnectorPair(*this, element, "signal", "src", signalName, sourceName))
        return nullptr;
    DeclarativeUI::Signals* signals = FindSignals(sourceName);
    if (!signals)
        NORVANE_THROW(std::string(element.name(), element.name_size()) + ": Connector src (" + sourceName +
                      ") not found on component or listener");
    return signals;
}

DeclarativeUI::Slots* BasicShared::ReadConnectorDestination(const xml_tools::Node& element, std::string& slotName,
                                                            std::string& destinationName)
{
    if (!ReadConnectorPair(*this, element, "slot", "dest", slotName, destinationName))
        return nullptr;
    DeclarativeUI::Slots* slots = FindSlots(destinationName);
    if (!slots)
        NORVANE_THROW(std::string(element.name(), element.name_size()) + ": Connector dest (" + destinationName +
                      ") not found on component or listener");
    return slots;
}

std::string GetConstStringAlias(const BasicShared& shared, const std::string& name)
{
    const auto found = shared.GetStringConstants().find(name);
    if (found == shared.GetStringConstants().end())
        throw CException("String constant is missing : " + name, "Norvane::JuceNorvaneLib::GetConstStringAlias",
                         __LINE__);
    return found->second;
}

bool IsUsingPlaylists(const BasicShared& shared)
{
    const auto found = shared.GetDoubleConstants().find("IS_USING_PLAYLISTS");
    return found == shared.GetDoubleConstants().end() || found->second == 1.0;
}

} // namespace Norvane::JuceNorvaneLib
