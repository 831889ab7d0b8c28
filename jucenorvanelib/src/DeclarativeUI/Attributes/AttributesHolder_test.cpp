#include "jucenorvanelib/src/DeclarativeUI/Attributes/AttributesHolder.h"

#include "jucenorvanelib/src/DeclarativeUI/Attributes/AttributeTestHolders.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
namespace {

using testholders::Dial;
using testholders::Knob;

class AttributesHolderTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mJuce;
};

void Style(Knob& knob)
{
    knob.mOn = true;
    knob.mSteps = 12;
    knob.mMask = 0xF0u;
    knob.mGain = 0.75f;
    knob.mLabel = "cutoff";
    knob.mOrder = 3;
    knob.mTint = juce::Colour(0xFF336699u);
    knob.mLatched = true;
}

TEST_F(AttributesHolderTest, CopyBetweenEqualObjectsOfOneClassCallsNoSetterAndRepaintsNothing)
{
    Knob source;
    Knob destination;
    Style(source);
    Style(destination);
    const int repaintsBefore = destination.RepaintCount();

    destination.CopyAttributesFrom(source);
    EXPECT_EQ(destination.accessorWrites, 0);
    EXPECT_EQ(destination.RepaintCount(), repaintsBefore);
}

TEST_F(AttributesHolderTest, CopyWithinOneClassSetsOnlyTheValuesThatDiffer)
{
    Knob source;
    Knob destination;
    Style(source);
    Style(destination);
    source.mGain = 0.125f;
    source.mLabel = "resonance";
    source.mTint = juce::Colour(0xFF000000u);
    source.mTitle = "source title";
    source.setOpaque(true);
    const int repaintsBefore = destination.RepaintCount();

    destination.CopyAttributesFrom(source);
    EXPECT_EQ(destination.mGain, 0.125f);
    EXPECT_EQ(destination.mLabel, "resonance");
    EXPECT_EQ(destination.mTint.getARGB(), 0xFF000000u);
    EXPECT_TRUE(destination.isOpaque());
    // "title" is marked notCopied.
    EXPECT_EQ(destination.mTitle, "");
    // One accessor write (the tint) and one repaint per changed member (gain, label).
    EXPECT_EQ(destination.accessorWrites, 1);
    EXPECT_EQ(destination.RepaintCount() - repaintsBefore, 2 + 1); // and setOpaque's own repaint
}

TEST_F(AttributesHolderTest, CopyFromAnotherClassTakesOnlySharedNamesOfTheSameType)
{
    Dial source;
    source.mOn = true;
    source.mMask = 0xABu;
    source.mSteps = 42.0f;
    source.mLabel = "from the dial";
    source.mTitle = "dial title";
    source.mDialOnly = 5;

    Knob destination;
    Style(destination);
    destination.mOn = false;
    destination.CopyAttributesFrom(source);

    EXPECT_TRUE(destination.mOn);
    EXPECT_EQ(destination.mMask, 0xABu);
    EXPECT_EQ(destination.mLabel, "from the dial");
    // Held by the dial as a Float: left alone.
    EXPECT_EQ(destination.mSteps, 12);
    // Absent from the dial: left alone.
    EXPECT_EQ(destination.mGain, 0.75f);
    EXPECT_EQ(destination.mOrder, 3);
    EXPECT_EQ(destination.mTint.getARGB(), 0xFF336699u);
    // notCopied in the destination's table.
    EXPECT_EQ(destination.mTitle, "");
    EXPECT_EQ(destination.accessorWrites, 0);

    // The other way round, the knob's fixed "type" attribute is never copied (the dial has none).
    Dial back;
    back.CopyAttributesFrom(destination);
    EXPECT_EQ(back.mLabel, "from the dial");
    EXPECT_EQ(back.mSteps, 0.0f);
    EXPECT_EQ(back.mDialOnly, 0);
}

TEST_F(AttributesHolderTest, ACopyLetsAConversionFailurePropagateAndKeepsTheFailedValue)
{
    // A class whose "steps" is a Float wide enough to hold what the knob's int cannot take.
    class WideDial : public Knob
    {
    public:
        double mWide = 0.0;
        const AttributeTable& GetAttributeSchema() const override
        {
            static const AttributeTable table = [] {
                AttributeTable wide("widedial");
                AttributeDefinition definition(AttributeType::Float, 0.0);
                definition.getter = [](const AttributesHolder& holder) {
                    return AttributeValue(static_cast<const WideDial&>(holder).mWide);
                };
                wide.Add("gain", std::move(definition));
                wide.AddMember("label", &WideDial::mLabel);
                return wide;
            }();
            return table;
        }
    };

    WideDial source;
    source.mWide = 1e300;
    source.mLabel = "copied";
    Knob destination;
    destination.mGain = 0.5f;
    EXPECT_THROW(destination.CopyAttributesFrom(source), std::out_of_range);
    EXPECT_EQ(destination.mGain, 0.5f);
}

} // namespace
} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
