// Tests of one effect slot: its parameter layout, the tempo-sync switches, the linked slot dry/wet,
// send mode, the bypass crossfade and the type-change fade, measured on the slot's audio output.
// The effect types still pass audio through unchanged, which the tests rely on: a slot running
// any type outputs its (send-scaled) input.
#include "engine/effects/section/FXVariant.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace Norvane::Processor {
namespace {

using Norvane::dsp::testing::BlockRunner;

constexpr float kSampleRate = 48000.0f;
constexpr uint32_t kBlock = 48;  // 1 ms

std::string NameOf(Norvane::dsp::Module& module, uint32_t index)
{
    char text[256];
    Norvane::dsp::ParamNameBuffer buffer(text, sizeof(text), 1);
    module.GetParameterName(index, buffer);
    return std::string(buffer.View());
}

class FXVariantTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Norvane::engine::BuildEngineTables());
        mSlot = std::make_unique<FXVariant>("FX1");
    }

    void Prepare()
    {
        mSlot->Prepare(kSampleRate, kBlock);
        mRunner.Fill(0, 1.0f);
        mRunner.Fill(1, -0.5f);
    }

    void SetOwnPlain(uint32_t own, float value) { mSlot->SetPlainValue(FXVariant::OwnId(own), value); }

    /// Runs `blocks` blocks of a constant input (1 left, -0.5 right); returns the left output.
    std::vector<float> RunLeft(uint32_t blocks)
    {
        std::vector<float> left;
        for (uint32_t b = 0; b < blocks; ++b)
        {
            mRunner.Run(*mSlot);
            left.insert(left.end(), mRunner.Out(0), mRunner.Out(0) + kBlock);
        }
        return left;
    }

    std::unique_ptr<FXVariant> mSlot;
    BlockRunner mRunner{FXVariant::kNumInputs, 2, kBlock};
};

TEST_F(FXVariantTest, ParameterLayoutAndNames)
{
    EXPECT_EQ(FXVariant::kNumParams, 559u);
    const std::pair<uint32_t, const char*> names[] = {
        {0, "FX1_BypassUselessParam"},
        {1, "FX1_Reverb_Predelay"},
        {19, "FX1_Delay_DelayTimeMs"},
        {32, "FX1_TapeEcho_InputVolume"},
        {66, "FX1_OctaverDelay_PitchShiftDelay2_PitchShift"},
        {80, "FX1_OctaverDelay_DryWet"},
        {146, "FX1_Flanger_Chorus_DryWet"},
        {164, "FX1_Phaser_LFO_Mode"},
        {209, "FX1_Compressor_OutGainReduction"},
        {226, "FX1_MultibandCompressor_CompressorLow_OutputGain"},
        {310, "FX1_BitCrusher_Wet"},
        {338, "FX1_MultiModeFilter_Wet"},
        {345, "FX1_ParamEq_Scale"},
        {402, "FX1_StereoPan_Amount"},
        {408, "FX1_Distortion_Waveshaper_Drive"},
        {448, "FX1_Distortion_InternalDistoType"},
        {452, "FX1_Distortion_Filter_Stereo"},
        {464, "FX1_Distortion_DryWet"},
        {505, "FX1_FlangerBelLite_Stereo Input Mix"},
        {511, "FX1_SuperUnison_Wet"},
        {532, "FX1_TranceGate_DryWet"},
        {542, "FX1_ModuleType"},
        {546, "FX1_FadeOnModuleChange"},
        {547, "FX1_Dry_Wet"},
        {548, "FX1_StereoPan_LFOSimple_RateType"},
        {556, "FX1_RoutingMode"},
        {557, "FX1_SendLevel"},
        {558, "FX1_Dry_Wet_Internal"}};
    for (const auto& [id, name] : names)
        EXPECT_EQ(NameOf(*mSlot, id), name) << "id " << id;
    // Every effect type starts where the type table puts it.
    const uint32_t firstIds[] = {0, 1, 19, 32, 46, 93, 109, 146, 164, 196, 219, 310, 326, 344, 372, 408, 472, 506, 515, 542};
    for (uint32_t type = 0; type <= FXVariant::kNumTypes; ++type)
        EXPECT_EQ(FXVariant::kChildOffsets[type], firstIds[type]) << "type " << type;
    // The variant's inputs: 2 shared, then each type's run, 111 in all; the trance gate's run ends at 110.
    EXPECT_EQ(mSlot->GetRequiredInputs(), 111u);
    EXPECT_EQ(mSlot->GetRunStart(FXVariant::kReverb), 3u);
    EXPECT_EQ(mSlot->GetRunStart(FXVariant::kStereoPan), 90u);
    EXPECT_EQ(mSlot->GetRunStart(FXVariant::kTranceGate), 107u);
}

