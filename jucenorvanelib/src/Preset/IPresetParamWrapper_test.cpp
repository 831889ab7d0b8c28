#include "jucenorvanelib/src/Preset/IPresetParamWrapper.h"

#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/testsupport/PresetManagerFakes.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace Norvane::testing {
namespace {

using JuceNorvaneLib::PresetDataId;

PresetDataId MakeId(const std::string& name, const std::string& pack, int instrument, int mode = 0)
{
    PresetDataId id;
    id.mName = name;
    id.mPack = pack;
    id.mInstrument = instrument;
    id.mMode = mode;
    return id;
}

class PresetParamWrapperTest : public ::testing::Test
{
protected:
    PresetParamWrapperTest()
    {
        wrapper().mParams = {
            {1, {"Volume", 0, 0.5f}}, {2, {"_Slot2_Cutoff", 0, 0.1f}}, {3, {"_Slot1_Cutoff", 1, 0.2f}}};
    }
    FakeParamWrapper& wrapper() { return *mManager.mWrapper; }
    std::vector<uint32_t> AppliedIds() const
    {
        std::vector<uint32_t> ids;
        for (const auto& [id, set] : mManager.mWrapper->mApplied)
            ids.push_back(id);
        return ids;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    TestPresetManager mManager;
};

TEST_F(PresetParamWrapperTest, InstrumentVersions)
{
    std::string version;
    wrapper().GetInstrumentVersion(version, 103);
    EXPECT_EQ(version, "3.0.1.6366");
    wrapper().GetInstrumentVersion(version, 200);
    EXPECT_EQ(version, "0");
    wrapper().GetInstrumentVersion(version, 60);
    EXPECT_EQ(version, std::to_string(JuceNorvaneLib::InstrumentTable::GetRows()[60].mGeneration));

    PresetData preset(MakeId("Host", "P", 60, 1));
    preset.mChildren = {MakeId("A", "P", 103), MakeId("B", "P", 200)};
    preset.mGrandChildren = {{MakeId("G", "P", 103)}};
    wrapper().UpdateInstrumentVersions(preset);
    EXPECT_EQ(preset.mId.mInstVersionPart1, "3.0.1.6366");
    EXPECT_EQ(preset.mId.mInstVersionPart2, "0");
    EXPECT_EQ(preset.mChildren[1].mInstrumentVersion, "0");
    EXPECT_EQ(preset.mGrandChildren[0][0].mInstrumentVersion, "3.0.1.6366");
}

TEST_F(PresetParamWrapperTest, AHostSingleAppliedToAPartUsesThePresetsOwnIds)
{
    struct Case
    {
        int instrument;
        int mode;
        std::vector<uint32_t> ids;
    };
    const Case cases[] = {
        {60, 0, {1, 2, 3}}, // a host single: the ids of part 0
        {60, 1, {2}},       // a host multi: the ids of part 2
        {103, 0, {2}},
    };
    for (const Case& c : cases)
    {
        wrapper().mApplied.clear();
        PresetData preset(MakeId("P", "Pack", c.instrument, c.mode));
        preset.mChildren = {MakeId("A", "P", 103), MakeId("B", "P", 103)};
        EXPECT_TRUE(wrapper().ApplyPreset(preset, 2, 1));
        EXPECT_EQ(AppliedIds(), c.ids) << c.instrument << "/" << c.mode;
        EXPECT_EQ(wrapper().mApplied.front().second, 1);
    }
}

TEST_F(PresetParamWrapperTest, AChildWithoutIdentityIsAppliedWithoutConversionOrStamping)
{
    PresetData preset(MakeId("Host", "P", 60, 1));
    preset.mChildren = {MakeId("A", "", 103)};
    preset.mFloatParams = {{"Volume", 0.9f}};
    EXPECT_TRUE(wrapper().ApplyParamsToPart({1}, preset, 1, 0));
    EXPECT_EQ(wrapper().mConversions, 0);
    EXPECT_EQ(preset.mId.mInstrumentVersion, "");
    EXPECT_FLOAT_EQ(wrapper().mParams.at(1).value, 0.9f);

    preset.mChildren[0].mPack = "P";
    EXPECT_TRUE(wrapper().ApplyParamsToPart({1, 2}, preset, 1, 0));
    EXPECT_EQ(wrapper().mConversions, 2);
    EXPECT_EQ(preset.mChildren[0].mInstrumentVersion, "3.0.1.6366");
}

TEST_F(PresetParamWrapperTest, BuildingFromTheCurrentPresetKeepsItsIdentityAndSingles)
{
    mManager.mCurrentPreset = PresetData(MakeId("Cur", "P", 103));
    mManager.mCurrentPreset.mFloatParams = {{"Volume", 0.0f}, {"Untouched", 0.4f}};
    PresetData built;
    wrapper().BuildPresetFromCurrent(built, 0);
    EXPECT_EQ(built.mId.mName, "Cur");
    EXPECT_FLOAT_EQ(built.mFloatParams.at("Volume"), 0.5f);
    EXPECT_FLOAT_EQ(built.mFloatParams.at("Untouched"), 0.4f);

    std::vector<uint32_t> ids;
    wrapper().GetParamIdsOfSingle(ids, 1, 0);
    EXPECT_EQ(ids, std::vector<uint32_t>{3});
    wrapper().BuildSinglePreset(built, 0, 0);
    EXPECT_EQ(built.mFloatParams.size(), 2u);
    EXPECT_EQ(built.mId.mName, "");
}

} // namespace
} // namespace Norvane::testing
