// XMLUtils: the typed attribute readers that the declarative UI's builds and the actions file share.
// Numbers are arithmetic expressions (basictools/math/ArithmeticExpression.h) over the double
// constants of the build; texts get the string constants substituted by the build's syntax version
// (SShared::SubstituteConstants).
//
//     const uint32_t count = XMLUtils::GetRequiredAttribute<uint32_t>("max_count", node, nullptr,
//                                                                     shared.GetDoubleConstants(), "engine_cache");
//     const std::string name = XMLUtils::GetRequiredAttribute(shared, "name", child, nullptr, "");
//
// Every reader looks the attribute up on `element` first, then on `fallback` (a style or template
// element; may be null). The evaluated double is converted per type: int truncates toward zero;
// uint32_t truncates to a 64-bit integer and keeps its low 32 bits (so -1 reads 4294967295); float
// rounds to the nearest float (NaN passes the range check). A result above `maximum` throws
// "attribute <name> too big: <value> (max <max>)" from the optional readers and
// "<context>: attribute <name> too big: <value> (max <max>)" from the required ones; floats print
// with "%f", integers in decimal. A missing required attribute throws
// "<context>: Attribute (<name>) required not defined" (no "<context>: " for an empty context).
// All errors are CException.
//
// Threading: the thread that runs the build; no shared state.
#pragma once

#include "basictools/xml/XMLTools.h"

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
class BasicShared;
}

namespace Norvane::JuceNorvaneLib::XMLUtils {

using DoubleConstants = std::unordered_map<std::string, double>;

// The attribute of `element`, else the one of `fallback`, else null; an empty name gives the first
// attribute. A null `element` throws "Node null when accessing to attribute <name>".
const xml_tools::Attribute* GetAttribute(const std::string& name, const xml_tools::Node* element,
                                         const xml_tools::Node* fallback);

// The first child element named `name` (any child element for an empty name); continue with
// xml_tools::Node::next_sibling(name) for the following ones.
xml_tools::Node* FirstChildNamed(const xml_tools::Node& element, const std::string& name);

// T = int, uint32_t or float. The default comes back unchecked when the attribute is absent.
template <typename T>
T GetOptionalAttribute(const std::string& name, const xml_tools::Node* element, const xml_tools::Node* fallback,
                       T defaultValue, const DoubleConstants& constants, T maximum = std::numeric_limits<T>::max());

// T = uint32_t or float.
template <typename T>
T GetRequiredAttribute(const std::string& name, const xml_tools::Node* element, const xml_tools::Node* fallback,
                       const DoubleConstants& constants, const std::string& context,
                       T maximum = std::numeric_limits<T>::max());

// The int reader under its layout name: the default when absent, above `maximum` throws.
int GetIntAttributeWithMax(const std::string& name, const xml_tools::Node* element, const xml_tools::Node* fallback,
                           int defaultValue, int maximum, const DoubleConstants& constants);

// The attribute's text with string constants substituted, or `defaultValue` (as given) when absent.
std::string GetOptionalStringAttribute(const DeclarativeUI::BasicShared& shared, const std::string& name,
                                       const xml_tools::Node* element, const xml_tools::Node* fallback,
                                       const std::string& defaultValue);

// The attribute's text with string constants substituted; absent throws the required-attribute
// error above.
std::string GetRequiredAttribute(const DeclarativeUI::BasicShared& shared, const std::string& name,
                                 const xml_tools::Node* element, const xml_tools::Node* fallback,
                                 const std::string& context);

// The boolean reader: a text that is a bare name or "${name}" of a double constant reads that
// constant rounded to the nearest integer; then "0"/"false" and "1"/"true" are accepted and
// anything else throws "Invalid argument for attribute <name> in node <element name>: required one
// of 0, false, 1, true instead of : <text>". An absent attribute throws
// "Attribute empty for node <name>", so callers test for it first or use GetOptionalBoolAttribute.
bool GetBoolAttribute(const std::string& name, const xml_tools::Node* element, const xml_tools::Node* fallback,
                      const DoubleConstants& constants);
// GetBoolAttribute, or `defaultValue` when the attribute is absent.
bool GetOptionalBoolAttribute(const std::string& name, const xml_tools::Node* element,
                              const xml_tools::Node* fallback, const DoubleConstants& constants,
                              bool defaultValue = false);

} // namespace Norvane::JuceNorvaneLib::XMLUtils
