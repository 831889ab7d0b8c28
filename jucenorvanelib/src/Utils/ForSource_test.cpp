#include "jucenorvanelib/src/Utils/ForSource.h"

#include "basictools/stlutils/CException.h"
#include "jucenorvanelib/src/testsupport/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Norvane;
using namespace Norvane::JuceNorvaneLib;

namespace {

// Like the shared ErrorOf, and also reports a plain std::exception's text as it is.
std::string ErrorOf(const std::function<void()>& action)
{
    try
    {
        return Norvane::testing::ErrorOf(action);
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
}

class ForSourceTest : public Norvane::testing::XmlTestFixture
{
protected:
    // Runs the loop protocol and records, per pass, "NAME=string[/double]" for each watched name.
    std::vector<std::string> Run(const std::string& xml, const std::vector<std::string>& names)
    {
        std::vector<ForSource> sources = ExpandForNode(Parse(xml), mShared);
        std::vector<std::string> passes;
        for (;;)
        {
            bool all = true;
            for (ForSource& source : sources)
                all = source.Next(mShared, true) && all;
            if (!all)
                break;
            std::string pass;
            for (const std::string& name : names)
            {
                if (!pass.empty())
                    pass += ' ';
                pass.append(name).append("=").append(mShared.GetStringConstants().at(name));
                if (const auto found = mShared.GetDoubleConstants().find(name);
                    found != mShared.GetDoubleConstants().end())
                    pass.append("/").append(Compact(found->second));
            }
            passes.push_back(pass);
        }
        for (const std::string& name : names)
        {
            EXPECT_FALSE(mShared.GetStringConstants().contains(name)) << name << " left after " << xml;
            EXPECT_FALSE(mShared.GetDoubleConstants().contains(name)) << name << " left after " << xml;
        }
        return passes;
    }

    static std::string Compact(double value)
    {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    }

    Norvane::testing::TestBasicShared mShared;
};

using Passes = std::vector<std::string>;

} // namespace

TEST_F(ForSourceTest, RangesListsAndIndex)
{
    mShared.SetSyntaxVersion(2);
    mShared.AddStringConstant("COLOURS", "red,green", false);
    const struct
    {
        std::string xml;
        std::vector<std::string> names;
        Passes expected;
    } cases[] = {
        {"<for src='I' from='0' to='3'/>", {"I"}, {"I=0/0", "I=1/1", "I=2/2", "I=3/3"}},
        {"<for src='I' from='0' to='3' inclusive='false'/>", {"I"}, {"I=0/0", "I=1/1", "I=2/2"}},
        {"<for src='I' from='3' to='0'/>", {"I"}, {"I=3/3", "I=2/2", "I=1/1", "I=0/0"}},
        {"<for src='I' from='0' to='10' inc='5'/>", {"I"}, {"I=0/0", "I=5/5", "I=10/10"}},
        {"<for src='I' from='0' to='5' inc='2'/>", {"I"}, {"I=0/0", "I=2/2", "I=4/4"}},
        {"<for src='L' from='a' to='D'/>", {"L"}, {"L=a", "L=b", "L=c", "L=d"}},
        {"<for src='L' from='C' to='a'/>", {"L"}, {"L=C", "L=B", "L=A"}},
        {"<for src='I' from='1' to='3' src2='J' in2='x,y,z'/>", {"I", "J"}, {"I=1/1 J=x", "I=2/2 J=y", "I=3/3 J=z"}},
        {"<for src='I' in='x,y,z' index='N'/>", {"I", "N"}, {"I=x N=1/1", "I=y N=2/2", "I=z N=3/3"}},
        {"<for src='I' in='1,,2'/>", {"I"}, {"I=1/1", "I=2/2"}},
        {"<for src='I' in='a, b'/>", {"I"}, {"I=a", "I= b"}},
        {"<for src='I' in='0.5,1.5'/>", {"I"}, {"I=0.5/0.5", "I=1.5/1"}},
        {"<for src='C' in='${COLOURS},blue'/>", {"C"}, {"C=red", "C=green", "C=blue"}},
        {"<for src='I' from='2' to='2' inclusive='false'/>", {"I"}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.xml, c.names), c.expected) << c.xml;

    // The names are free again for a second loop.
    EXPECT_EQ(Run("<for src='I' from='0' to='1'/>", {"I"}), (Passes{"I=0/0", "I=1/1"}));
}

TEST_F(ForSourceTest, Errors)
{
    mShared.AddStringConstant("TAKEN", "x", false);
    const struct
    {
        std::string xml;
        std::string expected;
    } cases[] = {
        {"<for src='I' from='0' to='2' src2='J' in2='x,y'/>",
         "<for>: All src must have the same number of values (2 values for J conflicts with 3 for previous srcs."},
        {"<for src='I' in='x' from='0'/>", "<for>: src can't have both 'in' and 'from'/'to' for the same src."},
        {"<for src='I' from='0' src2='J' in2='x'/>", "<for>: src needs 'from' and 'to', or 'in'."},
        {"<for src='I' from='0' to='1' src2='J' from2='0'/>", "<for>: src2 needs 'from2' and 'to2', or 'in2'."},
        {"<for from='0' to='1'/>", "<for>: requires at least one src."},
        {"<for src='I' from='0' to='4' inc='0'/>", "<for>: src needs 'inc' of at least 1 (0)."},
        {"<for src='I' from='0' to='4' inc='-1'/>", "<for>: src needs 'inc' of at least 1 (-1)."},
        {"<for src='I' in=',,'/>", "<for>: src has no values in 'in'."},
        {"<for src='TAKEN' from='0' to='1'/>", "String constant TAKEN already exists !"},
        // Nothing is rolled back: P stays published after the failure, so the next row uses Q.
        {"<for src='P' in='-,1'/>", "invalid stod argument"},
        {"<for src='Q' in='1,-'/>", "invalid stoi argument"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { Run(c.xml, {}); }), c.expected) << c.xml;
}
