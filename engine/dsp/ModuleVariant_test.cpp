#include "engine/dsp/ModuleVariant.h"

#include "engine/dsp/DspTestUnits.h"
#include "engine/dsp/testsupport/BlockRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Norvane::engine {
namespace {

using Norvane::dsp::ProcessContext;
using Norvane::dsp::testing::RecordingUnit;

// Three alternatives with 1, 2 and 3 parameters: the own parameters start at 6.
class TestVariant : public ModuleVariant<2, 2, RecordingUnit<1>, RecordingUnit<2>, RecordingUnit<3>>
{
public:
    static constexpr uint32_t kNumParams = 6 + kNumVariantParams;
    static constexpr uint32_t kFirstOwn = 6;

    TestVariant() : ModuleVariant("FX1", 8, {"", "Delay", "Reverb"}) {}

    void Init(float, int) override {}
    void Reset(bool) override { ++mResetCalls; }
    bool UpdateParameters(ProcessContext&) override { return true; }
    bool Process(ProcessContext&) override { return true; }

    int mResetCalls = 0;
};

std::string NameOf(Norvane::dsp::Module& module, uint32_t index)
{
    char text[256];
    Norvane::dsp::ParamNameBuffer buffer(text, sizeof(text), 1);
    module.GetParameterName(index, buffer);
    return text;
}

TEST(ModuleVariantTest, OwnParametersFollowAllAlternatives)
{
    TestVariant variant;
    EXPECT_EQ(NameOf(variant, 0), "FX1_P0");
    EXPECT_EQ(NameOf(variant, 2), "FX1_Delay_P1");
    EXPECT_EQ(NameOf(variant, 5), "FX1_Reverb_P2");
    const char* own[] = {"FX1_ModuleType", "FX1_Bypass", "FX1_CopyOnBypass", "FX1_CrossfadeOnBypass",
                         "FX1_FadeOnModuleChange"};
    for (uint32_t k = 0; k < 5; ++k)
        EXPECT_EQ(NameOf(variant, TestVariant::kFirstOwn + k), own[k]);
    // "ModuleType" is stepped over the three types.
    variant.SetNormalizedValue(TestVariant::kFirstOwn, 1.0f);
    EXPECT_EQ(variant.GetSelectedType(), 2u);
}

TEST(ModuleVariantTest, SelectionSwitchesAtOnceOnlyWithoutFade)
{
    TestVariant variant;
    variant.SetPlainValue(TestVariant::kFirstOwn, 2.0f);
    EXPECT_EQ(variant.UpdateSelectedType(), 2u);

    variant.SetPlainValue(TestVariant::kFirstOwn + TestVariant::kFadeOnModuleChange, 1.0f);
    variant.SetPlainValue(TestVariant::kFirstOwn, 1.0f);
    EXPECT_EQ(variant.UpdateSelectedType(), 2u);  // the fade switches later
    EXPECT_EQ(variant.GetActiveType(), 2u);
}

TEST(ModuleVariantTest, ResetReachesOnlyActiveAlternativeWhilePrepareReachesAll)
{
    TestVariant variant;
    variant.Prepare(44100.0f, 44);
    EXPECT_EQ(variant.GetChild<0>().mInitCalls, 1);
    EXPECT_EQ(variant.GetChild<1>().mInitCalls, 1);
    EXPECT_EQ(variant.GetChild<2>().mInitCalls, 1);
    variant.GetChild<1>().SetAllChanged(false);

    variant.SetPlainValue(TestVariant::kFirstOwn, 1.0f);
    variant.SetAllChanged(false);
    variant.ResetModule(true);
    EXPECT_EQ(variant.GetActiveType(), 1u);
    EXPECT_EQ(variant.GetChild<0>().mResetCalls, 1);
    EXPECT_EQ(variant.GetChild<1>().mResetCalls, 2);
    EXPECT_EQ(variant.GetChild<2>().mResetCalls, 1);
    EXPECT_TRUE(variant.GetChild<1>().IsParamChanged(1));
    EXPECT_EQ(variant.mResetCalls, 2);
    EXPECT_TRUE(variant.IsOwnParamChanged(0));
    EXPECT_TRUE(variant.IsFirstBlock());
}

TEST(ModuleVariantTest, TypeBeyondAlternativesResetsNothing)
{
    TestVariant variant;
    variant.SetPlainValue(TestVariant::kFirstOwn, 7.0f);
    variant.ResetModule(false);
    EXPECT_EQ(variant.GetActiveType(), 7u);
    EXPECT_EQ(variant.GetChild<0>().mResetCalls + variant.GetChild<1>().mResetCalls +
                  variant.GetChild<2>().mResetCalls,
              0);
    EXPECT_EQ(variant.mResetCalls, 1);
}

// A unit that copies its last input to output 0, and input 1 to output 1 only when "Stereo" is on
// (mono operation leaves output 1 unwritten).
template <uint32_t NumInputs>
class ProbeUnit : public Norvane::dsp::UnitModule
{
public:
    static constexpr uint32_t kNumParams = 1;
    explicit ProbeUnit(std::string name) : UnitModule(std::move(name), NumInputs, 2, std::vector<std::string>{"Stereo"}) {}
    void Init(float, int) override {}
    void Reset(bool) override {}
    bool UpdateParameters(ProcessContext&) override { return true; }
    bool Process(ProcessContext& context) override
    {
        const uint32_t n = context.mNumSamples;
        std::copy(context.mInputs[context.mNumInputs - 1], context.mInputs[context.mNumInputs - 1] + n, context.mOutputs[0]);
        if (mParams[0].GetPlain() > 0.5f)
            std::copy(context.mInputs[1], context.mInputs[1] + n, context.mOutputs[1]);
        return true;
    }
};

// Types with 3, 5 and 2 inputs: private runs {2}, {3, 4, 5} and none; own parameters from 3.
class ProbeVariant : public ModuleVariant<2, 2, ProbeUnit<3>, ProbeUnit<5>, ProbeUnit<2>>
{
public:
    static constexpr uint32_t kNumParams = kNumChildParams + kNumVariantParams;
    ProbeVariant() : ModuleVariant("V", 6, {"A", "B", "C"}) {}
};

class ProbeVariantTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mVariant.Prepare(48000.0f, 8);
        for (uint32_t i = 0; i < 6; ++i)
            mRunner.Fill(i, static_cast<float>(i));
    }
    void SetOwn(uint32_t own, float plain) { mVariant.SetPlainValue(ProbeVariant::kNumChildParams + own, plain); }

    ProbeVariant mVariant;
    Norvane::dsp::testing::BlockRunner mRunner{6, 2, 8};
};

