// Tests of the effect section: its parameter space, the enable switch, serial and parallel routing,
// the slot order (fade, reorder, validation of the order data) and the slot modulation routing.
// Slots of type 0 pass audio through; a "silencer" slot (bypassed, no copy, no crossfade) outputs
// silence; sends use delays, compared with each other so that the delay's own sound cancels out.
#include "engine/effects/section/FX9Container.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Norvane::Processor {
namespace {

using Norvane::dsp::testing::BlockRunner;
using Section = FX9Container<1, 1>;

constexpr float kSampleRate = 48000.0f;
constexpr uint32_t kBlock = 48;  // 1 ms

std::string NameOf(Norvane::dsp::Module& module, uint32_t index)
{
    char text[256];
    Norvane::dsp::ParamNameBuffer buffer(text, sizeof(text), 1);
    module.GetParameterName(index, buffer);
    return std::string(buffer.View());
}

uint32_t SlotId(uint32_t slot, uint32_t slotLocal)
{
    return Section::kChildOffsets[slot] + slotLocal;
}

class FX9ContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Norvane::engine::BuildEngineTables());
        mSection = std::make_unique<Section>();
    }

    void SetOwn(uint32_t own, float plain) { mSection->SetPlainValue(Section::OwnId(own), plain); }
    void SetSlotOwn(uint32_t slot, uint32_t own, float plain)
    {
        mSection->SetPlainValue(SlotId(slot, FXVariant::OwnId(own)), plain);
    }
    void MakeSilencer(uint32_t slot)
    {
        SetSlotOwn(slot, FXVariant::kBypass, 1.0f);
        SetSlotOwn(slot, FXVariant::kCopyOnBypass, 0.0f);
        SetSlotOwn(slot, FXVariant::kCrossfadeOnBypass, 0.0f);
    }
    void MakeDelaySend(uint32_t slot, float levelDb)
    {
        SetSlotOwn(slot, FXVariant::kModuleType, FXVariant::kDelay);
        SetSlotOwn(slot, FXVariant::kRoutingMode, 1.0f);
        SetSlotOwn(slot, FXVariant::kSendLevel, levelDb);
    }
    void Prepare() { mSection->Prepare(kSampleRate, kBlock); }

    /// Runs blocks of a constant stereo input; returns the left output.
    std::vector<float> RunConstant(uint32_t blocks, float left = 1.0f, float right = -0.5f)
    {
        std::vector<float> out;
        for (uint32_t b = 0; b < blocks; ++b)
        {
            mRunner.Fill(0, left);
            mRunner.Fill(1, right);
            EXPECT_TRUE(mRunner.Run(*mSection));
            out.insert(out.end(), mRunner.Out(0), mRunner.Out(0) + kBlock);
        }
        return out;
    }

    /// Runs blocks with an impulse at sample 5 of the first; returns the left output.
    std::vector<float> RunImpulse(uint32_t blocks)
    {
        std::vector<float> out;
        for (uint32_t b = 0; b < blocks; ++b)
        {
            mRunner.Fill(0, 0.0f);
            mRunner.Fill(1, 0.0f);
            if (b == 0)
                mRunner.In(0)[5] = mRunner.In(1)[5] = 1.0f;
            mRunner.Run(*mSection);
            out.insert(out.end(), mRunner.Out(0), mRunner.Out(0) + kBlock);
        }
        return out;
    }

    std::unique_ptr<Section> mSection;
    BlockRunner mRunner{Section::kNumSectionInputs, 2, kBlock};
};

