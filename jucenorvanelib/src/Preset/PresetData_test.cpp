#include "jucenorvanelib/src/Preset/PresetData.h"

#include "basictools/testsupport/LogCapture.h"

#include <gtest/gtest.h>

using namespace Norvane::JuceNorvaneLib;

namespace {

PresetData TwoFloats()
{
    PresetData preset(PresetDataId("Pack", "Name", "Pad", "Ann"));
    preset.mFloatParams = {{"A", 0.0f}, {"B", 1.0f}};
    preset.mStringParams = {{"S", "x"}};
    return preset;
}

PresetDataId Child(int instrument, int variation = -1, const std::string& version = "")
{
    PresetDataId child;
    child.mInstrument = instrument;
    child.mVariationIndex = variation;
    child.mInstrumentVersion = version;
    return child;
}

} // namespace

TEST(PresetData, FloatValuesDifferFromOneHundredThousandth)
{
    Norvane::testing::LogCapture log({"preset"});
    PresetData other = TwoFloats();
    other.mFloatParams["A"] = 0.000009f;
    EXPECT_FALSE(TwoFloats().PresetDataDiffers(other));
    other.mFloatParams["A"] = 0.00002f;
    EXPECT_TRUE(TwoFloats().PresetDataDiffers(other));
    EXPECT_TRUE(log.Contains("Preset are different A : 0 =/= A : 2e-05")) << log.Text();
}

TEST(PresetData, AnExtraFloatDiffersWithoutALogLine)
{
    Norvane::testing::LogCapture log({"preset"});
    PresetData other = TwoFloats();
    other.mFloatParams["C"] = 1.0f;
    EXPECT_TRUE(TwoFloats().PresetDataDiffers(other));
    EXPECT_TRUE(log.Lines().empty()) << log.Text();

    PresetData renamed = TwoFloats();
    renamed.mFloatParams.erase("B");
    renamed.mFloatParams["C"] = 1.0f;
    EXPECT_TRUE(TwoFloats().PresetDataDiffers(renamed));
    EXPECT_TRUE(log.Contains("Preset are different B : 1 =/= C : 1")) << log.Text();
}

TEST(PresetData, WhatTheComparisonLooksAt)
{
    using Change = std::function<void(PresetData&)>;
    const Change differing[] = {
        [](PresetData& p) { p.mId.mName = "Other"; },
        [](PresetData& p) { p.mStringParams["S"] = "y"; },
        [](PresetData& p) { p.mStringParams["T"] = "x"; },
        [](PresetData& p) { p.mChildren.push_back(Child(103)); },
        [](PresetData& p) { p.mGrandChildren.push_back({}); },
    };
    for (size_t i = 0; i < std::size(differing); ++i)
    {
        PresetData changed = TwoFloats();
        differing[i](changed);
        EXPECT_TRUE(TwoFloats().PresetDataDiffers(changed)) << i;
    }
    const Change equal[] = {
        [](PresetData& p) { p.mId.mVariationIndex = 4; },
        [](PresetData& p) { p.mId.mStoreProductIds = {7}; },
        [](PresetData& p) { p.mId.mMetadata["Type"] = "Bass"; },
    };
    for (size_t i = 0; i < std::size(equal); ++i)
    {
        PresetData changed = TwoFloats();
        equal[i](changed);
        EXPECT_FALSE(TwoFloats().PresetDataDiffers(changed)) << i;
    }

    PresetData a = TwoFloats(), b = TwoFloats();
    a.mChildren = b.mChildren = {Child(103), Child(103)};
    a.mGrandChildren = {{Child(7)}};
    b.mGrandChildren = {{Child(8)}};
    EXPECT_TRUE(a.PresetDataDiffers(b));
    b.mGrandChildren = {{Child(7)}};
    EXPECT_FALSE(a.PresetDataDiffers(b));
    b.mChildren[1].mInstrument = 104;
    EXPECT_TRUE(a.PresetDataDiffers(b));
}

