// The XML printer of the system: writes a rapidxml tree as indented text.
//
// One tab per depth level, "\n" after every node, attribute values in double quotes (or in single
// quotes when the value holds a double quote), and its own escaping: < > ' " & become entities,
// a line feed becomes "&#10;", a NUL "&#0;", and every non-ASCII character is written as
// "&#x<hex>;" after its UTF-8 sequence was validated (utf8::not_enough_room, utf8::invalid_utf8 or
// utf8::invalid_code_point are thrown for a broken sequence). Element names are written unchanged;
// comments, CDATA, doctype and processing instructions unescaped, without NUL bytes the parse
// left in them.
//
// Threading: no shared state.
#pragma once

#include "basictools/xml/XMLTools.h"

#include <string>

namespace Norvane::xml_tools {

// The node and everything under it, starting at depth 0; empty for a null node. For a document,
// its top-level nodes.
std::string NodeToString(const Node* node);

// Prints the document into the file. The text is printed in memory and written to a temporary file
// beside the target, which then replaces the target, so a failure never leaves a damaged file.
// False when there is no document or the file cannot be written; a value that is not valid UTF-8
// throws before anything is written.
bool SaveDocument(const std::string& path, const Document* document);

// Writes `text` to `path` through platform::ReplacingFileWriter: a temporary file of a unique name
// in the same folder, synced to the disk, then renamed over the target. False (target untouched,
// temporary removed) when writing fails or the target is a read-only file. Several writers of one
// file may run at once: the file then holds the whole text of one of them.
bool WriteFileReplacing(const std::string& path, const std::string& text);

} // namespace Norvane::xml_tools
