#include "engine/dsp/ModuleContainer.h"

#include "basictools/log/CLog.h"
#include "engine/dsp/DspTestUnits.h"

#include "basictools/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>
#include <string>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::RecordingUnit;
using Unit2 = RecordingUnit<2>;
using Unit3 = RecordingUnit<3>;

// Children A (2 parameters) and B (3 parameters), so C = 5, then three own parameters.
class TestContainer : public ModuleContainer<Unit2, Unit3>
{
public:
    static constexpr uint32_t kNumParams = 5 + 3;

    explicit TestContainer(std::string name, std::string first = "A", std::string second = "B")
        : ModuleContainer(std::move(name), 2, 2, {std::move(first), std::move(second)},
                          {ModuleParam::InitNamed("Mix"), ModuleParam::InitNamed("Link3"),
                           ModuleParam("Level", 1, 0.0f, 10.0f, 1.0f)})
    {
    }

    void Init(float sampleRate, int blockSize) override
    {
        mInitRate = sampleRate;
        mInitBlock = blockSize;
    }
    void Reset(bool full) override
    {
        ++mResetCalls;
        mLastResetFull = full;
    }
    bool UpdateParameters(ProcessContext&) override { return true; }
    bool Process(ProcessContext& context) override
    {
        RunModule(GetChild<0>(), context);
        RunModule(GetChild<1>(), context);
        return true;
    }
    void OnTerminate() override
    {
        mChildrenTerminatedFirst = GetChild<0>().mTerminateCalls == 1 && GetChild<1>().mTerminateCalls == 1;
    }
    ChildSettings GetChildSettings(float sampleRate, int blockSize) override
    {
        if (!mDoubleRateChildren)
            return ModuleContainer::GetChildSettings(sampleRate, blockSize);
        return ChildSettings{blockSize * 2, sampleRate * 2.0f};
    }

    using ModuleContainer::mParamLinks;

    bool mDoubleRateChildren = false;
    float mInitRate = 0.0f;
    int mInitBlock = 0;
    int mResetCalls = 0;
    bool mLastResetFull = false;
    bool mChildrenTerminatedFirst = false;
};

// A second level: Unit2 first (indices 0..1), then a TestContainer (2..9), no own parameters.
class OuterContainer : public ModuleContainer<Unit2, TestContainer>
{
public:
    static constexpr uint32_t kNumParams = 2 + TestContainer::kNumParams;
    explicit OuterContainer(std::string name) : ModuleContainer(std::move(name), 2, 2, {"Lfo", "Box"}) {}
    void Init(float, int) override {}
    void Reset(bool) override {}
    bool UpdateParameters(ProcessContext&) override { return true; }
    bool Process(ProcessContext&) override { return true; }
};

std::string NameOf(Module& module, uint32_t index)
{
    char text[256];
    ParamNameBuffer buffer(text, sizeof(text), 1);
    module.GetParameterName(index, buffer);
    return text;
}

// Records the order in which children are built and destroyed.
std::vector<std::string> gLifecycle;

template <uint32_t N>
class LifecycleUnit : public RecordingUnit<N>
{
public:
    explicit LifecycleUnit(std::string name) : RecordingUnit<N>(name) { gLifecycle.push_back("+" + name); }
    ~LifecycleUnit() override { gLifecycle.push_back("-" + this->GetName()); }
};

class ThreeChildren : public ModuleContainer<LifecycleUnit<1>, LifecycleUnit<2>, LifecycleUnit<3>>
{
public:
    static constexpr uint32_t kNumParams = 6;
    ThreeChildren() : ModuleContainer("Tree", 0, 0, {"A", "B", "C"}) {}
    void Init(float, int) override {}
    void Reset(bool) override {}
    bool UpdateParameters(ProcessContext&) override { return true; }
    bool Process(ProcessContext&) override { return true; }
};

TEST(ModuleContainerTest, MembersAreBuiltLastFirstAndKeepTheirSlots)
{
    gLifecycle.clear();
    {
        ThreeChildren tree;
        EXPECT_EQ(tree.GetChild<0>().GetName(), "A");
        EXPECT_EQ(tree.GetChild<2>().GetName(), "C");
        EXPECT_EQ(ThreeChildren::kChildOffsets[2], 3u);
    }
    EXPECT_EQ(gLifecycle, (std::vector<std::string>{"+C", "+B", "+A", "-A", "-B", "-C"}));
}

