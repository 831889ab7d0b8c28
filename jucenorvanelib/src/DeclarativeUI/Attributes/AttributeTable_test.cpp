#include "jucenorvanelib/src/DeclarativeUI/Attributes/AttributeTable.h"

#include "basictools/testsupport/AllocationCounter.h"
#include "jucenorvanelib/src/DeclarativeUI/Attributes/AttributeTestHolders.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <typeinfo>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
namespace {

using testholders::Fill;
using testholders::Knob;
using testholders::OffsetFill;
using testholders::Panel;
using testholders::TipKnob;

class AttributeTableTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mJuce;
};

AttributeValue Get(const AttributesHolder& holder, std::string_view name)
{
    return holder.GetAttributeSchema().GetAttributeDefinition(name).getter(holder);
}

void Set(AttributesHolder& holder, std::string_view name, const AttributeValue& value)
{
    holder.GetAttributeSchema().GetAttributeDefinition(name).setter(holder, value);
}

TEST_F(AttributeTableTest, AnAbsentNameThrowsOutOfRangeWithTheName)
{
    try
    {
        (void)Knob::Schema().GetAttributeDefinition("foo");
        FAIL() << "no exception";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "attribute foo not found.");
    }
    EXPECT_EQ(Knob::Schema().FindAttributeDefinition("foo"), nullptr);
    // Names are matched exactly.
    EXPECT_EQ(Knob::Schema().FindAttributeDefinition("On"), nullptr);
    EXPECT_EQ(Knob::Schema().FindAttributeDefinition("on "), nullptr);
}

TEST_F(AttributeTableTest, LookupsBuildNoString)
{
    const AttributeTable& table = Knob::Schema();
    const std::string_view longName = "a name far too long for the small-string buffer of std::string";

    Norvane::testing::AllocationCounter counter;
    const AttributeDefinition& label = table.GetAttributeDefinition(std::string_view("label"));
    const AttributeDefinition* missing = table.FindAttributeDefinition(longName);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(label.type, AttributeType::String);
    EXPECT_EQ(missing, nullptr);
}

TEST_F(AttributeTableTest, BuildersRecordTypeDefaultAndFlags)
{
    struct Expected
    {
        const char* name;
        AttributeType type;
        AttributeValue defaultValue;
        bool readOnly;
        bool notCopied;
    };
    const std::vector<Expected> expected = {
        {"on", AttributeType::Bool, false, false, false},
        {"steps", AttributeType::Int, 4, false, false},
        {"mask", AttributeType::Unsigned, 0u, false, false},
        {"gain", AttributeType::Float, 0.5, false, false},
        {"label", AttributeType::String, "", false, false},
        {"order", AttributeType::Int, 0, false, false},
        {"tint", AttributeType::Colour, juce::Colour(0x00FFFFFFu), false, false},
        {"latched", AttributeType::Bool, false, false, false},
        {"is-opaque", AttributeType::Bool, false, false, false},
        {"type", AttributeType::String, "knob", true, true},
    };
    EXPECT_EQ(Knob::Schema().name, "knob");
    EXPECT_EQ(Knob::Schema().definitions.size(), expected.size() + 1); // and "title"
    for (const Expected& entry : expected)
    {
        const AttributeDefinition& definition = Knob::Schema().GetAttributeDefinition(entry.name);
        EXPECT_EQ(definition.type, entry.type) << entry.name;
        EXPECT_TRUE(definition.defaultValue.HasSameKindAs(entry.defaultValue)) << entry.name;
        EXPECT_TRUE(definition.defaultValue == entry.defaultValue) << entry.name;
        EXPECT_EQ(definition.readOnly, entry.readOnly) << entry.name;
        EXPECT_EQ(definition.notCopied, entry.notCopied) << entry.name;
        EXPECT_FALSE(definition.isImage) << entry.name;
        EXPECT_FALSE(definition.parser) << entry.name;
    }
}

