#include "jucenorvanelib/src/Preset/PresetData.h"
#include "jucenorvanelib/src/Preset/PresetVariations.h"
#include "jucenorvanelib/src/Tutorials/PresetClassificationTables.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Norvane::JuceNorvaneLib;

namespace {

// Instrument 43 has three variations under "Variations"; instrument 27 has none.
constexpr int32_t kThreeVariations = 43;
constexpr int32_t kNoVariations = 27;

PresetData HostMulti(int32_t part1, int32_t part2)
{
    PresetData preset;
    preset.mId.mInstrument = 60;
    preset.mId.mMode = PresetDataId::eMode_Multi;
    preset.mId.mInstrumentPart1 = part1;
    preset.mId.mInstrumentPart2 = part2;
    preset.mChildren.resize(2);
    preset.mChildren[0].mInstrument = part1;
    preset.mChildren[1].mInstrument = part2;
    return preset;
}

} // namespace

TEST(PresetDataVariations, StepIndexTruncatesAndClamps)
{
    EXPECT_EQ(NormalisedStepIndex(1.0f, 4), 3);
    EXPECT_EQ(NormalisedStepIndex(0.5f, 4), 2);
    EXPECT_EQ(NormalisedStepIndex(0.74f, 4), 2);
    EXPECT_EQ(NormalisedStepIndex(-0.5f, 4), 0);
    EXPECT_EQ(NormalisedStepIndex(7.0f, 4), 3);
    EXPECT_EQ(NormalisedStepIndex(0.5f, 0), 0);
    EXPECT_EQ(NormalisedStepIndex(std::nanf(""), 4), 0);
    EXPECT_EQ(NormalisedStepIndex(0.72f, 13), 9);
}

TEST(PresetDataVariations, UpdateSetsThePresetAndSlotIndices)
{
    ASSERT_EQ(FindVariationInfo(kThreeVariations)->names.size(), 3u);
    PresetData single;
    single.mId.mInstrument = kThreeVariations;
    single.mFloatParams["Variations"] = 1.0f;
    EXPECT_TRUE(single.UpdateSlotVariationIndex(0));
    EXPECT_EQ(single.mId.mVariationIndex, 2);
    EXPECT_TRUE(single.CheckVariationIndex(0));

    PresetData host = HostMulti(kNoVariations, kThreeVariations);
    host.mFloatParams["_Slot2_Variations"] = 0.5f;
    EXPECT_TRUE(host.UpdateSlotVariationIndex(1)); // no variations: nothing to do
    EXPECT_TRUE(host.UpdateSlotVariationIndex(2));
    EXPECT_EQ(host.mId.mInstrumentPart2VariationIdx, 1);
    EXPECT_EQ(host.mChildren[1].mVariationIndex, 1);
    EXPECT_TRUE(host.CheckVariationIndex(2));

    host.mFloatParams.erase("_Slot2_Variations");
    EXPECT_FALSE(host.UpdateSlotVariationIndex(2));
    EXPECT_EQ(host.mId.mInstrumentPart2VariationIdx, 1);
}

TEST(PresetDataVariations, CheckFindsDisagreements)
{
    PresetData single;
    single.mId.mInstrument = kThreeVariations;
    single.mFloatParams["Variations"] = 0.0f;
    EXPECT_FALSE(single.CheckVariationIndex(0)); // stored -1 is never valid here
    single.mId.mVariationIndex = 0;
    EXPECT_TRUE(single.CheckVariationIndex(0));
    single.mFloatParams.erase("Variations");
    EXPECT_FALSE(single.CheckVariationIndex(0));
    single.mId.mInstrument = kNoVariations;
    EXPECT_TRUE(single.CheckVariationIndex(0));

    // In a full multi the child's index must agree too.
    PresetData host = HostMulti(kThreeVariations, kNoVariations);
    host.mFloatParams["_Slot1_Variations"] = 0.5f;
    host.mId.mInstrumentPart1VariationIdx = 1;
    EXPECT_FALSE(host.CheckVariationIndex(1));
    host.mChildren[0].mVariationIndex = 1;
    EXPECT_TRUE(host.CheckVariationIndex(1));
    EXPECT_TRUE(host.CheckVariationIndex(7));

    // Instrument 26 may leave its variation parameter out, except in a full multi.
    PresetData lyrebird = HostMulti(26, 0);
    EXPECT_TRUE(lyrebird.CheckVariationIndex(1));
    lyrebird.mId.mInstrumentPart2 = 27;
    EXPECT_FALSE(lyrebird.CheckVariationIndex(1));
}

TEST(PresetDataVariations, IndexValidity)
{
    EXPECT_TRUE(IsVariationIndexValid(0, -1));
    EXPECT_TRUE(IsVariationIndexValid(kNoVariations, 99));
    EXPECT_FALSE(IsVariationIndexValid(kThreeVariations, -1));
    EXPECT_TRUE(IsVariationIndexValid(kThreeVariations, 2));
    EXPECT_FALSE(IsVariationIndexValid(kThreeVariations, 3));
}

TEST(PresetDataVariations, UpdateVariationIndexOfThePreset)
{
    PresetData preset;
    preset.mId.mInstrument = 7;
    preset.mId.mVariationIndex = -1;
    preset.mFloatParams["Voice Edit Mode"] = 0.4f;
    EXPECT_TRUE(preset.UpdateVariationIndex());
    EXPECT_EQ(preset.mId.mVariationIndex, 1);
    EXPECT_EQ(preset.mId.mMode, PresetDataId::eMode_Multi);
    preset.mFloatParams["Voice Edit Mode"] = 0.0f;
    EXPECT_TRUE(preset.UpdateVariationIndex());
    EXPECT_EQ(preset.mId.mMode, PresetDataId::eMode_Single);

    preset.mFloatParams.clear();
    preset.mId.mMode = PresetDataId::eMode_Multi;
    preset.mId.mVariationIndex = 2;
    EXPECT_FALSE(preset.UpdateVariationIndex());
    EXPECT_EQ(preset.mId.mVariationIndex, 0);
    EXPECT_EQ(preset.mId.mMode, PresetDataId::eMode_Multi);

    preset.mId.mInstrument = kNoVariations;
    preset.mId.mVariationIndex = -1;
    EXPECT_TRUE(preset.UpdateVariationIndex());
    EXPECT_EQ(preset.mId.mVariationIndex, 0);
}
