// The layout's alias mechanism: a <replace> child duplicates its parent's children once per alias
// value, <item> children give explicit alias values, and <group> children make several units each
// with its own <replace> elements.
//
//     <panel>
//       <replace src="I" from="1" to="3" src2="COL" from2="a"/>
//       <knob title="knob_I" colour="col_COL"/>            built three times, I = 1..3, COL = a..c
//     </panel>
//
//     BuildAliasedChildren(panel, shared, "", [&](xml_tools::Node& child) { Build(child); }, true);
//
// Each alias must already be a string constant of the build (declared by the layout); an instance
// overwrites those constants before its children are built, and nothing is restored afterwards.
// Failures throw CException. Threading: the thread that runs the build.
#pragma once

#include "basictools/xml/XMLTools.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib {

class BasicShared;

// One duplicate: the alias values and the element whose children are built with them (it belongs to
// the caller's document).
struct AliasInstance
{
    std::map<std::string, std::string> mAliases;
    xml_tools::Node* mNode = nullptr;

    // In ascending name order, each alias's string constant takes the alias text with the string
    // constants substituted (earlier aliases already visible). A name that is not a string constant
    // throws "Constant <name> has not been defined in string constants".
    void ApplyToConstants(BasicShared& shared) const;
};

// The duplicates that the <replace>, <item> and <group> children of `element` describe, in order.
// After a <group> child only further groups may follow ("Group failed in <element>: as soon as there
// is a group, we cant have different children - move it to a group wihtout replace"). Parallel
// letters beyond z throw "Can't use letters in array node because it would go after Z.".
std::vector<AliasInstance> ReplaceNodeGetListOfAliasMap(xml_tools::Node& element, const BasicShared& shared);

using AliasedChildCallback = std::function<void(xml_tools::Node& child)>;

// For each instance: applies it to the string constants, with `numericAliases` also sets the double
// constant of every alias whose whole text is a number, then hands the callback each child of the
// instance's element named `childNameFilter` (every child for an empty filter) except "replace".
void BuildAliasedChildren(xml_tools::Node& element, BasicShared& shared, const std::string& childNameFilter,
                          const AliasedChildCallback& callback, bool numericAliases);

} // namespace Norvane::JuceNorvaneLib