TEST_F(AttributeTableTest, MemberGettersAndSettersConvertThroughTheValue)
{
    Knob knob;
    Set(knob, "on", 3);
    Set(knob, "steps", 2.9);
    Set(knob, "mask", std::uint64_t{4294967295u});
    Set(knob, "gain", 0.25f);
    Set(knob, "label", "hello");
    EXPECT_TRUE(knob.mOn);
    EXPECT_EQ(knob.mSteps, 2);
    EXPECT_EQ(knob.mMask, 4294967295u);
    EXPECT_EQ(knob.mGain, 0.25f);
    EXPECT_EQ(knob.mLabel, "hello");

    knob.mSteps = -5;
    EXPECT_EQ(Get(knob, "steps").GetKind(), AttributeValue::Kind::Int64);
    EXPECT_EQ(Get(knob, "steps").ToInt64(), -5);
    EXPECT_EQ(Get(knob, "mask").GetKind(), AttributeValue::Kind::UInt64);
    EXPECT_EQ(Get(knob, "gain").ToDouble(), 0.25);
    EXPECT_EQ(Get(knob, "on").GetKind(), AttributeValue::Kind::Bool);

    // The string getter refers to the member itself.
    const AttributeValue label = Get(knob, "label");
    EXPECT_EQ(label.GetKind(), AttributeValue::Kind::StringRef);
    EXPECT_EQ(&label.ToText(), &knob.mLabel);
}

TEST_F(AttributeTableTest, AStringSetThroughAReferenceReadsBackEqualToAnOwnedString)
{
    Knob knob;
    const std::string text = "through a reference";
    Set(knob, "label", AttributeValue::Ref(text));
    const AttributeValue readBack = Get(knob, "label");
    EXPECT_TRUE(readBack.HasSameKindAs(AttributeValue(text)));
    EXPECT_TRUE(readBack == AttributeValue(std::string(text)));
    EXPECT_NE(&readBack.ToText(), &text);
}

TEST_F(AttributeTableTest, MemberSettersStoreAndRepaintOnlyAChangedValue)
{
    Knob knob;
    const int repaintsBefore = knob.RepaintCount();
    Set(knob, "gain", 0.0f);
    Set(knob, "steps", 0);
    Set(knob, "label", "");
    Set(knob, "on", false);
    EXPECT_EQ(knob.RepaintCount(), repaintsBefore);

    Set(knob, "gain", 0.75);
    EXPECT_EQ(knob.mGain, 0.75f);
    EXPECT_EQ(knob.RepaintCount(), repaintsBefore + 1);
    Set(knob, "label", "x");
    EXPECT_EQ(knob.RepaintCount(), repaintsBefore + 2);
    Set(knob, "label", "x");
    EXPECT_EQ(knob.RepaintCount(), repaintsBefore + 2);
}

TEST_F(AttributeTableTest, AValueThatDoesNotFitLeavesTheMemberUnchanged)
{
    Knob knob;
    knob.mGain = 0.5f;
    knob.mSteps = 7;
    knob.mLabel = "kept";
    const int repaintsBefore = knob.RepaintCount();

    try
    {
        Set(knob, "gain", 3.5e38);
        FAIL() << "no exception";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(),
                     "Attribute value '350000000000000001565567347835409530880.000000' doesn't fit in a float.");
    }
    EXPECT_THROW(Set(knob, "steps", std::int64_t{2147483648}), std::out_of_range);
    EXPECT_THROW(Set(knob, "label", 12), std::invalid_argument);
    EXPECT_THROW(Set(knob, "mask", -1), std::out_of_range);
    EXPECT_THROW(Set(knob, "tint", 0xFF000000u), std::invalid_argument);

    EXPECT_EQ(knob.mGain, 0.5f);
    EXPECT_EQ(knob.mSteps, 7);
    EXPECT_EQ(knob.mLabel, "kept");
    EXPECT_EQ(knob.accessorWrites, 0);
    EXPECT_EQ(knob.RepaintCount(), repaintsBefore);
}

TEST_F(AttributeTableTest, AccessorSettersRunOnEveryWriteAndNeverRepaint)
{
    Knob knob;
    const int repaintsBefore = knob.RepaintCount();
    Set(knob, "order", 0);
    Set(knob, "order", 2.0);
    Set(knob, "tint", juce::Colour(0xFF112233u));
    Set(knob, "tint", juce::Colour(0xFF112233u));
    Set(knob, "latched", 1u);
    EXPECT_EQ(knob.accessorWrites, 5);
    EXPECT_EQ(knob.RepaintCount(), repaintsBefore);
    EXPECT_EQ(Get(knob, "order").ToInt64(), 2);
    EXPECT_EQ(Get(knob, "tint").ToColour().getARGB(), 0xFF112233u);
    EXPECT_TRUE(Get(knob, "latched").ToBool());
}

