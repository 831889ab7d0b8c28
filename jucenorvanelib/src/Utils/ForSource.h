// The <for> loop of the layout XML. Each "src" attribute (then "src2", "src3" ...) names a loop
// variable that runs over a range ("from"/"to", optional "inc" and "inclusive") of integers or of
// single letters, or over a comma-separated list ("in"); an optional "index" counts 1, 2, 3 ...
// beside them. The variables are published as string constants of the build (and, for numbers, as
// double constants) while the loop body is built, and removed when the loop ends.
//
//     <for src="I" from="0" to="3" src2="COL" in="red,green,blue,grey"> ... </for>
//
//     std::vector<ForSource> sources = ExpandForNode(forElement, shared);
//     for (;;)
//     {
//         bool all = true;
//         for (ForSource& source : sources)          // every source, also after one has ended
//             all = source.Next(shared, true) && all;
//         if (!all)
//             break;
//         BuildBody(forElement);
//     }
//
// Failures throw CException ("<for>: ..." texts, the constant add rules of BasicShared) or, for a
// numeric list item that does not begin with a number, the checked number readers' exceptions.
// Threading: the thread that runs the build.
#pragma once

#include "basictools/xml/XMLTools.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib {

class BasicShared;

struct ForSource
{
    std::string mName;    // the constant that carries the value
    std::string mFrom;    // first value: decimal integer, single letter or first list item
    std::string mTo;      // last value
    std::string mCurrent; // empty before the first Next
    bool mDescending = false;
    bool mInclusive = true;
    int mStep = 1; // at least 1
    bool mNumeric = false;
    std::vector<std::string> mItems; // list sources only
    uint32_t mPosition = 0;          // current item of a list source

    // Publishes the first value (the constants must not exist yet: "String constant <name> already
    // exists !") or moves to the next one; with `publishDoubles` a numeric source also keeps a
    // double constant. False, with the constants removed, once the values are exhausted.
    bool Next(BasicShared& shared, bool publishDoubles);
    // Ends the source at once, removing its constants.
    void Finish(BasicShared& shared, bool publishDoubles) const;
};

// The sources of a <for> element, at least one. Besides the add rules, fails with "<for>: <src> can't
// have both '<in>' and '<from>'/'<to>' for the same src.", "<for>: <src> needs '<from>' and '<to>',
// or '<in>'.", "<for>: All src must have the same number of values (<n> values for <name> conflicts
// with <m> for previous srcs.", "<for>: requires at least one src.", and, for what would never end,
// "<for>: <src> needs '<inc>' of at least 1 (<value>)." and "<for>: <src> has no values in '<in>'.".
std::vector<ForSource> ExpandForNode(const xml_tools::Node& forElement, BasicShared& shared);

} // namespace Norvane::JuceNorvaneLib
