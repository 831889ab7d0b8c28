#include "wrapperlib/src/Macros/ParamMappingMgr.h"

#include "jucenorvanelib/src/Preset/PresetData.h"
#include "jucenorvanelib/src/Preset/PresetMappingValues.h"

#include <gtest/gtest.h>

#include <string>

using Norvane::JuceNorvaneLib::MakeMappingValue;
using Norvane::JuceNorvaneLib::PresetData;
using Norvane::WrapperLib::ParamMappingMgr;

TEST(ParamMappingPresetContent, MacroContentIsAValueAboveZeroOrAMappedEntry)
{
    struct Case
    {
        const char* what;
        void (*fill)(PresetData&);
        uint32_t slot;
        bool expected;
    };
    const Case cases[] = {
        {"empty preset", [](PresetData&) {}, 0, false},
        {"macro value above 0", [](PresetData& p) { p.mFloatParams["__Macro3"] = 0.25f; }, 0, true},
        {"macro value 0", [](PresetData& p) { p.mFloatParams["__Macro1"] = 0.0f; }, 0, false},
        {"fifth macro is not looked at", [](PresetData& p) { p.mFloatParams["__Macro5"] = 1.0f; }, 0, false},
        {"mapped entry", [](PresetData& p) { p.mStringParams["Macro2_Mapped32"] = MakeMappingValue(7); }, 0, true},
        {"mapped entry -1", [](PresetData& p) { p.mStringParams["Macro2_Mapped1"] = MakeMappingValue(0xFFFFFFFFu); },
         0, false},
        {"entry shorter than 4 bytes", [](PresetData& p) { p.mStringParams["Macro1_Mapped1"] = "ab"; }, 0, false},
        {"slot 1 reads its prefix", [](PresetData& p) { p.mFloatParams["_Slot1___Macro1"] = 1.0f; }, 1, true},
        {"slot 1 ignores slot 0's keys", [](PresetData& p) { p.mFloatParams["__Macro1"] = 1.0f; }, 1, false},
        {"slot 2 mapped entry", [](PresetData& p) { p.mStringParams["_Slot2_Macro4_Mapped5"] = MakeMappingValue(0); },
         2, true},
    };
    for (const Case& c : cases)
    {
        PresetData preset;
        c.fill(preset);
        EXPECT_EQ(ParamMappingMgr::PartHasMacroContent(preset, c.slot), c.expected) << c.what;
    }
}

TEST(ParamMappingPresetContent, HardwareMappingsBelongToSlotsOneAndTwoOnly)
{
    PresetData preset;
    preset.mStringParams["__HW_Mapped__3"] = MakeMappingValue(4);
    preset.mStringParams["_Slot1___HW_Mapped__19"] = MakeMappingValue(2);
    preset.mStringParams["_Slot2___HW_Mapped__0"] = MakeMappingValue(0xFFFFFFFFu);
    preset.mStringParams["_Slot2___HW_Mapped__20"] = MakeMappingValue(1);
    EXPECT_FALSE(ParamMappingMgr::PartHasHardwareMappings(preset, 0));
    EXPECT_TRUE(ParamMappingMgr::PartHasHardwareMappings(preset, 1));
    EXPECT_FALSE(ParamMappingMgr::PartHasHardwareMappings(preset, 2)); // -1, and entry 20 is past the last
    EXPECT_FALSE(ParamMappingMgr::PartHasHardwareMappings(preset, 3));
}
