// Helpers the layout-reading tests share (XML utilities, alias and loop expansion, the shared
// contexts): the text of a CException without its "(file:line)" tail, a BasicShared that knows no
// signal or slot registries, and a fixture that keeps a parsed XML document alive while a test
// reads it.
//
//     class XMLUtilsTest : public Norvane::testing::XmlTestFixture { ... };
//     xml_tools::Node& node = Parse("<n a='1'/>");
//     EXPECT_EQ(ErrorOf([&] { Read(node); }), "bad attribute a ");
//
// Test support only; single-threaded.
#pragma once

#include "basictools/stlutils/CException.h"
#include "basictools/xml/XMLDocument.h"
#include "basictools/xml/XMLTools.h"
#include "jucenorvanelib/src/Utils/BasicShared.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Norvane::testing {

// The message of the CException `action` throws without its "(file:line)" tail, or "no exception".
inline std::string ErrorOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const CException& error)
    {
        const std::string what = error.what();
        return what.substr(0, what.rfind('('));
    }
    return "no exception";
}

// A shared context without signal or slot registries: every lookup finds nothing.
class TestBasicShared : public JuceNorvaneLib::BasicShared
{
public:
    JuceNorvaneLib::DeclarativeUI::Signals* FindSignals(const std::string&) override { return nullptr; }
    JuceNorvaneLib::DeclarativeUI::Slots* FindSlots(const std::string&) override { return nullptr; }
};

// Parses XML texts into a document the fixture owns; each Parse replaces the previous document.
class XmlTestFixture : public ::testing::Test
{
protected:
    xml_tools::Node& Parse(const std::string& text)
    {
        mDocument = xml_tools::ParseString(text, false);
        return *mDocument->GetRoot();
    }

    std::unique_ptr<XMLDocument> mDocument;
};

} // namespace Norvane::testing
