// The product processor through the built engine library and its factory, as a host uses it.
#include "engine/product/KestrelProcessor.h"

#include "engine/product/ProductTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Norvane::Processor {
namespace {

using testing::EngineEnvironment;
using testing::FakeTuningLibrary;
using testing::LoadedEngineLibrary;

constexpr uint32_t kTotalParameters = 14717;

std::string NameOf(IProcessor_V9& processor, uint32_t id)
{
    ParameterInfo info;
    if (!processor.GetParameterName(id, &info))
        return {};
    return std::string(info.mName, strnlen(info.mName, sizeof(info.mName)));
}

float ValueOf(IProcessor_V9& processor, uint32_t id)
{
    float value = -1.0f;
    processor.GetParameterValue(id, &value);
    return value;
}

/// Runs engine blocks of the processor's own block size through its process call.
class HostBlock
{
public:
    HostBlock(IProcessor_V9& processor, float rate) : mProcessor(processor)
    {
        EXPECT_TRUE(processor.SetSampleRate(&rate));
        const uint32_t frames = processor.GetBlockSizeForSampleRate(rate);
        mLeft.assign(frames, 1.0f);
        mRight.assign(frames, 1.0f);
        mOutputs[0] = mLeft.data();
        mOutputs[1] = mRight.data();
        mData.mOutputs = mOutputs;
        mData.mNumOutputs = 2;
        mData.mNumFrames = frames;
        mData.mSampleRate = rate;
    }
    bool Run() { return mProcessor.Process(&mData); }
    NorvaneProcessData& Data() { return mData; }
    const std::vector<float>& Left() const { return mLeft; }

private:
    IProcessor_V9& mProcessor;
    std::vector<float> mLeft;
    std::vector<float> mRight;
    float* mOutputs[2] = {};
    NorvaneProcessData mData;
};

class KestrelEngine : public ::testing::Test
{
protected:
    EngineEnvironment mEnvironment;
    LoadedEngineLibrary mLibrary;
};

TEST(KestrelProcessorLayout, SectionCountsAndIds)
{
    static_assert(kNumHostControlParams == 65);
    static_assert(kNumProductAdditionalParams == 83);
    static_assert(ProductEffects::kNumParams == 2241);
    static_assert(engine::ProductModulatorSlots::kNumParams == 1608);
    static_assert(engine::MultiArp<0>::kNumParams == 225);
    static_assert(KestrelProcessor::kParameterCount == 14715);
    EXPECT_EQ(KestrelProcessor::MemberId(KestrelProcessor::kMultiArp), 120u);
    EXPECT_EQ(KestrelProcessor::MemberId(KestrelProcessor::kModulations), 345u);
    EXPECT_EQ(KestrelProcessor::MemberId(KestrelProcessor::kModulatorSlots), 10550u);
    EXPECT_EQ(KestrelProcessor::MemberId(KestrelProcessor::kRemapCurves), 12158u);
    EXPECT_EQ(KestrelProcessor::MemberId(KestrelProcessor::kGlider), 12320u);
    EXPECT_EQ(KestrelProcessor::MemberId(KestrelProcessor::kEffects), 12326u);
    EXPECT_EQ(KestrelProcessor::ProductId(kVoiceModulatorFeedback1), 14691u);
}

TEST_F(KestrelEngine, EveryParameterHasAUniqueNameOfAtMost255Characters)
{
    auto processor = mLibrary.Create();
    ASSERT_EQ(processor->GetParameterCount(), kTotalParameters);
    std::set<std::string> names;
    for (uint32_t id = 0; id < kTotalParameters; ++id)
    {
        const std::string name = NameOf(*processor, id);
        ASSERT_FALSE(name.empty()) << id;
        ASSERT_LE(name.size(), 255u) << id;
        ASSERT_TRUE(names.insert(name).second) << "duplicate " << name << " at " << id;
    }
    ParameterInfo info;
    EXPECT_FALSE(processor->GetParameterName(kTotalParameters, &info));
}

TEST_F(KestrelEngine, NamesAtTheSectionBoundaries)
{
    auto processor = mLibrary.Create();
    const std::map<uint32_t, std::string> expected = {
        {0, "Env1_Attack"},
        {49, "LFO_MWAmount"},
        {119, "Filter_Disp_ConfFilterDrive3"},
        {120, "MultiArp_Master_Mode"},
        {150, "MultiArp_Arpeggiator1_Hold"},
        {298, "MultiArp_InternalNotesForwarder_Hold"},
        {319, "MultiArp_Enable"},
        {345, "Modulations_Dst1_Src1_Amount"},
        {10550, "Modulator1_Sequencer_Mode"},
        {12158, "Modulation Wheel_LastActivePointIndex"},
        {12314, "Modulation Wheel_Off/On"},
        {12320, "Portamento_On"},
        {12321, "Portamento_Time"},
        {12324, "Portamento_Continuous_Tuning"},
        {12326, "FX1_BypassUselessParam"},
        {14562, "FX_Routing"},
        {14564, "__FX_InGainCompensated"},
        {14567, "VST3_PitchBend"},
        {14575, "Synth_Master_Volume"},
        {14580, "MTS_HasMaster"},
        {14599, "MPE_PitchBend_15"},
        {14631, "MPE_Brightness_15"},
        {14632, "Macro1"},
        {14661, "PolyMaxAllowedCPU"},
        {14690, "__DispVoiceValue_Drive"},
        {14691, "Modulator1_VoiceModulator_Feedback1"},
        {14714, "Modulator3_VoiceModulator_Feedback8"},
        {14715, "ToolTipUpdate"},
        {14716, "ToolTipText"},
    };
    for (const auto& [id, name] : expected)
        EXPECT_EQ(NameOf(*processor, id), name) << id;

    ParameterInfo info;
    ASSERT_TRUE(processor->GetParameterName(14716, &info));
    EXPECT_EQ(info.mKind, 0u);
    EXPECT_EQ(info.mDataSize, 256u);
}

TEST_F(KestrelEngine, FreshHostControlValues)
{
    auto processor = mLibrary.Create();
    EXPECT_EQ(ValueOf(*processor, 14575), 1.0f);  // Synth_Master_Volume
    EXPECT_EQ(ValueOf(*processor, 14567), 0.0f);  // VST3_PitchBend
    EXPECT_EQ(ValueOf(*processor, 14584), 0.5f);  // MPE_PitchBend_0
    EXPECT_EQ(ValueOf(*processor, 14564), 0.5f);  // __FX_InGainCompensated
    EXPECT_EQ(ValueOf(*processor, 14580), 0.0f);  // MTS_HasMaster
    EXPECT_EQ(ValueOf(*processor, 12320), 1.0f);  // Portamento_On, a product default
}

TEST_F(KestrelEngine, HostControlsForwardToTheirLinks)
{
    auto processor = mLibrary.Create();
    EXPECT_TRUE(processor->SetParameterValue(14568, 0.625f));  // VST3_CtrlModWheel
    EXPECT_EQ(ValueOf(*processor, 49), 0.625f);

    EXPECT_TRUE(processor->SetParameterValue(14569, 1.0f));  // VST3_CtrlSustainOnOff
    for (uint32_t id : {150u, 187u, 224u, 261u, 298u})
        EXPECT_EQ(ValueOf(*processor, id), 1.0f) << id;
    EXPECT_EQ(NameOf(*processor, 187), "MultiArp_Arpeggiator2_Hold");

    EXPECT_TRUE(processor->SetParameterValue(14581, 1.0f));  // MTS_Retuning_Mode
    EXPECT_EQ(ValueOf(*processor, 12324), 1.0f);
}

TEST_F(KestrelEngine, BlocksRunAndMetersStayAtZeroUntilAllowed)
{
    auto processor = mLibrary.Create();
    HostBlock block(*processor, 48000.0f);
    ASSERT_EQ(block.Data().mNumFrames, 48u);
    for (int b = 0; b < 4; ++b)
        EXPECT_TRUE(block.Run());
    // The product's own rendering is still silent; the master gain keeps it so.
    for (float x : block.Left())
        EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(ValueOf(*processor, 14582), 0.0f);  // VU_LevelLeft

    EXPECT_TRUE(processor->SetParameterValue(14574, 1.0f));  // GUI Visible
    EXPECT_TRUE(processor->SetParameterValue(14573, 1.0f));  // PresetLoading
    EXPECT_TRUE(processor->SetParameterValue(14573, 0.0f));
    EXPECT_TRUE(processor->SetParameterValue(14572, 1.0f));  // Panic
    EXPECT_TRUE(block.Run());
    EXPECT_EQ(ValueOf(*processor, 14582), 0.0f);
    EXPECT_EQ(ValueOf(*processor, 14583), 0.0f);
}

TEST_F(KestrelEngine, HasMasterIsZeroWithoutATuningLibrary)
{
    auto processor = mLibrary.Create();
    HostBlock block(*processor, 44100.0f);
    EXPECT_TRUE(processor->SetParameterValue(14580, 1.0f));
    block.Run();
    EXPECT_EQ(ValueOf(*processor, 14580), 0.0f);
}

TEST(KestrelEngineTuning, HasMasterFollowsTheTuningLibraryAndDestructionDeregisters)
{
    FakeTuningLibrary fake;
    EngineEnvironment environment(testing::kFakeTuningFolder);
    LoadedEngineLibrary library;
    const int before = fake.RegisteredClients();
    {
        auto processor = library.Create();
        EXPECT_EQ(fake.RegisteredClients(), before + 1);
        HostBlock block(*processor, 48000.0f);
        fake.SetHasMaster(true);
        block.Run();
        EXPECT_EQ(ValueOf(*processor, 14580), 1.0f);
    }
    EXPECT_EQ(fake.RegisteredClients(), before);
}

TEST_F(KestrelEngine, ProcessorsComeAndGo)
{
    for (float rate : {44100.0f, 96000.0f, 192000.0f})
    {
        auto first = mLibrary.Create();
        auto second = mLibrary.Create();
        HostBlock block(*second, rate);
        EXPECT_TRUE(block.Run());
        EXPECT_TRUE(second->Terminate());
    }
}

} // namespace
} // namespace Norvane::Processor
