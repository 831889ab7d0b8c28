// XMLUtils: how every layout-built view, drawable and action reads its XML.
//
//     const int w = GetRequiredBoundedAttribute<int>("w", node, style, shared.GetDoubleConstants(), "knob",
//                                                    2147483647);
//     const float alpha = GetBoundedAttribute<float>("alpha", node, style, 1.0f, constants, 1.0f);
//     const bool shown = GetBoolAttribute("visible", node, style, true, constants);
//     for (xml_tools::Node& child : ChildrenNamed(*node, "item")) ...
//
// Lookup: an attribute is taken from the element, else from the fallback element (the style or
// template element the caller resolved; may be null), optionally under a name prefix. An empty name
// finds the first attribute. A null element throws "Node null when accessing to attribute <name>".
//
// Numbers: the whole text is an arithmetic expression (basictools/math/ArithmeticExpression.h) over
// the build's double constants (or none, in the forms without them), converted to T and checked
// against an upper bound: int and unsigned char truncate toward zero through a 32-bit integer,
// unsigned through a 64-bit one (so -1 reads 4294967295 and 300 as unsigned char reads 44),
// std::size_t through a 64-bit unsigned one (negative values wrap modulo 2^64), float rounds, bool is
// "not 0". Only a value above the maximum fails: "attribute <name> too big: <value> (max <max>)", or
// "<context>: attribute ..." from the required forms (the colon stays even for an empty context).
// A value that is not finite or does not fit the intermediate integer fails the same way, with the
// value written "%f". Numbers in messages: decimal for integers, "%f" for float and double, in the
// C locale. A missing required attribute throws "[<context>: ]Attribute (<name>) required not
// defined". A default is returned as given, unchecked. All errors are CException.
//
// Booleans are the words "0", "false", "1", "true"; anything else throws "Invalid argument for
// attribute <name> in node <name>: required one of 0, false, 1, true instead of : <value>". The form
// with constants also reads a double constant named by the text (bare or "${NAME}"), rounded.
//
// Constants, aliases and loops live in BasicShared.h, AliasInstance.h and ForSource.h; the title
// search, connector reading and content comparison below.
//
// Threading: the thread that runs the build; no shared state.
#pragma once

#include "basictools/xml/XMLTools.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Norvane {
class XMLDocument;
}

namespace Norvane::JuceNorvaneLib {

class BasicShared;

using DoubleConstants = std::unordered_map<std::string, double>;

// ----- lookup -----

const xml_tools::Attribute* GetAttribute(const std::string& name, const xml_tools::Node* element,
                                         const xml_tools::Node* fallback);
// The attribute named `prefix` + `name` (element, then fallback); an empty name gives the first
// attribute. A null element throws "Node null when accessing to attribute <prefix><name>".
const xml_tools::Attribute* GetPrefixedAttribute(const std::string& name, const std::string& prefix,
                                                 const xml_tools::Node* element, const xml_tools::Node* fallback);
// Whether the element or the fallback (either may be null) has an attribute whose name begins with
// `prefix` (the name `prefix` itself counts).
bool HasAttributeWithPrefix(const std::string& prefix, const xml_tools::Node* element,
                            const xml_tools::Node* fallback);

// A forward range over the child elements (or attributes) that bear a name, in document order;
// every child element (attribute) for an empty name.
template <typename Item>
class NamedRange
{
public:
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Item;
        using difference_type = std::ptrdiff_t;
        using pointer = Item*;
        using reference = Item&;

        Iterator(Item* item, std::string_view name) : mItem(item), mName(name) {}
        Item& operator*() const { return *mItem; }
        Item* operator->() const { return mItem; }
        Iterator& operator++()
        {
            const char* name = mName.empty() ? nullptr : mName.data();
            if constexpr (std::is_same_v<Item, xml_tools::Node>)
                mItem = Next(mItem->next_sibling(name, mName.size()), mName);
            else
                mItem = mItem->next_attribute(name, mName.size());
            return *this;
        }
        bool operator==(const Iterator& other) const { return mItem == other.mItem; }
        bool operator!=(const Iterator& other) const { return mItem != other.mItem; }

    private:
        Item* mItem;
        std::string_view mName;
    };

    NamedRange(Item* first, std::string name) : mName(std::move(name)), mFirst(first) {}
    Iterator begin() const { return Iterator(Next(mFirst, mName), mName); }
    Iterator end() const { return Iterator(nullptr, mName); }

private:
    // Text and comment children have no name; an unfiltered walk over nodes skips them.
    static Item* Next(Item* item, std::string_view name)
    {
        if constexpr (std::is_same_v<Item, xml_tools::Node>)
            while (item && name.empty() && item->type() != rapidxml::node_element)
                item = item->next_sibling();
        return item;
    }

    std::string mName;
    Item* mFirst;
};

// First matches are looked up when the range is made; the element must outlive the range.
NamedRange<xml_tools::Node> ChildrenNamed(const xml_tools::Node& element, const std::string& name);
NamedRange<xml_tools::Attribute> AttributesNamed(const xml_tools::Node& element, const std::string& name);
// The first child element named `name` (any child element for an empty name), or null.
xml_tools::Node* FirstChildNamed(const xml_tools::Node& element, const std::string& name);

