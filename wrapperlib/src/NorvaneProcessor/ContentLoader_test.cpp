// The content reader's frame: the read and its result, the root's version and flags, processor
// nodes, constants, includes and the <if> conditional.
//
// MultiThreadLoader keeps one result per path for the whole process, so every test writes its own
// files in its own temporary folder. The processor registry is emptied before each test. The
// parameter sections have tests of their own; here the loader skips them.
#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"

#include "basictools/stlutils/CException.h"
#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"
#include "wrapperlib/src/NorvaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/ContentElementFixture.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/FrameOnlyContentLoader.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using Norvane::WrapperLib::testing::FrameOnlyContentLoader;
using Norvane::WrapperLib::testing::ThrownText;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class ContentLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override { ProcessorDescriptors::DestroyInstance(); }
    void TearDown() override { ProcessorDescriptors::DestroyInstance(); }

    // Writes `body` inside a root with `rootAttributes` and reads it with a new loader.
    int Read(const std::string& file, const std::string& body, const std::string& rootAttributes = "version=\"1.0.0\"",
             bool primaryLoad = true)
    {
        const std::string path = mFolder.Write(file, "<rootnode " + rootAttributes + ">" + body + "</rootnode>");
        mLoader =
            std::make_unique<FrameOnlyContentLoader>(mNextInstrumentId++, primaryLoad, std::vector<std::string>{});
        return mLoader->Load(path, "TestHost");
    }

    // The constants of `xml` (a root element holding a "constants" child) read into mContext.
    bool Constants(const std::string& xml)
    {
        return ContentLoader::ParseConstants(mDocuments.Parse(xml), mContext);
    }

    Norvane::testing::TempFolder mFolder;
    Norvane::testing::LogCapture mLog{"description", "timing"};
    std::unique_ptr<ContentLoader> mLoader;
    ContentLoader::ParsingContext mContext{nullptr, nullptr};
    Norvane::WrapperLib::testing::XmlDocuments mDocuments;
    inline static int32_t mNextInstrumentId = 9100;
};

// ----- The read -----

TEST_F(ContentLoaderTest, EmptyPathFailsWithoutReading)
{
    ContentLoader loader(9001, true, {});
    EXPECT_EQ(loader.Load("", "TestHost"), 2);
    EXPECT_TRUE(mLog.Contains("[XML] File not initialized, unlock and exit.")) << mLog.Text();
    EXPECT_FALSE(mLog.Contains("Parsing processor contents file"));
}

TEST_F(ContentLoaderTest, MissingOrEmptyFileHasNoRootNode)
{
    mFolder.Write("empty.xml", "");
    for (const std::string name : {"missing.xml", "empty.xml"})
    {
        ContentLoader loader(9002, true, {});
        const std::string path = mFolder / name;
        EXPECT_EQ(loader.Load(path, "TestHost"), 2);
        EXPECT_TRUE(mLog.Contains("[XML] Error on parse file " + path + " : Node (rootnode) required not defined ("))
            << mLog.Text();
    }
}

TEST_F(ContentLoaderTest, SuccessLogsTheTimingAndASecondLoadDoesNotRead)
{
    EXPECT_EQ(Read("once.xml", ""), 1);
    EXPECT_EQ(mLoader->GetHostName(), "TestHost");
    EXPECT_TRUE(mLog.Contains("Parsing processor contents file " + (mFolder / "once.xml"))) << mLog.Text();
    EXPECT_THAT(mLog.Text(), ::testing::ContainsRegex("Read Parameter XML once\\.xml : [0-9]+ ms"));

    // The stored result comes back even though the file is now broken.
    mFolder.Write("once.xml", "<rootnode");
    FrameOnlyContentLoader second(9003, true, {});
    const size_t linesBefore = mLog.Lines().size();
    EXPECT_EQ(second.Load(mFolder / "once.xml", "TestHost"), 1);
    EXPECT_EQ(mLog.Lines().size(), linesBefore);
}

TEST_F(ContentLoaderTest, MalformedXmlFailsWithTheParseError)
{
    EXPECT_EQ(Read("broken.xml", "<constants>"), 2);
    EXPECT_TRUE(mLog.Contains("[XML] Error on parse file " + (mFolder / "broken.xml") + " : Failed to parse file: "))
        << mLog.Text();
}

