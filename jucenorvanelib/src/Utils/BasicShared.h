// BasicShared: the constants of one XML build (a layout view, a sysex screen, an actions file) and
// the rules every attribute text of that build is read by.
//
//     MyShared shared;                                   // a context that knows its components
//     shared.SetSyntaxVersion(2);
//     shared.AddStringConstant("Osc", "Oscillator 1", false);
//     shared.AddDoubleConstant("WIDTH", 120.0, false);
//     std::string title = shared.GetRequiredAttribute("title", node, style, "knob");   // "${Osc}" resolved
//
// Three tables: string constants (substituted into attribute texts), colour constants (named
// colours, ARGB) and double constants (the named values of numeric expressions). The syntax flag
// picks how string constants are written in texts: "${NAME}" references (stlutils::ReplaceConstants,
// syntax version 2 and above) or bare names replaced as plain substrings
// (stlutils::ReplaceConstantNames, version 1), which is why version 1 refuses overlapping names.
// Loops and aliases (ForSource, BuildAliasedChildren) overwrite and extend the tables while the tree
// is built. Derived contexts say where named signal sources and slot destinations live.
//
// Every failure throws CException. Threading: the one thread that runs the build.
#pragma once

#include "basictools/xml/XMLTools.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace Norvane::JuceNorvaneLib {

namespace DeclarativeUI {
class Signals;
class Slots;
} // namespace DeclarativeUI

class BasicShared
{
public:
    using StringConstants = std::map<std::string, std::string>;
    using ColourConstants = std::map<std::string, uint32_t>;
    using DoubleConstants = std::unordered_map<std::string, double>;

    virtual ~BasicShared() = default;

    // The signal registry of the named component or action; null when there is none.
    virtual DeclarativeUI::Signals* FindSignals(const std::string& name) = 0;
    // The slot registry of the named component or action; null when there is none.
    virtual DeclarativeUI::Slots* FindSlots(const std::string& name) = 0;
    // A value text as the build uses it: here the string constants substituted in the context's
    // syntax; derived contexts resolve more forms.
    virtual std::string ResolveValue(const std::string& text) const;

    // Under syntax version 1 a name that contains, or is contained in, an existing name throws
    // "Conflict in constant names (one is a substring of the other): <name> vs <other> " (first
    // such name in sorted order; trailing blank). An existing name throws
    // "String constant <name> already exists !" unless `ignoreIfExists`, which keeps the old value.
    // The value is stored as given.
    void AddStringConstant(const std::string& name, const std::string& value, bool ignoreIfExists);
    // An existing name keeps its value and, unless `ignoreIfExists`, throws
    // "Color constant <name> already exists !".
    void AddColourConstant(const std::string& name, uint32_t argb, bool ignoreIfExists);
    // An existing name keeps its value and, unless `ignoreIfExists`, throws
    // "Double constant <name>already exists !" (no blank before "already").
    void AddDoubleConstant(const std::string& name, double value, bool ignoreIfExists);

    // Overwrite or create without the add rules: the loops and aliases move their variables
    // through these, and remove them when they end.
    void SetStringConstant(const std::string& name, const std::string& value) { mStringConstants[name] = value; }
    void SetDoubleConstant(const std::string& name, double value) { mDoubleConstants[name] = value; }
    void RemoveStringConstant(const std::string& name) { mStringConstants.erase(name); }
    void RemoveDoubleConstant(const std::string& name) { mDoubleConstants.erase(name); }

    // Syntax 1: string constants are written by their bare names; 2 and above: as "${name}".
    void SetSyntaxVersion(int32_t version);
    int32_t GetSyntaxVersion() const { return mSyntaxVersion; }
    bool UsesBracketConstants() const { return mBracketConstants; }

    // The text with the string constants substituted in the context's syntax. The reference syntax
    // throws "In string \"<text>\", constant not found: <name>" and
    // "Brackets mismatch in string: <text>"; the legacy syntax never fails.
    std::string SubstituteConstants(const std::string& text) const;

    // The attribute (element first, then `fallback`) with the string constants substituted; absent
    // throws "[<context>: ]Attribute (<name>) required not defined".
    std::string GetRequiredAttribute(const std::string& name, const xml_tools::Node* element,
                                     const xml_tools::Node* fallback, const std::string& context) const;
    // The same, or `defaultValue` (as given) when the attribute is absent.
    std::string GetStringAttribute(const std::string& name, const xml_tools::Node* element,
                                   const xml_tools::Node* fallback, const std::string& defaultValue) const;

    // A connector element's "signal"/"src": null when it has neither; one without the other throws
    // "<element>: can't have attribute signal without attribute src." (or the reverse). Both:
    // FindSignals(src), whose null throws "<element>: Connector src (<src>) not found on component
    // or listener". The names come back substituted.
    DeclarativeUI::Signals* ReadConnectorSource(const xml_tools::Node& element, std::string& signalName,
                                                std::string& sourceName);
    // The same for "slot"/"dest" and FindSlots.
    DeclarativeUI::Slots* ReadConnectorDestination(const xml_tools::Node& element, std::string& slotName,
                                                   std::string& destinationName);

    const StringConstants& GetStringConstants() const { return mStringConstants; }
    const ColourConstants& GetColourConstants() const { return mColourConstants; }
    const DoubleConstants& GetDoubleConstants() const { return mDoubleConstants; }

private:
    StringConstants mStringConstants;
    ColourConstants mColourConstants;
    DoubleConstants mDoubleConstants;
    int32_t mSyntaxVersion = 1;
    bool mBracketConstants = false;
};

// The value of the string constant; a missing name throws "String constant is missing : <name>".
std::string GetConstStringAlias(const BasicShared& shared, const std::string& name);

// False only when the double constant "IS_USING_PLAYLISTS" exists and is not exactly 1.
bool IsUsingPlaylists(const BasicShared& shared);

} // namespace Norvane::JuceNorvaneLib
