#include "wrapperlib/src/Params/ParamValueText.h"

#include <gtest/gtest.h>

#include <string>

namespace Norvane::WrapperLib {
namespace {

MappingTools::MappedRange RangeWithPrecisions(int32_t precision, int32_t finePrecision)
{
    MappingTools::MappedRange range;
    range.SetPrecision(precision);
    range.SetPrecisionFineTune(finePrecision);
    return range;
}

TEST(FormatFloatValue, RoundsToTheGivenOrAutomaticDecimals)
{
    struct Case
    {
        float value;
        int32_t precision;
        const char* text;
    };
    for (const Case& c : {
             Case{0.0001f, -1, "0.00"},   // below 0.0005: 2 decimals
             Case{0.5f, -1, "0.500"},     // below 1: 3
             Case{-0.5f, -1, "-0.500"},
             Case{5.0f, -1, "5.00"},      // below 10: 2
             Case{42.25f, -1, "42.3"},    // below 100: 1, halves away from zero
             Case{123.4f, -1, "123"},     // otherwise 0
             Case{-0.0004f, 2, "0.00"},   // a rounded negative zero has no sign
             Case{2.5f, 0, "3"},
             Case{1.23456f, 4, "1.2346"},
         })
    {
        EXPECT_EQ(FormatFloatValue(c.value, c.precision), c.text) << c.value << " " << c.precision;
    }
}

TEST(FormatFloatValue, TinyNegativeResultsPrintWithoutSign)
{
    EXPECT_EQ(FormatFloatValue(-0.004f, 2), "0.00");
    EXPECT_EQ(FormatFloatValue(-0.0f, -1), "0.00");
}

TEST(FormatFloatValue, PrecisionsBeyondTheFloatRangeStillPrintTheValue)
{
    // 10^40 is no float: the value is printed without the float rounding step, not as NaN.
    EXPECT_EQ(FormatFloatValue(1.0e30f, 10), "1000000015047466219876688855040.0000000000");
    EXPECT_EQ(FormatFloatValue(0.5f, 40), "0.5000000000000000000000000000000000000000");
    // A text that does not fit in 64 characters is empty.
    EXPECT_EQ(FormatFloatValue(1.0f, 70), "");
}

TEST(MappedRangeFormatValue, CombinedModeCutsTheFineDecimalsThatAreZero)
{
    struct Case
    {
        int32_t precision;
        int32_t finePrecision;
        float value;
        const char* text;
    };
    for (const Case& c : {
             Case{1, 3, 1.5f, "1.5"},
             Case{1, 3, 1.25f, "1.250"},
             Case{1, 3, 10.0f, "10.0"},
             Case{0, 2, 1.0f, "1"},
             Case{0, 2, 1.25f, "1.25"},
             Case{0, 2, 0.0f, "0"},
             Case{2, 1, 1.5f, "1.50"},      // no finer precision: the precision alone
             Case{-1, 3, 5.0f, "5.00"},     // automatic 2 for 5.0, then 5.000 cut to 5.00
             Case{-1, -1, 0.5f, "0.500"},
         })
    {
        EXPECT_EQ(FormatValue(RangeWithPrecisions(c.precision, c.finePrecision), c.value, kFormatCombined), c.text)
            << c.precision << " " << c.finePrecision << " " << c.value;
    }
}

TEST(MappedRangeFormatValue, ModesZeroAndOneUseOnePrecision)
{
    const MappingTools::MappedRange range = RangeWithPrecisions(1, 3);
    EXPECT_EQ(FormatValue(range, 1.25f, kFormatPrecision), "1.3");
    EXPECT_EQ(FormatValue(range, 1.25f, kFormatFinePrecision), "1.250");
    EXPECT_EQ(FormatValue(range, 1.25f, 7), "1.3");
}

TEST(FormatParamValueText, ListedParametersShowTheirItemName)
{
    ItemList list;
    list.mNames = {"Off", "On", "Auto"};
    ParamDescriptor descriptor;
    descriptor.mItemList = &list;
    descriptor.mHasItemList = true;
    struct Case
    {
        float value;
        const char* text;
    };
    for (const Case& c : {Case{0.0f, "Off"}, Case{0.33f, "Off"}, Case{0.34f, "On"}, Case{0.5f, "On"},
                          Case{1.0f, "Auto"}, Case{2.0f, "Auto"}, Case{-1.0f, "Off"}})
        EXPECT_EQ(FormatParamValueText(descriptor, ParamValue(c.value), false), c.text) << c.value;

    descriptor.mUnit = "mode";
    EXPECT_EQ(FormatParamValueText(descriptor, ParamValue(0.5f), true), "On mode");
}

TEST(FormatParamValueText, ContinuousParametersShowTheirPlainValue)
{
    ParamDescriptor descriptor;
    descriptor.mMapping.SetRange(0.0f, 200.0f);
    descriptor.mUnit = "Hz";
    EXPECT_EQ(FormatParamValueText(descriptor, ParamValue(0.5f), true), "100 Hz");
    EXPECT_EQ(FormatParamValueText(descriptor, ParamValue(0.5f), false), "100");
    descriptor.mMapping.SetPrecision(1);
    EXPECT_EQ(FormatParamValueText(descriptor, ParamValue(0.25f), true), "50.0 Hz");
    descriptor.mUnit.clear();
    EXPECT_EQ(FormatParamValueText(descriptor, ParamValue(0.25f), true), "50.0");
}

} // namespace
} // namespace Norvane::WrapperLib