TEST(ModuleContainerTest, FlatIndexSpaceRoutesChildrenThenOwn)
{
    static_assert(TestContainer::kNumChildParams == 5);
    static_assert(TestContainer::kChildOffsets[1] == 2);
    TestContainer box("Box");
    box.SetNormalizedValue(1, 0.1f);
    box.SetNormalizedValue(4, 0.4f);  // C - 1: the last parameter of the last child
    box.SetNormalizedValue(5, 0.5f);  // C: own parameter 0
    EXPECT_EQ(box.GetChild<0>().GetNormalizedValue(1), 0.1f);
    EXPECT_EQ(box.GetChild<1>().GetNormalizedValue(2), 0.4f);
    EXPECT_EQ(box.GetOwnParam(0).GetNormalized(), 0.5f);
    EXPECT_EQ(box.GetNormalizedValue(4), 0.4f);
    EXPECT_EQ(box.GetNormalizedValue(5), 0.5f);
    EXPECT_TRUE(box.GetChild<1>().IsParamChanged(2));
    EXPECT_TRUE(box.IsOwnParamChanged(0));

    box.SetPlainValue(2, 0.25f);
    EXPECT_EQ(box.GetChild<1>().GetNormalizedValue(0), 0.25f);
}

TEST(ModuleContainerTest, NamesCarryEveryModuleOnThePath)
{
    TestContainer box("Box");
    EXPECT_EQ(NameOf(box, 0), "Box_A_P0");
    EXPECT_EQ(NameOf(box, 4), "Box_B_P2");
    EXPECT_EQ(NameOf(box, 5), "Box_Mix");

    TestContainer anonymous("", "", "B");
    EXPECT_EQ(NameOf(anonymous, 0), "P0");
    EXPECT_EQ(NameOf(anonymous, 3), "B_P1");
    EXPECT_EQ(NameOf(anonymous, 6), "Link3");

    OuterContainer root("Root");
    EXPECT_EQ(NameOf(root, 1), "Root_Lfo_P1");
    EXPECT_EQ(NameOf(root, 3), "Root_Box_A_P1");
    EXPECT_EQ(NameOf(root, 9), "Root_Box_Level");
    root.SetNormalizedValue(9, 0.5f);
    EXPECT_EQ(root.GetChild<1>().GetOwnParam(2).GetPlain(), 5.0f);
}

// Routes the log of the test's category to a capture, with the logger enabled for the test only.
using Norvane::testing::LogCapture;

TEST(ModuleContainerTest, IndexBeyondOwnParametersLogsAndWritesNothing)
{
    LogCapture capture({"audio_engine"});
    TestContainer box("Box");
    char text[256];
    ParamNameBuffer buffer(text, sizeof(text), 1);
    box.GetParameterName(8, buffer);  // C + own count
    EXPECT_EQ(buffer.mLength, 0u);
    EXPECT_EQ(buffer.mTotalLength, 1u);
    ASSERT_EQ(capture.Lines().size(), 1u);
    const std::string line = capture.Lines()[0];
    EXPECT_NE(line.find("audio_engine"), std::string::npos) << line;
    EXPECT_NE(line.find("error"), std::string::npos) << line;
    EXPECT_NE(line.find("ModuleContainer::GetParameterName: paramId 8 out of bounds. Accessing 4 additional "
                        "parameters but only 3 ModuleParam are initialized"),
              std::string::npos)
        << line;

    box.GetParameterName(12, buffer);
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_NE(capture.Lines()[1].find("paramId 12 out of bounds. Accessing 8 additional"), std::string::npos);

    EXPECT_EQ(box.GetNormalizedValue(8), 0.0f);
    EXPECT_TRUE(box.SetNormalizedValue(8, 1.0f));
    EXPECT_TRUE(box.SetPlainValue(8, 1.0f));
    EXPECT_FALSE(box.IsAnyOwnParamChanged());
}