TEST_F(FXVariantTest, ConstructionDefaults)
{
    EXPECT_EQ(mSlot->GetNormalizedValue(FXVariant::OwnId(FXVariant::kCopyOnBypass)), 1.0f);
    EXPECT_EQ(mSlot->GetNormalizedValue(FXVariant::OwnId(FXVariant::kCrossfadeOnBypass)), 1.0f);
    EXPECT_EQ(mSlot->GetNormalizedValue(FXVariant::OwnId(FXVariant::kSendLevel)), 0.0f);
    EXPECT_FLOAT_EQ(mSlot->GetChild<FXVariant::kDelay>().GetPlainValue(Norvane::dsp::Delay::kVibratoMaxAmount), 15.0f);
    EXPECT_FLOAT_EQ(mSlot->GetChild<FXVariant::kTapeEcho>().GetPlainValue(Norvane::dsp::SpaceEchoLite::kConfInGainCompensated),
                    -24.3f);
    EXPECT_FLOAT_EQ(mSlot->GetChild<FXVariant::kChorus>().GetPlainValue(Norvane::dsp::Chorus::kLPFfc), 10000.0f);
    // Re-declared ranges: the delay time is 2 .. 2000 ms exponential (curve 3).
    mSlot->SetNormalizedValue(FXVariant::FirstId(FXVariant::kDelay) + Norvane::dsp::Delay::kDelayTimeMs, 1.0f);
    EXPECT_FLOAT_EQ(mSlot->GetChild<FXVariant::kDelay>().GetPlainValue(Norvane::dsp::Delay::kDelayTimeMs), 2000.0f);
}

TEST_F(FXVariantTest, RateTypeSwitchesWriteSyncAndKind)
{
    Norvane::dsp::Delay& delay = mSlot->GetChild<FXVariant::kDelay>();
    struct Case
    {
        float normalized;
        float sync;
        float kind;
    };
    // 0 free, 1/3 straight, 2/3 triplet, 1 dotted; host values beyond 0 .. 1 clamp.
    const Case cases[] = {{0.0f, 0, 0}, {0.34f, 1, 0}, {2.0f / 3.0f, 1, 1}, {1.0f, 1, 2}, {1.5f, 1, 2}, {-0.2f, 0, 0}};
    for (const Case& c : cases)
    {
        mSlot->SetNormalizedValue(FXVariant::OwnId(FXVariant::kDelayRateType), c.normalized);
        EXPECT_EQ(delay.GetPlainValue(Norvane::dsp::Delay::kMidiSync), c.sync) << c.normalized;
        EXPECT_EQ(delay.GetPlainValue(Norvane::dsp::Delay::kRateSyncedType), c.kind) << c.normalized;
    }
    const uint32_t gateRateType = FXVariant::FirstId(FXVariant::kTranceGate) + Norvane::dsp::IGenerator::kRateSyncedType;
    mSlot->SetNormalizedValue(FXVariant::OwnId(FXVariant::kTranceGateRateType), 0.0f);
    EXPECT_EQ(mSlot->GetChild<FXVariant::kTranceGate>().GetChild<0>().GetPlainValue(Norvane::dsp::IGenerator::kRateSyncedType),
              1.0f);
    mSlot->SetNormalizedValue(FXVariant::OwnId(FXVariant::kTranceGateRateType), 1.0f);
    EXPECT_EQ(mSlot->GetNormalizedValue(gateRateType), 1.0f);  // 4 of 0 .. 4
    // A plain value stored into a rate type does not reach the effect.
    mSlot->SetNormalizedValue(FXVariant::OwnId(FXVariant::kDelayRateType), 1.0f);
    mSlot->SetPlainValue(FXVariant::OwnId(FXVariant::kDelayRateType), 0.0f);
    EXPECT_EQ(delay.GetPlainValue(Norvane::dsp::Delay::kMidiSync), 1.0f);
}

TEST_F(FXVariantTest, SlotDryWetReachesEveryMixParameter)
{
    Prepare();
    mSlot->SetNormalizedValue(FXVariant::OwnId(FXVariant::kDryWet), 0.3f);
    RunLeft(1);
    const auto& links = mSlot->GetParamLinks(FXVariant::kDryWetInternal);
    ASSERT_EQ(links.size(), 18u);
    const uint32_t mixIds[] = {16, 21, 80, 36, 93, 135, 146, 189, 197, 303, 310, 338, 345, 402, 464, 497, 511, 532};
    for (uint32_t k = 0; k < 18; ++k)
    {
        EXPECT_EQ(links[k], mixIds[k]);
        EXPECT_NEAR(mSlot->GetNormalizedValue(mixIds[k]), 0.3f, 1e-6f) << NameOf(*mSlot, mixIds[k]);
    }
}