TEST_F(AttributeTableTest, ComponentFunctionsNeedAComponent)
{
    Knob knob;
    Set(knob, "is-opaque", true);
    EXPECT_TRUE(knob.isOpaque());
    EXPECT_TRUE(Get(knob, "is-opaque").ToBool());

    // A holder that is not a juce::Component.
    Fill fill;
    const AttributeDefinition& isOpaque = Knob::Schema().GetAttributeDefinition("is-opaque");
    EXPECT_THROW((void)isOpaque.getter(fill), std::bad_cast);
    EXPECT_THROW(isOpaque.setter(fill, true), std::bad_cast);
}

TEST_F(AttributeTableTest, AFixedAttributeIgnoresWrites)
{
    Knob knob;
    const AttributeValue type = Get(knob, "type");
    EXPECT_EQ(type.GetKind(), AttributeValue::Kind::StringRef);
    EXPECT_EQ(&type.ToText(), &testholders::kKnobTypeName);

    Set(knob, "type", "dial");
    Set(knob, "type", 5);
    EXPECT_EQ(Get(knob, "type").ToText(), "knob");
    EXPECT_EQ(AttributeTable("t").AddAttribute("n", 3u).GetAttributeDefinition("n").type, AttributeType::Unsigned);
    EXPECT_EQ(AttributeTable("t").AddAttribute("c", juce::Colours::red).GetAttributeDefinition("c").type,
              AttributeType::Colour);
}

TEST_F(AttributeTableTest, ADerivedTableKeepsInheritedDefinitionsAndReplacesReAddedOnes)
{
    const AttributeTable& base = Fill::Schema();
    OffsetFill offset;
    const AttributeTable& derived = offset.GetAttributeSchema();
    EXPECT_EQ(derived.name, "offsetfill");
    EXPECT_EQ(base.name, "fill");
    ASSERT_EQ(derived.definitions.size(), base.definitions.size());

    offset.mX = 5;
    offset.mAlpha = 0.25f;
    EXPECT_EQ(Get(offset, "x").ToInt64(), 1005);
    EXPECT_EQ(Get(offset, "alpha").ToDouble(), 0.25);
    // The base's table is untouched.
    EXPECT_EQ(base.GetAttributeDefinition("x").getter(offset).ToInt64(), 5);

    // The replacement is whole: an accessor entry now, whose setter runs without comparing.
    Set(offset, "x", 1007);
    EXPECT_EQ(offset.mX, 7);
}

TEST_F(AttributeTableTest, MixinMembersAreReachedByDynamicCastAndStoredWithoutRepaint)
{
    TipKnob tipKnob;
    const int repaintsBefore = tipKnob.RepaintCount();
    Set(tipKnob, "tooltip-delay-ms", 500);
    EXPECT_EQ(tipKnob.mDelayMs, 500);
    EXPECT_EQ(Get(tipKnob, "tooltip-delay-ms").ToInt64(), 500);
    EXPECT_EQ(tipKnob.RepaintCount(), repaintsBefore);
    // Inherited entries still repaint.
    Set(tipKnob, "steps", 9);
    EXPECT_EQ(tipKnob.RepaintCount(), repaintsBefore + 1);

    // A holder without the mixin.
    Knob knob;
    const AttributeDefinition& delay = tipKnob.GetAttributeSchema().GetAttributeDefinition("tooltip-delay-ms");
    EXPECT_THROW((void)delay.getter(knob), std::bad_cast);
    EXPECT_THROW(delay.setter(knob, 1), std::bad_cast);
}

TEST_F(AttributeTableTest, NestedAttributesAnswerThroughTheMembersActualClass)
{
    Panel panel;
    const AttributeTable& table = panel.GetAttributeSchema();
    EXPECT_EQ(table.definitions.size(), 4u);
    EXPECT_NE(table.FindAttributeDefinition("x"), nullptr);
    EXPECT_NE(table.FindAttributeDefinition("hover-alpha"), nullptr);
    EXPECT_EQ(table.GetAttributeDefinition("hover-x").type, AttributeType::Int);
    EXPECT_TRUE(table.GetAttributeDefinition("hover-alpha").defaultValue == AttributeValue(1.0));

    panel.mNormal.mX = 3;
    panel.mHover->mX = 4;
    EXPECT_EQ(Get(panel, "x").ToInt64(), 3);
    EXPECT_EQ(Get(panel, "hover-x").ToInt64(), 4);
    Set(panel, "hover-alpha", 0.5);
    EXPECT_EQ(panel.mHover->mAlpha, 0.5f);
    EXPECT_EQ(panel.mNormal.mAlpha, 1.0f);

    // The table was built from Fill's; a member of a derived class answers with its own "x".
    panel.mHover = std::make_unique<OffsetFill>();
    panel.mHover->mX = 4;
    EXPECT_EQ(Get(panel, "hover-x").ToInt64(), 1004);
    Set(panel, "hover-x", 1010);
    EXPECT_EQ(panel.mHover->mX, 10);
}