TEST(ModuleContainerTest, LinkedOwnParameterForwardsValueToEachTarget)
{
    TestContainer box("Box");
    box.LinkParam(1, 0);
    box.LinkParam(1, 2);
    box.LinkParam(1, 4);
    box.SetNormalizedValue(2, 0.7f);  // already holds the value that will be forwarded
    box.GetChild<1>().SetAllChanged(false);

    box.SetNormalizedValue(6, 0.7f);
    EXPECT_EQ(box.GetChild<0>().GetNormalizedValue(0), 0.7f);
    EXPECT_EQ(box.GetChild<1>().GetNormalizedValue(0), 0.7f);
    EXPECT_EQ(box.GetChild<1>().GetNormalizedValue(2), 0.7f);
    EXPECT_TRUE(box.GetChild<0>().IsParamChanged(0));
    EXPECT_FALSE(box.GetChild<1>().IsParamChanged(0));  // each target makes its own changed test
    EXPECT_TRUE(box.GetChild<1>().IsParamChanged(2));

    // A link is followed on every write of the own parameter, changed or not.
    box.GetChild<0>().SetNormalizedValue(0, 0.1f);
    box.SetNormalizedValue(6, 0.7f);
    EXPECT_EQ(box.GetChild<0>().GetNormalizedValue(0), 0.7f);

    // Writing a child's parameter directly follows no link.
    box.SetNormalizedValue(0, 0.2f);
    EXPECT_EQ(box.GetChild<1>().GetNormalizedValue(0), 0.7f);
}

TEST(ModuleContainerTest, LinkedPlainWriteForwardsNormalisedEquivalent)
{
    TestContainer box("Box");
    box.LinkParam(2, 1);  // "Level", linear 0..10
    box.SetPlainValue(7, 2.5f);
    EXPECT_EQ(box.GetChild<0>().GetNormalizedValue(1), 0.25f);
    EXPECT_EQ(box.GetOwnParam(2).GetPlain(), 2.5f);
    EXPECT_TRUE(box.IsOwnParamChanged(2));
}

TEST(ModuleContainerTest, ResetReachesEveryChildAndFullResetMarksSubtree)
{
    OuterContainer root("Root");
    ProcessContext context;
    context.mNumSamples = 4;
    root.Prepare(44100.0f, 44);
    RunModule(root.GetChild<0>(), context);
    RunModule(root.GetChild<1>(), context);
    root.SetAllChanged(false);
    root.SetFirstBlock(false);
    TestContainer& box = root.GetChild<1>();
    EXPECT_FALSE(box.GetChild<0>().IsFirstBlock());
    EXPECT_FALSE(box.GetChild<1>().IsAnyParamChanged());

    root.ResetModule(false);
    EXPECT_TRUE(root.IsFirstBlock());
    EXPECT_TRUE(box.IsFirstBlock());
    EXPECT_TRUE(box.GetChild<0>().IsFirstBlock());
    EXPECT_TRUE(box.GetChild<1>().IsFirstBlock());
    EXPECT_FALSE(box.mLastResetFull);
    EXPECT_FALSE(box.IsAnyOwnParamChanged());
    EXPECT_FALSE(box.GetChild<1>().IsAnyParamChanged());
    EXPECT_FALSE(root.GetChild<0>().IsAnyParamChanged());

    root.ResetModule(true);
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_TRUE(box.GetChild<1>().IsParamChanged(k));
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_TRUE(box.IsOwnParamChanged(k));
    EXPECT_TRUE(root.GetChild<0>().IsParamChanged(1));
}

TEST(ModuleContainerTest, PrepareHandsChildrenTheirSettingsAndTerminateEndsWithHook)
{
    TestContainer box("Box");
    box.mDoubleRateChildren = true;
    box.Prepare(44100.0f, 44);
    EXPECT_EQ(box.GetChild<0>().mSampleRate, 88200.0f);
    EXPECT_EQ(box.GetChild<1>().mBlockSize, 88);
    EXPECT_EQ(box.mInitRate, 44100.0f);
    EXPECT_EQ(box.mInitBlock, 44);
    EXPECT_EQ(box.mResetCalls, 1);
    EXPECT_TRUE(box.mLastResetFull);
    EXPECT_TRUE(box.IsFirstBlock());
    EXPECT_TRUE(box.IsOwnParamChanged(2));
    EXPECT_TRUE(box.GetChild<0>().IsParamChanged(0));

    box.Terminate();
    EXPECT_TRUE(box.mChildrenTerminatedFirst);
}

TEST(ModuleContainerTest, SetAllChangedTouchesOwnFlagsOnly)
{
    TestContainer box("Box");
    box.Prepare(44100.0f, 44);
    box.SetAllChanged(false);
    EXPECT_FALSE(box.IsAnyOwnParamChanged());
    EXPECT_TRUE(box.GetChild<0>().IsParamChanged(0));
}

} // namespace
} // namespace Norvane::dsp
