#include "engine/voices/modulation/ModulationsManager.h"

#include "engine/dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Norvane::dsp::ModuleParam;
using Norvane::dsp::ParamNameBuffer;
using Norvane::dsp::ProcessContext;
using Norvane::Processor::ModulationsManager;

constexpr uint32_t kRoutes = 2041;
constexpr uint32_t kActivatedBase = kRoutes;
constexpr uint32_t kCurveBase = 2 * kRoutes;
constexpr uint32_t kMinBase = 3 * kRoutes;
constexpr uint32_t kMaxBase = 4 * kRoutes;

constexpr uint32_t Route(uint32_t destination, uint32_t source)
{
    return destination * 13 + source;
}

std::string NameOf(ModulationsManager& matrix, uint32_t index)
{
    char text[256];
    ParamNameBuffer buffer(text, sizeof(text), 1);
    matrix.GetParameterName(index, buffer);
    return std::string(buffer.View());
}

struct RecordingListener : Norvane::dsp::RouteListener
{
    struct Call
    {
        uint32_t source;
        uint32_t destination;
        bool active;
    };
    std::vector<Call> calls;
    void OnRouteActivityChanged(uint32_t source, uint32_t destination, bool active) override
    {
        calls.push_back({source, destination, active});
    }
};

class ModulationsManagerTest : public ::testing::Test
{
protected:
    void RunBlock(uint32_t samples = 44)
    {
        ProcessContext context;
        context.mNumSamples = samples;
        Norvane::dsp::RunModule(*matrix, context);
    }
    /// Sets a route's plain amount (the amount parameter is linear over [-1, 1]).
    void SetAmount(uint32_t destination, uint32_t source, float amount)
    {
        matrix->SetNormalizedValue(Route(destination, source), (amount + 1.0f) * 0.5f);
    }
    float VoiceValue(uint32_t voice, uint32_t destination)
    {
        return matrix->GetVoiceDestinationBuffer(voice, destination).mValues[0];
    }
    float VoiceMarker(uint32_t voice, uint32_t destination)
    {
        return matrix->GetVoiceDestinationBuffer(voice, destination).mValues[-1];
    }
    float GlobalValue(uint32_t destination) { return matrix->GetDestinationBuffer(destination).mValues[0]; }

    std::unique_ptr<ModulationsManager> matrix = std::make_unique<ModulationsManager>();
};

TEST_F(ModulationsManagerTest, ParameterLayoutAndNames)
{
    EXPECT_EQ(ModulationsManager::kNumParams, 10205u);
    EXPECT_EQ(NameOf(*matrix, 0), "Modulations_Dst1_Src1_Amount");
    EXPECT_EQ(NameOf(*matrix, 2040), "Modulations_Dst157_Src13_Amount");
    EXPECT_EQ(NameOf(*matrix, 2041), "Modulations_Dst1_Src1_Activated");
    EXPECT_EQ(NameOf(*matrix, Route(30, 2)), "Modulations_Dst31_Src3_Amount");
    EXPECT_EQ(NameOf(*matrix, kCurveBase + 14), "Modulations_Dst2_Src2_RemapCurve");
    EXPECT_EQ(NameOf(*matrix, kMinBase), "Modulations_Dst1_Src1_MinRange");
    EXPECT_EQ(NameOf(*matrix, 10204), "Modulations_Dst157_Src13_MaxRange");
    EXPECT_EQ(NameOf(*matrix, 10205), "Modulations_Dst1_Src1");
}

