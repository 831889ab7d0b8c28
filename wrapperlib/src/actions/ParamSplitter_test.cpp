#include "wrapperlib/src/actions/ParamSplitter.h"

#include "basictools/stlutils/CException.h"
#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/testsupport/ActionTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

std::vector<std::string> ValueNames(size_t count)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i)
        names.push_back(std::to_string(i));
    return names;
}

class ParamSplitterTest : public ActionTestFixture
{
protected:
    ParamSplitterTest()
    {
        mSource = mInstrument.AddVstList("Mode", ValueNames(16));
        mWave = mInstrument.AddVstFloat("Wave", 0.0f);
        mFive = mInstrument.AddVstList("Five", ValueNames(5));
        mRange = mInstrument.AddVstList("Range", ValueNames(4));
        UseInstrumentInSlot(0);
    }

    std::unique_ptr<ParamSplitter> Create(const std::string& xml)
    {
        return ParamSplitter::Create(Parse(xml), SlotResolver(), mHost, mShared);
    }

    std::string CreateError(const std::string& xml) { return ErrorOf([&] { Create(xml); }); }

    static std::string PatternError(const std::string& pattern)
    {
        return ErrorOf([&] { ParamSplitter::ParseBitPattern(pattern); });
    }

    // The normalised value of index `index` of the 16-value source.
    static float SourceValue(int index) { return static_cast<float>(index) / 15.0f; }

    uint32_t mSource = 0, mWave = 0, mFive = 0, mRange = 0;
};

} // namespace

TEST_F(ParamSplitterTest, PatternsFixBitsAndNameVariables)
{
    const BitPattern pattern = ParamSplitter::ParseBitPattern("1?ab");
    EXPECT_EQ(pattern.mMaskBits, 0b1000u);
    EXPECT_EQ(pattern.mValueBits, 0b1000u);
    ASSERT_EQ(pattern.mVariables.size(), 2u);
    EXPECT_EQ(pattern.mVariables.at('a'), (BitPattern::BitRange{1, 2}));
    EXPECT_EQ(pattern.mVariables.at('b'), (BitPattern::BitRange{0, 1}));

    const BitPattern wide = ParamSplitter::ParseBitPattern("0aaa1");
    EXPECT_EQ(wide.mMaskBits, 0b10001u);
    EXPECT_EQ(wide.mValueBits, 0b00001u);
    EXPECT_EQ(wide.mVariables.at('a'), (BitPattern::BitRange{1, 4}));

    EXPECT_EQ(PatternError("aa0a"), "[param_splitter] pattern for variable a is not continguous: aa0a");
    EXPECT_EQ(PatternError(std::string(32, '1')), "no exception");
    EXPECT_EQ(PatternError(std::string(33, '1')), "[param_splitter] bit_pattern is too long: " + std::string(33, '1'));
}

TEST_F(ParamSplitterTest, TheFirstMatchingCaseComputesItsTarget)
{
    auto splitter = Create(R"(<param_splitter param="Mode">)"
                           R"(<case bit_pattern="1?ab" param="Wave" value="(_a_ * 2 + _b_) / 4"/>)"
                           R"(<case bit_pattern="1???" param="Wave" value="1"/>)"
                           R"(<case bit_pattern="01??" param="Five" value="7.9"/>)"
                           R"(</param_splitter>)");
    Set(mSource, SourceValue(11));
    EXPECT_FLOAT_EQ(ValueOf(mWave), 0.75f);  // a = 1, b = 1: only the first case acts
    Set(mSource, SourceValue(9));
    EXPECT_FLOAT_EQ(ValueOf(mWave), 0.25f);

    // 7.9 on five values: 7 / 4, clamped.
    Set(mSource, SourceValue(4));
    EXPECT_EQ(ValueOf(mFive), 1.0f);

    // No case matches index 1.
    Set(mWave, 0.5f);
    Set(mSource, SourceValue(1));
    EXPECT_EQ(ValueOf(mWave), 0.5f);
}

TEST_F(ParamSplitterTest, InvWritesTheComplementOfTheTarget)
{
    auto splitter = Create(R"(<param_splitter param="Mode"><case bit_pattern="????" param="Wave" value="INV"/>)"
                           R"(</param_splitter>)");
    Set(mWave, 0.25f);
    Set(mSource, SourceValue(3));
    EXPECT_FLOAT_EQ(ValueOf(mWave), 0.75f);
}

TEST_F(ParamSplitterTest, OwnWritesAndControllerPositionsDoNotTrigger)
{
    auto splitter = Create(R"(<param_splitter param="Mode"><case bit_pattern="????" param="Wave" value="0.5"/>)"
                           R"(</param_splitter>)");
    Set(mSource, SourceValue(2), kOriginControllerPosition);
    Set(mSource, SourceValue(3), splitter->GetOrigin());
    EXPECT_EQ(ValueOf(mWave), 0.0f);
    Set(mSource, SourceValue(4));
    EXPECT_EQ(ValueOf(mWave), 0.5f);
}

TEST_F(ParamSplitterTest, AMergeTargetWritesItsIndexBackIntoTheSource)
{
    auto splitter = Create(R"(<param_splitter param="Mode"><case bit_pattern="aa01" param="Range" value="_a_" merge="1"/>)"
                           R"(</param_splitter>)");
    Set(mRange, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(ValueOf(mSource), SourceValue(9));

    // Preset-lock and MIDI controller changes of the target stay where they are.
    Set(mSource, 0.0f);
    mManager.SetParamValue(kOriginMidiController, mRange, ParamValue(1.0f));
    EXPECT_EQ(ValueOf(mSource), 0.0f);
}

TEST_F(ParamSplitterTest, AFailingExpressionIsLoggedAndWritesNothing)
{
    Norvane::testing::LogCapture log;
    auto splitter = Create(R"(<param_splitter param="Mode"><case bit_pattern="????" param="Wave" value="1 x"/>)"
                           R"(</param_splitter>)");
    Set(mSource, SourceValue(5));
    EXPECT_EQ(ValueOf(mWave), 0.0f);
    EXPECT_NE(log.Text().find("Unknown character or missing operator"), std::string::npos);
}

TEST_F(ParamSplitterTest, Errors)
{
    const struct
    {
        const char* xml;
        const char* expected;
    } cases[] = {
        {R"(<param_splitter param="Nope"/>)", "[param_splitter] source param not found"},
        {R"(<param_splitter param="Wave"/>)", "[param_splitter] source param must be discrete: Wave"},
        {R"(<param_splitter/>)", "Attribute (param) required not defined"},
        {R"(<param_splitter param="Mode"><other/></param_splitter>)", "[param_splitter] unknown node 'other'"},
        {R"(<param_splitter param="Mode"><case param="Wave" value="1"/></param_splitter>)",
         "Attribute (bit_pattern) required not defined"},
        {R"(<param_splitter param="Mode"><case bit_pattern="ab" param="Range" value="1" merge="1"/></param_splitter>)",
         "Only 1 variable is allowed when using the `merge` attribute "},
        {R"(<param_splitter param="Mode"><case bit_pattern="a" param="Wave" value="1" merge="1"/></param_splitter>)",
         "Parameter declared with attribute `merge` are required to be discrete: `Wave`"},
        {R"(<param_splitter param="Mode"><case bit_pattern="a" param="Range" value="1" merge="1"/></param_splitter>)",
         "The value does not fit in the bit pattern"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreateError(c.xml), c.expected) << c.xml;
}
