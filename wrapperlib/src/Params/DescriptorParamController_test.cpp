#include "wrapperlib/src/Params/DescriptorParamController.h"

#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"
#include "wrapperlib/src/testsupport/TestParamManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

class Controller : public DescriptorParamController
{
public:
    using DescriptorParamController::DescriptorParamController;
    void OnValueChanged(const ParamValue&, uint32_t) override {}
    std::optional<uint32_t> GetSubstituteParamId() const override { return mSubstitute; }
    void OnEditorValueSet() override { ++mViewUpdates; }

    std::optional<uint32_t> mSubstitute;
    int mViewUpdates = 0;
};

struct Fixture
{
    Fixture()
    {
        mWave = instrument.AddVstList("Wave", {"Saw", "Square", "Triangle", "Sine"});
        ParamDescriptor cutoff = TestInstrument::MakeFloatDescriptor("Cutoff", 0.25f);
        cutoff.mDisplayName = "Filter Cutoff";
        cutoff.mUnit = "Hz";
        cutoff.mMapping = Norvane::MappingTools::MappedRange(0.0f, 200.0f, 1, 1.0f);
        cutoff.mResetable = true;
        cutoff.mProcessorParamId = 17;
        cutoff.mMappingFlags = kMappingFlagMappable;
        mCutoff = instrument.AddVst(std::move(cutoff));
        mPath = instrument.AddInternalData("Path", std::string("abc\0def", 7));
        mMapAssignMode = instrument.AddVstFloat("MapAssignModeOn", 0.0f);
        instrument.AddReservedParams();
        manager.SetSlotInstrument(0, instrument.GetId());
    }
    TestInstrument instrument;
    TestParamManager manager;
    uint32_t mWave;
    uint32_t mCutoff;
    uint32_t mPath;
    uint32_t mMapAssignMode;
};

} // namespace

TEST(DescriptorParamController, DiscreteIndexAndPlainValue)
{
    Fixture f;
    Controller wave(f.manager, f.mWave, nullptr);
    struct Case
    {
        float mValue;
        int32_t mIndex;
    };
    for (const Case& c :
         {Case{0.0f, 0}, Case{0.24f, 0}, Case{0.26f, 1}, Case{0.99f, 3}, Case{1.0f, 3}, Case{-0.5f, 0}, Case{1e12f, 0}})
    {
        f.manager.SetParamValue(kOriginBookkeeping, f.mWave, ParamValue(c.mValue));
        EXPECT_EQ(wave.GetDiscreteIndex(), c.mIndex) << c.mValue;
    }
    f.manager.SetParamValue(kOriginBookkeeping, f.mWave, ParamValue(1.0f));
    EXPECT_EQ(wave.GetPlainValue(), 3.0f);
    EXPECT_TRUE(wave.IsDiscrete());
    EXPECT_EQ(wave.GetNbDiscreteValues(), 4u);
    EXPECT_EQ(wave.GetDiscreteValueNames(), (std::vector<std::string>{"Saw", "Square", "Triangle", "Sine"}));
    EXPECT_EQ(wave.GetValueText(), "Sine");

    Controller cutoff(f.manager, f.mCutoff, nullptr);
    EXPECT_EQ(cutoff.GetDiscreteIndex(), 0);
    EXPECT_FLOAT_EQ(cutoff.GetPlainValue(), 50.0f);
    EXPECT_EQ(cutoff.GetValueText(), "50.0 Hz");
}

TEST(DescriptorParamController, DataAsStringStopsAtTheFirstZeroByte)
{
    Fixture f;
    Controller path(f.manager, f.mPath, nullptr);
    EXPECT_EQ(path.GetDataAsString(), "abc");
    EXPECT_EQ(path.GetData().size(), 7u);
    EXPECT_TRUE(path.IsDataParam());
    EXPECT_EQ(path.GetDataSize(), 7u);

    path.SetData("xyz", 3, false);
    EXPECT_EQ(path.GetDataAsString(), "xyz");

    Controller cutoff(f.manager, f.mCutoff, nullptr);
    EXPECT_EQ(cutoff.GetDataAsString(), "");
    EXPECT_EQ(cutoff.GetData().size(), 4u);
    EXPECT_FALSE(cutoff.IsDataParam());
}

TEST(DescriptorParamController, DescriptorQueries)
{
    Fixture f;
    Controller cutoff(f.manager, f.mCutoff, nullptr);
    EXPECT_TRUE(cutoff.HasName());
    EXPECT_EQ(cutoff.GetName(), "Cutoff");
    EXPECT_EQ(cutoff.GetParamName(), "Filter Cutoff");
    EXPECT_EQ(cutoff.GetUnit(), "Hz");
    EXPECT_TRUE(cutoff.IsResetable());
    EXPECT_EQ(cutoff.GetEngineIndex(), 17);
    EXPECT_TRUE(cutoff.IsMappable());
    EXPECT_TRUE(cutoff.IsMidiAssignable());
    EXPECT_TRUE(cutoff.IsAutomatableSingle());
    EXPECT_FALSE(cutoff.IsBypass());
    EXPECT_FLOAT_EQ(cutoff.GetDefaultNormalizedValue(), 0.25f);
    EXPECT_FLOAT_EQ(cutoff.GetMappedRange().GetMax(), 200.0f);
}

