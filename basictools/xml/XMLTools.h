// Norvane::xml_tools: the small XML toolbox shared by every XML file of the plug-in module
// (preferences, mappings, MIDI configuration, content and layout descriptions).
//
// - Reading: whole files into memory, parsing them in place with rapidxml, finding "rootnode".
// - Typed attribute readers with fixed error messages (all errors are Norvane::CException).
// - Building: new documents with the standard declaration and root element, nodes and
//   attributes whose names and values are copied into the document's memory pool.
// Printing lives in XMLPrinter.h, the text-level tools of the widget editor in XMLTextTools.h.
//
// A rapidxml document points into the text it was parsed from: whoever parses keeps that text
// alive (and unmoved) as long as the document. Threading: no shared state; a document is used by
// one thread at a time.
#pragma once

#include "basictools/xml/XMLDocument.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Norvane::xml_tools {

using Document = rapidxml::xml_document<>;
using Node = rapidxml::xml_node<>;
using Attribute = rapidxml::xml_attribute<>;

// The root element of every file this toolbox writes or looks for.
inline constexpr const char* kRootNodeName = "rootnode";

// The file's bytes, read without newline translation; empty when the file cannot be opened or
// measured. A short read logs (category "description", error) and leaves the missing bytes zero.
std::string ReadFileToString(const std::string& path);
std::string ReadWideFileToString(const std::wstring& path);

// Reads and parses the file into `document` with rapidxml's default flags; `text` receives the file
// and must outlive the document. False (document and text untouched) when the file is missing,
// unreadable or empty. Malformed XML throws the CException of ThrowParseError; the document and
// the text then keep what they held before the call.
bool LoadDocument(const std::string& path, Document& document, std::string& text);

// LoadDocument, then the first top-level node named exactly "rootnode" (null when there is none or
// the file could not be read).
Node* LoadRootNode(const std::string& path, Document& document, std::string& text);

// Parses text held in memory into a new document ("<string>" in error messages). With `keepAll`,
// declaration, comment, doctype and processing-instruction nodes are kept.
std::unique_ptr<XMLDocument> ParseString(std::string text, bool keepAll);

// Throws the CException "Failed to parse file: <fileName>\nwith message: \"...\"\nat location: ..."
// with an excerpt of at most 100 characters of `parsedText` from the error position.
[[noreturn]] void ThrowParseError(const rapidxml::parse_error& error, std::string_view parsedText,
                                  const std::string& fileName);

// Standard attribute names: 0 "item", 1 "path", 2 "id", 3 "name"; other ids throw.
std::string GetAttributeNameForId(int id);

// Exactly "0", "1", "false" or "true"; anything else throws, naming the attribute and `label`.
bool ParseBool(std::string_view value, const std::string& attributeName, const std::string& label);
// ParseBool of the attribute's value; a null attribute throws "Attribute empty for node <label>".
bool GetBoolAttribute(const Attribute* attribute, const std::string& label);

// The "constant bool" form: a value "${NAME}" is reduced to NAME; when the value names one of
// the numeric constants, the constant rounded to the nearest integer and written in decimal is
// read by ParseBool (so only constants worth 0 or 1 pass), otherwise the value itself is. A null
// attribute throws "Attribute empty for node <label>".
bool GetAttribute(const Attribute* attribute, const std::string& label,
                  const std::unordered_map<std::string, double>& numericConstants);

// The value of the first attribute named exactly `name`; throws when there is none.
std::string GetRequiredAttribute(const Node* node, const std::string& name);

// Reads the node's "version" attribute "major.minor.patch" (each part read like std::stoi).
// Throws CException for a missing attribute or a missing dot, and std::invalid_argument /
// std::out_of_range for parts that are not numbers. Returns true.
bool ReadVersion(const Node* node, int& major, int& minor, int& patch);

// For a "predefined-style" element its "title", for any other element its "predefined-style"
// attribute; empty when absent or when `node` is null.
std::string GetPredefinedStyleName(const Node* node);

// Appends the declaration (version "1.0", encoding "utf-8") and the element "rootnode" to the
// document and returns that element; null when `document` is null.
Node* CreateDocument(Document* document);

// A new element named `name` (copied into the document's pool), appended as the last child of
// `parent` when one is given.
Node* AddNode(Document& document, std::string_view name, Node* parent);

// Appends an attribute whose name and value are copied into the document's pool.
void AddAttribute(Document& document, Node* node, std::string_view name, std::string_view value);

// A new element `name` under `parent` with copies of the source's attributes and, recursively, of its
// child elements. Data and CDATA children are copied as such; other child kinds are skipped.
// The source element's own value is not copied.
Node* CloneNode(Document& document, std::string_view name, Node* parent, const Node* source);

} // namespace Norvane::xml_tools
