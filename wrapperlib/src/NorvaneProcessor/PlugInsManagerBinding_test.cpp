// Binding of a slot's parameters to a recording fake engine: what is bound, what is sent and in
// which order, what is excused, the warm-up call, and the engine-listener read-back.
#include "wrapperlib/src/NorvaneProcessor/PlugInsManager.h"

#include "basictools/testsupport/AllocationCounter.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/EngineManagerFixture.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Norvane::WrapperLib {
namespace {

using testing::BindingParameter;
using testing::BindingProcessor;
using testing::EngineManagerFixture;
using testing::TestInstrument;

// The fake engine's parameter table: engine id = position.
enum EngineId : uint32_t
{
    kLevel = 0,
    kCutoff = 1,
    kMode = 2,
    kBlob = 3,
    kPanic = 4,
    kOptim = 5,
    kQuiet = 6,
};

class PlugInsManagerBindingTest : public EngineManagerFixture
{
protected:
    void SetUp() override
    {
        EngineManagerFixture::SetUp();
        MakeManager(1);
        InstallFactory(0, {{"Level"}, {"Cutoff"}, {"Mode", 4}, {"Blob", 0, 8}, {"Panic"}, {"Optim"}, {"Quiet"}});
        ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(Record(), 0, 103));
    }

    PluginSlot& Record() { return mManager->mCurrentSlots[0]; }
    BindingProcessor& Engine() { return ProcessorOf(Record()); }
    SlotContext Context() { return {mInstrument.GetId(), 0, false}; }
    InstrumentParamDesc& Set() { return mInstrument.GetDescriptors(); }

    /// A float parameter of processor 0 known to the engine as `engineName`.
    static ParamDescriptor Param(const std::string& name, const std::string& engineName, float defaultValue = 0.5f)
    {
        ParamDescriptor descriptor = TestInstrument::MakeFloatDescriptor(name, defaultValue);
        descriptor.mProcessorId = 0;
        descriptor.mProcessorParamName = engineName;
        return descriptor;
    }

    /// Every parameter at its default, then the preset-scope binding of slot 0.
    bool Bind()
    {
        mHost.FillDefaults(0, Set());
        return mManager->BindPluginSlot(Record(), true, Context());
    }

    TestInstrument mInstrument;
};

TEST_F(PlugInsManagerBindingTest, PulsesAllSoundsOffFirstAndWarmsUpWithOneOfflineBlock)
{
    mInstrument.AddVst(Param("VST3_CtrlAllSoundsOff", "Panic", 0.0f));
    const uint32_t cutoff = mInstrument.AddVst(Param("Cutoff", "Cutoff", 0.7f));

    ASSERT_TRUE(Bind()) << mLog.Text();
    EXPECT_TRUE(mLog.Contains("[XML] Binding between vst3 and engine parameters OK"));
    const BindingProcessor& engine = Engine();
    ASSERT_GE(engine.mValueCalls.size(), 2u);
    EXPECT_EQ(engine.mValueCalls[0], std::make_pair(uint32_t{kPanic}, 1.0f));
    EXPECT_EQ(engine.mValueCalls[1], std::make_pair(uint32_t{kPanic}, 0.0f));
    EXPECT_EQ(Set().GetDescriptor(cutoff).mProcessorParamId, static_cast<int32_t>(kCutoff));
    EXPECT_FALSE(engine.ValuesOf(kCutoff).empty());
    EXPECT_EQ(engine.ValuesOf(kCutoff).back(), 0.7f);

    ASSERT_EQ(engine.mWarmUps.size(), 1u);
    const testing::WarmUpCall& warmUp = engine.mWarmUps[0];
    EXPECT_EQ(warmUp.mOffline, 1u);
    EXPECT_EQ(warmUp.mTempo, 120.0f);
    EXPECT_EQ(warmUp.mPlaying, 0u);
    EXPECT_EQ(warmUp.mNumFrames, Record().mHandler->GetInfo().mBlockSize);
    EXPECT_EQ(warmUp.mNumFrames, 44u);
    EXPECT_EQ(warmUp.mNumOutputs, 2u);
    EXPECT_EQ(warmUp.mSampleRate, 44100.0f);
}