TEST_F(FX9ContainerTest, ParameterSpaceAndNewSection)
{
    EXPECT_EQ(Section::kNumParams, 2241u);
    const std::pair<uint32_t, const char*> names[] = {
        {542, "FX1_ModuleType"},
        {547, "FX1_Dry_Wet"},
        {2235, "FX4_Dry_Wet_Internal"},
        {2236, "FX_Routing"},
        {2237, "FX_Enable"},
        {2238, "__FX_InGainCompensated"},
        {2239, "FX_Bus1_Volume"},
        {2240, "FX_Bus2_Volume"},
        {578, "FX2_Delay_DelayTimeMs"},
        {408, "FX1_Distortion_Waveshaper_Drive"},
        {1, "FX1_Reverb_Predelay"},
        {505, "FX1_FlangerBelLite_Stereo Input Mix"},
        {66, "FX1_OctaverDelay_PitchShiftDelay2_PitchShift"},
        {3 * 559 + 558, "FX4_Dry_Wet_Internal"}};
    for (const auto& [id, name] : names)
        EXPECT_EQ(NameOf(*mSection, id), name) << "id " << id;

    EXPECT_EQ(mSection->GetNormalizedValue(Section::OwnId(Section::kEnable)), 0.0f);
    EXPECT_EQ(mSection->GetOwnParam(Section::kInGainCompensated).GetPlain(), 0.0f);
    EXPECT_FLOAT_EQ(mSection->GetNormalizedValue(Section::OwnId(Section::kInGainCompensated)), 0.5f);
    EXPECT_FLOAT_EQ(mSection->GetOwnParam(Section::kBus1Volume).GetPlain(), 0.0f);
    EXPECT_FLOAT_EQ(mSection->GetOwnParam(Section::kBus2Volume).GetPlain(), 0.0f);
    const FXSlotBus::Order identity = {0, 1, 2, 3};
    EXPECT_EQ(mSection->GetOrder(), identity);
}

TEST_F(FX9ContainerTest, DisabledSectionPassesTheInputBitForBit)
{
    SetSlotOwn(0, FXVariant::kModuleType, FXVariant::kReverb);
    SetOwn(Section::kInGainCompensated, 17.0f);
    Prepare();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-1.5f, 1.5f);
    for (uint32_t b = 0; b < 20; ++b)
    {
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < kBlock; ++i)
                mRunner.In(c)[i] = b == 3 && i == 7 ? 1.0e-39f : sample(random);
        mRunner.Run(*mSection);
        for (uint32_t c = 0; c < 2; ++c)
            ASSERT_EQ(std::memcmp(mRunner.Out(c), mRunner.In(c), kBlock * sizeof(float)), 0) << "block " << b;
    }
}

TEST_F(FX9ContainerTest, SerialEmptySlotsReturnTheInputAtAnyInputGain)
{
    for (const float gainDb : {-40.0f, -13.3f, 0.0f, 6.0f, 17.7f, 40.0f})
    {
        mSection = std::make_unique<Section>();
        SetOwn(Section::kEnable, 1.0f);
        SetOwn(Section::kInGainCompensated, gainDb);
        Prepare();
        const std::vector<float> left = RunConstant(3, 0.75f, -0.25f);
        for (const float value : left)
            ASSERT_NEAR(value, 0.75f, 0.75f * 2e-6f) << gainDb;
        EXPECT_NEAR(mRunner.Out(1)[kBlock - 1], -0.25f, 0.25f * 2e-6f) << gainDb;
    }
}

TEST_F(FX9ContainerTest, ParallelRoutingSumsTwoBuses)
{
    // out = b1 (FX2 after FX1) + b2 (FX4 after FX3) applied to g x in, bi = 0.5 x 10^(Vi/20) / g.
    const float bus1Db = -6.0f;
    const float bus2Db = 3.0f;
    const float b1 = 0.5f * std::pow(10.0f, bus1Db / 20.0f);
    const float b2 = 0.5f * std::pow(10.0f, bus2Db / 20.0f);
    struct Case
    {
        int silencedSlot;  // -1: none
        float expected;
    };
    const Case cases[] = {{-1, b1 + b2}, {0, b2}, {1, b2}, {2, b1}, {3, b1}};
    for (const Case& c : cases)
    {
        mSection = std::make_unique<Section>();
        SetOwn(Section::kEnable, 1.0f);
        SetOwn(Section::kRouting, 1.0f);
        SetOwn(Section::kInGainCompensated, 12.0f);
        SetOwn(Section::kBus1Volume, bus1Db);
        SetOwn(Section::kBus2Volume, bus2Db);
        if (c.silencedSlot >= 0)
            MakeSilencer(static_cast<uint32_t>(c.silencedSlot));
        Prepare();
        const std::vector<float> left = RunConstant(2);
        for (const float value : left)
            ASSERT_NEAR(value, c.expected, 1e-5f) << "silenced " << c.silencedSlot;
    }
}

TEST_F(FX9ContainerTest, ParallelBusAtMinus80DecibelsStillAdds)
{
    SetOwn(Section::kEnable, 1.0f);
    SetOwn(Section::kRouting, 1.0f);
    SetOwn(Section::kBus2Volume, -80.0f);
    MakeSilencer(0);
    Prepare();
    const std::vector<float> left = RunConstant(2);
    EXPECT_NEAR(left.back(), 0.5e-4f, 1e-9f);
}

