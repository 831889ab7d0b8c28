// Parameter mappings of the content file: mapping tables, mapping attributes, versioned mappings.
#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"

#include "wrapperlib/src/NorvaneProcessor/testsupport/ContentElementFixture.h"
#include "wrapperlib/src/Params/InstrumentParamDesc.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using Norvane::WrapperLib::testing::ContentElementFixture;
using Norvane::WrapperLib::testing::ThrownText;
using ::testing::HasSubstr;

namespace {

class ContentLoaderMappingsTest : public ContentElementFixture
{
protected:
    std::optional<MappingTools::MappedRange> Mapping(const std::string& element)
    {
        std::optional<MappingTools::MappedRange> mapping;
        ContentLoader::ReadMappingNode(mapping, Parse(element), "P", mContext);
        return mapping;
    }

    void Tables(const std::string& tables) { ContentLoader::ReadMappingTables(Parse("<r>" + tables + "</r>"), mContext); }

    // ReadParamMappings on a "param" element, into mDescriptor.
    void ParamMappings(const std::string& param)
    {
        xml_tools::Node* element = Parse(param);
        ContentLoader::ReadParamMappings(element, ContentLoader::MappingAttributes::FromElement(element), mDescriptor,
                                         mContext);
    }

    void SetUp() override
    {
        mDescriptor.mName = "P";
        mContext.mNumericConstants = {{"LOW", 20.0}};
        mContext.mStringConstants = {{"V2", "1.2"}};
    }
};

TEST_F(ContentLoaderMappingsTest, CurveWithAnEvaluatedRange)
{
    const auto mapping = Mapping(R"~(<param mapping="Exp(3)" mapping-min="LOW" mapping-max="LOW*10"/>)~");
    ASSERT_TRUE(mapping.has_value());
    EXPECT_EQ(mapping->GetKind(), MappingTools::kExponentialMappingKind);
    EXPECT_EQ(mapping->GetMin(), 20.0f);
    EXPECT_EQ(mapping->GetMax(), 200.0f);
    EXPECT_EQ(mapping->GetPrecision(), -1);
    EXPECT_FALSE(mapping->IsFlipped());
}

TEST_F(ContentLoaderMappingsTest, MinAloneSelectsLinearAndNeedsMax)
{
    EXPECT_THAT(ThrownText([&] { Mapping(R"~(<param mapping-min="0"/>)~"); }),
                HasSubstr("P: Attribute (mapping-max) required not defined("));
    EXPECT_THAT(ThrownText([&] { Mapping(R"~(<param mapping="X(2)" mapping-max="1"/>)~"); }),
                HasSubstr("P: Attribute (mapping-min) required not defined("));
    const auto linear = Mapping(R"~(<param mapping-max="4" mapping-min="2"/>)~");
    ASSERT_TRUE(linear.has_value());
    EXPECT_EQ(linear->GetKind(), MappingTools::kLinearMappingKind);
    EXPECT_EQ(linear->MapForward(0.5f), 3.0f);
}

TEST_F(ContentLoaderMappingsTest, PlainUnitsCurvesNeedNoRange)
{
    for (const char* element : {R"~(<param mapping="StToFreq(440,12)"/>)~", R"~(<param mapping="Harmonic(4)" mapping-min="x+"/>)~"})
    {
        const auto mapping = Mapping(element);
        ASSERT_TRUE(mapping.has_value()) << element;
        EXPECT_TRUE(mapping->IsAbsolute());
        EXPECT_EQ(mapping->GetMin(), 0.0f); // not read, so an unreadable expression does no harm
        EXPECT_EQ(mapping->GetMax(), 1.0f);
    }
    EXPECT_THAT(ThrownText([&] { Mapping(R"~(<param mapping="Spline"/>)~"); }), HasSubstr("Potard Mapping not found Spline"));
}

TEST_F(ContentLoaderMappingsTest, PrecisionsAndFlipped)
{
    auto mapping = Mapping(R"~(<param mapping-min="0" mapping-max="1" mapping-precision="2" mapping-flipped="true"/>)~");
    EXPECT_EQ(mapping->GetPrecision(), 2);
    EXPECT_EQ(mapping->GetPrecisionFineTune(), 2);
    EXPECT_TRUE(mapping->IsFlipped());

    mapping = Mapping(R"~(<param mapping-min="0" mapping-max="1" mapping-precision="1" mapping-precision-finetune="3"/>)~");
    EXPECT_EQ(mapping->GetPrecision(), 1);
    EXPECT_EQ(mapping->GetPrecisionFineTune(), 3);

    mapping = Mapping(R"~(<param mapping-min="0" mapping-max="1" mapping-precision-finetune="3"/>)~");
    EXPECT_EQ(mapping->GetPrecision(), -1);
    EXPECT_EQ(mapping->GetPrecisionFineTune(), -1);

    // Without a mapping the precisions and the flag are not read at all.
    EXPECT_FALSE(Mapping(R"~(<param mapping-precision="2" mapping-flipped="maybe"/>)~").has_value());
    EXPECT_THAT(ThrownText([&] { Mapping(R"~(<param mapping-min="0" mapping-max="1" mapping-flipped="maybe"/>)~"); }),
                HasSubstr("Invalid argument for attribute mapping-flipped in node param"));
}

TEST_F(ContentLoaderMappingsTest, TablesAreRegisteredAndReferred)
{
    Tables(R"~(<mapping-table name="Steps" values="1, 2, 3"/><mapping-table name="Floats" values="0.5f,1.5f&#9;4f"/>)~");
    const auto* steps = mDescriptors.FindCustomMapping("Steps");
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->GetMinValue(), 1.0f);
    EXPECT_EQ(steps->GetMaxValue(), 3.0f);
    EXPECT_EQ(mDescriptors.FindCustomMapping("Floats")->GetSize(), 3u);

    const auto mapping = Mapping(R"~(<param mapping-table="Steps" mapping-precision="0"/>)~");
    ASSERT_TRUE(mapping.has_value());
    EXPECT_EQ(mapping->GetKind(), MappingTools::kCustomMappingKind);
    EXPECT_EQ(&mapping->GetMapping(), steps);
    EXPECT_EQ(mapping->GetMin(), 1.0f);
    EXPECT_EQ(mapping->GetMax(), 3.0f);
    EXPECT_EQ(mapping->GetPrecision(), 0);

    EXPECT_THAT(ThrownText([&] { Mapping(R"~(<param mapping-table="Steps" mapping="linear"/>)~"); }),
                HasSubstr("mapping-table is not compatible with mapping, mapping-min, and mapping-max.("));
    EXPECT_THAT(ThrownText([&] { Mapping(R"~(<param mapping-table="Nope"/>)~"); }),
                HasSubstr("mapping-table 'Nope' not found.("));
}

TEST_F(ContentLoaderMappingsTest, TableFaults)
{
    Tables(R"~(<mapping-table name="X" values="1 2"/>)~");
    struct Case
    {
        const char* table;
        const char* error;
    };
    const Case cases[] = {
        {R"~(<mapping-table name="A" values="1, 1, 2"/>)~", "TablePotardMapping: table is not striclty increasing."},
        {R"~(<mapping-table name="B" values=""/>)~", "TablePotardMapping: empty table."},
        {"<mapping-table name=\"C\" values=\"1, 2, 3\n\"/>", "mapping-table 'C': Can't convert value to float: \n("},
        {R"~(<mapping-table name="D" values="1; 2"/>)~", "mapping-table 'D': Can't convert value to float: ; 2("},
        {R"~(<mapping-table name="X" values="5 6"/>)~", "Custom mapping 'X' already defined("},
        {R"~(<mapping-table values="1"/>)~", "Attribute (name) required not defined"},
        {R"~(<mapping-table name="E"/>)~", "Attribute (values) required not defined"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(ThrownText([&] { Tables(c.table); }), HasSubstr(c.error)) << c.table;
    EXPECT_EQ(mDescriptors.FindCustomMapping("X")->GetMaxValue(), 2.0f); // the first table stays

    // Without a descriptor set the values are checked and nothing is registered.
    ContentLoader::ParsingContext bare(nullptr, nullptr);
    ContentLoader::ReadMappingTables(Parse(R"~(<r><mapping-table name="Y" values="1 2"/></r>)~"), bare);
    EXPECT_THAT(ThrownText([&] { ContentLoader::ReadMappingTables(Parse(R"~(<r><mapping-table name="Z" values="a"/></r>)~"), bare); }),
                HasSubstr("Can't convert value to float: a"));
}

TEST_F(ContentLoaderMappingsTest, VersionedMappingsKeepTheirOrderAndTheLastIsUsed)
{
    ParamMappings(R"~(<param><mapping version="1.0.0" mapping-min="0" mapping-max="1"/>
                             <mapping version="V2" mapping-min="0" mapping-max="2"/>
                             <mapping version="1.2.0" mapping="X(2)" mapping-min="0" mapping-max="3"/></param>)~");
    const auto& entries = mDescriptor.mVersionedValues;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].mVersion.major, 1);
    EXPECT_EQ(entries[1].mVersion.minor, 2);
    EXPECT_EQ(entries[1].mVersion.patch, 0);
    EXPECT_EQ(entries[1].mItemList, nullptr);
    EXPECT_EQ(entries[1].mMapping.GetMax(), 2.0f);
    EXPECT_EQ(mDescriptor.mMapping.GetMax(), 3.0f);
    EXPECT_EQ(mDescriptor.mMapping.GetKind(), MappingTools::kPolynomialMappingKind);
}

TEST_F(ContentLoaderMappingsTest, ParamMappingFaults)
{
    struct Case
    {
        const char* param;
        const char* error;
    };
    const Case cases[] = {
        {R"~(<param><mapping version="2.0" mapping-max="1" mapping-min="0"/>
                   <mapping version="1.9" mapping-max="1" mapping-min="0"/></param>)~",
         "Versionned mappings must be ordered by version number("},
        {R"~(<param mapping-min="0" mapping-max="1"><mapping version="1.0.0" mapping-min="0" mapping-max="1"/></param>)~",
         "P: can't have <mapping> child node if the param already has mapping attributes("},
        {R"~(<param><mapping version="1.0.0"/></param>)~", "P: missing mapping info in <mapping> child node.("},
        {R"~(<param><mapping mapping-min="0" mapping-max="1"/></param>)~", "P: Attribute (version) required not defined("},
    };
    for (const Case& c : cases)
    {
        mDescriptor = ParamDescriptor();
        mDescriptor.mName = "P";
        EXPECT_THAT(ThrownText([&] { ParamMappings(c.param); }), HasSubstr(c.error)) << c.param;
    }
}