TEST_F(FXVariantTest, SendModeScalesTheInputAndRunsFullyWet)
{
    // Two delay slots in send mode, one at -6 dB and one at 0 dB, hear the same impulse: the delay is
    // linear, so the first slot's output is exactly half the second's whatever the delay does.
    FXVariant reference("FX2");
    for (FXVariant* slot : {mSlot.get(), &reference})
    {
        slot->SetPlainValue(FXVariant::OwnId(FXVariant::kModuleType), FXVariant::kDelay);
        slot->SetPlainValue(FXVariant::OwnId(FXVariant::kRoutingMode), 1.0f);
        slot->SetPlainValue(FXVariant::OwnId(FXVariant::kDryWet), 0.2f);
        slot->SetPlainValue(FXVariant::OwnId(FXVariant::kSendLevel), 0.0f);
        slot->Prepare(kSampleRate, kBlock);
    }
    SetOwnPlain(FXVariant::kSendLevel, 20.0f * std::log10(0.5f));
    BlockRunner referenceRunner(FXVariant::kNumInputs, 2, kBlock);
    double scaled = 0.0;
    double full = 0.0;
    for (uint32_t b = 0; b < 120; ++b)
    {
        for (BlockRunner* runner : {&mRunner, &referenceRunner})
        {
            runner->Fill(0, 0.0f);
            runner->Fill(1, 0.0f);
            if (b == 0)
                runner->In(0)[3] = runner->In(1)[3] = 1.0f;
        }
        mRunner.Run(*mSlot);
        referenceRunner.Run(reference);
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < kBlock; ++i)
            {
                ASSERT_NEAR(mRunner.Out(c)[i], 0.5f * referenceRunner.Out(c)[i], 1e-6f);
                scaled += std::fabs(mRunner.Out(c)[i]);
                full += std::fabs(referenceRunner.Out(c)[i]);
            }
    }
    EXPECT_GT(full, 0.5);  // the impulse came through
    EXPECT_NEAR(scaled / full, 0.5, 1e-5);
    EXPECT_TRUE(mSlot->IsSendMode());
    EXPECT_TRUE(mSlot->IsSendActive());
    EXPECT_NEAR(mSlot->GetSendGain().GetCurrent(), 0.5f, 1e-6f);
    EXPECT_EQ(mSlot->GetNormalizedValue(FXVariant::FirstId(FXVariant::kDelay) + Norvane::dsp::Delay::kWet), 1.0f);

    // A chorus cannot send: the same settings leave it an insert whose mix follows "Dry_Wet", and
    // the send gain glides back to 1 with its one-pole.
    mSlot->SetPlainValue(FXVariant::OwnId(FXVariant::kModuleType), FXVariant::kChorus);
    RunLeft(1);
    EXPECT_FALSE(mSlot->IsSendMode());
    EXPECT_NEAR(mSlot->GetNormalizedValue(FXVariant::FirstId(FXVariant::kChorus) + Norvane::dsp::Chorus::kDryWet), 0.2f, 1e-6f);
    EXPECT_GT(mSlot->GetSendGain().GetCurrent(), 0.5f);
    RunLeft(40);
    EXPECT_NEAR(mSlot->GetSendGain().GetCurrent(), 1.0f, 1e-4f);
}

TEST_F(FXVariantTest, BypassFadesLinearlyOver50Milliseconds)
{
    // Without copy the bypass crossfade is the gain ramp itself: from the effect to silence.
    SetOwnPlain(FXVariant::kCopyOnBypass, 0.0f);
    Prepare();
    RunLeft(2);
    SetOwnPlain(FXVariant::kBypass, 1.0f);
    const std::vector<float> left = RunLeft(60);
    const uint32_t rampLength = static_cast<uint32_t>(0.05f * kSampleRate);
    for (uint32_t i = 0; i < rampLength; i += 97)
        ASSERT_NEAR(left[i], 1.0f - static_cast<float>(i + 1) / rampLength, 1e-4f) << i;
    for (uint32_t i = rampLength; i < left.size(); ++i)
        ASSERT_EQ(left[i], 0.0f) << i;
    EXPECT_TRUE(mSlot->IsFullyBypassed());
}