TEST_F(AttributeTableTest, NestedDefinitionsCopyFlagsAndParserAndFailLikeTheMember)
{
    // A member class with a parsed, read-only attribute and one without functions.
    class Corners : public AttributesHolder
    {
    public:
        const AttributeTable& GetAttributeSchema() const override { return Schema(); }
        static const AttributeTable& Schema()
        {
            static const AttributeTable table = [] {
                AttributeTable corners("corners");
                corners.AddAttribute("fixed", 1);
                AttributeDefinition parsed(AttributeType::Int, 0);
                parsed.parser = [](const std::string& text, const std::string&) {
                    return AttributeValue(static_cast<int>(text.size()));
                };
                parsed.isImage = true;
                corners.Add("parsed", std::move(parsed));
                return corners;
            }();
            return table;
        }
    };
    class Frame : public AttributesHolder
    {
    public:
        Corners mCorners;
        Corners* mNothing = nullptr;
        const AttributeTable& GetAttributeSchema() const override
        {
            static const AttributeTable table =
                std::move(AttributeTable("frame")
                              .AddNested("c-", &Frame::mCorners, Corners::Schema())
                              .AddNested("none-", &Frame::mNothing, Corners::Schema()));
            return table;
        }
    };

    Frame frame;
    const AttributeTable& table = frame.GetAttributeSchema();
    const AttributeDefinition& fixed = table.GetAttributeDefinition("c-fixed");
    EXPECT_TRUE(fixed.readOnly);
    EXPECT_TRUE(fixed.notCopied);
    const AttributeDefinition& parsed = table.GetAttributeDefinition("c-parsed");
    EXPECT_TRUE(parsed.isImage);
    ASSERT_TRUE(parsed.parser);
    EXPECT_EQ(parsed.parser("abcd", "frame").ToInt64(), 4);

    EXPECT_EQ(Get(frame, "c-fixed").ToInt64(), 1);
    EXPECT_THROW((void)Get(frame, "c-parsed"), std::bad_function_call);
    EXPECT_THROW(Set(frame, "c-parsed", 1), std::bad_function_call);
    // A pointer member that points nowhere fails cleanly instead of crashing.
    EXPECT_THROW((void)Get(frame, "none-fixed"), std::logic_error);
    EXPECT_THROW(Set(frame, "none-fixed", 1), std::logic_error);
}

// A component with the two image operations of the image map.
class ImageOwner : public testholders::CountedComponent, public AttributesHolder
{
public:
    std::map<std::string, std::string> images;
    bool lastFlag = false;

    bool SetImage(const std::string& key, const std::string& path, bool flag)
    {
        lastFlag = flag;
        if (path.empty() || path == "missing.png")
            return false;
        images[key] = path;
        return true;
    }
    std::string GetImagePath(const std::string& key) const
    {
        const auto found = images.find(key);
        return found == images.end() ? std::string() : found->second;
    }

    const AttributeTable& GetAttributeSchema() const override
    {
        static const AttributeTable table =
            std::move(AttributeTable("imageowner").AddStringAttribute<ImageOwner>("bg-image"));
        return table;
    }
};

TEST_F(AttributeTableTest, StringAttributesKeepImagePathsInTheOwnersImageMap)
{
    ImageOwner owner;
    const AttributeDefinition& image = owner.GetAttributeSchema().GetAttributeDefinition("bg-image");
    EXPECT_TRUE(image.isImage);
    EXPECT_FALSE(image.readOnly);
    EXPECT_FALSE(image.notCopied);
    EXPECT_EQ(image.type, AttributeType::String);
    EXPECT_EQ(image.getter(owner).ToText(), "");

    const std::string path = "images/knob.png";
    image.setter(owner, AttributeValue::Ref(path));
    EXPECT_EQ(owner.images.at("bg-image"), path);
    EXPECT_TRUE(owner.lastFlag);
    const AttributeValue readBack = image.getter(owner);
    EXPECT_EQ(readBack.GetKind(), AttributeValue::Kind::String);
    EXPECT_EQ(readBack.ToText(), path);

    // A path the owner does not find leaves the map as it was; numbers are refused.
    image.setter(owner, "missing.png");
    EXPECT_EQ(image.getter(owner).ToText(), path);
    EXPECT_THROW(image.setter(owner, 1), std::invalid_argument);
}

} // namespace
} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
