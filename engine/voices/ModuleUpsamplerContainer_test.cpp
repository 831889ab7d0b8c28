#include "engine/voices/ModuleUpsamplerContainer.h"

#include "engine/dsp/testsupport/ToneMeasure.h"
#include "engine/tables/EngineTables.h"
#include "engine/voices/ModuleCloner.h"
#include "engine/voices/VoiceTestUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

using Probe = engine::testing::ProbeUnit<2, 1>;
using ProbeCloner = engine::ModuleCloner<Probe, 2, 0, 0>;

/// Two members: a source at the host rate and a destination that may run faster.
///   container input 0 -> source input 0 (copy 0), container input 0 -> destination input 1 (copy 0)
///   source output 0 -> destination input 0 (audio), destination output 0 -> container output 0 (audio)
class TwoMembers : public ModuleUpsamplerContainer<ProbeCloner, ProbeCloner>
{
public:
    TwoMembers() : ModuleUpsamplerContainer("", 2, 2, ChildNames{"Src", "Dst"})
    {
        SetMemberFactor(0, 1, true);
        SetMemberFactor(1, 2, true);
        AddInputConnection(0, 0, 0);
        AddInputConnection(0, 1, 1);
        AddInternalConnection(0, 0, 1, 0, Connection::kKindAudio);
        AddOutputConnection(1, 0, 0, Connection::kKindAudio);
    }
    ProbeCloner& Source() { return GetChild<0>(); }
    ProbeCloner& Destination() { return GetChild<1>(); }
};

/// Host-side channels with a marker float in front of every input.
struct HostChannels
{
    HostChannels(uint32_t inputs, uint32_t outputs, uint32_t block)
        : mIn(inputs, std::vector<float>(block + 4)), mOut(outputs, std::vector<float>(block + 4))
    {
        for (auto& channel : mIn)
        {
            channel[3] = ModuleParam::kModulationMarker;
            mInPtr.push_back(channel.data() + 4);
        }
        for (auto& channel : mOut)
            mOutPtr.push_back(channel.data() + 4);
        mContext.mInputs = mInPtr.data();
        mContext.mNumInputs = inputs;
        mContext.mOutputs = mOutPtr.data();
        mContext.mNumOutputs = outputs;
        mContext.mNumSamples = block;
    }
    std::vector<std::vector<float>> mIn, mOut;
    std::vector<float*> mInPtr, mOutPtr;
    ProcessContext mContext;
};

class UpsamplerContainerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(engine::BuildEngineTables()); }
};

TEST(UpsamplerFactors, AdaptToTheSampleRate)
{
    struct Case
    {
        float rate;
        uint32_t requested;
        bool adapt;
        uint32_t expected;
    };
    const Case cases[] = {
        {44100.0f, 2, true, 2},  {48000.0f, 1, true, 1},  {88200.0f, 2, true, 1},  {96000.0f, 2, true, 1},
        {176400.0f, 8, true, 2}, {192000.0f, 2, true, 1}, {352800.0f, 16, true, 2}, {96000.0f, 2, false, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModuleUpsamplerContainerBase::EffectiveFactor(c.requested, c.adapt, c.rate), c.expected) << c.rate;
}

TEST(UpsamplerFactors, ChannelBuffersStartOnMultiplesOfFourFloats)
{
    BlockBufferArray buffer;
    std::vector<float*> pointers(8);
    EXPECT_EQ(ModuleUpsamplerContainerBase::LayoutChannelBuffer(88, buffer, pointers), 8u);
    EXPECT_EQ(buffer.size(), 8u * 88u);
    ModuleUpsamplerContainerBase::LayoutChannelBuffer(90, buffer, pointers);
    EXPECT_EQ(buffer.size(), 8u * 92u);
    EXPECT_EQ(pointers[3], buffer.data() + 3 * 92);
}

TEST(UpsamplerFactors, AlignedBuffersGrowInFoursAndReleaseWhenEmptied)
{
    BlockBufferArray buffer;
    const float* data = ResizeAlignedBuffer(5, buffer);
    EXPECT_EQ(buffer.size(), 8u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % 16, 0u);
    for (const float value : buffer)
        EXPECT_EQ(value, 0.0f);
    buffer[2] = 3.0f;
    ResizeAlignedBuffer(8, buffer);
    EXPECT_EQ(buffer[2], 0.0f);
    ResizeAlignedBuffer(0, buffer);
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.capacity(), 0u);
}