TEST_F(ModulationsManagerTest, RoutesStartActivatedWithZeroAmountAndFullRange)
{
    for (uint32_t route : {0u, 1000u, 2040u})
    {
        EXPECT_FLOAT_EQ(matrix->GetNormalizedValue(route), 0.5f);
        EXPECT_EQ(matrix->GetNormalizedValue(kActivatedBase + route), 1.0f);
        EXPECT_FLOAT_EQ(matrix->GetNormalizedValue(kCurveBase + route), 0.5f);
        EXPECT_EQ(matrix->GetNormalizedValue(kMinBase + route), 0.0f);
        EXPECT_EQ(matrix->GetNormalizedValue(kMaxBase + route), 1.0f);
    }
    EXPECT_EQ(matrix->GetNormalizedValue(10205), 0.0f);
    // Route 2040 is destination 156, source 12: bit 28 of the third word.
    EXPECT_TRUE(matrix->IsActivated(12, 156));
    EXPECT_EQ(matrix->GetBufferLength(), 1u);
}

TEST_F(ModulationsManagerTest, MarkerOnlyForAnActiveRouteWithNonZeroAmount)
{
    RunBlock();
    EXPECT_EQ(VoiceMarker(0, 21), 0.0f);

    // Amount without the switch: nothing.
    matrix->SetNormalizedValue(kActivatedBase + Route(21, 2), 0.0f);
    SetAmount(21, 2, 0.5f);
    RunBlock();
    EXPECT_EQ(VoiceMarker(0, 21), 0.0f);
    EXPECT_FALSE(matrix->IsDestinationModulated(21));

    // Switch on: marked on the next block, for every voice, playing or not.
    matrix->SetNormalizedValue(kActivatedBase + Route(21, 2), 1.0f);
    EXPECT_EQ(VoiceMarker(5, 21), 0.0f);
    RunBlock();
    for (uint32_t v = 0; v < 8; ++v)
        EXPECT_EQ(VoiceMarker(v, 21), ModuleParam::kModulationMarker);
    EXPECT_TRUE(matrix->IsDestinationModulated(21));

    // Switched on with amount 0: still not live.
    matrix->SetNormalizedValue(kActivatedBase + Route(22, 3), 1.0f);
    RunBlock();
    EXPECT_EQ(VoiceMarker(0, 22), 0.0f);

    // Amount back to 0 removes the marker.
    SetAmount(21, 2, 0.0f);
    RunBlock();
    EXPECT_EQ(VoiceMarker(0, 21), 0.0f);
}

TEST_F(ModulationsManagerTest, RouteListenersAreToldOnlyWhenLivenessChanges)
{
    RecordingListener listener;
    matrix->AddRouteListener(&listener);
    matrix->AddRouteListener(&listener); // added once only

    SetAmount(40, 6, 0.3f);
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].source, 6u);
    EXPECT_EQ(listener.calls[0].destination, 40u);
    EXPECT_TRUE(listener.calls[0].active);

    SetAmount(40, 6, 0.5f); // 0.3 -> 0.5: still live
    SetAmount(40, 6, 0.5f); // unchanged
    EXPECT_EQ(listener.calls.size(), 1u);

    matrix->SetNormalizedValue(kActivatedBase + Route(40, 6), 0.0f);
    ASSERT_EQ(listener.calls.size(), 2u);
    EXPECT_FALSE(listener.calls[1].active);
    EXPECT_EQ(matrix->GetAmount(Route(40, 6)), 0.5f); // kept while off

    matrix->SetNormalizedValue(kActivatedBase + Route(40, 6), 1.0f);
    ASSERT_EQ(listener.calls.size(), 3u);
    EXPECT_TRUE(listener.calls[2].active);
    EXPECT_EQ(matrix->GetEffectiveAmount(Route(40, 6)), 0.5f);

    SetAmount(40, 6, 0.0f);
    ASSERT_EQ(listener.calls.size(), 4u);
    EXPECT_FALSE(listener.calls[3].active);

    matrix->RemoveRouteListener(&listener);
    SetAmount(40, 6, 0.2f);
    EXPECT_EQ(listener.calls.size(), 4u);
}

