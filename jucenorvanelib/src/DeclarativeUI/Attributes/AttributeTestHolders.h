// Small attribute holders for the attribute tests: a component with one attribute of every builder
// (Knob), another component class sharing some of its names (Dial), drawable-like holders nested
// in a panel (Fill, OffsetFill, Panel) and a mixin (TooltipMixin, TipKnob). Test support only.
//
// Knob counts its repaints through a cached-image stub: JUCE tells a visible component's cached
// image about every repaint before anything else, so the count is exact and nothing is painted.
#pragma once

#include "jucenorvanelib/src/DeclarativeUI/Attributes/AttributeTable.h"
#include "jucenorvanelib/src/DeclarativeUI/Attributes/AttributesHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Norvane::JuceNorvaneLib::DeclarativeUI::testholders {

class RepaintCounter : public juce::CachedComponentImage
{
public:
    int count = 0;

    void paint(juce::Graphics&) override {}
    // False: the repaint stops here, with no parent or peer to reach.
    bool invalidateAll() override
    {
        ++count;
        return false;
    }
    bool invalidate(const juce::Rectangle<int>&) override
    {
        ++count;
        return false;
    }
    void releaseResources() override {}
};

// A visible component whose repaints are counted.
class CountedComponent : public juce::Component
{
public:
    CountedComponent()
    {
        setBounds(0, 0, 20, 20);
        setVisible(true);
        mRepaints = new RepaintCounter();
        setCachedComponentImage(mRepaints); // the component owns it
    }

    int RepaintCount() const { return mRepaints->count; }

private:
    RepaintCounter* mRepaints;
};

inline const std::string kKnobTypeName = "knob";

class Knob : public CountedComponent, public AttributesHolder
{
public:
    bool mOn = false;
    int mSteps = 0;
    unsigned mMask = 0;
    float mGain = 0.0f;
    std::string mLabel;
    std::string mTitle;

    int mOrder = 0;
    juce::Colour mTint{0x00FFFFFFu};
    bool mLatched = false;
    int accessorWrites = 0;

    int GetOrder() const { return mOrder; }
    void SetOrder(int order)
    {
        ++accessorWrites;
        mOrder = order;
    }
    juce::Colour GetTint() const { return mTint; }
    void SetTint(const juce::Colour& tint)
    {
        ++accessorWrites;
        mTint = tint;
    }
    bool IsLatched() const { return mLatched; }
    bool SetLatched(bool latched)
    {
        ++accessorWrites;
        mLatched = latched;
        return true;
    }

    static const AttributeTable& Schema()
    {
        static const AttributeTable table = [] {
            AttributeTable knob("knob");
            knob.AddMember("on", &Knob::mOn, false)
                .AddMember("steps", &Knob::mSteps, 4)
                .AddMember("mask", &Knob::mMask, 0u)
                .AddMember("gain", &Knob::mGain, 0.5f)
                .AddMember("label", &Knob::mLabel)
                .AddMember("title", &Knob::mTitle)
                .AddAccessors("order", &Knob::GetOrder, &Knob::SetOrder, 0)
                .AddAccessors("tint", &Knob::GetTint, &Knob::SetTint)
                .AddAccessors("latched", &Knob::IsLatched, &Knob::SetLatched, false)
                .AddComponentFunctions(
                    "is-opaque", [](const juce::Component& component) { return component.isOpaque(); },
                    [](juce::Component& component, bool opaque) { component.setOpaque(opaque); }, false)
                .AddAttribute("type", AttributeValue::Ref(kKnobTypeName));
            knob.definitions.find("title")->second.notCopied = true;
            return knob;
        }();
        return table;
    }
    const AttributeTable& GetAttributeSchema() const override { return Schema(); }
};

// Shares "on", "mask", "label" and "title" with Knob (same types), holds "steps" as a Float, lacks
// "gain" and has "dial-only".
class Dial : public CountedComponent, public AttributesHolder
{
public:
    bool mOn = false;
    unsigned mMask = 0;
    float mSteps = 0.0f;
    std::string mLabel;
    std::string mTitle;
    int mDialOnly = 0;

    const AttributeTable& GetAttributeSchema() const override
    {
        static const AttributeTable table = std::move(AttributeTable("dial")
                                                          .AddMember("on", &Dial::mOn, false)
                                                          .AddMember("mask", &Dial::mMask, 0u)
                                                          .AddMember("steps", &Dial::mSteps, 0.0f)
                                                          .AddMember("label", &Dial::mLabel)
                                                          .AddMember("title", &Dial::mTitle)
                                                          .AddMember("dial-only", &Dial::mDialOnly, 0));
        return table;
    }
};

// A part that a component holds, like a drawable's fill.
class Fill : public AttributesHolder
{
public:
    int mX = 0;
    float mAlpha = 1.0f;

    static const AttributeTable& Schema()
    {
        static const AttributeTable table =
            std::move(AttributeTable("fill").AddMember("x", &Fill::mX, 0).AddMember("alpha", &Fill::mAlpha, 1.0f));
        return table;
    }
    const AttributeTable& GetAttributeSchema() const override { return Schema(); }
};

// Overrides the inherited "x": it reads and writes mX shifted by 1000.
class OffsetFill : public Fill
{
public:
    int GetShiftedX() const { return mX + 1000; }
    void SetShiftedX(int x) { mX = x - 1000; }

    const AttributeTable& GetAttributeSchema() const override
    {
        static const AttributeTable table = std::move(AttributeTable("offsetfill", Fill::GetAttributeSchema())
                                                          .AddAccessors("x", &OffsetFill::GetShiftedX,
                                                                        &OffsetFill::SetShiftedX, 0));
        return table;
    }
};

// Holds one fill by value and one through a pointer, imported under "" and "hover-".
class Panel : public AttributesHolder
{
public:
    Fill mNormal;
    std::unique_ptr<Fill> mHover = std::make_unique<Fill>();

    const AttributeTable& GetAttributeSchema() const override
    {
        static const AttributeTable table = std::move(AttributeTable("panel")
                                                          .AddNested("", &Panel::mNormal, Fill::Schema())
                                                          .AddNested("hover-", &Panel::mHover, Fill::Schema()));
        return table;
    }
};

// A mixin: not an attribute holder itself, combined into a holder class.
class TooltipMixin
{
public:
    virtual ~TooltipMixin() = default;
    int mDelayMs = 350;
};

class TipKnob : public Knob, public TooltipMixin
{
public:
    const AttributeTable& GetAttributeSchema() const override
    {
        static const AttributeTable table = std::move(
            AttributeTable("tipknob", Knob::Schema()).AddMember("tooltip-delay-ms", &TooltipMixin::mDelayMs, 350));
        return table;
    }
};

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI::testholders