TEST_F(UpsamplerContainerTest, MembersArePreparedAtTheirFactor)
{
    TwoMembers container;
    container.Prepare(44100.0f, 44);
    EXPECT_EQ(container.GetMember(0).mFactor, 1u);
    EXPECT_EQ(container.GetMember(1).mFactor, 2u);
    EXPECT_EQ(container.Destination().GetCopy(1).mSampleRate, 88200.0f);
    EXPECT_EQ(container.Destination().GetCopy(1).mBlockSize, 88);
    EXPECT_EQ(container.GetMember(1).mOutputBuffer.size(), 2u * 88u);
    // Inputs that no connection feeds read null; internal connections point at their buffers.
    EXPECT_EQ(container.GetMember(0).mChildInputs[1], nullptr);
    EXPECT_NE(container.GetMember(1).mChildInputs[0], nullptr);
    EXPECT_EQ(container.GetInternalConnections(0)[0].mBuffer.size(), 88u + 4u);

    container.Prepare(96000.0f, 48);
    EXPECT_EQ(container.GetMember(1).mFactor, 1u);
    EXPECT_EQ(container.Destination().GetCopy(0).mSampleRate, 96000.0f);
}

TEST_F(UpsamplerContainerTest, AtTheBaseRateSignalsPassUntouched)
{
    TwoMembers container;
    container.Prepare(96000.0f, 48);
    HostChannels host(2, 2, 48);
    for (uint32_t k = 0; k < 48; ++k)
        host.mIn[0][4 + k] = std::sin(0.3f * static_cast<float>(k));
    EXPECT_TRUE(RunModule(container, host.mContext));
    // The factor-1 input hands the container's own buffer to the member.
    EXPECT_EQ(container.Source().GetCopy(0).mLastInputs[0], host.mInPtr[0]);
    for (uint32_t k = 0; k < 48; ++k)
        EXPECT_EQ(host.mOut[0][4 + k], host.mIn[0][4 + k]) << k;
}

TEST_F(UpsamplerContainerTest, FasterMemberHearsTheSourceUpsampledAndTheOutputComesBackDown)
{
    constexpr float rate = 44100.0f;
    constexpr uint32_t block = 44;
    constexpr double frequency = 1102.5;  // 40 samples per period at 44.1 kHz
    TwoMembers container;
    container.Prepare(rate, block);
    HostChannels host(2, 2, block);
    std::vector<float> destinationInput, output;
    uint32_t sample = 0;
    for (int b = 0; b < 60; ++b)
    {
        for (uint32_t k = 0; k < block; ++k, ++sample)
            host.mIn[0][4 + k] = static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * sample / rate));
        ASSERT_TRUE(RunModule(container, host.mContext));
        const float* seen = container.Destination().GetCopy(0).mLastInputs[0];
        ASSERT_EQ(container.Destination().GetCopy(0).mLastSamples, 2 * block);
        destinationInput.insert(destinationInput.end(), seen, seen + 2 * block);
        output.insert(output.end(), host.mOut[0].begin() + 4, host.mOut[0].end());
    }
    const std::size_t window = 1760;
    const auto up = testing::MeasureTone(destinationInput.data() + destinationInput.size() - 2 * window, 2 * window,
                                         frequency, 2 * rate);
    const auto down = testing::MeasureTone(output.data() + output.size() - window, window, frequency, rate);
    EXPECT_NEAR(up.mAmplitude, 1.0, 1e-3);
    EXPECT_NEAR(down.mAmplitude, 1.0, 2e-3);
    // The marker in front of the upsampled buffer is not copied for internal connections.
    EXPECT_EQ(container.GetMember(1).mChildInputs[0][-1], 0.0f);
}

TEST_F(UpsamplerContainerTest, BlockValueInputCopiesTheFirstSampleAndTheMarker)
{
    TwoMembers container;
    container.Prepare(44100.0f, 8);
    HostChannels host(2, 2, 8);
    for (uint32_t k = 0; k < 8; ++k)
        host.mIn[0][4 + k] = 0.5f + static_cast<float>(k);
    RunModule(container, host.mContext);
    const float* converted = container.Destination().GetCopy(0).mLastInputs[1];
    ASSERT_NE(converted, nullptr);
    EXPECT_NE(converted, host.mInPtr[0]);
    EXPECT_EQ(converted[0], 0.5f);
    EXPECT_EQ(converted[-1], ModuleParam::kModulationMarker);
    // An unmarked container input gives an unmarked buffer.
    host.mIn[0][3] = 0.0f;
    RunModule(container, host.mContext);
    EXPECT_EQ(converted[-1], 0.0f);
}

