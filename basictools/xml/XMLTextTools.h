// Text-level XML tools of the widget editor: they find and rewrite one element of a layout file
// without reformatting the rest of the file.
//
// They work on the raw text, not on a parsed tree, and follow layout files whose elements all
// carry a "title" attribute. Text they cannot follow (no title, a title that is not in the text, a
// nested element whose last child has no title) gives "not found" and changes nothing.
// Threading: no shared state.
#pragma once

#include "basictools/xml/XMLTools.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Norvane::xml_tools {

// The position of `name` followed by the first assignment form found, trying in order
// `="`, `= "`, ` ="`, ` = "`. The name is matched as a plain substring, so "ix" also matches "x".
std::optional<size_t> FindAttributeAssignment(std::string_view text, std::string_view name);

// The value assigned to `name` in the text: the characters after the first double quote that follows
// the assignment, up to the next double quote (or a ':' when `stopAtColon` and one comes first), or
// to the end of the text. Empty when text or name is empty or no assignment is found.
std::string GetAttributeValueFromText(std::string_view text, std::string_view name, bool stopAtColon);

// The begin position and the position just after the end of the element of `node` in the text,
// found by the node's "title" from `start` on.
std::optional<std::pair<size_t, size_t>> FindElementSpanByTitle(std::string_view text, const Node* node,
                                                                 size_t start);

// Replaces the node's element in the file (through the character after its end, normally the line
// break) by NodeToString(node) and writes the file back. False when the file is empty or cannot be
// read or written, or the element is not found; the file is then unchanged.
bool ReplaceElementInFile(const std::string& path, const Node* node);

} // namespace Norvane::xml_tools
