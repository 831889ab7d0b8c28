// Item lists of the content file: definitions, inline lists, references, versioned and
// precomputed lists and the default item.
#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"

#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/ContentElementFixture.h"
#include "wrapperlib/src/Params/InstrumentParamDesc.h"
#include "wrapperlib/src/Params/ItemList.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using Norvane::WrapperLib::testing::ContentElementFixture;
using Norvane::WrapperLib::testing::ThrownText;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class ContentLoaderItemListsTest : public ContentElementFixture
{
protected:
    void SetUp() override
    {
        mContext.mNumericConstants = {{"Two", 2.0}};
        mContext.mStringConstants = {{"V", "1.0.0"}};
    }

    void Definitions(const std::string& lists, bool clear = false)
    {
        ContentLoader::ReadItemListDefinitions(Parse("<r>" + lists + "</r>"), mContext, clear);
    }

    // A fresh descriptor named "P" whose item list is read from `param`.
    ParamDescriptor& Param(const std::string& param, ParamTransmission transmission = ParamTransmission::NotTransmitted)
    {
        mDescriptor = ParamDescriptor();
        mDescriptor.mName = "P";
        mDescriptor.mTransmission = transmission;
        ContentLoader::ReadItemList(Parse(param), mContext, mDescriptor);
        return mDescriptor;
    }

    const ItemList& Named(const std::string& name) { return *mContext.mItemLists.at(name); }

    Norvane::testing::LogCapture mLog{"description"};
};

TEST_F(ContentLoaderItemListsTest, AutomaticAndExplicitProcessorValues)
{
    const ItemList* list = Param(R"(<param><item text="a"/><item text="b"/><item text="c"/></param>)").mItemList;
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(mDescriptor.mHasItemList);
    EXPECT_THAT(list->mNames, ElementsAre("a", "b", "c"));
    EXPECT_THAT(list->mValues, ElementsAre(0, 1, 2));
    EXPECT_TRUE(list->mAutomaticValues);

    list = Param(R"(<param><item text="a"/><item text="b" processorvalue="10"/><item text="c"/></param>)").mItemList;
    EXPECT_THAT(list->mValues, ElementsAre(0, 10, 2));
    EXPECT_FALSE(list->mAutomaticValues);
    EXPECT_TRUE(mLog.Contains("Node item in P uses item without specifying the value for the processor\nIf you prefer "
                              "to have automatic values use just never set the processor value for any of the items "
                              "and values will be starting at zero like an enumeration \n"))
        << mLog.Text();

    EXPECT_THAT(ThrownText([&] {
                    Param(R"(<param><item text="a"/><item text="b" processorvalue="10"/><item text="c"/></param>)",
                          ParamTransmission::Processor);
                }),
                HasSubstr("Attribute (processorvalue) required not defined("));
}

TEST_F(ContentLoaderItemListsTest, ProcessorValuesMustBeIntegral)
{
    struct Case
    {
        const char* value;
        int32_t expected; // when accepted
        bool accepted;
    };
    const Case cases[] = {
        {"3.0", 3, true}, {" -7", -7, true}, {"12abc", 12, true}, {"none", 0, true},
        {"2.5", 0, false}, {"3e10", 0, false}, {"1e999", 0, false},
    };
    for (const Case& c : cases)
    {
        const std::string param = std::string("<param><item text=\"a\" processorvalue=\"") + c.value + "\"/></param>";
        const std::string error = ThrownText([&] { Param(param); });
        if (c.accepted)
        {
            EXPECT_EQ(error, "") << c.value;
            EXPECT_THAT(mDescriptor.mItemList->mValues, ElementsAre(c.expected)) << c.value;
        }
        else
        {
            EXPECT_THAT(error, HasSubstr("P uses a non int discrete value, the items should be mapped to int values for "
                                         "the processor("))
                << c.value;
        }
    }
    EXPECT_TRUE(mLog.Contains("Node item in P uses a non int discrete value"));
}

