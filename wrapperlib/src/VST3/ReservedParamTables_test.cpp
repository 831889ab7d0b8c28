// Binding of the reserved parameter ids of a slot, and the exchange of a slot between the live and
// the shadow record.
#include "wrapperlib/src/VST3/ReservedParamTables.h"

#include "wrapperlib/src/testsupport/TestInstrument.h"

#include <gtest/gtest.h>

namespace Norvane::WrapperLib {
namespace {

using testing::TestInstrument;

// An instrument with the reserved parameters, "KeyboardNote1" and two MIDI channel parameters.
struct BoundInstrument
{
    BoundInstrument()
    {
        keyboardNote = instrument.AddVstFloat("KeyboardNote1", 0.0f);
        instrument.AddReservedParams();
        pitchBend = instrument.AddVstFloat("VST3_PitchBend", 0.5f);
        pitchBendChannel3 = instrument.AddVstFloat("Channel3_VST3_PitchBend", 0.5f);
    }
    TestInstrument instrument;
    uint32_t keyboardNote = 0;
    uint32_t pitchBend = 0;
    uint32_t pitchBendChannel3 = 0;
};

constexpr size_t kPitchBend = 0; // position of "VST3_PitchBend" among the host MIDI names

TEST(ReservedParamTablesTest, NamesFoundInTheInstrumentGiveTheirSlotIds)
{
    BoundInstrument bound;
    ReservedParamTables tables;
    BindReservedParameters(bound.instrument.GetId(), tables, 1);

    EXPECT_EQ(tables.mInstrument[1][OptionalReservedParam::kKeyboardNote1], MakeVstParamId(1, bound.keyboardNote));
    // The instrument has no "MidiEvent": the entry stays absent.
    EXPECT_EQ(tables.mInstrument[1][OptionalReservedParam::kMidiEvent], std::nullopt);
    EXPECT_EQ(tables.mVst[1][ReservedVstParam::kMPEPitchBend0], MakeVstParamId(1, 1));
    EXPECT_EQ(tables.mInternal[1][ReservedInternalParam::kGUIVisible],
              MakeInternalParamId(1, ReservedInternalParam::kGUIVisible));
    // Slots 1 and 2 get their MIDI channel entries per part, not here.
    EXPECT_EQ(tables.mMidiChannel[1][kPitchBend][0], std::nullopt);
    EXPECT_EQ(tables.mInstrument[0][OptionalReservedParam::kKeyboardNote1], std::nullopt);
}

TEST(ReservedParamTablesTest, SlotZeroBindsTheMidiChannelColumns)
{
    BoundInstrument bound;
    ReservedParamTables tables;
    BindReservedParameters(bound.instrument.GetId(), tables, 0);
    EXPECT_EQ(MidiChannelParamName("VST3_PitchBend", 3), "Channel3_VST3_PitchBend");
    EXPECT_EQ(tables.mMidiChannel[0][kPitchBend][0], bound.pitchBend);
    EXPECT_EQ(tables.mMidiChannel[0][kPitchBend][3], bound.pitchBendChannel3);
    EXPECT_EQ(tables.mMidiChannel[0][kPitchBend][2], std::nullopt);
    EXPECT_EQ(tables.mMidiChannel[0][1][0], std::nullopt);
}

TEST(ReservedParamTablesTest, InstrumentZeroEmptiesTheSlotAndSlotZerosMidiChannels)
{
    BoundInstrument bound;
    ReservedParamTables tables;
    for (uint32_t slot = 0; slot < 3; ++slot)
        BindReservedParameters(bound.instrument.GetId(), tables, slot);
    tables.mMidiChannel[1][kPitchBend][0] = MakeVstParamId(1, 7); // as a part binding leaves it

    BindReservedParameters(0, tables, 0);
    EXPECT_EQ(tables.mInstrument[0][OptionalReservedParam::kKeyboardNote1], std::nullopt);
    EXPECT_EQ(tables.mVst[0][ReservedVstParam::kMPEPitchBend0], std::nullopt);
    EXPECT_EQ(tables.mInternal[0][ReservedInternalParam::kGUIVisible], std::nullopt);
    EXPECT_EQ(tables.mMidiChannel[0][kPitchBend][0], std::nullopt);

    BindReservedParameters(0, tables, 1);
    EXPECT_EQ(tables.mVst[1][ReservedVstParam::kMPEPitchBend0], std::nullopt);
    EXPECT_EQ(tables.mMidiChannel[1][kPitchBend][0], MakeVstParamId(1, 7));
    // Slot 2 is untouched, and a slot above 2 is ignored.
    EXPECT_TRUE(tables.mVst[2][ReservedVstParam::kMPEPitchBend0].has_value());
    BindReservedParameters(0, tables, 3);
}

TEST(ReservedParamTablesTest, CommitExchangesOneSlotOfEveryTable)
{
    BoundInstrument bound;
    ReservedParamTables live;
    ReservedParamTables shadow;
    BindReservedParameters(bound.instrument.GetId(), shadow, 1);
    shadow.mMidiChannel[1][kPitchBend][0] = MakeVstParamId(1, 9);
    BindReservedParameters(bound.instrument.GetId(), shadow, 2);

    CommitShadowReservedTables(live, shadow, 1);
    EXPECT_EQ(live.mVst[1][ReservedVstParam::kMPEPitchBend0], MakeVstParamId(1, 1));
    EXPECT_EQ(live.mMidiChannel[1][kPitchBend][0], MakeVstParamId(1, 9));
    EXPECT_EQ(shadow.mVst[1][ReservedVstParam::kMPEPitchBend0], std::nullopt);
    EXPECT_EQ(live.mVst[2][ReservedVstParam::kMPEPitchBend0], std::nullopt);
}

TEST(ReservedParamTablesTest, PartMidiParametersComeFromThePartOrThroughItsControllerAssignments)
{
    // The reference instrument registers "VST3_CtrlModWheel" (and its channel-1 variant) under CC 1.
    TestInstrument reference;
    reference.AddVstFloat("VST3_CtrlModWheel", 0.0f);
    reference.AddVstFloat("Channel1_VST3_CtrlModWheel", 0.0f);
    reference.AddVstFloat("VST3_PitchBend", 0.5f);
    reference.GetDescriptors().RegisterMidiChannelParam("VST3_CtrlModWheel", 1);
    // The part declares pitch bend itself, not the mod wheel.
    TestInstrument part;
    const uint32_t partBend = part.AddVstFloat("VST3_PitchBend", 0.5f);
    const uint32_t partBrightness = part.AddVstFloat("Brightness", 0.5f);

    JuceNorvaneLib::MidiConfigManager configuration;
    configuration.SetMIDICCAssigned(partBrightness, 1, 0, false);

    constexpr size_t kModWheel = 6;
    ReservedParamTables tables;
    tables.mMidiChannel[2][kPitchBend][5] = 99; // cleared by the binding
    BindPartMidiParameters(reference.GetId(), part.GetId(), tables, 2, configuration);
    EXPECT_EQ(tables.mMidiChannel[2][kPitchBend][0], MakeVstParamId(2, partBend));
    EXPECT_EQ(tables.mMidiChannel[2][kPitchBend][5], std::nullopt);
    EXPECT_EQ(tables.mMidiChannel[2][kModWheel][0], MakeVstParamId(2, partBrightness));
    // Column 1 (channel 1) asks the configuration about CC 1 on channel index 0 as well.
    EXPECT_EQ(tables.mMidiChannel[2][kModWheel][1], MakeVstParamId(2, partBrightness));
    // The reference lacks column 2: absent.
    EXPECT_EQ(tables.mMidiChannel[2][kModWheel][2], std::nullopt);

    // Slot 0 is left alone; without any configuration file only the part's own names bind.
    BindPartMidiParameters(reference.GetId(), part.GetId(), tables, 0, configuration);
    EXPECT_EQ(tables.mMidiChannel[0][kPitchBend][0], std::nullopt);
    BindPartMidiParameters(reference.GetId(), part.GetId(), tables, 1, "No Such Product");
    EXPECT_EQ(tables.mMidiChannel[1][kPitchBend][0], MakeVstParamId(1, partBend));
    EXPECT_EQ(tables.mMidiChannel[1][kModWheel][0], std::nullopt);
}

} // namespace
} // namespace Norvane::WrapperLib