TEST_F(PlugInsManagerBindingTest, AnUnknownEngineNameFailsTheSlotWhileTheValuesAreStillSent)
{
    mInstrument.AddInternal(Param("Ghost", "NoSuchParam"));
    mInstrument.AddVst(Param("Cutoff", "Cutoff", 0.7f));

    EXPECT_FALSE(Bind());
    EXPECT_TRUE(mLog.Contains("param `NoSuchParam` not found in the engine `Binding`. Meaning VST not recognized"));
    EXPECT_TRUE(mLog.Contains("[XML] Binding between vst3 and engine parameters FAILED for slot 0"));
    EXPECT_FALSE(Engine().ValuesOf(kCutoff).empty());
    EXPECT_EQ(Engine().mWarmUps.size(), 1u);

    // The record is bound once: the second binding answers at once.
    EXPECT_TRUE(mManager->BindSlotParameters(Record(), Context()));
    const std::string text = mLog.Text();
    EXPECT_EQ(text.find("NoSuchParam"), text.rfind("NoSuchParam"));
}

TEST_F(PlugInsManagerBindingTest, PresetLoadingIsNeverBoundAndIgnoreOnLoadIsBoundButNotPushed)
{
    const uint32_t loading = mInstrument.AddVst(Param("Loading", "PresetLoading"));
    ParamDescriptor quiet = Param("Quiet", "Quiet", 0.9f);
    quiet.mFlags.Set(ParamFlag::IgnoreOnLoad);
    const uint32_t quietIndex = mInstrument.AddVst(quiet);

    ASSERT_TRUE(Bind()) << mLog.Text();
    EXPECT_EQ(Set().GetDescriptor(loading).mTransmission, ParamTransmission::NotTransmitted);
    EXPECT_EQ(Set().GetDescriptor(loading).mProcessorParamId, -1);
    EXPECT_EQ(Set().GetDescriptor(quietIndex).mProcessorParamId, static_cast<int32_t>(kQuiet));
    EXPECT_TRUE(Engine().ValuesOf(kQuiet).empty());
    for (const auto& call : Engine().mValueCalls)
        EXPECT_NE(call.first, Processor::kNoParameterIndex);
}

TEST_F(PlugInsManagerBindingTest, APreProcessorDataParameterIsBoundButNotSent)
{
    testing::BindingFactory preFactory({{"PreBlob", 0, 8}}, mDestructions);
    mManager->mPreHandler = std::make_unique<PrePlugInHandler>("Pre", 103, &preFactory, nullptr);
    mManager->mPreHandler->SetIdOffset(7);
    ASSERT_TRUE(mManager->mPreHandler->Initialize(false));
    TestInstrument& instrument = mInstrument;
    ParamDescriptor data = Param("PreData", "PreBlob");
    data.mDefaultValue.SetData("xyz", 3);
    data.mTransmission = ParamTransmission::PreProcessor;
    const uint32_t index = instrument.AddInternal(data);

    ASSERT_TRUE(mManager->BindSlotParameters(Record(), Context())) << mLog.Text();
    EXPECT_EQ(Set().GetDescriptor(index).mProcessorParamId, 7);
    EXPECT_TRUE(preFactory.Made(0)->mDataCalls.empty());
    EXPECT_TRUE(Engine().mDataCalls.empty());
}

TEST_F(PlugInsManagerBindingTest, DataParametersArePushedWithTheirBytes)
{
    ParamDescriptor blob = Param("Blob", "Blob");
    blob.mDefaultValue.SetData("pattern!", 8);
    const uint32_t index = mInstrument.AddInternal(blob);
    mHost.FillDefaults(0, Set());

    ASSERT_TRUE(mManager->BindSlotParameters(Record(), Context())) << mLog.Text();
    EXPECT_EQ(Set().GetDescriptor(index).mProcessorParamId, static_cast<int32_t>(kBlob));
    ASSERT_EQ(Engine().mDataCalls.size(), 1u);
    EXPECT_EQ(Engine().mDataCalls[0], std::make_pair(uint32_t{kBlob}, std::string("pattern!")));
}