TEST_F(ContentLoaderTest, VersionLimits)
{
    struct Case
    {
        const char* version;
        const char* error; // null: the read succeeds
    };
    const Case cases[] = {
        {"127.127.127", nullptr},
        {"128.0.0", "Version major should be inferior to 127"},
        {"1.128.0", "Version minor should be inferior to 127"},
        {"1.2.128", "Version bugfix should be inferior to 127"},
        {"1.2", "Version without 2 . : 1.2"},
        {"1", "Version without . : 1"},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string file = "version" + std::to_string(index++) + ".xml";
        const int result = Read(file, "", std::string("version=\"") + c.version + "\"");
        if (!c.error)
        {
            EXPECT_EQ(result, 1) << c.version << mLog.Text();
            continue;
        }
        EXPECT_EQ(result, 2) << c.version;
        EXPECT_TRUE(mLog.Contains(" : " + std::string(c.error) + "(")) << c.version << mLog.Text();
    }
    EXPECT_EQ(Read("noversion.xml", "", ""), 2);
    EXPECT_TRUE(mLog.Contains("Attribute (version) required not defined"));
}

TEST_F(ContentLoaderTest, RootFlagsHaveDefaultsAndTheFirstAttributeCounts)
{
    ASSERT_EQ(Read("defaults.xml", ""), 1);
    EXPECT_TRUE(mLoader->GetOrreryParams());
    EXPECT_FALSE(mLoader->GetAllowAssignableInternalParam());
    EXPECT_TRUE(mLoader->GetMidiAssignableByDefault());

    ASSERT_EQ(Read("flags.xml", "",
                   "version=\"1.0.0\" orrery_params=\"false\" allow-assignable-internal-param=\"1\" "
                   "midi-assignable-by-default=\"0\" midi-assignable-by-default=\"1\""),
              1);
    EXPECT_FALSE(mLoader->GetOrreryParams());
    EXPECT_TRUE(mLoader->GetAllowAssignableInternalParam());
    EXPECT_FALSE(mLoader->GetMidiAssignableByDefault());

    EXPECT_EQ(Read("badflag.xml", "", "version=\"1.0.0\" orrery_params=\"yes\""), 2);
    EXPECT_TRUE(mLog.Contains("Invalid argument for attribute orrery_params in node rootnode")) << mLog.Text();
}

TEST_F(ContentLoaderTest, TheDescriptorSetReceivesVersionListsAndTables)
{
    ASSERT_EQ(Read("content.xml", R"(<constants><double name="N" value="2"/></constants>
                                     <item_list name="Modes"><item text="a"/><item from="1" nb="N"/></item_list>
                                     <mapping-table name="Curve" values="0 5 10"/>)",
                   "version=\"3.4.5\" instrument_version_generated=\"3.4.5-beta\""),
              1)
        << mLog.Text();
    InstrumentParamDesc& descriptors = InstrumentParamDescArray::GetInstance()->Find(mLoader->GetInstrumentId());
    EXPECT_EQ(descriptors.mContentVersionMajor, 3);
    EXPECT_EQ(descriptors.mContentVersionMinor, 4);
    EXPECT_EQ(descriptors.mContentVersionBugfix, 5);
    EXPECT_EQ(descriptors.mInstrumentVersionGenerated, "3.4.5-beta");
    ASSERT_NE(descriptors.FindCustomMapping("Curve"), nullptr);
    EXPECT_EQ(descriptors.FindCustomMapping("Curve")->GetMaxValue(), 10.0f);
    const ContentLoader::ParsingContext& context = mLoader->GetContext();
    EXPECT_EQ(context.mDescriptors, &descriptors);
    EXPECT_EQ(context.mItemLists.at("Modes")->mNames, (std::vector<std::string>{"a", "1", "2"}));

    // A loader made for an instrument that exists starts with its descriptor set.
    ContentLoader later(mLoader->GetInstrumentId(), false, {});
    EXPECT_EQ(later.GetContext().mDescriptors, &descriptors);
}

