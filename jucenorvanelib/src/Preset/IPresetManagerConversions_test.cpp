#include "jucenorvanelib/src/Preset/IPresetManager.h"

#include "basictools/stlutils/CException.h"
#include "basictools/testsupport/TempFolder.h"
#include "jucenorvanelib/src/Undo/IUndoSystem.h"
#include "jucenorvanelib/src/testsupport/PresetManagerFakes.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace Norvane::testing {
namespace {

using JuceNorvaneLib::IUndoSystem;
using JuceNorvaneLib::PresetDataId;

// Records the grouping calls; every other operation is inert.
class GroupRecordingUndo : public IUndoSystem
{
public:
    void AddLambdaChange(std::function<bool()>, std::function<bool()>, const std::string&) override {}
    bool IsEnabled() const override { return true; }
    void SetEnabled(bool) override {}
    int32_t GetCurrentIndex() const override { return 0; }
    uint64_t GetTransactionCount() const override { return 0; }
    std::string GetTransactionName(uint64_t) const override { return {}; }
    void Undo() override {}
    bool CanUndo() const override { return false; }
    void Redo() override {}
    bool CanRedo() const override { return false; }
    bool IsBusy() const override { return false; }
    void Clear() override {}
    void GoTo(uint32_t) override {}
    void BeginTransaction(const std::string& name, bool) override
    {
        mCalls.push_back("begin " + name);
        mInTransaction = true;
    }
    void EndTransaction(bool allowMerge) override
    {
        mCalls.push_back(allowMerge ? "end merge" : "end");
        mInTransaction = false;
    }
    void SetNextTransactionName(const std::string&) override {}
    void ContinueLastTransaction() override {}
    void TouchLastChangeTime() override {}
    bool IsInTransaction() const override { return mInTransaction; }
    bool HasPendingTransactionName() const override { return false; }
    bool WillStartNewTransaction() const override { return false; }
    void SetReverseUndoOrder(bool) override {}

    std::vector<std::string> mCalls;
    bool mInTransaction = false;
};

PresetDataId MakeId(const std::string& name, int instrument, int mode = 0)
{
    PresetDataId id;
    id.mName = name;
    id.mPack = "Pack";
    id.mInstrument = instrument;
    id.mMode = mode;
    return id;
}

class PresetConversionTest : public ::testing::Test
{
protected:
    PresetConversionTest()
    {
        mManager.AddListener(&mListener);
        mManager.mUndo = &mUndo;
    }
    ~PresetConversionTest() override { mManager.RemoveListener(&mListener); }