TEST_F(PlugInsManagerBindingTest, OptimizeLoadParametersAreSkippedOnlyUnmodifiedWithoutTransitions)
{
    ParamDescriptor optim = Param("Optim", "Optim", 0.3f);
    optim.mFlags.Set(ParamFlag::OptimizeLoad);
    const uint32_t index = mInstrument.AddVst(optim);
    ASSERT_TRUE(Bind());

    struct Case
    {
        uint32_t mTransitionKind;
        bool mModified;
        bool mSent;
    };
    for (const Case& c : {Case{0, false, false}, Case{0, true, true}, Case{1, false, true}, Case{2, false, true},
                          Case{3, false, true}})
    {
        SCOPED_TRACE(::testing::Message() << "kind " << c.mTransitionKind << " modified " << c.mModified);
        Engine().mValueCalls.clear();
        mManager->mTransitionKind = c.mTransitionKind;
        mHost.SetModified(0, index, c.mModified);
        mManager->SendAllParameters(Context(), *Record().mHandler, true, {});
        EXPECT_EQ(!Engine().ValuesOf(kOptim).empty(), c.mSent);
    }
}

TEST_F(PlugInsManagerBindingTest, ListedValuesAreScaledForTheEngine)
{
    const uint32_t mode = mInstrument.AddVstList("Mode", {"A", "B", "C", "D"});
    ParamDescriptor& descriptor = Set().mVstParamDescriptors[mode];
    descriptor.mProcessorId = 0;
    descriptor.mProcessorParamName = "Mode";
    mHost.FillDefaults(0, Set());
    mHost.SetValue(0, mode, ParamValue(1.0f));

    ASSERT_TRUE(mManager->BindPluginSlot(Record(), true, Context()));
    ASSERT_FALSE(Engine().ValuesOf(kMode).empty());
    float expected = 0.0f;
    ASSERT_TRUE(PlugInHandler::ScaleParamValueToIProcessor(descriptor, 1.0f, 4, expected));
    EXPECT_FLOAT_EQ(Engine().ValuesOf(kMode).back(), expected);
}

TEST_F(PlugInsManagerBindingTest, OnlyTheLast94VstParametersAreExcusedWithoutMidiHelpers)
{
    for (int index = 0; index < 95; ++index)
        mInstrument.AddVst(Param(std::string("V").append(std::to_string(index)),
                                 std::string("Missing").append(std::to_string(index))));

    EXPECT_FALSE(Bind());
    EXPECT_TRUE(mLog.Contains("param `Missing0` not found"));
    EXPECT_FALSE(mLog.Contains("param `Missing1` not found"));
    EXPECT_EQ(Set().GetDescriptor(0).mTransmission, ParamTransmission::Processor);
    for (uint32_t index = 1; index < 95; ++index)
        EXPECT_EQ(Set().GetDescriptor(index).mTransmission, ParamTransmission::NotTransmitted) << index;
}

TEST_F(PlugInsManagerBindingTest, ReservedInternalParametersAreExcusedByNameNotByPosition)
{
    // Among the last 63 internal parameters, as with "orrery_params" 0: a declared parameter the
    // engine lacks is still a fault; the loader's own rows are excused.
    mInstrument.AddInternal(Param("CPU", "CPU"));
    mInstrument.AddInternal(Param("__HW_Mapped__3", "__HW_Mapped__3"));
    const uint32_t declared = mInstrument.AddInternal(Param("Declared", "EngineLacksIt"));

    EXPECT_FALSE(Bind());
    EXPECT_TRUE(mLog.Contains("param `EngineLacksIt` not found"));
    EXPECT_FALSE(mLog.Contains("param `CPU` not found"));
    EXPECT_FALSE(mLog.Contains("param `__HW_Mapped__3` not found"));
    EXPECT_EQ(Set().GetDescriptor(0 | kInternalParamIdBit).mTransmission, ParamTransmission::NotTransmitted);
    EXPECT_EQ(Set().GetDescriptor(declared).mTransmission, ParamTransmission::Processor);
}