TEST_F(ContentLoaderTest, FaultsOfTheDefinitionPassesFailTheRead)
{
    EXPECT_EQ(Read("duplicates.xml", R"(<item_list name="L"><item text="a"/></item_list>
                                        <item_list name="L"><item text="b"/></item_list>)"),
              2);
    EXPECT_TRUE(mLog.Contains(" : Duplicated Item List name L(")) << mLog.Text();
    EXPECT_EQ(Read("table.xml", R"(<mapping-table name="T" values="3 2"/>)"), 2);
    EXPECT_TRUE(mLog.Contains(" : TablePotardMapping: table is not striclty increasing.\n")) << mLog.Text();
}

// ----- Processor nodes -----

TEST_F(ContentLoaderTest, SoleProcessorIsMainAndItsLibraryPathIsJoinedAsWritten)
{
    ASSERT_EQ(Read("sole.xml", R"(<processor instance="Synth" libname="synth" libpath="x" libpath64="./engines"/>)"), 1);
    const ProcessorDescriptor& main = ProcessorDescriptors::GetInstance()->GetMainDescriptor();
    EXPECT_EQ(main.mProcessorInstanceName, "Synth");
    EXPECT_EQ(main.mProcessorType, "./engines\\synth.dll");
    EXPECT_EQ(main.mProcessorId, 0);
    EXPECT_EQ(mLoader->GetMainProcessorInstance(), "Synth");
    EXPECT_TRUE(mLog.Contains("Processor : id=Synth, name=./engines\\synth.dll")) << mLog.Text();
}

TEST_F(ContentLoaderTest, SoleProcessorMarkedNotMainStillNamesTheMainInstance)
{
    ASSERT_EQ(Read("notmain.xml", R"(<processor instance="Fx" libname="fx" libpath="" libpath64="e" is_main="0"/>)"), 1);
    EXPECT_FALSE(ProcessorDescriptors::GetInstance()->GetDescriptor(0).mIsMain);
    EXPECT_EQ(mLoader->GetMainProcessorInstance(), "Fx");
}

TEST_F(ContentLoaderTest, OfTwoProcessorsTheMarkedOneIsMain)
{
    ASSERT_EQ(Read("two.xml", R"(<processor instance="Pre" libname="a" libpath="" libpath64="e"/>
                                 <processor instance="Main" libname="b" libpath="" libpath64="e" is_main="1"/>)"),
              1);
    EXPECT_EQ(mLoader->GetMainProcessorInstance(), "Main");
    EXPECT_EQ(ProcessorDescriptors::GetInstance()->FindDescriptor("Main").mProcessorId, 1);
}

TEST_F(ContentLoaderTest, TwoProcessorsWithoutIsMainHaveNoMain)
{
    ASSERT_EQ(Read("nomain.xml", R"(<processor instance="A" libname="a" libpath="" libpath64="e"/>
                                    <processor instance="B" libname="b" libpath="" libpath64="e"/>)"),
              1);
    EXPECT_FALSE(ProcessorDescriptors::GetInstance()->GetDescriptor(0).mIsMain);
    EXPECT_FALSE(ProcessorDescriptors::GetInstance()->GetDescriptor(1).mIsMain);
    EXPECT_EQ(mLoader->GetMainProcessorInstance(), "");
    EXPECT_TRUE(mLog.Contains("ProcessorDescriptors: main processor not found.")) << mLog.Text();
}

TEST_F(ContentLoaderTest, ProcessorNodeFaults)
{
    struct Case
    {
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {R"(<processor instance="P" libname="p" libpath64="e"/>)", "Attribute (libpath) required not defined"},
        {R"(<processor libname="p" libpath="" libpath64="e"/>)", "Attribute (instance) required not defined"},
        {R"(<processor instance="D" libname="p" libpath="" libpath64="e"/>
            <processor instance="D" libname="q" libpath="" libpath64="e"/>)",
         "Duplicate processor name D("},
        {R"(<processor instance="M" libname="p" libpath="" libpath64="e" is_main="yes"/>)",
         "Invalid argument for attribute is_main in node processor"},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        EXPECT_EQ(Read("processor" + std::to_string(index++) + ".xml", c.body), 2) << c.body;
        EXPECT_TRUE(mLog.Contains(c.error)) << c.error << "\n" << mLog.Text();
    }
    // The duplicate kept the first descriptor.
    EXPECT_EQ(ProcessorDescriptors::GetInstance()->FindDescriptor("D").mProcessorType, "e\\p.dll");
}