TEST_F(FXVariantTest, BypassWithCopyCrossfadesToTheDryInput)
{
    // "ModuleType" beyond the types runs nothing and leaves the outputs as they are (zeroed here
    // before every block), so the crossfade runs from silence to the dry input.
    mSlot->SetPlainValue(FXVariant::OwnId(FXVariant::kModuleType), 40.0f);
    Prepare();
    SetOwnPlain(FXVariant::kBypass, 1.0f);
    std::vector<float> left;
    for (uint32_t b = 0; b < 60; ++b)
    {
        std::fill(mRunner.Out(0), mRunner.Out(0) + kBlock, 0.0f);
        mRunner.Run(*mSlot);
        left.insert(left.end(), mRunner.Out(0), mRunner.Out(0) + kBlock);
    }
    const uint32_t rampLength = static_cast<uint32_t>(0.05f * kSampleRate);
    for (uint32_t i = 0; i < rampLength; i += 101)
        ASSERT_NEAR(left[i], static_cast<float>(i + 1) / rampLength, 1e-4f) << i;
    EXPECT_EQ(left.back(), 1.0f);
}

TEST_F(FXVariantTest, TypeChangeFadesOutThenIn)
{
    // Type 0 passes its input; "ModuleType" 40 selects no type and leaves the outputs as they are
    // (zeroed before every block). 0 -> 40 fades the input out over 25 ms, 40 -> 0 fades it in over
    // 25 ms after 25 ms of the faded-out old type.
    SetOwnPlain(FXVariant::kFadeOnModuleChange, 1.0f);
    Prepare();
    const auto run = [this](uint32_t blocks) {
        std::vector<float> left;
        for (uint32_t b = 0; b < blocks; ++b)
        {
            std::fill(mRunner.Out(0), mRunner.Out(0) + kBlock, 0.0f);
            mRunner.Run(*mSlot);
            left.insert(left.end(), mRunner.Out(0), mRunner.Out(0) + kBlock);
        }
        return left;
    };
    run(3);
    const uint32_t fade = static_cast<uint32_t>(0.025f * kSampleRate);
    mSlot->SetPlainValue(FXVariant::OwnId(FXVariant::kModuleType), 40.0f);
    const std::vector<float> fadeOut = run(fade / kBlock);
    EXPECT_EQ(mSlot->GetActiveType(), 40u);  // switched when the gain reached 0
    for (uint32_t i = 0; i < fade; i += 53)
        ASSERT_NEAR(fadeOut[i], 1.0f - static_cast<float>(i + 1) / fade, 1e-4f) << i;
    run(fade / kBlock);  // the new "type" fades in: nothing to hear

    mSlot->SetPlainValue(FXVariant::OwnId(FXVariant::kModuleType), FXVariant::kEmpty);
    const std::vector<float> oldTypeOut = run(fade / kBlock);
    EXPECT_EQ(mSlot->GetActiveType(), static_cast<uint32_t>(FXVariant::kEmpty));
    const std::vector<float> fadeIn = run(fade / kBlock + 2);
    for (uint32_t i = 0; i < fade; i += 53)
    {
        ASSERT_EQ(oldTypeOut[i], 0.0f) << i;
        ASSERT_NEAR(fadeIn[i], static_cast<float>(i + 1) / fade, 1e-4f) << i;
    }
    EXPECT_EQ(fadeIn.back(), 1.0f);

    // Without the fade the new type is heard from the next block.
    SetOwnPlain(FXVariant::kFadeOnModuleChange, 0.0f);
    mSlot->SetPlainValue(FXVariant::OwnId(FXVariant::kModuleType), 40.0f);
    EXPECT_EQ(run(1).front(), 0.0f);
    EXPECT_EQ(mSlot->GetActiveType(), 40u);
}

TEST_F(FXVariantTest, ShortContextIsRefused)
{
    Prepare();
    mRunner.Context().mNumInputs = 110;
    std::fill(mRunner.Out(0), mRunner.Out(0) + kBlock, 7.0f);
    EXPECT_FALSE(mSlot->Process(mRunner.Context()));
    EXPECT_EQ(mRunner.Out(0)[0], 7.0f);
}

TEST_F(FXVariantTest, MonoOperationLeavesNoStaleRightChannel)
{
    // The right output buffer holds a previous block's data; an effect that writes only channel 0
    // must not let it through. Type 0 writes both, the preload gives the dry right channel anyway.
    Prepare();
    std::fill(mRunner.Out(1), mRunner.Out(1) + kBlock, 9.0f);
    mRunner.Run(*mSlot);
    EXPECT_EQ(mRunner.Out(1)[0], -0.5f);
}

