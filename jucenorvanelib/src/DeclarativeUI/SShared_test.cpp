#include "jucenorvanelib/src/DeclarativeUI/SShared.h"

#include "basictools/stlutils/CException.h"
#include "basictools/xml/XMLDocument.h"
#include "basictools/xml/XMLTools.h"
#include "jucenorvanelib/src/DeclarativeUI/ExpandTemplatesWithCallback.h"
#include "jucenorvanelib/src/testsupport/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Norvane;
using namespace Norvane::JuceNorvaneLib::DeclarativeUI;
using Norvane::testing::ErrorOf;

namespace {

} // namespace

TEST(SShared, SyntaxOneRefusesNamesInsideOtherNamesEvenWhenIgnoringDuplicates)
{
    SShared shared;
    shared.AddStringConstant("Osc", "Oscillator", false);
    EXPECT_EQ(ErrorOf([&] { shared.AddStringConstant("OscMix", "Mix", true); }),
              "Conflict in constant names (one is a substring of the other): OscMix vs Osc ");
    EXPECT_EQ(ErrorOf([&] { shared.AddStringConstant("sc", "x", false); }),
              "Conflict in constant names (one is a substring of the other): sc vs Osc ");
    EXPECT_EQ(shared.GetStringConstants().size(), 1u);
}

TEST(SShared, SyntaxTwoAcceptsNamesInsideOtherNames)
{
    SShared shared;
    shared.SetSyntaxVersion(2);
    EXPECT_TRUE(shared.UsesBracketConstants());
    shared.AddStringConstant("Osc", "Oscillator", false);
    shared.AddStringConstant("OscMix", "Mix", false);
    EXPECT_EQ(shared.SubstituteConstants("${Osc}/${OscMix}"), "Oscillator/Mix");
}

TEST(SShared, DuplicatesFailUnlessIgnoredAndThenKeepTheFirstValue)
{
    SShared shared;
    shared.AddStringConstant("Name", "first", false);
    EXPECT_EQ(ErrorOf([&] { shared.AddStringConstant("Name", "second", false); }),
              "String constant Name already exists !");
    shared.AddStringConstant("Name", "second", true);
    EXPECT_EQ(shared.GetStringConstants().at("Name"), "first");

    shared.AddDoubleConstant("X", 1.0, false);
    EXPECT_EQ(ErrorOf([&] { shared.AddDoubleConstant("X", 2.0, false); }), "Double constant Xalready exists !");
    shared.AddDoubleConstant("X", 2.0, true);
    EXPECT_EQ(shared.GetDoubleConstants().at("X"), 1.0);
}

TEST(SShared, SubstitutionFollowsTheSyntaxVersion)
{
    SShared shared;
    shared.AddStringConstant("Zeta", "last", false);
    shared.AddStringConstant("Alpha", "Zeta", false);
    // Syntax 1: bare names in sorted order, so Alpha's value is then replaced by Zeta's.
    EXPECT_EQ(shared.SubstituteConstants("x Alpha"), "x last");
    EXPECT_EQ(shared.SubstituteConstants("${Alpha}"), "${last}");

    shared.SetSyntaxVersion(2);
    EXPECT_EQ(shared.SubstituteConstants("Alpha ${Alpha}"), "Alpha Zeta");
    EXPECT_EQ(ErrorOf([&] { shared.SubstituteConstants("${Beta}"); }),
              "In string \"${Beta}\", constant not found: Beta");
}

TEST(ExpandTemplatesWithCallback, HandsMatchingChildElementsOverInOrder)
{
    const auto document = xml_tools::ParseString(
        "<root><a n='1'/><!-- c --><b n='2'/>text<a n='3'/></root>", true);
    SShared shared;
    std::vector<std::string> all;
    std::vector<std::string> onlyA;
    ExpandTemplatesWithCallback(*document->GetRoot(), shared, "",
                                [&](xml_tools::Node& child) { all.emplace_back(child.first_attribute("n")->value()); },
                                kExpandForActions);
    ExpandTemplatesWithCallback(*document->GetRoot(), shared, "a",
                                [&](xml_tools::Node& child) { onlyA.emplace_back(child.first_attribute("n")->value()); },
                                kExpandForActions);
    EXPECT_EQ(all, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(onlyA, (std::vector<std::string>{"1", "3"}));
}

TEST(ExpandTemplatesWithCallback, ActionsRefuseArrayReplaceAndGroup)
{
    for (const char* tag : {"array", "replace", "group"})
    {
        const auto document = xml_tools::ParseString("<root><a/><" + std::string(tag) + "/></root>", false);
        SShared shared;
        int calls = 0;
        EXPECT_EQ(ErrorOf([&] {
                      ExpandTemplatesWithCallback(*document->GetRoot(), shared, "",
                                                  [&](xml_tools::Node&) { ++calls; }, kExpandForActions);
                  }),
                  "<array> and <replace> nodes are not supported in this context. Use <for> instead.")
            << tag;
        EXPECT_EQ(calls, 1) << tag;
    }
}
