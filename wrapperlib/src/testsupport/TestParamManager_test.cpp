#include "wrapperlib/src/testsupport/TestParamManager.h"

#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/Params/ParamValueText.h"
#include "wrapperlib/src/testsupport/RecordingParamListener.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

using Listener = RecordingParamListener;

std::string OutOfRangeText(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::out_of_range& error)
    {
        return error.what();
    }
    return "<no exception>";
}

} // namespace

TEST(TestParamManager, BuildsTheSlotsParametersFromTheDescriptors)
{
    TestInstrument instrument;
    const uint32_t cutoff = instrument.AddVstFloat("Cutoff", 0.25f);
    const uint32_t state = instrument.AddInternalFloat("State", 0.5f);
    TestParamManager manager;
    manager.SetSlotInstrument(0, instrument.GetId());
    manager.SetSlotInstrument(2, instrument.GetId());

    EXPECT_EQ(manager.GetHostParameters().getParameterCount(), 1);
    EXPECT_EQ(manager.GetParamInterface(cutoff).GetValue(), ParamValue(0.25f));
    EXPECT_EQ(manager.GetParamInterface(state).GetValue(), ParamValue(0.5f));
    const uint32_t slot2Cutoff = MakeVstParamId(2, cutoff);
    EXPECT_EQ(manager.GetParamInterface(slot2Cutoff).GetId(), 2000000u);
    EXPECT_EQ(manager.GetParamInterface(MakeInternalParamId(2, 0)).GetName(), "State");
    EXPECT_EQ(manager.GetDescriptor(slot2Cutoff).mName, "Cutoff");
    EXPECT_EQ(manager.GetDescriptor(MakeVstParamId(3, 0)).mName, "");
    // Slot 1 has no instrument.
    EXPECT_EQ(manager.FindParam(MakeVstParamId(1, 0)), nullptr);
}

TEST(TestParamManager, RegisterControllerHandsOutOriginsFrom13)
{
    TestInstrument instrument;
    const uint32_t a = instrument.AddVstFloat("A", 0.0f);
    TestParamManager manager;
    manager.SetSlotInstrument(0, instrument.GetId());
    Listener first;
    Listener second;
    Listener third;
    EXPECT_EQ(manager.RegisterController(a, &first), 13u);
    EXPECT_EQ(manager.RegisterController(kNoParamId, &second), 14u);
    EXPECT_EQ(manager.RegisterController(a, &third), 15u);
    EXPECT_EQ(manager.TakeNextOrigin(), 16u); // the actions' private origins share the counter
    EXPECT_EQ(manager.GetNotifier().GetListenerCount(a), 2u);
    EXPECT_EQ(second.GetRegistrationCount(), 0u);

    Norvane::testing::LogCapture log;
    manager.UnregisterController(kNoParamId, &second);
    EXPECT_TRUE(log.Lines().empty());
    manager.UnregisterController(a, &first);
    EXPECT_EQ(manager.GetNotifier().GetListenerCount(a), 1u);

    manager.ChangeRegisteredController(&third, a, MakeInternalParamId(0, 5));
    EXPECT_EQ(manager.GetNotifier().GetListenerCount(a), 0u);
    EXPECT_EQ(manager.GetNotifier().GetListenerCount(MakeInternalParamId(0, 5)), 1u);
    EXPECT_EQ(manager.PeekNextOrigin(), 17u);
}

TEST(TestParamManager, UnknownIdsThrowFromTheParameterAccessors)
{
    TestInstrument instrument;
    instrument.AddVstFloat("A", 0.0f);
    instrument.AddInternalFloat("B", 0.0f);
    TestParamManager manager;
    manager.SetSlotInstrument(0, instrument.GetId());
    Listener listener;

    Norvane::testing::LogCapture log;
    EXPECT_EQ(OutOfRangeText([&] { manager.GetParamInterface(kNoParamId); }), "ParamInterface 4294967295 not found");
    // The bound is exclusive; an internal id shows its bit 31 in the number.
    EXPECT_EQ(OutOfRangeText([&] { manager.GetParamInterface(MakeInternalParamId(0, 1)); }),
              "ParamInterface 2147483649 not found");
    EXPECT_EQ(OutOfRangeText([&] { manager.AddParamListener(1, &listener); }), "ParamInterface 1 not found");
    EXPECT_EQ(listener.GetRegistrationCount(), 0u);
    EXPECT_FALSE(log.Lines().empty());
}