TEST(DescriptorParamController, PropertyMask)
{
    struct Case
    {
        uint32_t mFlags;
        uint32_t mMask;
    };
    // (flags >> 11) << 8, plus 1 unless bit 3 is set with bits 0 and 1 clear.
    for (const Case& c : {Case{0x0, 1}, Case{0x8, 0}, Case{0x9, 1}, Case{0xA, 1},
                          Case{0x10003, (0x10003u >> 11) << 8 | 1}, Case{0x4008, (0x4008u >> 11) << 8}})
    {
        TestInstrument instrument;
        ParamDescriptor descriptor = TestInstrument::MakeFloatDescriptor("P", 0.0f);
        descriptor.mFlags = ParamFlags::FromBits(c.mFlags);
        instrument.AddVst(std::move(descriptor));
        TestParamManager manager;
        manager.SetSlotInstrument(0, instrument.GetId());
        Controller controller(manager, 0, nullptr);
        EXPECT_EQ(controller.GetPropertyMask(), c.mMask) << std::hex << c.mFlags;
    }
}

TEST(DescriptorParamController, GesturesAndWritesUseTheControllersOrigin)
{
    Fixture f;
    Norvane::testing::LogCapture log({"gui"});
    int data = 0;
    Controller cutoff(f.manager, f.mCutoff, &data);
    f.manager.ClearRecords();

    EXPECT_TRUE(cutoff.BeginEdit());
    cutoff.SetNormalizedValue(0.5f, true);
    cutoff.SetNormalizedValue(0.75f, false);
    EXPECT_TRUE(cutoff.EndEdit());

    const auto& calls = f.manager.GetCalls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].mName, "BeginEdit");
    EXPECT_EQ(calls[0].mOrigin, cutoff.GetOrigin());
    EXPECT_EQ(calls[1].mName, "GestureBegan");
    EXPECT_EQ(calls[1].mData, &data);
    EXPECT_EQ(calls[2].mName, "ValueEdited");
    EXPECT_EQ(calls[3].mName, "EndEdit");
    EXPECT_EQ(calls[4].mName, "GestureEnded");
    EXPECT_EQ(cutoff.mViewUpdates, 1);

    const auto& edits = f.manager.GetAppliedEdits();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].mOrigin, cutoff.GetOrigin());
    EXPECT_EQ(edits[1].mValue, ParamValue(0.75f));
    EXPECT_TRUE(log.Contains("Gui change to 0.5 - update value for parameter Filter Cutoff id:1"));
}

TEST(DescriptorParamController, SelectFollowsMidiLearnAndMapAssignMode)
{
    Fixture f;
    Controller cutoff(f.manager, f.mCutoff, nullptr);
    TestMidiAssignmentManager& midi = f.manager.GetTestMidiAssignmentManager();

    // Neither mode: selected in the manager, but not shown selected.
    EXPECT_FALSE(cutoff.Select(false, false));
    EXPECT_EQ(f.manager.GetLastSelectedParameterId(), f.mCutoff);

    // Map-assign mode: an automatable parameter mapped at most once shows selected.
    f.manager.SetParamValue(kOriginBookkeeping, f.mMapAssignMode, ParamValue(1.0f));
    EXPECT_TRUE(cutoff.Select(false, false));
    // With a substitute parameter nothing is selected.
    cutoff.mSubstitute = f.mWave;
    f.manager.ClearLastSelectedParameterId();
    EXPECT_FALSE(cutoff.Select(false, false));
    EXPECT_EQ(f.manager.GetLastSelectedParameterId(), kNoParamId);
    f.manager.SetParamValue(kOriginBookkeeping, f.mMapAssignMode, ParamValue(0.0f));
    cutoff.Select(false, false);
    EXPECT_EQ(f.manager.GetLastSelectedParameterId(), f.mWave);
    cutoff.mSubstitute.reset();

    // MIDI learn: true, except for the "MIDI Assign" parameter itself.
    midi.SetMidiAssignMode(true);
    EXPECT_EQ(f.manager.GetReservedInternalParamInterface(ReservedInternalParam::kMIDIAssign, 0).GetValue(),
              ParamValue(1.0f));
    EXPECT_TRUE(cutoff.Select(false, false));
    Controller midiAssign(f.manager, *f.manager.GetReservedInternalParamId(ReservedInternalParam::kMIDIAssign, 0),
                          nullptr);
    EXPECT_FALSE(midiAssign.Select(false, false));

    // Selected for MIDI learn while learn is on and the selected id is this one.
    EXPECT_FALSE(cutoff.IsSelectedForMidiLearn());
    midi.SetMidiAssignmentSelectedParamId(f.mCutoff, true);
    EXPECT_TRUE(cutoff.IsSelectedForMidiLearn());
    midi.SetMidiAssignMode(false);
    EXPECT_FALSE(cutoff.IsSelectedForMidiLearn());

    cutoff.ClearSelection();
    EXPECT_EQ(f.manager.GetLastSelectedParameterId(), kNoParamId);
}

TEST(DescriptorParamController, TitleAndRangeEditsShowAtOnce)
{
    Fixture f;
    Controller cutoff(f.manager, f.mCutoff, nullptr);
    f.manager.SetParamTitle(f.mCutoff, "Brightness");
    EXPECT_EQ(cutoff.GetParamName(), "Brightness");
    f.manager.SetParamTitle(f.mCutoff, "");
    EXPECT_EQ(cutoff.GetParamName(), "Filter Cutoff");

    Norvane::MappingTools::MappedRange range(0.0f, 400.0f, 1, 1.0f);
    range.SetPrecision(0);
    f.manager.SetParamMappedRange(f.mCutoff, range);
    f.manager.SetParamUnit(f.mCutoff, "ms-s");
    EXPECT_FLOAT_EQ(cutoff.GetPlainValue(), 100.0f);
    EXPECT_EQ(cutoff.GetValueText(), "100 ms-s");
    EXPECT_EQ(cutoff.GetUnit(), "ms-s");
}