TEST_F(UpsamplerContainerTest, InputConnectionsSwitchedOffAndOnAfterPrepareDeliverAgain)
{
    TwoMembers container;
    container.Prepare(44100.0f, 8);
    HostChannels host(2, 2, 8);
    host.mIn[0][4] = 0.25f;
    const auto sourceInputs = [&container] { return container.Source().GetCopy(0).mLastInputs; };
    const auto destinationInputs = [&container] { return container.Destination().GetCopy(0).mLastInputs; };
    // Off: the pass-through (factor 1) and the block value (factor 2) both leave their input unconnected.
    container.EnableInputConnection(0, false);
    container.EnableInputConnection(1, false);
    RunModule(container, host.mContext);
    EXPECT_EQ(sourceInputs()[0], nullptr);
    EXPECT_EQ(destinationInputs()[1], nullptr);
    // On again: the host channel itself and a fresh copy of its first sample with its marker.
    container.EnableInputConnection(0, true);
    container.EnableInputConnection(1, true);
    host.mIn[0][4] = -3.5f;
    RunModule(container, host.mContext);
    EXPECT_EQ(sourceInputs()[0], host.mInPtr[0]);
    const float* converted = destinationInputs()[1];
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted[0], -3.5f);
    EXPECT_EQ(converted[-1], ModuleParam::kModulationMarker);
    // A missing host channel disconnects as well.
    host.mContext.mNumInputs = 0;
    RunModule(container, host.mContext);
    EXPECT_EQ(sourceInputs()[0], nullptr);
    EXPECT_EQ(destinationInputs()[1], nullptr);
}

TEST_F(UpsamplerContainerTest, IdenticalInputConnectionsConvertOnce)
{
    class SharedInput : public ModuleUpsamplerContainer<ProbeCloner>
    {
    public:
        SharedInput() : ModuleUpsamplerContainer("", 1, 0, ChildNames{"M"})
        {
            SetMemberFactor(0, 2, false);
            AddInputConnection(0, 0, 0);
            AddInputConnection(0, 0, 1);
        }
    } container;
    container.Prepare(44100.0f, 8);
    ASSERT_EQ(container.GetInputConnections()[1].mEquivalent, 0);
    HostChannels host(1, 0, 8);
    RunModule(container, host.mContext);
    const auto& inputs = container.GetChild<0>().GetCopy(0).mLastInputs;
    EXPECT_EQ(inputs[0], inputs[1]);
    // With the first one switched off, the second converts for itself.
    container.EnableInputConnection(0, false);
    RunModule(container, host.mContext);
    EXPECT_EQ(container.GetChild<0>().GetCopy(0).mLastInputs[0], nullptr);
    EXPECT_EQ(container.GetChild<0>().GetCopy(0).mLastInputs[1], container.GetInputConnections()[1].mBuffer.data() + 4);
}

TEST_F(UpsamplerContainerTest, DisabledInternalConnectionLeavesTheInputUnconnected)
{
    TwoMembers container;
    container.Prepare(44100.0f, 8);
    container.EnableInternalConnection(0, false);
    EXPECT_EQ(container.GetMember(1).mChildInputs[0], nullptr);
    container.EnableInternalConnection(0, true);
    EXPECT_EQ(container.GetMember(1).mChildInputs[0], container.GetInternalConnections(0)[0].mBuffer.data() + 4);
}

TEST_F(UpsamplerContainerTest, ProcessHookReplacesTheStandardRun)
{
    TwoMembers container;
    int hookCalls = 0;
    uint32_t hookSamples = 0;
    container.SetProcessHook(1, [&](Module&, ProcessContext& context) {
        ++hookCalls;
        hookSamples = context.mNumSamples;
        return true;
    });
    container.Prepare(44100.0f, 8);
    HostChannels host(2, 2, 8);
    RunModule(container, host.mContext);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(hookSamples, 16u);
    EXPECT_EQ(container.Destination().GetCopy(0).mProcessCalls, 0);
    EXPECT_EQ(container.Source().GetCopy(0).mProcessCalls, 1);
}

TEST_F(UpsamplerContainerTest, LongerBlockThanPreparedIsRefused)
{
    TwoMembers container;
    container.Prepare(44100.0f, 8);
    HostChannels host(2, 2, 16);
    EXPECT_FALSE(container.Process(host.mContext));
}

TEST_F(UpsamplerContainerTest, ParametersAreAddressedThroughTheMembers)
{
    TwoMembers container;
    EXPECT_EQ(TwoMembers::kNumParams, 4u);
    container.SetNormalizedValue(3, 0.5f);
    EXPECT_EQ(container.Destination().GetCopy(1).GetNormalizedValue(1), 0.5f);
    char text[64];
    ParamNameBuffer buffer(text, sizeof text);
    container.GetParameterName(2, buffer);
    EXPECT_EQ(buffer.View(), "Dst_Boost");
}