TEST(TestParamManager, ReservedParametersAreFoundByName)
{
    TestInstrument instrument;
    instrument.AddVstFloat("Cutoff", 0.0f);
    instrument.AddReservedParams();
    const uint32_t guiSize = instrument.AddVstFloat("GUI Size", 0.0f);
    TestParamManager manager;
    manager.SetSlotInstrument(0, instrument.GetId());

    // "MIDI Assign" is the third internal parameter.
    EXPECT_EQ(manager.GetReservedInternalParamId(ReservedInternalParam::kMIDIAssign, 0), MakeInternalParamId(0, 2));
    EXPECT_EQ(manager.GetReservedVstParamId(ReservedVstParam::kMPEPitchBend0, 0), 1u);
    EXPECT_EQ(manager.GetOptionalReservedParamId(OptionalReservedParam::kGUISize, 0), guiSize);
    EXPECT_TRUE(manager.HasReservedVstParam(33, 0));
    EXPECT_TRUE(manager.HasReservedInternalParam(24, 0));
    EXPECT_EQ(manager.GetReservedInternalParamInterface(ReservedInternalParam::kGUIVisible, 0).GetName(),
              "GUI Visible");
    ASSERT_NE(manager.GetOptionalReservedParamInterface(OptionalReservedParam::kGUISize, 0), nullptr);

    // Out of the tables, a slot above 2, or a name the instrument lacks: empty, never a throw.
    EXPECT_FALSE(manager.GetOptionalReservedParamId(69, 0));
    EXPECT_FALSE(manager.GetOptionalReservedParamId(OptionalReservedParam::kGUISize, 3));
    EXPECT_FALSE(manager.GetOptionalReservedParamId(OptionalReservedParam::kMidiEvent, 0));
    EXPECT_EQ(manager.GetOptionalReservedParamInterface(OptionalReservedParam::kMidiEvent, 0), nullptr);
    EXPECT_FALSE(manager.GetReservedVstParamId(34, 0));
    EXPECT_FALSE(manager.GetReservedInternalParamId(0, 3));
    EXPECT_FALSE(manager.HasReservedInternalParam(25, 0));

    // Slot 1 has no instrument: the reserved accessors throw with the table's name.
    EXPECT_EQ(OutOfRangeText([&] { manager.GetReservedInternalParamInterface(ReservedInternalParam::kGUIVisible, 1); }),
              "ParamInterface for reserved internal GUI Visible not found");
    EXPECT_EQ(OutOfRangeText([&] { manager.GetReservedVstParamInterface(ReservedVstParam::kBrowseBack, 1); }),
              "ParamInterface for reserved vst Browse Back not found");

    Listener listener;
    EXPECT_TRUE(manager.AddReservedInternalParamListener(ReservedInternalParam::kGUIVisible, 0, &listener));
    EXPECT_FALSE(manager.AddReservedInternalParamListener(ReservedInternalParam::kGUIVisible, 1, &listener));
    EXPECT_TRUE(manager.AddOptionalReservedParamListener(OptionalReservedParam::kGUISize, 0, &listener));
    EXPECT_FALSE(manager.AddOptionalReservedParamListener(OptionalReservedParam::kMidiEvent, 0, &listener));
    EXPECT_EQ(listener.GetRegistrationCount(), 2u);
    EXPECT_TRUE(manager.RemoveReservedInternalParamListener(ReservedInternalParam::kGUIVisible, 0, &listener));
    EXPECT_TRUE(manager.RemoveOptionalReservedParamListener(OptionalReservedParam::kGUISize, 0, &listener));
    EXPECT_FALSE(manager.RemoveOptionalReservedParamListener(OptionalReservedParam::kMidiEvent, 0, &listener));
    EXPECT_EQ(listener.GetRegistrationCount(), 0u);
}

