// ExpandTemplatesWithCallback: the walk over an element's children that every XML build of the
// declarative UI shares (layouts, the actions file). It expands the template constructs among the
// children and hands each resulting element, in document order, to a callback.
//
//     ExpandTemplatesWithCallback(rootNode, shared, "", [&](xml_tools::Node& child) { Create(child); },
//                                 kExpandForActions);
//
// This version walks the children as they are written: the loop, condition and template constructs
// are not expanded yet and reach the callback as plain elements. With `kRefuseArrayAndReplace`
// (the actions file's option) an "array", "replace" or "group" child throws CException "<array>
// and <replace> nodes are not supported in this context. Use <for> instead.".
//
// Threading: the thread that runs the build.
#pragma once

#include "basictools/xml/XMLTools.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

class SShared;

enum ExpandTemplateOptions : uint32_t
{
    kExpandDefault = 0,
    kRefuseArrayAndReplace = 1u << 0,
    kExpandForActions = kRefuseArrayAndReplace,
};

using ExpandedChildCallback = std::function<void(xml_tools::Node& child)>;

// Calls `callback` for each child element of `element` whose name equals `childNameFilter` (an
// empty filter takes every child element), in document order. Text and comment nodes are skipped.
void ExpandTemplatesWithCallback(xml_tools::Node& element, SShared& shared, const std::string& childNameFilter,
                                 const ExpandedChildCallback& callback, uint32_t options);

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
