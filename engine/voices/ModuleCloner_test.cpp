#include "engine/voices/ModuleCloner.h"

#include "engine/voices/VoiceTestUnits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Norvane::engine {
namespace {

using Probe = testing::ProbeUnit<2, 1>;

/// Channel buffers for a cloner: input c holds the value c + 1 in every sample.
struct Channels
{
    Channels(uint32_t inputs, uint32_t outputs, uint32_t block)
        : mIn(inputs, std::vector<float>(block + 1)), mOut(outputs, std::vector<float>(block + 1, -1.0f))
    {
        for (uint32_t c = 0; c < inputs; ++c)
        {
            std::fill(mIn[c].begin(), mIn[c].end(), static_cast<float>(c + 1));
            mInPtr.push_back(mIn[c].data() + 1);
        }
        for (uint32_t c = 0; c < outputs; ++c)
            mOutPtr.push_back(mOut[c].data() + 1);
        mContext.mInputs = mInPtr.data();
        mContext.mNumInputs = inputs;
        mContext.mOutputs = mOutPtr.data();
        mContext.mNumOutputs = outputs;
        mContext.mNumSamples = block;
    }
    float Out(uint32_t channel) const { return mOut[channel][1]; }

    std::vector<std::vector<float>> mIn, mOut;
    std::vector<float*> mInPtr, mOutPtr;
    dsp::ProcessContext mContext;
};

std::string NameOf(dsp::Module& module, uint32_t index)
{
    char text[256];
    dsp::ParamNameBuffer buffer(text, sizeof text);
    module.GetParameterName(index, buffer);
    return std::string(buffer.View());
}

TEST(ModuleCloner, LaysTheCopiesChannelsEndToEnd)
{
    ModuleCloner<Probe, 8, 0, 0> envelopes("Env1");
    EXPECT_EQ(envelopes.GetNumInputs(), 16u);
    EXPECT_EQ(envelopes.GetNumOutputs(), 8u);
    EXPECT_EQ((ModuleCloner<Probe, 8, 0, 0>::kNumParams), 2u);
    ModuleCloner<Probe, 8, 1, 0> perVoice("", "LFO");
    EXPECT_EQ(perVoice.GetNumInputs(), 18u);
    EXPECT_EQ(perVoice.GetNumOutputs(), 9u);
    EXPECT_EQ(perVoice.GetCopy(7).GetName(), "LFO");
}

TEST(ModuleCloner, NamesParametersThroughCopyZero)
{
    ModuleCloner<Probe, 8, 0, 0> named("Env1");
    ModuleCloner<Probe, 8, 1, 0> lfo("", "LFO");
    ModuleCloner<Probe, 2, 0, 0> plain("");
    EXPECT_EQ(NameOf(named, 0), "Env1_Boost");
    EXPECT_EQ(NameOf(lfo, 1), "LFO_Mode");
    EXPECT_EQ(NameOf(plain, 1), "Mode");
}

TEST(ModuleCloner, ParameterWritesReachEveryCopyAndReadBackFromTheCloner)
{
    ModuleCloner<Probe, 8, 0, 0> cloner("Env1");
    EXPECT_TRUE(cloner.SetNormalizedValue(0, 0.25f));
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(cloner.GetCopy(i).GetNormalizedValue(0), 0.25f) << i;
    EXPECT_EQ(cloner.GetNormalizedValue(0), 0.25f);
    EXPECT_TRUE(cloner.IsParamChanged(0));
    EXPECT_FALSE(cloner.IsParamChanged(1));

    EXPECT_TRUE(cloner.SetPlainValue(1, 0.75f));
    EXPECT_EQ(cloner.GetCopy(3).GetPlainValue(1), 0.75f);
    EXPECT_EQ(cloner.GetNormalizedValue(1), 0.75f);

    EXPECT_FALSE(cloner.SetNormalizedValue(2, 0.5f));
    EXPECT_FALSE(cloner.SetPlainValue(99, 0.5f));
    EXPECT_EQ(cloner.GetNormalizedValue(2), 0.0f);

    // Reading the cloner answers from its own copy even if a copy was changed behind its back.
    cloner.GetCopy(0).SetNormalizedValue(0, 0.9f);
    EXPECT_EQ(cloner.GetNormalizedValue(0), 0.25f);
}

TEST(ModuleCloner, StartsWithCopyZerosParameterDescriptions)
{
    ModuleCloner<Probe, 2, 0, 0> cloner("Filter");
    EXPECT_EQ(cloner.GetOwnParam(1).mName, "Mode");
    EXPECT_EQ(cloner.GetNormalizedValue(0), cloner.GetCopy(0).GetNormalizedValue(0));
}

TEST(ModuleCloner, ProcessRunsEachCopyOnItsSlice)
{
    ModuleCloner<Probe, 4, 0, 0> cloner("V");
    cloner.Prepare(48000.0f, 16);
    Channels channels(8, 4, 16);
    EXPECT_TRUE(dsp::RunModule(cloner, channels.mContext));
    for (uint32_t i = 0; i < 4; ++i)
    {
        // Copy i reads inputs 2i and 2i + 1 and writes output i.
        EXPECT_EQ(channels.Out(i), static_cast<float>(2 * i + 1)) << i;
        EXPECT_EQ(cloner.GetCopy(i).mLastInputs.size(), 2u);
        EXPECT_FALSE(cloner.GetCopy(i).IsFirstBlock());
    }
}

TEST(ModuleCloner, WrongChannelCountsProcessNothing)
{
    ModuleCloner<Probe, 4, 0, 0> cloner("V");
    cloner.Prepare(48000.0f, 16);
    Channels fewer(6, 4, 16);
    EXPECT_FALSE(cloner.Process(fewer.mContext));
    Channels moreOutputs(8, 5, 16);
    EXPECT_FALSE(cloner.Process(moreOutputs.mContext));
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(cloner.GetCopy(i).mProcessCalls, 0);
}

TEST(ModuleCloner, GlobalModeRunsCopyZeroOnTheMonoGroup)
{
    ModuleCloner<Probe, 4, 1, 0> cloner("", "LFO");
    cloner.Prepare(48000.0f, 16);
    Channels channels(10, 5, 16);
    cloner.SetPerVoice(false);
    EXPECT_TRUE(cloner.Process(channels.mContext));
    EXPECT_EQ(channels.Out(4), 9.0f) << "input 8 is the mono group's first input";
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(channels.Out(i), -1.0f) << "slice " << i << " untouched";
    EXPECT_EQ(cloner.GetCopy(0).mProcessCalls, 1);
    EXPECT_EQ(cloner.GetCopy(1).mProcessCalls, 0);

    cloner.SetPerVoice(true);
    Channels perVoice(10, 5, 16);
    EXPECT_TRUE(cloner.Process(perVoice.mContext));
    EXPECT_EQ(perVoice.Out(3), 7.0f);
    EXPECT_EQ(perVoice.Out(4), -1.0f) << "the mono group is left alone";
}

TEST(ModuleCloner, ProcessVoicesRunsOnlyTheListedCopies)
{
    ModuleCloner<Probe, 8, 0, 0> cloner("Env1");
    cloner.Prepare(48000.0f, 16);
    cloner.SetNormalizedValue(0, 1.0f);
    Channels channels(16, 8, 16);
    const uint32_t active[] = {1, 5, 42};
    EXPECT_TRUE(cloner.ProcessVoices(channels.mContext, active));
    for (uint32_t i = 0; i < 8; ++i)
    {
        const bool listed = i == 1 || i == 5;
        EXPECT_EQ(cloner.GetCopy(i).mProcessCalls, listed ? 1 : 0) << i;
        EXPECT_EQ(channels.Out(i), listed ? 2.0f * static_cast<float>(2 * i + 1) : -1.0f) << i;
    }
    EXPECT_FALSE(cloner.IsFirstBlock());
    EXPECT_FALSE(cloner.IsAnyParamChanged());
}

TEST(ModuleCloner, PrepareAndResetReachEveryCopy)
{
    ModuleCloner<Probe, 8, 0, 0> cloner("Env1");
    cloner.Prepare(88200.0f, 88);
    for (uint32_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(cloner.GetCopy(i).mSampleRate, 88200.0f);
        EXPECT_EQ(cloner.GetCopy(i).mBlockSize, 88);
        EXPECT_TRUE(cloner.GetCopy(i).IsAnyParamChanged());
    }
    EXPECT_TRUE(cloner.IsParamChanged(1));
    cloner.ResetModule(false);
    EXPECT_EQ(cloner.GetCopy(6).mResets, 2);
}

TEST(ModuleCloner, FirstParameterCanBeRedeclaredOnAllCopies)
{
    ModuleCloner<Probe, 8, 0, 0> cloner("Env1");
    cloner.ConfigureFirstParam(0.0025f, 3.0f);
    cloner.SetNormalizedValue(0, 1.0f);
    EXPECT_FLOAT_EQ(cloner.GetPlainValue(0), 5.0f);
    EXPECT_FLOAT_EQ(cloner.GetCopy(7).GetPlainValue(0), 5.0f);
    cloner.SetNormalizedValue(0, 0.0f);
    EXPECT_FLOAT_EQ(cloner.GetCopy(2).GetPlainValue(0), 0.0025f);
    EXPECT_EQ(cloner.GetOwnParam(0).mName, "Boost");
}

class CountedExtension : public ClonerExtensionObject
{
public:
    explicit CountedExtension(int& alive) : mAlive(alive) { ++mAlive; }
    ~CountedExtension() override { --mAlive; }
    int& mAlive;
};

TEST(ModuleCloner, OwnsItsExtension)
{
    int alive = 0;
    {
        ClonerExtension extension{7, std::make_unique<CountedExtension>(alive)};
        ModuleCloner<Probe, 2, 0, 0> cloner("F", "", std::move(extension));
        EXPECT_EQ(extension.mObject, nullptr);
        EXPECT_EQ(cloner.GetExtension().mValue, 7u);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

} // namespace
} // namespace Norvane::engine
