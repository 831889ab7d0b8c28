#include "jucenorvanelib/src/Utils/BasicShared.h"

#include "basictools/stlutils/CException.h"
#include "basictools/xml/XMLDocument.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/Signals.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/Slots.h"
#include "jucenorvanelib/src/testsupport/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Norvane;
using namespace Norvane::JuceNorvaneLib;
using Norvane::testing::ErrorOf;

namespace {

// A context that knows one signal source and one slot destination by name.
class NamedRegistriesShared : public BasicShared
{
public:
    DeclarativeUI::Signals* FindSignals(const std::string& name) override
    {
        return name == "knob" ? &mSignals : nullptr;
    }
    DeclarativeUI::Slots* FindSlots(const std::string& name) override { return name == "label" ? &mSlots : nullptr; }

    DeclarativeUI::Signals mSignals;
    DeclarativeUI::Slots mSlots;
};

} // namespace

TEST(BasicShared, AddRulesPerTable)
{
    NamedRegistriesShared shared;
    shared.AddStringConstant("A", "1", false);
    EXPECT_EQ(ErrorOf([&] { shared.AddStringConstant("AB", "2", false); }),
              "Conflict in constant names (one is a substring of the other): AB vs A ");
    shared.AddStringConstant("A", "other", true);
    EXPECT_EQ(shared.GetStringConstants().at("A"), "1");

    shared.AddColourConstant("red", 0xffff0000u, false);
    shared.AddColourConstant("red", 0xff00ff00u, true);
    EXPECT_EQ(shared.GetColourConstants().at("red"), 0xffff0000u);
    EXPECT_EQ(ErrorOf([&] { shared.AddColourConstant("red", 0u, false); }), "Color constant red already exists !");

    shared.AddDoubleConstant("X", 1.0, false);
    EXPECT_EQ(ErrorOf([&] { shared.AddDoubleConstant("X", 2.0, false); }), "Double constant Xalready exists !");
    EXPECT_EQ(shared.GetDoubleConstants().at("X"), 1.0);
}

TEST(BasicShared, ConstStringAliasAndPlaylistsFlag)
{
    NamedRegistriesShared shared;
    shared.AddStringConstant("Name", "value", false);
    EXPECT_EQ(GetConstStringAlias(shared, "Name"), "value");
    try
    {
        GetConstStringAlias(shared, "Gone");
        FAIL() << "no exception";
    }
    catch (const CException& error)
    {
        // The exception names the operation as its source.
        EXPECT_EQ(std::string(error.what()).rfind("String constant is missing : Gone(Norvane::JuceNorvaneLib::"
                                                  "GetConstStringAlias:",
                                                  0),
                  0u)
            << error.what();
    }

    EXPECT_TRUE(IsUsingPlaylists(shared));
    const std::map<double, bool> cases{{1.0, true}, {0.0, false}, {2.0, false}};
    for (const auto& [value, expected] : cases)
    {
        shared.SetDoubleConstant("IS_USING_PLAYLISTS", value);
        EXPECT_EQ(IsUsingPlaylists(shared), expected) << value;
    }
}

TEST(BasicShared, ConnectorEnds)
{
    NamedRegistriesShared shared;
    shared.SetSyntaxVersion(2);
    shared.AddStringConstant("Knob", "knob", false);
    auto document = xml_tools::ParseString("<r><connect signal='Changed' src='${Knob}' slot='SetText' dest='label'/>"
                                           "<connect signal='Changed'/><connect src='knob'/><connect slot='s'/>"
                                           "<connect dest='label'/><connect/><connect signal='s' src='nobody' "
                                           "slot='s' dest='nobody'/></r>",
                                           false);
    std::vector<xml_tools::Node*> connectors;
    for (xml_tools::Node* node = document->GetRoot()->first_node(); node; node = node->next_sibling())
        connectors.push_back(node);

    std::string name, target;
    EXPECT_EQ(shared.ReadConnectorSource(*connectors[0], name, target), &shared.mSignals);
    EXPECT_EQ(name + "|" + target, "Changed|knob");
    EXPECT_EQ(shared.ReadConnectorDestination(*connectors[0], name, target), &shared.mSlots);
    EXPECT_EQ(name + "|" + target, "SetText|label");
    EXPECT_EQ(shared.ReadConnectorSource(*connectors[5], name, target), nullptr);
    EXPECT_EQ(shared.ReadConnectorDestination(*connectors[5], name, target), nullptr);

    const struct
    {
        std::function<void()> read;
        std::string expected;
    } cases[] = {
        {[&] { shared.ReadConnectorSource(*connectors[1], name, target); },
         "connect: can't have attribute signal without attribute src."},
        {[&] { shared.ReadConnectorSource(*connectors[2], name, target); },
         "connect: can't have attribute src without attribute signal."},
        {[&] { shared.ReadConnectorDestination(*connectors[3], name, target); },
         "connect: can't have attribute slot without attribute dest."},
        {[&] { shared.ReadConnectorDestination(*connectors[4], name, target); },
         "connect: can't have attribute dest without attribute slot."},
        {[&] { shared.ReadConnectorSource(*connectors[6], name, target); },
         "connect: Connector src (nobody) not found on component or listener"},
        {[&] { shared.ReadConnectorDestination(*connectors[6], name, target); },
         "connect: Connector dest (nobody) not found on component or listener"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.read), c.expected);
}

TEST(BasicShared, SSharedKnowsNoNamedRegistriesYet)
{
    DeclarativeUI::SShared shared;
    EXPECT_EQ(ErrorOf([&] { shared.FindSignals("knob"); }), "'knob' not found in components and actions.");
    EXPECT_EQ(ErrorOf([&] { shared.FindSlots("knob"); }), "'knob' not found in components and actions.");
}