// ----- texts -----

// The value as written; absent throws "[<context>: ]Attribute (<name>) required not defined".
std::string GetRequiredStringAttribute(const std::string& name, const xml_tools::Node* element,
                                       const xml_tools::Node* fallback, const std::string& context);
// The value as written, or the default.
std::string GetStringAttribute(const std::string& name, const xml_tools::Node* element,
                               const xml_tools::Node* fallback, const std::string& defaultValue);

// ----- booleans -----

bool GetBoolAttribute(const std::string& name, const xml_tools::Node* element, const xml_tools::Node* fallback,
                      bool defaultValue);
bool GetBoolAttribute(const std::string& name, const xml_tools::Node* element, const xml_tools::Node* fallback,
                      bool defaultValue, const DoubleConstants& constants);

// The actions files' flag reader: the element's own attribute (no fallback) read like the form with
// constants above, or the default when absent; its error names the element instead of the attribute
// ("... for attribute <name> in node <element name>: ...").
bool GetElementBoolAttribute(const std::string& name, const xml_tools::Node& element, bool defaultValue,
                             const DoubleConstants& constants);

// ----- numbers -----
// T is one of int, unsigned, std::size_t, unsigned char, float, double, bool.

// The evaluated value (no constants), or empty when the attribute is absent.
std::optional<double> EvaluateAttribute(const std::string& name, const xml_tools::Node* element,
                                        const xml_tools::Node* fallback);

template <typename T>
T GetRequiredBoundedAttribute(const std::string& name, const xml_tools::Node* element,
                              const xml_tools::Node* fallback, const DoubleConstants& constants,
                              const std::string& context, T maximum);
// Without constants and without fallback.
template <typename T>
T GetRequiredBoundedAttribute(const std::string& name, const xml_tools::Node* element, const std::string& context,
                              T maximum);

template <typename T>
T GetBoundedAttribute(const std::string& name, const xml_tools::Node* element, const xml_tools::Node* fallback,
                      T defaultValue, const DoubleConstants& constants, T maximum);
// Without constants.
template <typename T>
T GetBoundedAttribute(const std::string& name, const xml_tools::Node* element, const xml_tools::Node* fallback,
                      T defaultValue, T maximum);

template <typename T>
std::optional<T> GetOptionalBoundedAttribute(const std::string& name, const xml_tools::Node* element,
                                             const xml_tools::Node* fallback, const DoubleConstants& constants,
                                             T maximum);
// Looked up as `prefix` + `name`; the "too big" message names only `name`.
template <typename T>
std::optional<T> GetOptionalBoundedAttribute(const std::string& name, const std::string& prefix,
                                             const xml_tools::Node* element, const xml_tools::Node* fallback,
                                             const DoubleConstants& constants, T maximum);

// ----- title search -----

// The element, or the first of its subtree in pre-order, whose "title" (string constants
// substituted, cut at its first ':') equals `title`; null when none (or `element` is null). A title
// whose constants cannot be resolved (a loop variable outside its loop) does not match.
xml_tools::Node* FindNodeByTitle(xml_tools::Node* element, const std::string& title, const BasicShared& shared);
// Every element of the subtree (the element itself first, then depth first) named `name`.
std::vector<xml_tools::Node*> CollectNodesNamed(xml_tools::Node* element, const std::string& name);

struct FoundNode
{
    xml_tools::Node* mNode = nullptr; // belongs to the document the caller's holder keeps
    std::string mFileName;            // as given to the search, without the folder
    std::map<std::string, std::string> mLoopConstants; // the loop values in force at the match
};

// Looks for the titled element in folder + file: in the section named `section` of "rootnode"
// (the first child for an empty section; rootnode itself when there is none), directly unless
// `skipDirect`, then through the section's <for> loops, pass by pass; with `followIncludes`, in the
// files named by the "filename" of the xmlfile_component elements under "components" (first each
// file directly, then each file's own includes). A file already on the include chain is skipped, so
// files that include each other end. `document` ends up holding the last file loaded. An unreadable
// file gives no match; malformed XML throws the parser's error.
FoundNode FindTitledNodeInFile(const std::string& folder, const std::string& file, const std::string& title,
                               const std::string& section, std::unique_ptr<XMLDocument>& document,
                               BasicShared& shared, bool skipDirect, bool followIncludes);

// ----- content comparison -----

// The MD5 digest (RFC 1321) of the rest of the stream as 32 lower-case hex digits.
std::string StreamMd5Hex(std::istream& stream);
// False when `size` differs from the file's size; otherwise whether file and stream have the same
// MD5. Errors of the file-system query propagate (std::filesystem::filesystem_error).
bool FileHasSameContent(const std::string& path, std::istream& stream, std::uintmax_t size);

// The earlier spelling of this namespace, still used by the actions readers.
namespace XMLUtils = ::Norvane::JuceNorvaneLib;

} // namespace Norvane::JuceNorvaneLib