TEST_F(ContentLoaderItemListsTest, ItemTextsUpTo256Bytes)
{
    Param("<param><item text=\"" + std::string(256, 'x') + "\"/></param>");
    EXPECT_EQ(mDescriptor.mItemList->mNames[0].size(), 256u);
    const std::string tooLong(257, 'y');
    EXPECT_THAT(ThrownText([&] { Param("<param><item text=\"" + tooLong + "\"/></param>"); }),
                HasSubstr("Item too long " + tooLong + "("));
    EXPECT_THAT(ThrownText([&] { Param("<param><item/></param>"); }), HasSubstr("Attribute (text) required not defined"));
}

TEST_F(ContentLoaderItemListsTest, DefinitionsAreSharedByReference)
{
    Definitions(R"(<item_list name="Waves"><item text="Sine"/><item text="Saw"/></item_list>
                   <item_list name="More"><item_list name="Waves"/><item text="Noise"/></item_list>)");
    const ItemList* first = Param(R"(<param><item_list name="Waves"/></param>)").mItemList;
    const ItemList* second = Param(R"(<param><item_list name="Waves"/></param>)").mItemList;
    EXPECT_EQ(first, &Named("Waves"));
    EXPECT_EQ(second, first);
    EXPECT_THAT(Named("More").mNames, ElementsAre("Sine", "Saw", "Noise"));
    EXPECT_THAT(Named("More").mValues, ElementsAre(0, 1, 2));

    EXPECT_THAT(ThrownText([&] { Definitions(R"(<item_list name="Waves"><item text="x"/></item_list>)"); }),
                HasSubstr("Duplicated Item List name Waves("));
    EXPECT_THAT(ThrownText([&] { Definitions(R"(<item_list name="Early"><item_list name="Later"/></item_list>)"); }),
                HasSubstr("Item List Later not existing("));
    EXPECT_THAT(ThrownText([&] { Definitions(R"(<item_list><item text="x"/></item_list>)"); }),
                HasSubstr("Attribute (name) required not defined"));

    Definitions(R"(<item_list name="Fresh"><item text="x"/></item_list>)", true);
    EXPECT_EQ(mContext.mItemLists.count("Waves"), 0u);
    EXPECT_EQ(mContext.mItemLists.count("Fresh"), 1u);
}

TEST_F(ContentLoaderItemListsTest, ReferencesInsideAListAppendWithShiftedValues)
{
    Definitions(R"(<item_list name="Pair"><item text="p"/><item text="q"/></item_list>
                   <item_list name="Explicit"><item text="e" processorvalue="5"/></item_list>)");
    const ItemList* list = Param(R"(<param><item text="a"/><item_list name="Pair"/><item text="b"/></param>)").mItemList;
    EXPECT_THAT(list->mNames, ElementsAre("a", "p", "q", "b"));
    EXPECT_THAT(list->mValues, ElementsAre(0, 1, 2, 3));

    EXPECT_THAT(ThrownText([&] { Param(R"(<param><item text="a"/><item_list name="Explicit"/></param>)"); }),
                HasSubstr("Can't use item_list with processor_value attributes when it's not the only node.("));
    EXPECT_THAT(ThrownText([&] { Param(R"(<param><item text="a"/><item_list name="Pair" version="1.0.0"/></param>)"); }),
                HasSubstr("P: can't have versionned item_list and normal items in the same param.("));
    EXPECT_THAT(ThrownText([&] {
                    Definitions(R"(<item_list name="Nested"><item text="a"/><item_list name="Pair" version="1"/></item_list>)");
                }),
                HasSubstr("Nested: can't have versionned item_list inside another item_list.("));
}

TEST_F(ContentLoaderItemListsTest, ConditionalItemsCountInPlace)
{
    mContext.mNumericConstants["On"] = 1.0;
    mContext.mNumericConstants["Off"] = 0.0;
    const ItemList* list = Param(R"(<param><item text="a"/><if constant="Off"><item text="hidden"/></if>
                                    <if constant="On"><item text="b"/><item text="c"/></if><item text="d"/></param>)")
                               .mItemList;
    EXPECT_THAT(list->mNames, ElementsAre("a", "b", "c", "d"));
    EXPECT_THAT(list->mValues, ElementsAre(0, 1, 2, 3));
}