TEST_F(ContentLoaderTest, EmptyInstanceIsLoggedAndTheReadGoesOn)
{
    EXPECT_EQ(Read("emptyinstance.xml", R"(<processor instance="" libname="p" libpath="" libpath64="e"/>)"), 1);
    EXPECT_EQ(ProcessorDescriptors::GetInstance()->GetCount(), 0u);
    EXPECT_TRUE(mLog.Contains("empty id or type of descriptor"));
    EXPECT_TRUE(mLog.Contains("processor descriptor could not be added\n[LOG] ## instance_name = \n")) << mLog.Text();
}

TEST_F(ContentLoaderTest, SecondaryLoadReadsNoProcessorsButChoosesTheRegisteredMain)
{
    ProcessorDescriptors::GetInstance()->AddDescriptor("e\\first.dll", "First", false);
    ProcessorDescriptors::GetInstance()->AddDescriptor("e\\main.dll", "Earlier", true);
    ASSERT_EQ(Read("secondary.xml", R"(<processor instance="X" libname="x" libpath="" libpath64="e"/>
                                       <processor instance="Y" libname="y" libpath="" libpath64="e"/>)",
                   "version=\"1.0.0\"", false),
              1);
    EXPECT_EQ(ProcessorDescriptors::GetInstance()->GetCount(), 2u);
    EXPECT_EQ(mLoader->GetMainProcessorInstance(), "Earlier");
}

// ----- Constants -----

TEST_F(ContentLoaderTest, DoublesUseTheConstantsDefinedBeforeThem)
{
    ASSERT_TRUE(Constants(R"(<r><constants><double name="A" value="2*3"/><double name="B" value="A+1"/></constants></r>)"));
    EXPECT_EQ(mContext.mNumericConstants.at("B"), 7.0);

    ContentLoader::ParsingContext fresh(nullptr, nullptr);
    mContext.mNumericConstants.clear();
    const std::string error = ThrownText(
        [&] { Constants(R"(<r><constants><double name="B" value="A+1"/><double name="A" value="1"/></constants></r>)"); });
    EXPECT_THAT(error, HasSubstr("Unknown constant: A"));
}