    juce::ScopedJuceInitialiser_GUI mJuce;
    TestPresetManager mManager;
    RecordingPresetListener mListener;
    GroupRecordingUndo mUndo;
};

TEST_F(PresetConversionTest, AnEditedSingleWithoutSinglesBecomesAnEmptyMulti)
{
    PresetData single(MakeId("Solo", 103));
    single.mChildren = {MakeId("Stale", 103)};
    mManager.mCurrentPreset = single;
    mManager.ConvertCurrentEditedPresetFromSingleToMulti(false);

    EXPECT_EQ(mManager.mCurrentPreset.mId.mMode, 1);
    EXPECT_TRUE(mManager.GetEditedPartSubPresets().empty());
    EXPECT_EQ(mManager.mModeParamUpdates, std::vector<uint32_t>{0});
    EXPECT_EQ(mListener.mChanged, 1);
    EXPECT_EQ(mUndo.mCalls, (std::vector<std::string>{"begin Convert to Multi", "end merge"}));
    EXPECT_EQ(mManager.mUndoCalls, (std::vector<std::string>{"begin 0", "cancel"}));

    // Already a multi: nothing, not even a notification.
    mManager.ConvertCurrentEditedPresetFromSingleToMulti(true);
    EXPECT_EQ(mListener.mChanged, 1);
    EXPECT_EQ(mUndo.mCalls.size(), 2u);
}

TEST_F(PresetConversionTest, AHostPartBecomesAMultiOfCopiesAndCopiesTheFirstSingle)
{
    PresetData host(MakeId("Host", 60, 1));
    host.mChildren = {MakeId("Left", 7), MakeId("Right", 103)};
    host.mGrandChildren.resize(2);
    mManager.mCurrentPreset = host;
    mManager.SetCurrentEditedPart(1);
    mUndo.mInTransaction = true; // an open group: none of its own
    mManager.mWrapper->mParams = {{1, {"_Slot1_A", 0, 0.3f}}, {2, {"_Slot1_B", 1, 0.0f}}};

    mManager.ConvertCurrentEditedPresetFromSingleToMulti(true);

    const PresetData& current = mManager.mCurrentPreset;
    EXPECT_EQ(current.mChildren[0].mMode, 1);
    ASSERT_EQ(current.mGrandChildren.size(), 2u);
    ASSERT_EQ(current.mGrandChildren[0].size(), 2u); // instrument 7 has two singles
    EXPECT_EQ(current.mGrandChildren[0][1].mName, "Left");
    EXPECT_EQ(current.mGrandChildren[0][1].mMode, 0);
    EXPECT_TRUE(mUndo.mCalls.empty());
    EXPECT_EQ(mManager.mLoadingCalls, (std::vector<std::string>{"on 1", "off 1"}));
    EXPECT_EQ(mManager.mModeParamUpdates, std::vector<uint32_t>{1});

    mManager.ConvertCurrentEditedPresetFromMultiToSingle();
    EXPECT_EQ(mManager.mCurrentPreset.mChildren[0].mMode, 0);
    EXPECT_EQ(mManager.mCurrentPreset.mGrandChildren[0].size(), 2u);
    EXPECT_EQ(mListener.mChanged, 2);
}

TEST_F(PresetConversionTest, MultiToSingleTakesTheRemainingChildsNameOnlyForTwoChildren)
{
    struct Case
    {
        size_t children;
        int removed;
        std::string name;
    };
    const Case cases[] = {{2, 2, "C1"}, {2, 1, "C2"}, {3, 2, "Multi"}};
    for (const Case& c : cases)
    {
        PresetData multi(MakeId("Multi", 60, 1));
        for (size_t i = 1; i <= c.children; ++i)
            multi.mChildren.push_back(MakeId("C" + std::to_string(i), 103));
        mManager.mCurrentPreset = multi;
        EXPECT_TRUE(mManager.ConvertMultiToSingle(c.removed));
        EXPECT_EQ(mManager.mCurrentPreset.mId.mName, c.name);
        EXPECT_EQ(mManager.mCurrentPreset.mId.mMode, 0);
        EXPECT_EQ(mManager.mCurrentPreset.mChildren.size(), c.children);
    }

    mManager.mCurrentPreset = PresetData(MakeId("Host", 60));
    mManager.mCurrentPreset.mId.mInstrumentPart1 = 103;
    mManager.mCurrentPreset.mId.mInstrumentPart2 = 7;
    mManager.ConvertSingleToMulti();
    EXPECT_TRUE(mManager.mCurrentPreset.mId.mConvertedToMulti);
    EXPECT_TRUE(mManager.mCurrentPreset.mId.mConvertedWithBothParts);
    EXPECT_TRUE(mManager.mModified);
}

TEST_F(PresetConversionTest, SubPresetNamesAndCurrentIds)
{
    PresetData multi(MakeId("Multi", 60, 1));
    multi.mChildren = {MakeId("A", 7), MakeId("B", 7)};
    multi.mGrandChildren = {{MakeId("A0", 7)}, {}};
    mManager.mCurrentPreset = multi;

    mManager.SetSubPresetName("X", 0, 5);
    mManager.SetSubPresetName("X", 1, 1);
    mManager.SetSubPresetName("X", 3, 0);
    EXPECT_FALSE(mManager.mModified);
    EXPECT_TRUE(mListener.mSelected.empty());

    mManager.SetSubPresetName("Renamed", 1, 0);
    EXPECT_EQ(mManager.mCurrentPreset.mGrandChildren[0][0].mName, "Renamed");
    EXPECT_TRUE(mManager.mModified);
    ASSERT_EQ(mListener.mSelected.size(), 1u);
    EXPECT_EQ(mListener.mSelected[0].name, "A");
    EXPECT_EQ(mListener.mSelected[0].subIndex, 0);

    PresetDataId single = MakeId("Piano", 26);
    single.mInstrumentVersion = "2.1";
    single.mOrrVersionLast = "1.5";
    mManager.SetCurrentPresetId(single, 103);
    EXPECT_EQ(mManager.mCurrentPreset.mId, single);
    EXPECT_EQ(mManager.mCurrentPreset.mChildren.size(), 2u);

    mManager.SetCurrentPresetId(single, 60);
    const PresetData& host = mManager.mCurrentPreset;
    EXPECT_EQ(host.mId.mInstrument, 60);
    EXPECT_EQ(host.mId.mInstrumentPart1, 26);
    EXPECT_EQ(host.mId.mInstVersionPart1, "2.1");
    EXPECT_EQ(host.mId.mInstrumentVersion, "1.5");
    ASSERT_EQ(host.mChildren.size(), 2u);
    EXPECT_EQ(host.mChildren[0].mName, "Piano");
    EXPECT_EQ(host.mChildren[1], PresetDataId());
}

TEST_F(PresetConversionTest, LoadSingleFromPresetClosesLoadingAndTheGroupOnEveryPath)
{
    TempFolder folder;
    mManager.InstallBrowser(folder.Path().string());
    PresetData stored(MakeId("Stored", 103));
    stored.mFloatParams = {{"Cutoff", 0.9f}};
    const std::filesystem::path file = folder.Path() / "Stored";
    ASSERT_TRUE(PresetData::WritePresetFile(file, stored));
    mManager.mBrowser->mPaths["Stored"] = file.string();
    mManager.mWrapper->mParams = {{1, {"Cutoff", 0, 0.1f}}, {2, {"Other", 1, 0.2f}}};
    PresetData current(MakeId("Current", 103, 1));
    current.mChildren = {MakeId("S0", 103)};
    current.mGrandChildren.resize(1);
    mManager.mCurrentPreset = current;

    EXPECT_TRUE(mManager.LoadSingleFromPreset(MakeId("Stored", 103), -1, 0));
    EXPECT_FLOAT_EQ(mManager.mWrapper->mParams.at(1).value, 0.9f);
    EXPECT_FLOAT_EQ(mManager.mWrapper->mParams.at(2).value, 0.2f);
    EXPECT_EQ(mManager.mCurrentPreset.mChildren[0].mName, "Stored");
    EXPECT_EQ(mUndo.mCalls, (std::vector<std::string>{"begin Single 1 Load : Stored", "end"}));
    EXPECT_EQ(mManager.mLoadingCalls, (std::vector<std::string>{"on 0", "off 0"}));

    mUndo.mCalls.clear();
    mManager.mLoadingCalls.clear();
    EXPECT_FALSE(mManager.LoadSingleFromPreset(MakeId("Unknown", 103), 0, 0));
    EXPECT_EQ(mUndo.mCalls, (std::vector<std::string>{"begin Single 1 Load : Unknown", "end"}));
    EXPECT_EQ(mManager.mLoadingCalls, (std::vector<std::string>{"on 0", "off 0"}));

    // Without a wrapper it throws, and still closes both.
    mUndo.mCalls.clear();
    mManager.mLoadingCalls.clear();
    mManager.RemoveWrapper();
    EXPECT_THROW(mManager.LoadSingleFromPreset(MakeId("Stored", 103), 0, 0), CException);
    EXPECT_EQ(mUndo.mCalls.size(), 2u);
    EXPECT_EQ(mManager.mLoadingCalls, (std::vector<std::string>{"on 0", "off 0"}));
}

} // namespace
} // namespace Norvane::testing