TEST(TestParamManager, SetParamTitleRestoresTheDisplayName)
{
    TestInstrument instrument;
    ParamDescriptor descriptor = TestInstrument::MakeFloatDescriptor("Cutoff", 0.0f);
    descriptor.mDisplayName = "Filter Cutoff";
    const uint32_t cutoff = instrument.AddVst(std::move(descriptor));
    const uint32_t state = instrument.AddInternalFloat("State", 0.0f);
    TestParamManager manager;
    manager.SetSlotInstrument(0, instrument.GetId());
    manager.SetHasComponentHandler(true);

    manager.SetParamTitle(cutoff, "Brightness");
    EXPECT_EQ(manager.GetParamInterface(cutoff).GetName(), "Brightness");
    manager.SetParamTitle(cutoff, "Brightness"); // unchanged: nothing
    EXPECT_EQ(manager.GetTitleRestartCount(), 1);
    manager.SetParamTitle(cutoff, "");
    EXPECT_EQ(manager.GetParamInterface(cutoff).GetName(), "Filter Cutoff");
    EXPECT_EQ(manager.GetTitleRestartCount(), 2);

    // Internal parameters and preset loads do not bother the host.
    manager.SetParamTitle(state, "Other");
    manager.SetLoading(true);
    manager.SetParamTitle(cutoff, "Loaded");
    EXPECT_EQ(manager.GetTitleRestartCount(), 2);
    manager.SetParamTitle(kNoParamId, "x");
    manager.SetParamTitle(12345, "x");
}

TEST(TestParamManager, QuietOriginsStoreWithoutNotifying)
{
    TestInstrument instrument;
    const uint32_t a = instrument.AddVstFloat("A", 0.0f);
    TestParamManager manager;
    manager.SetSlotInstrument(0, instrument.GetId());
    Listener listener;
    manager.AddParamListener(a, &listener);

    EXPECT_TRUE(manager.SetParamValue(kOriginPluginQuiet, a, ParamValue(0.5f)));
    EXPECT_TRUE(manager.SetParamValue(kOriginPresetLock, a, ParamValue(0.6f)));
    EXPECT_TRUE(listener.mCalls.empty());
    // The pending change goes out with the next write, even of the same value.
    EXPECT_TRUE(manager.SetParamValue(kOriginBookkeeping, a, ParamValue(0.6f)));
    EXPECT_EQ(listener.mCalls.size(), 1u);
    EXPECT_FALSE(manager.SetParamValue(kOriginBookkeeping, MakeVstParamId(3, 0), ParamValue(0.6f)));
    EXPECT_FALSE(manager.SetParamValue(kOriginBookkeeping, 77, ParamValue(0.6f)));
}

TEST(TestParamManager, MidiAssignmentWritesTheReservedParameters)
{
    TestInstrument instrument;
    instrument.AddReservedParams();
    TestParamManager manager;
    manager.SetSlotInstrument(0, instrument.GetId());
    TestMidiAssignmentManager& midi = manager.GetTestMidiAssignmentManager();
    EXPECT_EQ(manager.GetMidiAssignmentManager(), &midi);

    EXPECT_EQ(manager.MIDICCAssignmentParamChanged(), 0u); // "CurrentParamIdSelected..." starts at 0.0
    midi.SetMidiAssignmentSelectedParamId(42, true);
    EXPECT_EQ(manager.MIDICCAssignmentParamChanged(), 42u);
    midi.SetMidiAssignmentSelectedParamId(kNoParamId, false);
    EXPECT_EQ(manager.MIDICCAssignmentParamChanged(), kNoParamId);
    EXPECT_EQ(midi.GetSelections().size(), 2u);

    // A block that is not 4 bytes long gives "none" with an error line; 4 bytes read as a float.
    const uint32_t selected =
        *manager.GetReservedInternalParamId(ReservedInternalParam::kCurrentParamIdSelectedForMidiCCAssignment, 0);
    Norvane::testing::LogCapture log;
    manager.SetParamValue(kOriginBookkeeping, selected, ParamValue("abcdef", 6));
    EXPECT_EQ(manager.MIDICCAssignmentParamChanged(), kNoParamId);
    EXPECT_TRUE(log.Contains("MIDICCAssignmentParamChanged - current id selected has a size which is different of 4"));
    manager.SetParamValue(kOriginBookkeeping, selected, ParamValue("abcd", 4));
    EXPECT_EQ(manager.MIDICCAssignmentParamChanged(), 0u);
}