TEST_F(FX9ContainerTest, ParallelBusVolumeGlidesOverFiveMilliseconds)
{
    SetOwn(Section::kEnable, 1.0f);
    SetOwn(Section::kRouting, 1.0f);
    MakeSilencer(2);
    Prepare();
    RunConstant(2);
    SetOwn(Section::kBus1Volume, 20.0f * std::log10(0.5f));  // bus 1: 0.5 -> 0.25
    const std::vector<float> left = RunConstant(20);
    EXPECT_GT(left[0], 0.49f);
    const uint32_t fiveMs = static_cast<uint32_t>(0.005f * kSampleRate);
    // A one-pole of 5 ms covers all but e^-5 of the step in 5 ms.
    EXPECT_NEAR(left[fiveMs - 1], 0.25f + 0.25f * std::exp(-5.0f), 2e-4f);
    EXPECT_NEAR(left.back(), 0.25f, 1e-5f);
}

TEST_F(FX9ContainerTest, OrderChangeWhileRunningFadesOutReordersAndFadesIn)
{
    SetOwn(Section::kEnable, 1.0f);
    Prepare();
    RunConstant(2);
    const uint8_t order[4] = {2, 0, 3, 1};
    mSection->SetOrder(order, 4);
    EXPECT_TRUE(mSection->IsOrderPending());
    const uint32_t fade = static_cast<uint32_t>(0.005f * kSampleRate);  // 240 samples, 5 blocks
    const std::vector<float> fadeOut = RunConstant(fade / kBlock);
    for (uint32_t i = 0; i < fade; ++i)
        ASSERT_NEAR(fadeOut[i], 1.0f - static_cast<float>(i + 1) / fade, 1e-5f) << i;
    EXPECT_TRUE(mSection->IsOrderPending());

    // The next block still runs the old order, then switches, clears every slot and fades in.
    const std::vector<float> switchBlock = RunConstant(1);
    const FXSlotBus::Order expected = {2, 0, 3, 1};
    EXPECT_EQ(mSection->GetOrder(), expected);
    EXPECT_FALSE(mSection->IsOrderPending());
    for (uint32_t slot = 0; slot < 4; ++slot)
        EXPECT_TRUE(mSection->GetSlot(slot).IsFirstBlock()) << "slot " << slot << " was reset";
    const std::vector<float> fadeIn = RunConstant(fade / kBlock);
    for (uint32_t i = 0; i < kBlock; ++i)
        ASSERT_NEAR(switchBlock[i], static_cast<float>(i + 1) / fade, 1e-5f) << i;
    for (uint32_t i = 0; i + kBlock < fade; ++i)
        ASSERT_NEAR(fadeIn[i], static_cast<float>(i + kBlock + 1) / fade, 1e-5f) << i;
    EXPECT_EQ(fadeIn.back(), 1.0f);
}

TEST_F(FX9ContainerTest, NewOrderRunsThirdSlotFirstAndSecondSlotLast)
{
    // FX2 silences the chain; FX1, FX3, FX4 are identical delay sends at 0.1, 0.5 and 0.25. A send
    // hears the chain only before FX2: in the order 0, 1, 2, 3 only FX1 does (0.1), in the order
    // 2, 0, 3, 1 all three do (0.85), so the second output is 8.5 times the first, sample by sample.
    std::vector<float> outputs[2];
    const uint8_t orders[2][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}};
    for (uint32_t run = 0; run < 2; ++run)
    {
        mSection = std::make_unique<Section>();
        SetOwn(Section::kEnable, 1.0f);
        MakeDelaySend(0, -20.0f);
        MakeSilencer(1);
        MakeDelaySend(2, 20.0f * std::log10(0.5f));
        MakeDelaySend(3, 20.0f * std::log10(0.25f));
        Prepare();
        mSection->SetOrder(orders[run], 4);  // before the first block: applies at once, no fade
        EXPECT_FALSE(mSection->IsOrderPending());
        outputs[run] = RunImpulse(200);
    }
    double energy = 0.0;
    for (std::size_t i = 0; i < outputs[0].size(); ++i)
    {
        // The delays' filters leave rounding noise of the impulse's peak in their tails.
        ASSERT_NEAR(outputs[1][i], 8.5f * outputs[0][i], 5e-5f) << i;
        energy += std::fabs(outputs[1][i]);
    }
    EXPECT_GT(energy, 0.5);  // the sends were heard
}