TEST_F(ModulationsManagerTest, UnchangedValuesMarkNothing)
{
    RunBlock();
    SetAmount(3, 1, 0.0f);
    matrix->SetNormalizedValue(kMinBase + Route(3, 1), 0.0f);
    matrix->SetNormalizedValue(kActivatedBase + Route(3, 1), 1.0f);
    matrix->SetNormalizedValue(Route(3, 1), std::nanf(""));
    EXPECT_TRUE(matrix->GetDirtyDestinations().IsEmpty());

    matrix->SetNormalizedValue(kMinBase + Route(3, 1), 0.25f);
    EXPECT_TRUE(matrix->GetDirtyDestinations().Contains(3));
    EXPECT_FLOAT_EQ(matrix->GetRouteRemap(Route(3, 1)).invRange, 1.0f / 0.75f);
}

TEST_F(ModulationsManagerTest, TinyRemapCurveCountsAsNone)
{
    matrix->SetPlainValue(kCurveBase + Route(9, 6), 3.0f);
    EXPECT_EQ(matrix->GetRouteRemap(Route(9, 6)).curve, 3.0f);
    RunBlock();

    for (float tiny : {0.0005f, -0.001f, 0.001f})
    {
        matrix->SetPlainValue(kCurveBase + Route(9, 6), tiny);
        EXPECT_EQ(matrix->GetRouteRemap(Route(9, 6)).curve, 0.0f) << tiny;
    }
    // Still marks the destination for update.
    EXPECT_TRUE(matrix->GetDirtyDestinations().Contains(9));

    // With no curve and the full range the raw source value passes, unclamped.
    SetAmount(9, 6, 0.5f);
    matrix->SetGlobalSourceValue(6, 1.5f);
    matrix->SetVoiceActive(0, true);
    RunBlock();
    EXPECT_FLOAT_EQ(VoiceValue(0, 9), 0.75f);

    // A normalised curve that maps to within 0.001 of 0 behaves the same.
    matrix->SetNormalizedValue(kCurveBase + Route(9, 6), 0.5f + 0.0005f / 40.0f);
    EXPECT_EQ(matrix->GetRouteRemap(Route(9, 6)).curve, 0.0f);
}

struct EvaluationCase
{
    const char* name;
    float source;
    float amount;
    float minRange;
    float maxRange;
    float curve;
    bool bipolar;
    float expected;
};

class RouteEvaluationTest : public ModulationsManagerTest, public ::testing::WithParamInterface<EvaluationCase>
{
};

TEST_P(RouteEvaluationTest, OneRoute)
{
    const EvaluationCase& c = GetParam();
    constexpr uint32_t kDestination = 50; // a global destination
    constexpr uint32_t kSource = 7;       // macro 2, global
    matrix->SetSourceBipolar(kSource, c.bipolar);
    matrix->SetPlainValue(kMaxBase + Route(kDestination, kSource), c.maxRange);
    matrix->SetPlainValue(kMinBase + Route(kDestination, kSource), c.minRange);
    matrix->SetPlainValue(kCurveBase + Route(kDestination, kSource), c.curve);
    matrix->SetPlainValue(Route(kDestination, kSource), c.amount);
    matrix->SetGlobalSourceValue(kSource, c.source);
    RunBlock();
    EXPECT_NEAR(GlobalValue(kDestination), c.expected, 1e-6f) << c.name;
    EXPECT_NEAR(matrix->GetReferenceValue(kDestination), c.expected, 1e-6f) << c.name;
}

const float kCurve3 = (Norvane::dsp::FastExp(3.0f * 0.5f) - 1.0f) / (Norvane::dsp::FastExp(3.0f) - 1.0f);