TEST_F(FXVariantTest, GenericParametersFollowTheRunningType)
{
    mSlot->SetPlainValue(FXVariant::OwnId(FXVariant::kModuleType), FXVariant::kDelay);
    const uint32_t delay = FXVariant::FirstId(FXVariant::kDelay);
    mSlot->SetNormalizedValue(delay + Norvane::dsp::Delay::kDelayTimeMs, 0.25f);
    mSlot->SetNormalizedValue(delay + Norvane::dsp::Delay::kDelayTimeSynced, 0.75f);
    EXPECT_FLOAT_EQ(mSlot->GetGenericParameterValue(0), 0.25f);
    mSlot->SetNormalizedValue(delay + Norvane::dsp::Delay::kMidiSync, 1.0f);
    EXPECT_FLOAT_EQ(mSlot->GetGenericParameterValue(0), 0.75f);
    EXPECT_EQ(mSlot->GetGenericParameterValue(6), 0.0f);
    EXPECT_EQ(mSlot->GetGenericParameterValue(8), 0.0f);

    mSlot->SetPlainValue(FXVariant::OwnId(FXVariant::kModuleType), FXVariant::kMultibandCompressor);
    mSlot->SetNormalizedValue(226, 0.6f);  // "CompressorLow_OutputGain"
    EXPECT_FLOAT_EQ(mSlot->GetGenericParameterValue(4), 0.6f);
    mSlot->SetPlainValue(FXVariant::OwnId(FXVariant::kModuleType), FXVariant::kEmpty);
    for (uint32_t k = 0; k < FXVariant::kNumGenericParams; ++k)
        EXPECT_EQ(mSlot->GetGenericParameterValue(k), 0.0f);
}

TEST_F(FXVariantTest, StepIndicesStayInsideTheirLists)
{
    // Plain values from outside may lie beyond a stepped parameter's values; a list read through
    // them must not leave the list.
    const uint32_t distortion = FXVariant::FirstId(FXVariant::kDistortion);
    using Distortion = DistoContainer<DistoDefaultFilterModes>;
    EXPECT_EQ(Distortion::FilterModeOf(1.0f, 2.0f), 10);
    EXPECT_EQ(Distortion::FilterModeOf(7.0f, 99.0f), 11);
    EXPECT_EQ(Distortion::FilterModeOf(-3.0f, std::nanf("")), 1);
    EXPECT_EQ(DistoVariant::CurveOfType(15), 12);
    EXPECT_EQ(DistoVariant::CurveOfType(16), -1);
    EXPECT_EQ(DistoVariant::CurveOfType(0xFFFFFFFFu), -1);
    mSlot->SetPlainValue(distortion + Distortion::kNumChildParams + Distortion::kFilterSlope, 40.0f);
    mSlot->SetPlainValue(FXVariant::OwnId(FXVariant::kModuleType), FXVariant::kDistortion);
    mSlot->SetPlainValue(FXVariant::OwnId(FXVariant::kRoutingMode), 9.0f);
    Prepare();
    RunLeft(2);
    EXPECT_FALSE(mSlot->IsSendMode());
    mSlot->SetPlainValue(FXVariant::OwnId(FXVariant::kModuleType), -3.0f);
    EXPECT_EQ(mSlot->GetSelectedType(), FXVariant::kNoType);
    for (uint32_t k = 0; k < FXVariant::kNumGenericParams; ++k)
        EXPECT_EQ(mSlot->GetGenericParameterValue(k), 0.0f);
    EXPECT_EQ(mSlot->GetAmountValue(), mSlot->GetNormalizedValue(FXVariant::OwnId(FXVariant::kDryWet)));
}

TEST_F(FXVariantTest, BypassedCompressorReadingFallsBackToZero)
{
    mSlot->SetPlainValue(FXVariant::OwnId(FXVariant::kModuleType), FXVariant::kCompressor);
    Prepare();
    RunLeft(1);
    mSlot->SetNormalizedValue(209, 0.8f);
    SetOwnPlain(FXVariant::kBypass, 1.0f);
    RunLeft(49);
    EXPECT_FALSE(mSlot->IsFullyBypassed());
    RunLeft(2);
    EXPECT_TRUE(mSlot->IsFullyBypassed());
    EXPECT_EQ(mSlot->GetNormalizedValue(209), 0.0f);
}

} // namespace
} // namespace Norvane::Processor