TEST_F(ContentLoaderItemListsTest, ToRangesAreNamedCountedAndCached)
{
    const ItemList* voices = Param(R"(<param><item from="1" to="Two+1" text="Voice "/></param>)").mItemList;
    EXPECT_THAT(voices->mNames, ElementsAre("Voice 1", "Voice 2", "Voice 3"));
    EXPECT_THAT(voices->mValues, ElementsAre(0, 1, 2));
    EXPECT_EQ(&Named("__From1_To3_Voice "), voices);

    const ItemList* down = Param(R"(<param><item from="3" to="1"/></param>)").mItemList;
    EXPECT_THAT(down->mNames, ElementsAre("3", "2", "1"));
    EXPECT_THAT(down->mValues, ElementsAre(0, 1, 2));
    EXPECT_EQ(&Named("__From3_To1"), down);

    // Same key, another first value: the cached list comes back unchanged.
    const ItemList* again = Param(R"(<param><item from="1" to="3" text="Voice " first-processor-value="10"/></param>)").mItemList;
    EXPECT_EQ(again, voices);
    EXPECT_THAT(again->mValues, ElementsAre(0, 1, 2));

    const ItemList* shifted = Param(R"(<param><item from="0" to="1" first-processor-value=" 7x"/></param>)").mItemList;
    EXPECT_THAT(shifted->mValues, ElementsAre(7, 8));
}

TEST_F(ContentLoaderItemListsTest, NbRangesAndTheirKeys)
{
    const ItemList* halves = Param(R"(<param><item from="0" nb="3" step="0.5"/></param>)").mItemList;
    EXPECT_THAT(halves->mNames, ElementsAre("0", "0.5", "1"));
    EXPECT_EQ(&Named("__From0.000000_Step0.500000_Nb3"), halves);

    const ItemList* big = Param(R"(<param><item from="1000000" nb="2" step="Two" text="x"/></param>)").mItemList;
    EXPECT_THAT(big->mNames, ElementsAre("x1e+06", "x1e+06")); // six significant digits
    EXPECT_EQ(&Named("__From1000000_Step2_Nb2_x"), big);

    const ItemList* empty = Param(R"(<param><item from="0" nb="0"/></param>)").mItemList;
    EXPECT_TRUE(empty->mNames.empty());
    EXPECT_EQ(mDescriptor.mDefaultValue.GetFloat(), 0.0f);
}

TEST_F(ContentLoaderItemListsTest, ARangeInsideAListContinuesItsValues)
{
    const ItemList* list =
        Param(R"(<param><item text="a"/><item text="b"/><item from="1" to="2" text="r"/><item text="c"/></param>)").mItemList;
    EXPECT_THAT(list->mNames, ElementsAre("a", "b", "r1", "r2", "c"));
    EXPECT_THAT(list->mValues, ElementsAre(0, 1, 2, 3, 4));
    EXPECT_EQ(mContext.mItemLists.count("__From1_To2_r"), 0u); // only stand-alone ranges are cached

    // A range cached before is appended like a referenced list.
    Param(R"(<param><item from="5" to="6"/></param>)");
    list = Param(R"(<param><item text="a"/><item from="5" to="6"/><item text="b"/></param>)").mItemList;
    EXPECT_THAT(list->mNames, ElementsAre("a", "5", "6", "b"));
    EXPECT_THAT(list->mValues, ElementsAre(0, 1, 2, 3));
}