TEST_F(FX9ContainerTest, OrderDataIsValidated)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool nullData;
        bool pending;     // the order becomes pending
        bool fades;       // and starts the 5 ms fade-out
        FXSlotBus::Order applied;
    };
    const Case cases[] = {
        {"slot index out of range", {7, 0, 1, 2}, false, false, false, {0, 1, 2, 3}},
        {"index 4", {0, 1, 2, 4}, false, false, false, {0, 1, 2, 3}},
        {"three bytes", {3, 2, 1}, false, false, false, {0, 1, 2, 3}},
        {"no data", {}, true, false, false, {0, 1, 2, 3}},
        {"repeated index", {1, 1, 2, 3}, false, true, false, {0, 1, 2, 3}},
        {"longer string", {3, 2, 1, 0, 9}, false, true, true, {3, 2, 1, 0}},
    };
    for (const Case& c : cases)
    {
        mSection = std::make_unique<Section>();
        SetOwn(Section::kEnable, 1.0f);
        Prepare();
        const uint8_t start[4] = {1, 0, 3, 2};
        mSection->SetOrder(start, 4);
        RunConstant(1);
        mSection->SetOrder(c.nullData ? nullptr : c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        EXPECT_EQ(mSection->IsOrderPending(), c.pending) << c.what;
        EXPECT_EQ(!mSection->GetOrderFade().IsSettled(), c.fades) << c.what;
        RunConstant(8);
        const FXSlotBus::Order kept = {1, 0, 3, 2};
        EXPECT_EQ(mSection->GetOrder(), c.pending ? c.applied : kept) << c.what;
    }
}

TEST_F(FX9ContainerTest, SlotModulationReachesTheSelectedTypeInputs)
{
    SetOwn(Section::kEnable, 1.0f);
    SetSlotOwn(2, FXVariant::kModuleType, FXVariant::kChorus);
    SetSlotOwn(1, FXVariant::kModuleType, FXVariant::kStereoPan);
    Prepare();
    RunConstant(1);
    float* in[Section::kNumSectionInputs];
    for (uint32_t i = 0; i < Section::kNumSectionInputs; ++i)
        in[i] = mRunner.In(i);
    // Slot 2's chorus: side = input 4, m1 = input 23, m0 = input 22; its send level input is 4 too.
    const auto& chorus = mSection->GetSlotInputs(2);
    EXPECT_EQ(chorus[37], in[4]);
    EXPECT_EQ(chorus[38], in[6 + 16 + 1]);
    EXPECT_EQ(chorus[39], in[6 + 16]);
    EXPECT_EQ(chorus[FXVariant::kSendLevelInput], in[4]);
    // Slot 1's stereo panner: its first extra input is a modulation channel, not the side channel.
    const auto& panner = mSection->GetSlotInputs(1);
    EXPECT_EQ(panner[90], in[6 + 8]);
    EXPECT_EQ(panner[91], in[3]);
    // Entries of types that are not selected stay null.
    EXPECT_EQ(chorus[3], nullptr);
    // The delay of a vibrato section feeds its first modulation to the vibrato input.
    Section vibrato(true);
    Norvane::dsp::ProcessContext context = mRunner.Context();
    vibrato.RouteSlotModulation(context, 0, FXVariant::kDelay);
    EXPECT_EQ(vibrato.GetSlotInputs(0)[13], nullptr);
    EXPECT_EQ(vibrato.GetSlotInputs(0)[19], in[6]);
    mSection->RouteSlotModulation(context, 0, FXVariant::kDelay);
    EXPECT_EQ(mSection->GetSlotInputs(0)[13], in[6]);
    EXPECT_EQ(mSection->GetSlotInputs(0)[19], nullptr);
}

TEST_F(FX9ContainerTest, SwitchingOffClearsEverySlot)
{
    SetOwn(Section::kEnable, 1.0f);
    Prepare();
    RunConstant(2);
    for (uint32_t slot = 0; slot < 4; ++slot)
        EXPECT_FALSE(mSection->GetSlot(slot).IsFirstBlock());
    SetOwn(Section::kEnable, 0.0f);
    RunConstant(1);
    for (uint32_t slot = 0; slot < 4; ++slot)
        EXPECT_TRUE(mSection->GetSlot(slot).IsFirstBlock()) << "slot " << slot;
}

} // namespace
} // namespace Norvane::Processor
