// Norvane::XMLReader: owns one parsed XML file and its "rootnode" element.
//
// The constructor reads and parses the whole file; IsLoaded() tells whether a "rootnode" element was
// found. A missing file or a file without "rootnode" is logged (category "gui", error) and leaves
// the reader not loaded; malformed XML throws the CException of xml_tools::ThrowParseError.
// The tree points into the reader's own copy of the file, so the reader can be neither copied nor
// moved. Threading: one thread at a time.
#pragma once

#include "basictools/xml/XMLTools.h"

#include <memory>
#include <string>

namespace Norvane {

class XMLReader
{
public:
    explicit XMLReader(const std::string& path);
    virtual ~XMLReader();

    XMLReader(const XMLReader&) = delete;
    XMLReader& operator=(const XMLReader&) = delete;
    XMLReader(XMLReader&&) = delete;
    XMLReader& operator=(XMLReader&&) = delete;

    bool IsLoaded() const { return mLoaded; }
    // The "rootnode" element, or null when the reader is not loaded.
    xml_tools::Node* GetRoot() const { return mRoot; }
    xml_tools::Document& GetDocument() { return *mDocument; }

private:
    bool mLoaded = false;
    std::unique_ptr<xml_tools::Document> mDocument;
    std::string mText;
    xml_tools::Node* mRoot = nullptr;
};

} // namespace Norvane