TEST(PresetData, PartQueries)
{
    PresetData preset;
    preset.mId.mInstrument = 60;
    preset.mId.mMode = PresetDataId::eMode_Multi;
    preset.mId.mVariationIndex = -1;
    preset.mId.mInstrumentVersion = "5.4.2";
    preset.mChildren = {Child(103, -1, "3.0.1.6366"), Child(26, 3, "1.2")};

    EXPECT_EQ(preset.GetInstruments(), (std::vector<int>{60, 103, 26}));
    EXPECT_EQ(preset.GetPartKind(0), 60);
    EXPECT_EQ(preset.GetPartKind(2), 26);
    EXPECT_EQ(preset.GetPartVariationIndex(0), -1);
    EXPECT_EQ(preset.GetPartVariationIndex(1), 0);
    EXPECT_EQ(preset.GetPartVariationIndex(2), 3);
    EXPECT_EQ(preset.GetPartInstrumentVersion(1), "3.0.1.6366");

    const auto version = [&](uint32_t part) {
        const auto v = preset.GetPartVersionNumbers(part);
        return std::vector<int>{v.major, v.minor, v.patch};
    };
    EXPECT_EQ(version(0), (std::vector<int>{5, 4, 2}));
    EXPECT_EQ(version(1), (std::vector<int>{3, 0, 1}));
    EXPECT_EQ(version(2), (std::vector<int>{1, 2, 0}));

    Norvane::testing::LogCapture log({"preset"});
    EXPECT_EQ(preset.GetPartKind(3), 0);
    EXPECT_TRUE(log.Contains("Cannot get instrument on slot 3 - only 2 slots availables")) << log.Text();
    EXPECT_EQ(preset.GetPartVariationIndex(3), -1);
    EXPECT_EQ(preset.GetPartInstrumentVersion(3), "");
    EXPECT_EQ(version(3), (std::vector<int>{0, 0, 0}));
}

TEST(PresetData, MultisOfTheHostInstrument)
{
    struct Case
    {
        int instrument;
        int mode;
        int part1;
        int part2;
        std::vector<int> children;
        bool fullMulti;
        FilledPart firstFilled;
        int effective;
    };
    const Case cases[] = {
        {60, 1, 103, 26, {103, 26}, true, {60, 0}, 60},
        {1, 1, 103, 26, {103, 26}, true, {1, 0}, 1},
        {50, 1, 103, 26, {103, 26}, false, {103, 1}, 50}, // 50 is never a full multi
        {60, 1, 0, 26, {103, 26}, false, {26, 2}, 60},
        {60, 0, 0, 0, {0, 26}, false, {26, 2}, 0},
        {60, 0, 0, 0, {103, 26}, false, {103, 1}, 103},
        {60, 0, 0, 0, {}, false, {0, 0}, 0},
        {60, 0, 0, 0, {103}, false, {0, 0}, 0},
        {103, 0, 0, 0, {}, false, {103, 0}, 103},
        {7, 1, 0, 0, {7, 7}, false, {7, 0}, 7},
    };
    for (const Case& c : cases)
    {
        PresetData preset;
        preset.mId.mInstrument = c.instrument;
        preset.mId.mMode = c.mode;
        preset.mId.mInstrumentPart1 = c.part1;
        preset.mId.mInstrumentPart2 = c.part2;
        for (const int child : c.children)
            preset.mChildren.push_back(Child(child));
        const std::string label = std::to_string(c.instrument) + "/" + std::to_string(c.mode) + "/" +
                                  std::to_string(c.part1) + "/" + std::to_string(c.part2) + "/" +
                                  std::to_string(c.children.size());
        EXPECT_EQ(preset.IsFullMulti(), c.fullMulti) << label;
        EXPECT_EQ(preset.GetFirstFilledPart().instrument, c.firstFilled.instrument) << label;
        EXPECT_EQ(preset.GetFirstFilledPart().part, c.firstFilled.part) << label;
        EXPECT_EQ(preset.GetEffectiveInstrument(), c.effective) << label;
    }
}
