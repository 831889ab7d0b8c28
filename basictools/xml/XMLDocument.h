// Norvane::XMLDocument: a parsed XML document together with the text it was parsed from.
//
// rapidxml parses in place: names and values point into the text buffer, and the parse writes
// string terminators and translated entities into it. This class takes the text over at
// construction and keeps it for the document's whole life, so the tree stays valid as long as the
// object lives. Nodes added later are allocated from the document's own memory pool (its first
// 64 KB block is part of the object, which is why documents are held through an owning pointer).
//
// The object can be neither copied nor moved: the tree points into the text member.
// Threading: a document is used by one thread at a time.
#pragma once

#include <rapidxml/rapidxml.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace Norvane {

class XMLDocument
{
public:
    // Parses `text` (taken over) in place. With `keepAll` set, declaration, comment, doctype and
    // processing-instruction nodes stay in the tree and closing tags must repeat their element's
    // name (and a processing instruction named "xml" is refused); otherwise rapidxml's default
    // flags apply. `fileName` only appears in error messages.
    // Throws std::out_of_range for an empty text and the CException of
    // xml_tools::ThrowParseError for malformed XML.
    XMLDocument(std::string text, bool keepAll, const std::string& fileName);
    ~XMLDocument() = default;

    // Reads the whole file and parses it (rapidxml's default flags) into a new document that
    // replaces the one in `document`. False, with `document` untouched, when the file is missing,
    // unreadable or empty; malformed XML throws the parse error naming the path, also leaving
    // `document` untouched.
    static bool LoadFile(const std::filesystem::path& path, std::unique_ptr<XMLDocument>& document);

    XMLDocument(const XMLDocument&) = delete;
    XMLDocument& operator=(const XMLDocument&) = delete;
    XMLDocument(XMLDocument&&) = delete;
    XMLDocument& operator=(XMLDocument&&) = delete;

    // The first top-level node, or the node after it when the first is the XML declaration;
    // null when the text holds no node (white space only).
    rapidxml::xml_node<>* GetRoot() const { return mRoot; }
    rapidxml::xml_document<>& GetDocument() { return mDocument; }
    const rapidxml::xml_document<>& GetDocument() const { return mDocument; }

private:
    std::string mText;
    rapidxml::xml_document<> mDocument;
    rapidxml::xml_node<>* mRoot = nullptr;
};

} // namespace Norvane