TEST(TestParamManager, FormatParamValueTextById)
{
    TestInstrument instrument;
    ParamDescriptor descriptor = TestInstrument::MakeFloatDescriptor("Cutoff", 0.0f);
    descriptor.mUnit = "Hz";
    descriptor.mMapping = Norvane::MappingTools::MappedRange(0.0f, 200.0f, 1, 1.0f);
    const uint32_t cutoff = instrument.AddVst(std::move(descriptor));
    const uint32_t wave = instrument.AddVstList("Wave", {"Saw", "Square"});
    TestParamManager manager;
    manager.SetSlotInstrument(1, instrument.GetId());

    EXPECT_EQ(FormatParamValueText(manager, MakeVstParamId(1, cutoff), ParamValue(0.5f), true), "100 Hz");
    EXPECT_EQ(FormatParamValueText(manager, MakeVstParamId(1, wave), ParamValue(1.0f), false), "Square");
    // Slot 0 has no instrument: the default descriptor (linear 0..1).
    EXPECT_EQ(FormatParamValueText(manager, cutoff, ParamValue(0.5f), true), "0.500");
}

TEST(TestParamManager, RebuildingASlotDropsItsListeners)
{
    TestInstrument instrument;
    const uint32_t a = instrument.AddVstFloat("A", 0.0f);
    TestParamManager manager;
    manager.SetSlotInstrument(0, instrument.GetId());
    manager.SetSlotInstrument(1, instrument.GetId());
    Listener listener;
    manager.AddParamListener(a, &listener);
    manager.AddParamListener(MakeVstParamId(1, a), &listener);

    manager.SetSlotInstrument(1, instrument.GetId());
    EXPECT_EQ(listener.GetRegistrationCount(), 1u);
    manager.SetParamValue(kOriginBookkeeping, MakeVstParamId(1, a), ParamValue(1.0f));
    manager.SetParamValue(kOriginBookkeeping, a, ParamValue(1.0f));
    ASSERT_EQ(listener.mCalls.size(), 1u);
    EXPECT_EQ(listener.mCalls[0].mParamId, a);
}

TEST(TestParamManager, ANewSetIsBuiltBesideTheLiveOne)
{
    TestInstrument first;
    first.AddVstFloat("A", 0.1f);
    TestInstrument second;
    second.AddVstFloat("B", 0.2f);
    second.AddInternalFloat("GUI Visible", 0.0f);
    TestParamManager manager;
    manager.SetSlotInstrument(1, first.GetId());
    const uint32_t id = MakeVstParamId(1, 0);
    Listener old;
    manager.AddParamListener(id, &old);

    manager.BeginSlotBuild(1, second.GetId());
    EXPECT_TRUE(manager.IsBuildingSlot(1));
    // Lookups, descriptors and reserved tables are the new set's; listeners wait in staging.
    EXPECT_EQ(manager.GetParamInterface(id).GetName(), "B");
    EXPECT_EQ(manager.GetDescriptor(id).mName, "B");
    EXPECT_EQ(manager.GetSlotInstrumentId(1), second.GetId());
    EXPECT_TRUE(manager.HasReservedInternalParam(ReservedInternalParam::kGUIVisible, 1));
    Listener staged;
    manager.AddParamListener(id, &staged);
    EXPECT_EQ(manager.GetNotifier().GetListenerCount(id, true), 1u);
    manager.GetNotifier().Notify(id, ParamValue(0.5f), 2);
    EXPECT_TRUE(staged.mCalls.empty());

    manager.CommitSlotBuild(1);
    EXPECT_FALSE(manager.IsBuildingSlot(1));
    EXPECT_EQ(old.GetRegistrationCount(), 0u);
    manager.SetParamValue(kOriginBookkeeping, id, ParamValue(0.7f));
    EXPECT_EQ(staged.mCalls.size(), 1u);
    EXPECT_EQ(manager.GetParamInterface(id).GetValue(), ParamValue(0.7f));

    // Slot 0: the host container of the new set replaces the old one.
    manager.SetSlotInstrument(0, first.GetId());
    manager.BeginSlotBuild(0, second.GetId());
    EXPECT_EQ(manager.GetHostParameters().getParameterCount(), 1);
    EXPECT_EQ(manager.GetParamInterface(0).GetName(), "B");
    manager.CommitSlotBuild(0);
    EXPECT_EQ(static_cast<VstParam*>(manager.GetHostParameters().getParameterByIndex(0))->GetName(), "B");
}