TEST_F(ProbeVariantTest, EachTypeReadsItsOwnRunOfInputs)
{
    EXPECT_EQ(mVariant.GetRequiredInputs(), 6u);
    const float lastInput[] = {2.0f, 5.0f, 1.0f};
    for (uint32_t type = 0; type < 3; ++type)
    {
        SetOwn(ProbeVariant::kModuleType, static_cast<float>(type));
        ASSERT_TRUE(mRunner.Run(mVariant));
        EXPECT_EQ(mRunner.Out(0)[7], lastInput[type]) << "type " << type;
    }
}

TEST_F(ProbeVariantTest, MonoTypeLeavesTheDryRightChannelNotAStaleBlock)
{
    std::fill(mRunner.Out(1), mRunner.Out(1) + 8, 9.0f);
    ASSERT_TRUE(mRunner.Run(mVariant));
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(mRunner.Out(1)[i], 1.0f);
}

TEST_F(ProbeVariantTest, ContextWithoutAllRunsIsRefused)
{
    mRunner.Context().mNumInputs = 5;
    std::fill(mRunner.Out(0), mRunner.Out(0) + 8, 7.0f);
    EXPECT_FALSE(mVariant.Process(mRunner.Context()));
    EXPECT_EQ(mRunner.Out(0)[0], 7.0f);
}

TEST_F(ProbeVariantTest, BypassWithoutCopyOrCrossfadeIsSilent)
{
    SetOwn(ProbeVariant::kBypass, 1.0f);
    ASSERT_TRUE(mRunner.Run(mVariant));
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < 8; ++i)
            EXPECT_EQ(mRunner.Out(c)[i], 0.0f);
    SetOwn(ProbeVariant::kCopyOnBypass, 1.0f);
    ASSERT_TRUE(mRunner.Run(mVariant));
    EXPECT_EQ(mRunner.Out(0)[0], 0.0f);  // the dry input 0
    EXPECT_EQ(mRunner.Out(1)[0], 1.0f);  // the dry input 1
}

} // namespace
} // namespace Norvane::engine
