#include "engine/dsp/ModuleVariant.h"

#include "engine/dsp/DspTestUnits.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace Norvane::engine