TEST_F(ContentLoaderItemListsTest, RangeFaults)
{
    struct Case
    {
        const char* item;
        const char* error;
    };
    const Case cases[] = {
        {R"(<item from="0" to="2" nb="3"/>)", "P: 'to' and 'nb' are mutually exclusive.("},
        {R"(<item from="0" to="2" step="1"/>)", "P: 'to' and 'step' can't be used together. Use 'step' and 'nb' instead.("},
        {R"(<item from="0" text="x"/>)", "P: 'from' requires 'to' or 'nb'.("},
        {R"(<item from="0" nb="-3"/>)", "P: item range too large (-3 items)("},
        {R"(<item from="0" nb="100001"/>)", "P: item range too large (100001 items)("},
        {R"(<item from="0" to="100000"/>)", "P: item range too large (100001 items)("},
        {R"(<item from="-5000000000" to="-5000000000"/>)", "P: item range too large (1 items)("},
        {R"(<item from="0" to="1" first-processor-value="2147483647"/>)",
         "P: processor values of the range exceed the 32-bit range.("},
    };
    for (const Case& c : cases)
        EXPECT_THAT(ThrownText([&] { Param(std::string("<param>") + c.item + "</param>"); }), HasSubstr(c.error))
            << c.item;

    Param(R"(<param><item from="1" to="100000"/></param>)"); // exactly the limit
    EXPECT_EQ(mDescriptor.GetItemCount(), 100000u);
}

TEST_F(ContentLoaderItemListsTest, VersionedListsAreOrderedAndTheLastIsCurrent)
{
    Definitions(R"(<item_list name="Old"><item text="a"/></item_list><item_list name="New"><item text="a"/><item text="b"/></item_list>)");
    Param(R"(<param><item_list name="Old" version="V"/><item_list name="New" version="1.0.0"/></param>)");
    ASSERT_EQ(mDescriptor.mVersionedValues.size(), 2u);
    EXPECT_EQ(mDescriptor.mVersionedValues[0].mItemList, &Named("Old"));
    EXPECT_EQ(mDescriptor.mVersionedValues[1].mVersion.major, 1);
    EXPECT_EQ(mDescriptor.mItemList, &Named("New"));

    EXPECT_THAT(ThrownText([&] { Param(R"(<param><item_list name="Old" version="1.2.0"/><item_list name="New" version="1.1.9"/></param>)"); }),
                HasSubstr("Versionned item lists must be ordered by version number("));
    EXPECT_THAT(ThrownText([&] { Param(R"(<param><item_list name="Gone" version="1.0.0"/></param>)"); }),
                HasSubstr("Item List Gone not existing("));
}

TEST_F(ContentLoaderItemListsTest, DefaultItem)
{
    const std::string five = R"(<item text="a"/><item text="b"/><item text="c"/><item text="d"/><item text="e"/>)";
    Param(R"(<param default_item="Two">)" + five + "</param>");
    EXPECT_EQ(mDescriptor.mDefaultValue.GetFloat(), 0.5f);
    EXPECT_EQ(mDescriptor.mResetValue, 0.5f);

    Param(R"(<param default_item="3.9">)" + five + "</param>");
    EXPECT_EQ(mDescriptor.mDefaultValue.GetFloat(), 0.75f);

    Param(R"(<param default_item="0"><item text="only"/></param>)");
    EXPECT_EQ(mDescriptor.mDefaultValue.GetFloat(), 0.0f);
    EXPECT_EQ(mDescriptor.mResetValue, 0.0f);

    // Without default_item the default becomes 0 and the reset value stays.
    Param("<param>" + five + "</param>");
    EXPECT_EQ(mDescriptor.mDefaultValue.GetFloat(), 0.0f);
    EXPECT_EQ(mDescriptor.mResetValue, 0.5f);

    EXPECT_THAT(ThrownText([&] { Param(R"(<param default_item="5">)" + five + "</param>"); }),
                HasSubstr("P: default_item 5 invalid. Parameter has 5 discrete values.("));
    EXPECT_THAT(ThrownText([&] { Param(R"(<param default_item="-1">)" + five + "</param>"); }),
                HasSubstr("P: default_item -1 invalid."));
}

} // namespace