TEST_F(ContentLoaderMappingsTest, OwnAttributesOrNothingLeaveNoVersions)
{
    ParamMappings(R"~(<param mapping="reverse" mapping-min="1" mapping-max="5"/>)~");
    EXPECT_EQ(mDescriptor.mMapping.GetKind(), MappingTools::kReverseMappingKind);
    EXPECT_EQ(mDescriptor.mMapping.GetMin(), 1.0f);
    EXPECT_TRUE(mDescriptor.mVersionedValues.empty());

    ParamDescriptor untouched;
    mDescriptor = ParamDescriptor();
    ParamMappings("<param/>");
    EXPECT_EQ(mDescriptor.mMapping.GetKind(), untouched.mMapping.GetKind());
    EXPECT_EQ(mDescriptor.mMapping.GetMax(), 1.0f);
}

// A loader's mapping hook builds the curves of every mapping the readers create.
class CurveCountingLoader : public ContentLoader
{
public:
    CurveCountingLoader() : ContentLoader(0, false, {}) {}
    MappingTools::MappedRange CreateMapping(const std::string& name, ParsingContext& context) override
    {
        mNames.push_back(name);
        return ContentLoader::CreateMapping(name, context);
    }
    std::vector<std::string> mNames;
};

TEST_F(ContentLoaderMappingsTest, TheLoaderHookCreatesTheCurve)
{
    CurveCountingLoader loader;
    mContext.mLoader = &loader;
    Mapping(R"~(<param mapping-min="0" mapping-max="1"/>)~");
    Mapping(R"~(<param mapping="InvX(2)" mapping-min="0" mapping-max="1"/>)~");
    EXPECT_EQ(loader.mNames, (std::vector<std::string>{"linear", "InvX(2)"}));
}

} // namespace
