#include "wrapperlib/src/Params/ReservedParams.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

using namespace Norvane::WrapperLib;

// Callers pass these indices as numbers: the positions are part of the interface.
TEST(ReservedParams, IndicesThatCallersPassAsNumbers)
{
    EXPECT_EQ(kReservedVstParamNames[ReservedVstParam::kVSTProgramChange0], "VST_ProgramChange_0");
    EXPECT_EQ(kReservedVstParamNames[25], "HardwareDisplayControl1");
    EXPECT_EQ(kReservedVstParamNames[33], "HardwareBackControl");
    EXPECT_EQ(kReservedInternalParamNames[2], "MIDI Assign");
    EXPECT_EQ(kReservedInternalParamNames[14], "GUI Visible");
    EXPECT_EQ(kReservedInternalParamNames[15], "PluginHostType");
    EXPECT_EQ(kReservedInternalParamNames[24], "GlobalInputMidiChannel");
    EXPECT_EQ(kOptionalReservedParamNames[6], "GUI Size");
    EXPECT_EQ(kOptionalReservedParamNames[OptionalReservedParam::kMapAssignModeOn], "MapAssignModeOn");
    EXPECT_EQ(kOptionalReservedParamNames[52], "HardwareDisplayLEDControl1");
    EXPECT_EQ(kOptionalReservedParamNames[68], "MidiEvent");
    EXPECT_EQ(kHostMidiParamNames[6], "VST3_CtrlModWheel");
}

TEST(ReservedParams, NamesAreUniqueAcrossTheTables)
{
    std::set<std::string_view> names;
    size_t count = 0;
    const auto add = [&](const auto& table) {
        names.insert(table.begin(), table.end());
        count += table.size();
    };
    add(kReservedVstParamNames);
    add(kReservedInternalParamNames);
    add(kOptionalReservedParamNames);
    add(kHostMidiParamNames);
    EXPECT_EQ(names.size(), count);
}