INSTANTIATE_TEST_SUITE_P(
    Cases, RouteEvaluationTest,
    ::testing::Values(EvaluationCase{"plain", 0.25f, 0.8f, 0.0f, 1.0f, 0.0f, false, 0.2f},
                      EvaluationCase{"below the range", 0.25f, 1.0f, 0.5f, 1.0f, 0.0f, false, 0.0f},
                      EvaluationCase{"stretched", 0.75f, 1.0f, 0.5f, 1.0f, 0.0f, false, 0.5f},
                      EvaluationCase{"clamped above with a range", 1.5f, 1.0f, 0.0f, 0.5f, 0.0f, false, 1.0f},
                      EvaluationCase{"clamped below with a curve", -0.5f, 1.0f, 0.0f, 1.0f, 3.0f, false, 0.0f},
                      EvaluationCase{"curve", 0.5f, -0.5f, 0.0f, 1.0f, 3.0f, false, -0.5f * kCurve3},
                      EvaluationCase{"step at equal bounds", 0.5f, 1.0f, 0.4f, 0.4f, 0.0f, false, 1.0f},
                      EvaluationCase{"inverted bounds below min", 0.5f, 1.0f, 0.6f, 0.2f, 0.0f, false, 0.0f},
                      EvaluationCase{"inverted bounds above min", 0.7f, 1.0f, 0.6f, 0.2f, 0.0f, false, 1.0f},
                      EvaluationCase{"bipolar raw at -1", -1.0f, 0.5f, 0.0f, 1.0f, 0.0f, true, -0.5f},
                      EvaluationCase{"bipolar through a range", -1.0f, 0.5f, 0.0f, 0.9f, 0.0f, true, -0.5f},
                      EvaluationCase{"bipolar zero through a range", 0.0f, 0.5f, 0.0f, 0.9f, 0.0f, true,
                                     0.5f * (2.0f * (0.5f / 0.9f) - 1.0f)}));

TEST_F(ModulationsManagerTest, DestinationSumsItsRoutes)
{
    matrix->SetVoiceActive(2, true);
    SetAmount(15, 1, 0.5f);
    SetAmount(15, 2, -0.25f);
    SetAmount(15, 6, 1.0f);
    matrix->SetVoiceSourceValue(2, 1, 0.4f);
    matrix->SetVoiceSourceValue(2, 2, 0.8f);
    matrix->SetGlobalSourceValue(6, 0.1f);
    RunBlock();
    EXPECT_FLOAT_EQ(VoiceValue(2, 15), 0.5f * 0.4f - 0.25f * 0.8f + 0.1f);
    EXPECT_EQ(VoiceValue(3, 15), 0.0f); // voice 3 does not play
}

TEST_F(ModulationsManagerTest, SwitchedOffVoiceReadsZero)
{
    matrix->SetVoiceActive(1, true);
    matrix->SetVoiceActive(4, true);
    matrix->SetReferenceVoice(4);
    for (uint32_t d = 0; d < 26; ++d)
        SetAmount(d, 2, 1.0f);
    for (uint32_t v : {1u, 4u})
        for (uint32_t s = 1; s <= 5; ++s)
            matrix->SetVoiceSourceValue(v, s, 0.6f);
    RunBlock();
    ASSERT_FLOAT_EQ(VoiceValue(1, 3), 0.6f);

    matrix->SetVoiceActive(1, false);
    for (uint32_t s = 1; s <= 5; ++s)
        EXPECT_EQ(matrix->GetVoiceSourceBuffer(1, s).mValues[0], 0.0f);
    for (uint32_t d = 0; d < 157; ++d)
    {
        if (!matrix->GetGlobalDestinations().Contains(d))
        {
            EXPECT_EQ(VoiceValue(1, d), 0.0f) << d;
        }
    }
    EXPECT_EQ(VoiceMarker(1, 3), ModuleParam::kModulationMarker); // markers stay
    EXPECT_FLOAT_EQ(VoiceValue(4, 3), 0.6f);                      // the other voice keeps its values

    // Switched back on: computed at once from its (now zero) sources.
    matrix->SetVoiceSourceValue(1, 2, 0.3f);
    matrix->SetVoiceActive(1, true);
    EXPECT_FLOAT_EQ(VoiceValue(1, 3), 0.3f);
}

