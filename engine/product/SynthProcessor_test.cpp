// The synth processor on a small test tree: host control parameters, links, panic and preset
// loading, master gain, metering rules, tuning status and the unwinding of a failed construction.
#include "engine/product/SynthProcessor.h"

#include "basictools/testsupport/LogCapture.h"
#include "engine/product/ProductTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace Norvane::Processor {
namespace {

using dsp::ModuleParam;

/// What the test members report about themselves.
struct Tally
{
    std::vector<int> constructed;
    std::vector<int> destroyed;
    int hardResets = 0;
    int softResets = 0;
};

/// A member with three parameters that records its life and its resets.
template <int Tag>
class TestMember : public dsp::UnitModule
{
public:
    static constexpr uint32_t kNumParams = 3;

    TestMember(Tally* tally, bool throws)
        : UnitModule("Member" + std::to_string(Tag), 0, 0, std::vector<std::string>{"A", "B", "C"}), mTally(tally)
    {
        if (throws)
            throw std::runtime_error("member construction failed");
        mTally->constructed.push_back(Tag);
    }
    ~TestMember() override { mTally->destroyed.push_back(Tag); }

    void Init(float, int) override {}
    void Reset(bool hard) override { ++(hard ? mTally->hardResets : mTally->softResets); }
    bool UpdateParameters(dsp::ProcessContext&) override { return true; }
    bool Process(dsp::ProcessContext&) override { return true; }

private:
    Tally* mTally;
};

using TestTree = SynthProcessor<64, 10, 1, TestMember<0>, TestMember<1>, TestMember<2>>;

/// A product that renders a constant level into both outputs.
class TestSynth final : public TestTree
{
public:
    struct Options
    {
        int throwingMember = -1;
        bool throwInBody = false;
    };

    TestSynth(Tally* tally, Options options)
        : TestTree(MakeProductParams(), std::piecewise_construct, std::make_tuple(tally, options.throwingMember == 0),
                   std::make_tuple(tally, options.throwingMember == 1), std::make_tuple(tally, options.throwingMember == 2))
    {
        if (options.throwInBody)
            throw std::runtime_error("product construction failed");
    }
    explicit TestSynth(Tally* tally) : TestSynth(tally, Options{}) {}

    static std::vector<ModuleParam> MakeProductParams()
    {
        std::vector<ModuleParam> params;
        params.push_back(ModuleParam::InitNamed("ProductFirst"));
        params.push_back(ModuleParam::InitNamed("ProductSecond"));
        return params;
    }

    void InitProduct(float, int) override { ++mInits; }
    void ResetProduct(bool hard) override { mProductResets.push_back(hard); }
    bool UpdateProductParameters(dsp::ProcessContext&) override { return true; }
    bool ProcessProduct(dsp::ProcessContext& context) override
    {
        for (uint32_t c = 0; c < context.mNumOutputs; ++c)
            for (uint32_t i = 0; i < context.mNumSamples; ++i)
                context.mOutputs[c][i] = mLevel;
        return true;
    }
    void OnPanic() override { ++mPanics; }
    void OnPresetLoading(bool loading) override { mPresetLoadingCalls.push_back(loading); }