TEST_F(ContentLoaderTest, IgnoreIfExistsSkipsOnlyForExactlyOne)
{
    ASSERT_TRUE(Constants(R"(<r><constants>
        <double name="N" value="1"/><double name="N" value="2" ignore-if-exists="1"/>
        <string name="S" value="a"/><string name="S" value="b" ignore-if-exists="1"/></constants></r>)"));
    EXPECT_EQ(mContext.mNumericConstants.at("N"), 1.0);
    EXPECT_EQ(mContext.mStringConstants.at("S"), "a");

    EXPECT_THAT(ThrownText([&] {
                    Constants(R"(<r><constants><double name="N" value="3" ignore-if-exists="true"/></constants></r>)");
                }),
                HasSubstr("Arithmetic constant \"N\" already exists !"));
    EXPECT_THAT(ThrownText([&] { Constants(R"(<r><constants><string name="S" value="c"/></constants></r>)"); }),
                HasSubstr("Conflict in constant names (one is a substring of the other): S vs S ("));
}

TEST_F(ContentLoaderTest, ConstantNameFaults)
{
    struct Case
    {
        const char* element;
        const char* error;
    };
    const Case cases[] = {
        {R"(<double name="2x" value="1"/>)", "Constants can't begin with a '-' or a number: 2x("},
        {R"(<string name="-x" value="1"/>)", "Constants can't begin with a '-' or a number: -x("},
        {R"(<double name="" value="1"/>)", "Constants can't begin with a '-' or a number: ("},
        {R"(<double value="1"/>)", "Attribute (name) required not defined"},
        {R"(<double name="v"/>)", "Attribute (value) required not defined"},
        {R"(<double name="a b" value="1"/>)",
         "Invalid arithmetic constant name \"a b\": contains reserved characters ( ()*/\\%+-<>=!&|)("},
        {R"(<double name="c" value="1+"/>)", "Unexpected end in expression:"},
    };
    for (const Case& c : cases)
    {
        mContext.mNumericConstants.clear();
        EXPECT_THAT(ThrownText([&] { Constants(std::string("<r><constants>") + c.element + "</constants></r>"); }),
                    HasSubstr(c.error))
            << c.element;
    }
}

TEST_F(ContentLoaderTest, StringConstantsExpandAndMustNotOverlap)
{
    ASSERT_TRUE(Constants(R"(<r><constants><string name="ROOT" value="synth"/><string name="PATH" value="ROOT/osc"/>
                                            <string name="SAME" value="ROOT"/></constants></r>)"));
    EXPECT_EQ(mContext.mStringConstants.at("PATH"), "synth/osc");
    EXPECT_EQ(mContext.mStringConstants.at("SAME"), "synth");
    // One name may be a double and a string at once.
    ASSERT_TRUE(Constants(R"(<r><constants><double name="ROOT" value="4"/></constants></r>)"));

    EXPECT_THAT(ThrownText([&] {
                    Constants(R"(<r><constants><string name="DIR" value="a"/><string name="DIR2" value="b"/></constants></r>)");
                }),
                HasSubstr("Conflict in constant names (one is a substring of the other): DIR2 vs DIR ("));
}

TEST_F(ContentLoaderTest, OnlyTheFirstConstantsNodeIsRead)
{
    ASSERT_TRUE(Constants(R"(<r><constants><double name="A" value="1"/></constants>
                              <constants><double name="B" value="1"/></constants></r>)"));
    EXPECT_EQ(mContext.mNumericConstants.count("B"), 0u);
    EXPECT_TRUE(Constants("<r/>"));
}

TEST_F(ContentLoaderTest, UnknownConstantKindLogsItsLineAndFailsTheRead)
{
    EXPECT_EQ(Read("int.xml", R"(<constants><int name="I" value="1"/><double name="After" value="1"/></constants>)"), 2);
    EXPECT_THAT(mLog.Text(), ::testing::ContainsRegex("ContentLoader\\.cpp:[0-9]+ \\[ParseConstants\\] \\[XML\\] Constants "
                                                   "Node not supported in param xml: int title = I"));
    EXPECT_TRUE(mLog.Contains(" : [Param XML] Couldn't parse constants node.(")) << mLog.Text();
    EXPECT_FALSE(Constants(R"(<r><constants><int name="I" value="1"/><double name="After" value="1"/></constants></r>)"));
    EXPECT_EQ(mContext.mNumericConstants.count("After"), 0u);
}

// ----- Includes -----

TEST_F(ContentLoaderTest, IncludesResolveAgainstTheIncludingFile)
{
    mFolder.Write("sub/first.xml", R"(<inc><constants><double name="First" value="1"/><xmlfile filename="deeper/second.xml"/>
                                      </constants></inc>)");
    mFolder.Write("sub/deeper/second.xml", R"(<?xml version="1.0"?><inc><constants><double name="Second" value="First+1"/>
                                              </constants></inc>)");
    ASSERT_EQ(Read("main.xml", R"(<constants><xmlfile filename="sub/first.xml"/><double name="Third" value="Second+1"/>
                                  </constants>)"),
              1)
        << mLog.Text();
    EXPECT_EQ(mLoader->GetContext().mNumericConstants.at("Third"), 3.0);
    EXPECT_TRUE(mLoader->GetContext().mIncludedFiles.empty()); // released when the read ends
    EXPECT_EQ(mLoader->GetContext().mCurrentFile, std::filesystem::path(mFolder / "main.xml"));
}

TEST_F(ContentLoaderTest, AFileIncludedTwiceIsParsedOnceAndReadTwice)
{
    mFolder.Write("twice.xml", R"(<inc><constants><double name="T" value="1" ignore-if-exists="1"/>
                                  <string name="S" value="s"/></constants></inc>)");
    mContext.mCurrentFile = mFolder / "main.xml";
    const std::string error = ThrownText([&] {
        Constants(R"(<r><constants><xmlfile filename="twice.xml"/><xmlfile filename="./twice.xml"/></constants></r>)");
    });
    // The second reading repeats the string constant, which has no ignore-if-exists.
    EXPECT_THAT(error, HasSubstr("Conflict in constant names (one is a substring of the other): S vs S ("));
    EXPECT_EQ(mContext.mIncludedFiles.size(), 1u);
    EXPECT_EQ(mContext.mCurrentFile, std::filesystem::path(mFolder / "main.xml")); // restored after the throw
}

TEST_F(ContentLoaderTest, AnUnknownKindInAnIncludedFileOnlyStopsThatFile)
{
    mFolder.Write("partial.xml", R"(<inc><constants><double name="Before" value="1"/><int name="I" value="2"/>
                                    <double name="Skipped" value="1"/></constants></inc>)");
    ASSERT_EQ(Read("outer.xml", R"(<constants><xmlfile filename="partial.xml"/><double name="After" value="Before"/>
                                   </constants>)"),
              1);
    const auto& constants = mLoader->GetContext().mNumericConstants;
    EXPECT_EQ(constants.count("Skipped"), 0u);
    EXPECT_EQ(constants.at("After"), 1.0);
    EXPECT_TRUE(mLog.Contains("[XML] Constants Node not supported in param xml: int title = I"));
}

TEST_F(ContentLoaderTest, IncludeFaults)
{
    mFolder.Write("empty.xml", "");
    mFolder.Write("blank.xml", "  \n");
    mFolder.Write("loop.xml", R"(<inc><constants><xmlfile filename="loop.xml"/></constants></inc>)");
    mContext.mCurrentFile = mFolder / "main.xml";
    const std::string canonicalFolder = std::filesystem::canonical(mFolder.Path()).string();
    struct Case
    {
        std::string element;
        std::string error;
    };
    const Case cases[] = {
        {"<xmlfile/>", "Attribute (filename) required not defined"},
        {R"(<xmlfile filename="nothere.xml"/>)", "xml file '" + (mFolder / "nothere.xml") + "' not found.("},
        {R"(<xmlfile filename="empty.xml"/>)", "Failed to parse xml file '" + canonicalFolder + "/empty.xml'("},
        {R"(<xmlfile filename="blank.xml"/>)", "xml file '" + canonicalFolder + "/blank.xml' has no root node.("},
        {R"(<xmlfile filename="loop.xml"/>)", "xml file '" + canonicalFolder + "/loop.xml' includes itself.("},
    };
    for (const Case& c : cases)
        EXPECT_THAT(ThrownText([&] { Constants("<r><constants>" + c.element + "</constants></r>"); }), HasSubstr(c.error))
            << c.element;
}

// ----- <if> -----

TEST_F(ContentLoaderTest, ConditionalReadsItsChildrenOnlyForOne)
{
    mContext.mNumericConstants = {{"On", 1.0}};
    mContext.mStringConstants = {{"FLAG", "On"}};
    struct Case
    {
        const char* constant;
        int reads; // -1: throws
    };
    const Case cases[] = {{"1", 1}, {"1.9", 1}, {"FLAG", 1}, {"On*0", 0}, {"0", 0}, {"0.5", 0}, {"2", -1}, {"-1", -1}};
    for (const Case& c : cases)
    {
        auto document = xml_tools::ParseString(std::string("<if constant=\"") + c.constant + "\"><x/></if>", false);
        int reads = 0;
        const std::string error = ThrownText([&] {
            ContentLoader::ReadConditional(document->GetRoot(), mContext, [&](xml_tools::Node* element) {
                EXPECT_STREQ(element->first_node()->name(), "x");
                ++reads;
            });
        });
        if (c.reads < 0)
            EXPECT_THAT(error, HasSubstr("<if>: constant must evaluate to 0 or 1.(")) << c.constant;
        else
            EXPECT_EQ(reads, c.reads) << c.constant << error;
    }
    auto noConstant = xml_tools::ParseString("<if/>", false);
    EXPECT_THAT(ThrownText([&] { ContentLoader::ReadConditional(noConstant->GetRoot(), mContext, [](auto*) {}); }),
                HasSubstr("if: Attribute (constant) required not defined("));
}

} // namespace