TEST_F(ModulationsManagerTest, GlobalDestinationsFollowTheReferenceVoiceOrTheChannelValue)
{
    constexpr uint32_t kGlobal = 40;
    SetAmount(kGlobal, 2, 1.0f); // velocity
    SetAmount(kGlobal, 4, 0.5f); // aftertouch
    matrix->SetVoiceActive(0, true);
    matrix->SetVoiceActive(1, true);
    matrix->SetVoiceSourceValue(0, 2, 0.2f);
    matrix->SetVoiceSourceValue(1, 2, 0.9f);
    matrix->SetVoiceSourceValue(1, 4, 1.0f); // per voice aftertouch: not read by global destinations
    matrix->SetGlobalSourceValue(4, 0.4f);   // channel aftertouch
    matrix->SetReferenceVoice(0);
    RunBlock();
    EXPECT_FLOAT_EQ(GlobalValue(kGlobal), 0.2f + 0.5f * 0.4f);

    matrix->SetReferenceVoice(1);
    EXPECT_FLOAT_EQ(GlobalValue(kGlobal), 0.9f + 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(matrix->GetReferenceValue(kGlobal), 0.9f + 0.5f * 0.4f);
}

TEST_F(ModulationsManagerTest, ReferenceValuesWithoutAReferenceVoiceUseGlobalSources)
{
    SetAmount(21, 0, 0.5f); // per-voice destination from the (global) mod wheel
    matrix->SetGlobalSourceValue(0, 0.8f);
    RunBlock();
    EXPECT_FLOAT_EQ(matrix->GetReferenceValue(21), 0.4f);
    matrix->SetVoiceActive(3, true);
    matrix->SetReferenceVoice(3);
    EXPECT_FLOAT_EQ(matrix->GetReferenceValue(21), 0.4f);
    EXPECT_FLOAT_EQ(VoiceValue(3, 21), 0.4f);
}

TEST_F(ModulationsManagerTest, OnlyChangedSourcesAndDirtyDestinationsAreEvaluated)
{
    matrix->SetVoiceActive(0, true);
    SetAmount(5, 6, 1.0f);
    RunBlock();
    ASSERT_EQ(VoiceValue(0, 5), 0.0f);

    // A value written without the changed bit is not picked up...
    *matrix->GetSourceBuffer(6).mValues = 0.7f;
    RunBlock();
    EXPECT_EQ(VoiceValue(0, 5), 0.0f);
    // ...until the block length changes, which recomputes everything.
    RunBlock(40);
    EXPECT_FLOAT_EQ(VoiceValue(0, 5), 0.7f);

    // The modulator slots are evaluated every block.
    SetAmount(6, 10, 1.0f);
    RunBlock(40);
    *matrix->GetSourceBuffer(10).mValues = 0.3f;
    RunBlock(40);
    EXPECT_FLOAT_EQ(VoiceValue(0, 6), 0.3f);

    // UpdateSources evaluates the sources the caller wrote at once.
    matrix->SetGlobalSourceValue(6, 0.1f);
    matrix->UpdateSources(1u << 6, 40);
    EXPECT_FLOAT_EQ(VoiceValue(0, 5), 0.1f);
    EXPECT_EQ(matrix->GetChangedSources() & (1u << 6), 0u);
}

TEST_F(ModulationsManagerTest, SourceMadeGlobalIsReadByEveryVoice)
{
    matrix->SetVoiceActive(0, true);
    matrix->SetVoiceActive(1, true);
    SetAmount(12, 11, 1.0f);
    matrix->SetSourceGlobal(11, false); // slot 2 becomes polyphonic
    matrix->SetVoiceSourceValue(0, 11, 0.25f);
    matrix->SetVoiceSourceValue(1, 11, 0.75f);
    RunBlock();
    EXPECT_FLOAT_EQ(VoiceValue(0, 12), 0.25f);
    EXPECT_FLOAT_EQ(VoiceValue(1, 12), 0.75f);

    matrix->SetSourceGlobal(11, true);
    matrix->SetGlobalSourceValue(11, 0.5f);
    RunBlock();
    EXPECT_FLOAT_EQ(VoiceValue(0, 12), 0.5f);
    EXPECT_FLOAT_EQ(VoiceValue(1, 12), 0.5f);
}

} // namespace