TEST_F(PlugInsManagerBindingTest, TheLoadingMarkerFramesTheSentValues)
{
    const uint32_t marker = mInstrument.AddVst(Param("Busy", "Optim", 0.0f));
    mInstrument.AddVst(Param("Cutoff", "Cutoff", 0.7f));
    mHost.mVstMarkers[0] = static_cast<int32_t>(marker);

    ASSERT_TRUE(Bind());
    const auto& calls = Engine().mValueCalls;
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), std::make_pair(uint32_t{kOptim}, 1.0f));
    EXPECT_EQ(calls.back(), std::make_pair(uint32_t{kOptim}, 0.0f));
}

TEST_F(PlugInsManagerBindingTest, EngineListenersAreReadBackIncludingEngineIdZero)
{
    ParamDescriptor saved = Param("LevelMeter", "Level");
    saved.mEngineListener = true;
    mInstrument.AddVst(saved);
    ParamDescriptor other = Param("Scope", "Cutoff");
    other.mEngineListener = true;
    other.mFlags.Clear(ParamFlag::SavedInState);
    other.mFlags.Clear(ParamFlag::SavedInPreset);
    mInstrument.AddInternal(other);
    ASSERT_TRUE(Bind());

    const PlugInsManager::FeedbackList& shared = mManager->mSharedFeedbackLists[0];
    ASSERT_EQ(shared.mSaved.size(), 1u);
    ASSERT_EQ(shared.mOthers.size(), 1u);
    EXPECT_EQ(shared.mProcessorId, 0);
    EXPECT_EQ(shared.mSaved[0].mEngineId, static_cast<uint32_t>(kLevel));
    EXPECT_EQ(shared.mOthers[0].mLocalIndex, 0u | kInternalParamIdBit);

    Engine().mValues[kLevel] = 0.9f;
    Engine().mValues[kCutoff] = 0.6f;
    ASSERT_TRUE(mManager->FetchEngineFeedback(0));
    const PlugInsManager::FeedbackList& lists = mManager->mFeedbackLists[0];
    EXPECT_EQ(lists.mSaved[0].mValue.GetFloat(), 0.9f);
    EXPECT_EQ(lists.mOthers[0].mValue.GetFloat(), 0.5f);
    EXPECT_TRUE(mManager->mFeedbackFetched.load());

    mHost.mReadBack = true;
    ASSERT_TRUE(mManager->FetchEngineFeedback(0));
    EXPECT_EQ(lists.mOthers[0].mValue.GetFloat(), 0.6f);

    // A taken feedback lock makes the audio side skip the read-back.
    mManager->mFeedbackLocks[0].store(PlugInsManager::kLockControl);
    EXPECT_FALSE(mManager->FetchEngineFeedback(0));
    mManager->mFeedbackLocks[0].store(PlugInsManager::kLockFree);
    EXPECT_FALSE(mManager->FetchEngineFeedback(1));
}

TEST_F(PlugInsManagerBindingTest, TheReadBackAllocatesNothingAndKeepsDataInItsOwnStorage)
{
    ParamDescriptor level = Param("LevelMeter", "Level");
    level.mEngineListener = true;
    mInstrument.AddVst(level);
    ParamDescriptor pattern = Param("Pattern", "Blob");
    pattern.mEngineListener = true;
    pattern.mDefaultValue.SetData("z", 1);
    mInstrument.AddInternal(pattern);
    ASSERT_TRUE(Bind()) << mLog.Text();
    mHost.mReadBack = true;
    ASSERT_EQ(mManager->mFeedbackLists[0].mSaved.size(), 2u);

    bool fetched = true;
    {
        Norvane::testing::AllocationCounter allocations;
        for (int block = 0; block < 10; ++block)
            fetched = mManager->FetchEngineFeedback(0) && fetched;
        EXPECT_EQ(allocations.Count(), 0);
    }
    EXPECT_TRUE(fetched);
    const PlugInsManager::FeedbackEntry& data = mManager->mFeedbackLists[0].mSaved[1];
    ASSERT_TRUE(data.mIsData);
    EXPECT_EQ(data.mData.size(), 8u);  // the engine's data size
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.mData.data()), data.mDataSize), "abc");
}

} // namespace
} // namespace Norvane::WrapperLib
