#include "engine/dsp/generators/DADSR.h"

#include "engine/dsp/generators/GeneratorTestHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Norvane::dsp {
namespace {

using testing::BlockDriver;

class DADSRTest : public ::testing::Test
{
protected:
    static constexpr float kSampleRate = 48000.0f;
    static constexpr uint32_t kBlock = 64;

    void SetUp() override
    {
        mEnv = std::make_unique<DADSR>("Env");
        mEnv->Prepare(kSampleRate, kBlock);
        mEnv->SetPlainValue(ADSR::kAttack, 0.01f);
        mEnv->SetPlainValue(ADSR::kDecay, 0.5f);
        mEnv->SetPlainValue(ADSR::kSustain, 0.5f);
        mEnv->SetPlainValue(ADSR::kRelease, 0.1f);
        mEnv->SetPlainValue(ADSR::kAttackCurve, 0.0f);
    }

    void Gate(bool on) { mEnv->SetNormalizedValue(DADSR::kDADSRGate, on ? 1.0f : 0.0f); }
    float RunBlock()
    {
        mDriver.Run(*mEnv);
        return mDriver.Output(0)[0];
    }
    int FirstSoundingBlock(int limit)
    {
        for (int b = 0; b < limit; ++b)
            if (RunBlock() > 0.0f)
                return b;
        return -1;
    }
    // The block in which the attack begins (-1 when it does not within limit blocks).
    int FirstAttackBlock(int limit)
    {
        for (int b = 0; b < limit; ++b)
        {
            RunBlock();
            if (mEnv->GetStage() != ADSR::kIdle)
                return b;
        }
        return -1;
    }
    // Blocks spent in the decay stage, from the gate-on.
    int DecayBlocks()
    {
        Gate(true);
        int blocks = 0;
        for (int b = 0; b < 2000 && mEnv->GetStage() != ADSR::kSustainStage; ++b)
        {
            RunBlock();
            blocks += mEnv->GetStage() == ADSR::kDecayStage;
        }
        return blocks;
    }

    std::unique_ptr<DADSR> mEnv;
    BlockDriver mDriver{12, 1, kBlock};
};

TEST_F(DADSRTest, DelayLastsWholeBlocks)
{
    struct Case
    {
        float seconds;
        int blocks;
    };
    // 64 / (t × 48000) per block: 0.01 s -> 7.5 -> 8 blocks; 0.005 s -> 3.75 -> 4 blocks; 0 -> none.
    for (const Case c : {Case{0.01f, 8}, Case{0.005f, 4}, Case{0.0f, 0}})
    {
        SCOPED_TRACE(c.seconds);
        SetUp();
        mEnv->SetPlainValue(DADSR::kDelayTime, c.seconds);
        RunBlock();
        Gate(true);
        EXPECT_EQ(FirstAttackBlock(50), c.blocks);
        if (c.seconds > 0.0f)
        {
            EXPECT_EQ(std::ceil(1.0f / mEnv->DelayIncrement(c.seconds, kBlock)), c.blocks);
        }
    }
}

TEST_F(DADSRTest, GateReleasedDuringTheDelayCancelsTheEnvelope)
{
    mEnv->SetPlainValue(DADSR::kDelayTime, 0.05f);
    Gate(true);
    for (int b = 0; b < 5; ++b)
        RunBlock();
    Gate(false);
    EXPECT_EQ(FirstSoundingBlock(200), -1);
    EXPECT_EQ(mEnv->GetDelayState(), DADSR::kDelayIdle);
    EXPECT_EQ(mEnv->GetStage(), ADSR::kIdle);
}

// Keyboard tracking 0.35: note 96 shortens the decay (-0.35 on its time input), note 24 lengthens
// it (+0.35), note 60 leaves it. Decay plain 0.5 s = 375 blocks.
TEST_F(DADSRTest, KeyboardTrackingOfTheDecayTime)
{
    struct Case
    {
        float note;
        double seconds;
    };
    for (const Case c : {Case{96, 0.15}, Case{24, 0.85}, Case{60, 0.5}})
    {
        SCOPED_TRACE(c.note);
        SetUp();
        mEnv->SetPlainValue(DADSR::kKeyboardOn, 1.0f);
        mEnv->SetPlainValue(DADSR::kKeyboardTimeAmount, 0.35f);
        mEnv->SetPlainValue(DADSR::kKeyboardNote, c.note);
        EXPECT_NEAR(DecayBlocks(), c.seconds * kSampleRate / kBlock, 1.5);
    }
}

TEST_F(DADSRTest, AttackTimeIsNotTracked)
{
    mEnv->SetPlainValue(DADSR::kKeyboardOn, 1.0f);
    mEnv->SetPlainValue(DADSR::kKeyboardTimeAmount, 1.0f);
    mEnv->SetPlainValue(DADSR::kKeyboardNote, 127.0f);
    Gate(true);
    int attackBlocks = 0;
    for (int b = 0; b < 100; ++b)
    {
        RunBlock();
        attackBlocks += mEnv->GetStage() == ADSR::kAttackStage;
    }
    EXPECT_EQ(attackBlocks, 7); // 10 ms = 7.5 blocks; the last one ends inside the block
}

TEST_F(DADSRTest, VelocityScalesTheLevel)
{
    struct Case
    {
        float amount;
        double level;
    };
    const float velocity = 64.0f;
    for (const Case c : {Case{1.0f, 64.0 / 127.0}, Case{-1.0f, 1.0 - 64.0 / 127.0}, Case{0.0f, 1.0}})
    {
        SCOPED_TRACE(c.amount);
        SetUp();
        mEnv->SetPlainValue(DADSR::kVelocityOn, 1.0f);
        mEnv->SetPlainValue(DADSR::kVelocityValue, velocity);
        mEnv->SetPlainValue(DADSR::kVelocityTimeAmount, 0.0f);
        mEnv->SetPlainValue(DADSR::kVelocityScaleAmount, c.amount);
        mEnv->SetPlainValue(ADSR::kSustain, 1.0f);
        Gate(true);
        float last = 0.0f;
        for (int b = 0; b < 400; ++b)
            last = RunBlock();
        EXPECT_NEAR(last, c.level, 1e-3);
    }
}

TEST_F(DADSRTest, CopyUsesItsOwnTrackingChannels)
{
    mEnv->SetPlainValue(DADSR::kKeyboardOn, 1.0f);
    mEnv->SetPlainValue(DADSR::kKeyboardTimeAmount, 0.35f);
    mEnv->SetPlainValue(DADSR::kKeyboardNote, 96.0f);
    RunBlock();
    DADSR copy(*mEnv);
    mEnv.reset();
    mEnv = std::make_unique<DADSR>(copy);
    EXPECT_NEAR(DecayBlocks(), 0.15 * kSampleRate / kBlock, 1.5);
}

} // namespace
} // namespace Norvane::dsp