    float mLevel = 0.5f;
    int mInits = 0;
    int mPanics = 0;
    std::vector<bool> mProductResets;
    std::vector<bool> mPresetLoadingCalls;
};

constexpr uint32_t kFirst = TestTree::kFirstAdditionalId;  // 9: three members of three parameters
constexpr uint32_t Id(uint32_t hostControl)
{
    return kFirst + hostControl;
}

/// Runs blocks through the processor as the adapter does.
class Block
{
public:
    explicit Block(uint32_t frames, uint32_t channels = 2) : mData(channels, std::vector<float>(frames)), mPointers(channels)
    {
        for (uint32_t c = 0; c < channels; ++c)
            mPointers[c] = mData[c].data();
        mContext.mOutputs = mPointers.data();
        mContext.mNumOutputs = channels;
        mContext.mNumSamples = frames;
    }
    bool Run(dsp::Module& processor)
    {
        for (auto& channel : mData)
            std::fill(channel.begin(), channel.end(), 0.0f);
        return dsp::RunModule(processor, mContext);
    }
    const std::vector<float>& Channel(uint32_t c) const { return mData[c]; }
    dsp::ProcessContext& Context() { return mContext; }

private:
    std::vector<std::vector<float>> mData;
    std::vector<float*> mPointers;
    dsp::ProcessContext mContext;
};

class SynthProcessorTest : public ::testing::Test
{
protected:
    testing::EngineEnvironment mEnvironment;
    Tally mTally;
};

TEST_F(SynthProcessorTest, HostControlParametersFollowTheMembersAndTheProductFollowsThem)
{
    TestSynth synth(&mTally);
    EXPECT_EQ(TestTree::kFirstProductId, kFirst + 65);
    EXPECT_EQ(synth.GetNumAdditionalParams(), 67u);

    const auto name = [&](uint32_t id) {
        char text[256] = {};
        dsp::ParamNameBuffer buffer(text, sizeof(text), 1);
        synth.GetParameterName(id, buffer);
        return std::string(buffer.View());
    };
    EXPECT_EQ(name(kFirst - 1), "Member2_C");
    EXPECT_EQ(name(Id(kVst3PitchBend)), "VST3_PitchBend");
    EXPECT_EQ(name(Id(kGuiVisible)), "GUI Visible");
    EXPECT_EQ(name(Id(kVuLevelRight)), "VU_LevelRight");
    EXPECT_EQ(name(Id(kMpePitchBend0)), "MPE_PitchBend_0");
    EXPECT_EQ(name(Id(kMpePitchBend0 + 15)), "MPE_PitchBend_15");
    EXPECT_EQ(name(Id(kMpeAftertouch0 + 3)), "MPE_Aftertouch_3");
    EXPECT_EQ(name(Id(kMpeBrightness0 + 15)), "MPE_Brightness_15");
    EXPECT_EQ(name(TestTree::kFirstProductId), "ProductFirst");
    EXPECT_EQ(name(TestTree::kFirstProductId + 1), "ProductSecond");
}

TEST_F(SynthProcessorTest, FreshValues)
{
    TestSynth synth(&mTally);
    struct Case
    {
        uint32_t param;
        float normalized;
        float plain;
    };
    const Case cases[] = {
        {kVst3PitchBend, 0.0f, -1.0f},    {kSynthMasterVolume, 1.0f, 0.0f}, {kMpePitchBend0, 0.5f, 0.0f},
        {kMpePitchBend0 + 15, 0.5f, 0.0f}, {kMpePitchRange, 0.0f, 2.0f},     {kPanic, 0.0f, 0.0f},
        {kMpeAftertouch0, 0.0f, 0.0f},     {kMtsHasMaster, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(synth.GetNormalizedValue(Id(c.param)), c.normalized) << c.param;
        EXPECT_FLOAT_EQ(synth.GetAdditionalPlainValue(c.param), c.plain) << c.param;
    }
}

TEST_F(SynthProcessorTest, SteppedHostControlsReadTheirSteps)
{
    TestSynth synth(&mTally);
    const std::tuple<uint32_t, float, float> cases[] = {
        {kMpeSlideMode, 0.33f, 0.0f}, {kMpeSlideMode, 0.34f, 1.0f}, {kMpeSlideMode, 0.67f, 2.0f},
        {kMpeSlideMode, 1.0f, 2.0f},  {kMpeEnabled, 0.49f, 0.0f},   {kMpeEnabled, 0.5f, 1.0f},
        {kMtsRetuningMode, 1.0f, 1.0f},
    };
    for (const auto& [param, normalized, plain] : cases)
    {
        synth.SetNormalizedValue(Id(param), normalized);
        EXPECT_EQ(synth.GetAdditionalPlainValue(param), plain) << param << " at " << normalized;
    }
}

TEST_F(SynthProcessorTest, LinksForwardEveryWrittenValue)
{
    TestSynth synth(&mTally);
    synth.SetParameterLinks(kVst3CtrlModWheel, {1, 4, 8});
    synth.SetNormalizedValue(Id(kVst3CtrlModWheel), 0.75f);
    for (uint32_t id : {1u, 4u, 8u})
        EXPECT_FLOAT_EQ(synth.GetNormalizedValue(id), 0.75f) << id;
    EXPECT_FLOAT_EQ(synth.GetNormalizedValue(0), 0.0f);

    // Setting the targets again keeps only the second list.
    synth.SetParameterLinks(kVst3CtrlModWheel, {0});
    synth.SetNormalizedValue(Id(kVst3CtrlModWheel), 0.25f);
    EXPECT_FLOAT_EQ(synth.GetNormalizedValue(0), 0.25f);
    EXPECT_FLOAT_EQ(synth.GetNormalizedValue(1), 0.75f);

    // A plain write forwards the normalised value: -1 .. 1 pitch bend at plain 0 is 0.5.
    synth.SetParameterLinks(kVst3PitchBend, {2});
    synth.SetPlainValue(Id(kVst3PitchBend), 0.0f);
    EXPECT_FLOAT_EQ(synth.GetNormalizedValue(2), 0.5f);
}

TEST_F(SynthProcessorTest, PanicHardResetsOnEveryWriteFromHalfUp)
{
    TestSynth synth(&mTally);
    synth.Prepare(48000.0f, 48);
    const int hardBefore = mTally.hardResets;
    synth.SetNormalizedValue(Id(kPanic), 0.4f);
    EXPECT_EQ(mTally.hardResets, hardBefore);
    EXPECT_EQ(synth.mPanics, 0);
    synth.SetNormalizedValue(Id(kPanic), 1.0f);
    synth.SetNormalizedValue(Id(kPanic), 1.0f);
    EXPECT_EQ(mTally.hardResets, hardBefore + 2 * 3);  // three members, twice
    EXPECT_EQ(synth.mPanics, 2);
    EXPECT_EQ(synth.mProductResets.back(), true);
    EXPECT_EQ(mTally.softResets, 0);
}

TEST_F(SynthProcessorTest, ReleasingPresetLoadingSoftResetsEveryTime)
{
    TestSynth synth(&mTally);
    synth.Prepare(48000.0f, 48);
    synth.SetNormalizedValue(Id(kPresetLoading), 1.0f);
    EXPECT_TRUE(synth.IsPresetLoading());
    EXPECT_FALSE(synth.WasPresetLoadedOnce());
    EXPECT_EQ(mTally.softResets, 0);

    // Pushes are refused while a preset loads.
    ParameterValuePacket packet;
    packet.mIndex = 3;
    EXPECT_FALSE(synth.GetOutputValueQueue().Push(packet));

    synth.SetNormalizedValue(Id(kPresetLoading), 0.0f);
    EXPECT_FALSE(synth.IsPresetLoading());
    EXPECT_TRUE(synth.WasPresetLoadedOnce());
    EXPECT_EQ(mTally.softResets, 3);
    EXPECT_TRUE(synth.GetOutputValueQueue().Push(packet));

    synth.SetNormalizedValue(Id(kPresetLoading), 0.2f);
    EXPECT_EQ(mTally.softResets, 6);
    EXPECT_EQ(synth.mPresetLoadingCalls, (std::vector<bool>{true, false, false}));
}

TEST_F(SynthProcessorTest, MasterGainAtMinus60DbIsAThousandth)
{
    TestSynth synth(&mTally);
    synth.SetPlainValue(Id(kSynthMasterVolume), -60.0f);
    synth.Prepare(48000.0f, 48);
    Block block(48);
    ASSERT_TRUE(block.Run(synth));
    EXPECT_NEAR(block.Channel(0)[0], 0.5f * 0.001f, 1e-9f);
    EXPECT_NEAR(block.Channel(1)[47], 0.5f * 0.001f, 1e-9f);
}

TEST_F(SynthProcessorTest, MasterGainAtZeroDbLeavesTheSignalAndGlidesIn5Ms)
{
    TestSynth synth(&mTally);
    synth.Prepare(48000.0f, 48);
    Block block(48);
    block.Run(synth);
    EXPECT_EQ(block.Channel(0)[10], 0.5f);

    synth.SetPlainValue(Id(kSynthMasterVolume), -60.0f);
    std::vector<float> left;
    for (int b = 0; b < 10; ++b)
    {
        block.Run(synth);
        left.insert(left.end(), block.Channel(0).begin(), block.Channel(0).end());
        EXPECT_EQ(block.Channel(0), block.Channel(1));
    }
    for (size_t i = 1; i < left.size(); ++i)
        ASSERT_LE(left[i], left[i - 1]) << i;
    // After 5 ms (240 samples) the distance to the target has fallen to e^-5.
    const float expected = 0.5f * (0.001f + 0.999f * std::exp(-5.0f));
    EXPECT_NEAR(left[239], expected, 0.5f * 0.999f * std::exp(-5.0f) * 0.03f);
    EXPECT_NEAR(left.back(), 0.5f * 0.001f, 0.5f * 0.999f * std::exp(-10.0f));
}

TEST(ApplyMasterGain, SettledGainsTouchOnlyTheFirstTwoChannels)
{
    const std::pair<float, float> cases[] = {{1.0f, 0.3f}, {0.0f, 0.0f}, {0.25f, 0.075f}};
    for (const auto& [gain, expected] : cases)
    {
        dsp::SmootherLPF smoother;
        smoother.Reset(gain);
        std::vector<std::vector<float>> data(3, std::vector<float>(12, 0.3f));
        float* channels[3] = {data[0].data(), data[1].data(), data[2].data()};
        ApplyMasterGain(smoother, nullptr, 0, channels, 3, 12);
        EXPECT_EQ(data[0][11], expected) << gain;
        EXPECT_EQ(data[1][0], expected) << gain;
        EXPECT_EQ(data[2][5], 0.3f) << gain;
    }
}

TEST(ApplyMasterGain, MovingGainLongerThanItsBufferAndNotAMultipleOf4)
{
    dsp::SmootherLPF smoother;
    smoother.mTime = 0.005;
    smoother.mSampleRate = 48000.0;
    smoother.UpdateCoefficients();
    smoother.Reset(1.0f);
    smoother.SetTarget(0.0f);
    dsp::SmootherLPF reference = smoother;

    std::vector<float> left(30, 1.0f);
    std::vector<float> right(30, 2.0f);
    float* channels[2] = {left.data(), right.data()};
    std::vector<float> gainBuffer(8);
    ApplyMasterGain(smoother, gainBuffer.data(), 8, channels, 2, 30);
    for (size_t i = 0; i < left.size(); ++i)
    {
        const float g = reference.Next();
        EXPECT_NEAR(left[i], g, 1e-6f) << i;
        EXPECT_NEAR(right[i], 2.0f * g, 2e-6f) << i;
    }
}

TEST_F(SynthProcessorTest, MeterRunsOnlyWhenLoadedVisibleAndOnline)
{
    TestSynth synth(&mTally);
    synth.Prepare(48000.0f, 48);
    Block block(48);
    const auto vu = [&] {
        return std::pair(synth.GetNormalizedValue(Id(kVuLevelLeft)), synth.GetNormalizedValue(Id(kVuLevelRight)));
    };

    synth.SetNormalizedValue(Id(kGuiVisible), 1.0f);
    block.Run(synth);
    EXPECT_EQ(vu(), std::pair(0.0f, 0.0f)) << "before the first preset load";

    synth.SetNormalizedValue(Id(kPresetLoading), 1.0f);
    block.Run(synth);
    EXPECT_EQ(vu(), std::pair(0.0f, 0.0f)) << "while loading";

    synth.SetNormalizedValue(Id(kPresetLoading), 0.0f);
    block.Context().mOffline = 1;
    block.Run(synth);
    EXPECT_EQ(vu(), std::pair(0.0f, 0.0f)) << "offline";

    block.Context().mOffline = 0;
    synth.SetNormalizedValue(Id(kGuiVisible), 0.4f);
    block.Run(synth);
    EXPECT_EQ(vu(), std::pair(0.0f, 0.0f)) << "GUI hidden";

    synth.SetNormalizedValue(Id(kGuiVisible), 0.5f);
    block.Run(synth);
    EXPECT_FLOAT_EQ(vu().first, 0.5f);
    EXPECT_FLOAT_EQ(vu().second, 0.5f);
    EXPECT_FALSE(synth.IsAdditionalParamChanged(kVuLevelLeft));

    // Hidden again: the last reading stays.
    synth.mLevel = 0.0f;
    synth.SetNormalizedValue(Id(kGuiVisible), 0.0f);
    block.Run(synth);
    EXPECT_FLOAT_EQ(vu().first, 0.5f);
}

TEST_F(SynthProcessorTest, MoreThanTwoOutputsAreNotMetered)
{
    TestSynth synth(&mTally);
    synth.Prepare(48000.0f, 48);
    synth.SetNormalizedValue(Id(kPresetLoading), 0.0f);
    synth.SetNormalizedValue(Id(kGuiVisible), 1.0f);
    Block block(48, 3);
    block.Run(synth);
    EXPECT_EQ(synth.GetNormalizedValue(Id(kVuLevelLeft)), 0.0f);
}

TEST_F(SynthProcessorTest, HasMasterIsRewrittenEveryBlock)
{
    TestSynth synth(&mTally);
    synth.Prepare(48000.0f, 48);
    synth.SetNormalizedValue(Id(kMtsHasMaster), 1.0f);
    Block block(48);
    block.Run(synth);
    EXPECT_EQ(synth.GetNormalizedValue(Id(kMtsHasMaster)), 0.0f);
}

TEST(SynthProcessorTuning, HasMasterFollowsTheTuningLibrary)
{
    testing::FakeTuningLibrary fake;
    testing::EngineEnvironment environment(testing::kFakeTuningFolder);
    Tally tally;
    const int before = fake.RegisteredClients();
    {
        TestSynth synth(&tally);
        EXPECT_EQ(fake.RegisteredClients(), before + 1);
        synth.Prepare(48000.0f, 48);
        Block block(48);
        fake.SetHasMaster(true);
        block.Run(synth);
        EXPECT_EQ(synth.GetNormalizedValue(Id(kMtsHasMaster)), 1.0f);
        EXPECT_EQ(synth.GetAdditionalPlainValue(kMtsHasMaster), 1.0f);
        fake.SetHasMaster(false);
        block.Run(synth);
        EXPECT_EQ(synth.GetNormalizedValue(Id(kMtsHasMaster)), 0.0f);
    }
    EXPECT_EQ(fake.RegisteredClients(), before);
}

TEST_F(SynthProcessorTest, ANameBeyondTheAdditionalParametersIsLogged)
{
    TestSynth synth(&mTally);
    testing::LogCapture capture({"audio_engine"});
    char text[256] = {};
    dsp::ParamNameBuffer buffer(text, sizeof(text), 1);
    synth.GetParameterName(kFirst + 67, buffer);
    EXPECT_EQ(buffer.mTotalLength, 1u);
    EXPECT_TRUE(capture.Contains("ModuleContainer::GetParameterName: paramId 76 out of bounds. Accessing 68 "
                                 "additional parameters but only 67 ModuleParam are initialized"))
        << capture.Text();
}

TEST_F(SynthProcessorTest, AFailedMemberUnwindsExactlyTheMembersBuilt)
{
    for (int failing = 0; failing < 3; ++failing)
    {
        Tally tally;
        EXPECT_THROW(TestSynth(&tally, TestSynth::Options{failing, false}), std::runtime_error);
        EXPECT_EQ(std::count(tally.constructed.begin(), tally.constructed.end(), failing), 0);
        // Exactly the members built are destroyed, the last built first.
        std::vector<int> reversed(tally.constructed.rbegin(), tally.constructed.rend());
        EXPECT_EQ(tally.destroyed, reversed) << failing;
    }
}

TEST(SynthProcessorUnwinding, AFailedProductReleasesTheTreeAndTheTuningClient)
{
    testing::FakeTuningLibrary fake;
    testing::EngineEnvironment environment(testing::kFakeTuningFolder);
    const int before = fake.RegisteredClients();
    Tally tally;
    EXPECT_THROW(TestSynth(&tally, TestSynth::Options{-1, true}), std::runtime_error);
    EXPECT_EQ(tally.constructed.size(), 3u);
    EXPECT_EQ(tally.destroyed.size(), 3u);
    EXPECT_EQ(fake.RegisteredClients(), before);
}

} // namespace
} // namespace Norvane::Processor