TEST(UpsamplerConnection, ControlKindsConvertAsDescribed)
{
    const float in[2] = {1.0f, 3.0f};
    float out[8];
    Connection ramp(Connection::kKindRamp, 0, nullptr);
    ramp.ConvertUp(in, out, 2, 4);
    const float rampExpected[8] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 2.5f};
    for (int k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ(out[k], rampExpected[k]) << k;
    EXPECT_EQ(ramp.mLastValue, 3.0f);

    Connection held(Connection::kKindHeld, 0, nullptr);
    held.ConvertUp(in, out, 2, 3);
    const float heldExpected[6] = {1, 1, 1, 3, 3, 3};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(out[k], heldExpected[k]) << k;

    const float fast[6] = {5, 6, 7, 8, 9, 10};
    float slow[3] = {};
    held.ConvertDown(fast, slow, 3, 2);
    EXPECT_EQ(slow[0], 5.0f);
    EXPECT_EQ(slow[1], 7.0f);
    EXPECT_EQ(slow[2], 9.0f);

    Connection block(Connection::kKindBlockValue, 0, nullptr);
    float once[4] = {-1, -1, -1, -1};
    block.ConvertUp(in, once, 2, 2);
    EXPECT_EQ(once[0], 1.0f);
    EXPECT_EQ(once[1], -1.0f);
}

TEST(UpsamplerConnection, RampByTwoIsTheRampFormulaBitForBitAcrossBlocks)
{
    // Doubling the rate (the voices' case) has a loop of its own; it must give the general ramp.
    Connection ramp(Connection::kKindRamp, 0, nullptr);
    float last = 0.0f;
    uint32_t sample = 0;
    for (const uint32_t n : {1u, 3u, 48u, 5u, 2u, 47u, 7u})
    {
        std::vector<float> in(n), out(2 * n);
        for (uint32_t i = 0; i < n; ++i, ++sample)
            in[i] = sample % 9 == 4 ? -0.0f : 0.37f * std::sin(0.7f * static_cast<float>(sample)) * (sample % 3 + 1.0f);
        ramp.ConvertUp(in.data(), out.data(), n, 2);
        for (uint32_t i = 0; i < n; ++i)
        {
            for (uint32_t j = 0; j < 2; ++j)
            {
                const float t = static_cast<float>(j) * (1.0f / 2.0f);
                const float expected = (1.0f - t) * last + t * in[i];
                ASSERT_EQ(std::memcmp(&out[2 * i + j], &expected, sizeof(float)), 0) << "sample " << sample << " step " << j;
            }
            last = in[i];
        }
        EXPECT_EQ(ramp.mLastValue, last);
    }
}

TEST_F(UpsamplerContainerTest, ConnectionBuildsItsFilterOnlyForAudio)
{
    ResamplerDesignStore store = ResamplerDesignStore::FromEngineTables();
    InputConnection audio(0, 0, 0, &store);
    EXPECT_EQ(audio.mResampler.GetFactor(), 2u);
    EXPECT_EQ(audio.mBuffer.size(), 0u);
    EXPECT_GE(audio.mBuffer.capacity(), 5u);
    audio.mKind = Connection::kKindAudio;
    audio.Prepare(4, 10);
    EXPECT_EQ(audio.mBuffer.size(), 44u);
    EXPECT_EQ(audio.mResampler.GetFactor(), 4u);
    audio.Prepare(1, 10);
    EXPECT_EQ(audio.mBuffer.size(), 14u);
    EXPECT_EQ(audio.mResampler.GetFactor(), 4u) << "factor 1 keeps the previous filter";

    InternalConnection ramp(0, 0, 1, 0, Connection::kKindRamp, &store);
    ramp.Prepare(1, 4, 10);
    EXPECT_EQ(ramp.mResampler.GetFactor(), 2u) << "control kinds never get a filter";

    // Copies own their buffers and resamplers.
    InternalConnection original(0, 0, 1, 0, Connection::kKindAudio, &store);
    original.Prepare(1, 2, 8);
    original.mBuffer[5] = 42.0f;
    InternalConnection* copy = new InternalConnection(original);
    original.mBuffer.clear();
    original.mBuffer.shrink_to_fit();
    EXPECT_EQ(copy->mBuffer[5], 42.0f);
    const float in[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    copy->Convert(in, 8);
    EXPECT_NE(copy->mBuffer[4 + 2], 0.0f);
    delete copy;
}

} // namespace
} // namespace Norvane::dsp
