#include "engine/tables/EngineTables.h"
#include "engine/tables/ParamNameLists.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Norvane::dsp {
namespace {

class ParamNameListsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(engine::BuildEngineTables()); }
};

struct ListCase
{
    const engine::ModuleTable<ParamNameList>* list;
    std::size_t count;
    const char* first;
    const char* last;
};

TEST_F(ParamNameListsTest, EveryReadListHasItsCountEndsAndExactCapacity)
{
    const ListCase cases[] = {
        {&EnvFollowerParamNames, 12, "Attack", "ConfCntrlRateOutput"},
        {&MultibandSplitterParamNames, 5, "LowMidCrossover", "Stereo"},
        {&NoiseGeneratorParamNames, 2, "NoiseType", "NoiseColor"},
        {&LFOParamNames, 11, "Waveform", "CurrentValueLFeedback"},
        {&WaveshaperParamNames, 6, "Drive", "AutoComp"},
        {&TubeScreamer808ParamNames, 7, "DryWet", "ClippingLED"},
        {&WavefolderParamNames, 12, "Type", "ConfGainStagingOut"},
        {&BitCrusherParamNames, 16, "Wet", "InGainCompensated"},
        {&PitchShiftDelayParamNames, 16, "Stereo", "ModPitchShiftConnected"},
        {&SpaceEchoLiteParamNames, 14, "InputVolume", "ConfInGainCompensated"},
        {&MultibandCompressorParamNames, 14, "LowOnOff", "ConfInGainCompensated"},
        {&OctaverDelayParamNames, 15, "Mode", "Detune"},
        {&FlangerBelLiteParamNames, 9, "MixWet", "Stereo Input Mix"},
        {&Juno6ChorusParamNames, 12, "ModeSelector", "OutputGainLin"},
    };
    for (const ListCase& c : cases)
    {
        const ParamNameList& list = *c.list;
        SCOPED_TRACE(c.first);
        ASSERT_EQ(list.size(), c.count);
        EXPECT_EQ(list.capacity(), c.count);
        EXPECT_EQ(list.front(), c.first);
        EXPECT_EQ(list.back(), c.last);
        // Names are unique within a module.
        EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), c.count);
    }
}

TEST_F(ParamNameListsTest, NamesKeepTheirOwnSpellingsAndPositions)
{
    EXPECT_EQ(LFOParamNames[10], "CurrentValueLFeedback");
    EXPECT_EQ(WavefolderParamNames[9], "eConfFeedbackOn");
    EXPECT_EQ(EnvFollowerParamNames[11], "ConfCntrlRateOutput");
    EXPECT_EQ(FlangerBelLiteParamNames[33 - 25], "Stereo Input Mix");
    // Own parameter 80 of the multiband compressor is list entry 3.
    EXPECT_EQ(MultibandCompressorParamNames[80 - 77], "KneeWidth");
    EXPECT_EQ(MultibandCompressorParamNames[88 - 77], "Input");
    EXPECT_EQ(OctaverDelayParamNames[43 - 32], "MidiSync");
    EXPECT_EQ(Juno6ChorusParamNames[29 - 25], "RateSync");
    EXPECT_EQ(BitCrusherParamNames[4], "StereoBC");
}

// The engine-wide name is the path of module names joined by "_".
std::string EngineWideName(std::initializer_list<std::string> path)
{
    std::string name;
    for (const std::string& part : path)
    {
        if (part.empty())
            continue;
        if (!name.empty())
            name += "_";
        name += part;
    }
    return name;
}

TEST_F(ParamNameListsTest, EngineWideNamesFromTheLists)
{
    EXPECT_EQ(EngineWideName({"FlangerBelLite", "LFO", LFOParamNames[14 - 14]}), "FlangerBelLite_LFO_Waveform");
    EXPECT_EQ(EngineWideName({"MultibandCompressor", MultibandCompressorParamNames[80 - 77]}),
              "MultibandCompressor_KneeWidth");
    EXPECT_EQ(EngineWideName({"MultibandCompressor", "MultibandSplitter", MultibandSplitterParamNames[0]}),
              "MultibandCompressor_MultibandSplitter_LowMidCrossover");
    EXPECT_EQ(EngineWideName({"FlangerBelLite", FlangerBelLiteParamNames[8]}), "FlangerBelLite_Stereo Input Mix");
}

TEST_F(ParamNameListsTest, ListsWithoutReaderHoldTheirNames)
{
    std::size_t total = 0;
    std::size_t longest = 0;
    for (const auto& list : ParamNameListsWithoutReader)
    {
        ASSERT_FALSE(list->empty());
        total += list->size();
        longest = std::max(longest, list->size());
    }
    EXPECT_EQ(total, 329u);
    EXPECT_EQ(longest, 41u);
    EXPECT_EQ(*ParamNameListsWithoutReader[0], ParamNameList{"Mode"});
    EXPECT_EQ(ParamNameListsWithoutReader[31]->at(23), "CommomFbk");
    EXPECT_EQ(ParamNameListsWithoutReader[32]->at(6), "LPBandWith");
    EXPECT_EQ(ParamNameListsWithoutReader[34]->back(), "ImpulseFadeBehaviour");
}

} // namespace
} // namespace Norvane::dsp
