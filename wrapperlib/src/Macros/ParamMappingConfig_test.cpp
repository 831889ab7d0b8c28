// Reading "mapping.pref.xml": family names from blocks, kinds and slots, pages per instrument and
// per slot, the macro families appended last, and the failures that end the read.
#include "wrapperlib/src/Macros/testsupport/MappingFixture.h"

#include "jucenorvanelib/src/Preset/InstrumentTable.h"

#include <gtest/gtest.h>

using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

class ParamMappingConfigTest : public MappingFixture
{
protected:
    // Reads `body` as the mapping file of an instrument without macros; Init's result.
    bool Read(const std::string& body, std::vector<std::string> controllers = {})
    {
        AddMappingReserved(0);
        WriteMappingFile(body);
        CreateManager();
        mManager->SetControllerNames(std::move(controllers));
        return mManager->Init(&mPresetManager, 103);
    }

    const MappingFamilyConfig* Config(const std::string& name) const
    {
        for (const MappingFamilyConfig& config : mManager->GetFamilyConfigs())
            if (config.mName == name)
                return &config;
        return nullptr;
    }

    std::string ParseErrorPrefix() const { return "[XML] Error on parse mapping file " + mFolder / "mapping.pref.xml"; }
};

TEST_F(ParamMappingConfigTest, BlocksNumberTheirFamiliesAndGiveTheDefaultMappingIndex)
{
    ASSERT_TRUE(Read(R"(<rootnode>
        <block name="Env" nbblock="3"><param name="Attack" dest_slot="current"><dest name="Cutoff"/></param></block>
        <block name="Lfo" nbblock="1"><param name="Rate" dest_slot="2"><dest name="Cutoff"/></param></block>
    </rootnode>)")) << mLog.Text();

    const auto& configs = mManager->GetFamilyConfigs();
    ASSERT_EQ(configs.size(), 4u);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(configs[k].mName, "Env" + std::to_string(k + 1) + "_Attack");
        EXPECT_EQ(configs[k].mDefaultMappingIndex, k);
        EXPECT_EQ(configs[k].mKind, kFamilyOnePage);
        ASSERT_EQ(configs[k].mPages.size(), 1u);
        EXPECT_EQ(configs[k].mPages[0].at(0).mName, "Cutoff");
    }
    EXPECT_EQ(configs[3].mName, "Lfo_Rate");
    // A one-page family always works on the slot being built.
    EXPECT_EQ(configs[3].mSlot, kMappingSlotCurrent);
}

TEST_F(ParamMappingConfigTest, DestSlotAnyKeepsItsSlotOnlyForPagedFamilies)
{
    const std::string instrument = Norvane::JuceNorvaneLib::InstrumentTable::GetKey(103);
    ASSERT_TRUE(Read(R"(<rootnode>
        <param name="ByInstrument" dest_slot="any" prefix_slot1="P1 "><instrument name=")" + instrument +
                     R"("><dest name="Cutoff"/></instrument></param>
        <param name="Plain" dest_slot="any" default_mapping="false"><dest name="Cutoff"/></param>
    </rootnode>)")) << mLog.Text();

    const MappingFamilyConfig* byInstrument = Config("ByInstrument");
    ASSERT_NE(byInstrument, nullptr);
    EXPECT_EQ(byInstrument->mKind, kFamilyPerInstrument);
    EXPECT_EQ(byInstrument->mSlot, kMappingSlotAny);
    EXPECT_EQ(byInstrument->mDefaultMappingIndex, -1);
    EXPECT_EQ(byInstrument->mSlotPrefixes[1], "P1 ");
    ASSERT_EQ(byInstrument->mPages.size(), 105u);
    EXPECT_EQ(byInstrument->mPages[103].size(), 1u);
    const MappingFamilyConfig* plain = Config("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->mSlot, kMappingSlotCurrent);
    EXPECT_FALSE(plain->mDefaultMapping);
    EXPECT_TRUE(byInstrument->mDefaultMapping);
}

TEST_F(ParamMappingConfigTest, InstrumentSixtyWithoutDestinationsEndsTheList)
{
    // Its key is shared with instrument 1: the folder name names it.
    const std::string sixty = Norvane::JuceNorvaneLib::InstrumentTable::GetRows()[60].mFileKey;
    ASSERT_TRUE(Read(R"(<rootnode><param name="F" dest_slot="current">
        <instrument name=")" + sixty + R"("/><instrument name="NoSuchInstrument"/>
    </param></rootnode>)")) << mLog.Text();
    EXPECT_FALSE(mLog.Contains("bad instrument name"));
}

TEST_F(ParamMappingConfigTest, AnotherInstrumentWithoutDestinationsFails)
{
    const std::string key = Norvane::JuceNorvaneLib::InstrumentTable::GetKey(5);
    EXPECT_FALSE(Read(R"(<rootnode><param name="F" dest_slot="current"><instrument name=")" + key +
                      R"("/></param></rootnode>)"));
    EXPECT_TRUE(mLog.Contains("[XML] Mapping : instrument " + key + " not found."));
}

TEST_F(ParamMappingConfigTest, ALoneSlotTwoGivesThreePages)
{
    ASSERT_TRUE(Read(R"(<rootnode><param name="F" dest_slot="1"><slot id="2"><dest name="Cutoff"/></slot></param></rootnode>)"))
        << mLog.Text();

    const MappingFamilyConfig* config = Config("F");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->mKind, kFamilyPerSlot);
    EXPECT_EQ(config->mSlot, 1);
    ASSERT_EQ(config->mPages.size(), 3u);
    EXPECT_TRUE(config->mPages[0].empty());
    EXPECT_TRUE(config->mPages[1].empty());
    EXPECT_EQ(config->mPages[2].size(), 1u);
}

TEST_F(ParamMappingConfigTest, MacroFamiliesComeLast)
{
    AddMappingReserved(2);
    AddMacro("Macro1", "Macro1_Mapped1", 8);
    AddMacro("Macro2", "Macro2_Mapped1", 8);
    AddMacroName("Macro1_Name");
    AddMacroName("Macro2_Name");
    WriteMappingFile(R"(<rootnode><param name="F" dest_slot="current"><dest name="Cutoff"/></param></rootnode>)");
    CreateManager();
    ASSERT_TRUE(mManager->Init(&mPresetManager, 103));

    const auto& configs = mManager->GetFamilyConfigs();
    ASSERT_EQ(configs.size(), 3u);
    for (int k = 0; k < 2; ++k)
    {
        const MappingFamilyConfig& macro = configs[static_cast<size_t>(k) + 1];
        EXPECT_EQ(macro.mName, "Macro" + std::to_string(k + 1) + "_Mapped");
        EXPECT_EQ(macro.mKind, kFamilyOnePage);
        EXPECT_EQ(macro.mSlot, kMappingSlotAny);
        EXPECT_EQ(macro.mDefaultMappingIndex, k);
        EXPECT_FALSE(macro.mDefaultMapping);
        EXPECT_EQ(macro.mPages.size(), 1u);
    }
}

TEST_F(ParamMappingConfigTest, MultiInstrumentProductsReadEachInstrumentsDefaultMacros)
{
    AddMappingReserved(0);
    const auto& rows = Norvane::JuceNorvaneLib::InstrumentTable::GetRows();
    mFolder.Write(rows[7].mFileKey + "/resources/mapping.pref.xml", R"(<rootnode><defaultmappingmacro>
        <macro name="Seven"><dest name="Cutoff"/></macro></defaultmappingmacro></rootnode>)");
    mFolder.Write(rows[8].mFileKey + "/resources/mapping.pref.xml", "<rootnode/>");
    WriteMappingFile("<rootnode/>");
    CreateManager();

    ASSERT_TRUE(mManager->Init(&mPresetManager, 50)) << mLog.Text();
    ASSERT_EQ(mManager->GetDefaultMacros()[7].size(), 1u);
    EXPECT_EQ(mManager->GetDefaultMacros()[7][0].mName, "Seven");
    EXPECT_TRUE(mManager->GetDefaultMacros()[8].empty());
    // No macro families in multi-instrument mode.
    EXPECT_TRUE(mManager->GetFamilyConfigs().empty());
}

TEST_F(ParamMappingConfigTest, AMissingFileIsNoError)
{
    AddMappingReserved(0);
    CreateManager();
    EXPECT_TRUE(mManager->Init(&mPresetManager, 103));
    EXPECT_TRUE(mLog.Contains(" No param mapping file : " + mFolder / "mapping.pref.xml"));
    EXPECT_TRUE(mManager->GetFamilyConfigs().empty());
}

TEST_F(ParamMappingConfigTest, ReadErrorsFailInit)
{
    struct Case
    {
        const char* body;
        const char* logged;
    };
    const Case cases[] = {
        {"<rootnode><param name=\"F\"", "Error on opening mapping XML file : "},
        {"<other/>", "Error on opening mapping XML file : "},
        {"<rootnode><param dest_slot=\"1\"><dest name=\"A\"/></param></rootnode>", "Attribute (name) required not defined"},
        {"<rootnode><param name=\"F\" dest_slot=\"x\"><dest name=\"A\"/></param></rootnode>", "stoi"},
        {"<rootnode><block name=\"B\" nbblock=\"two\"/></rootnode>", "stoul"},
        {"<rootnode><param name=\"F\" dest_slot=\"1\"><instrument name=\"NoSuch\"><dest name=\"A\"/></instrument></param></rootnode>",
         "Load mapped parameter failed on file : "},
    };
    AddMappingReserved(0);
    mParams.SetSlotInstrument(0, mInstrument.GetId());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        mFolder.Write("mapping.pref.xml", c.body);
        ParamMappingMgr manager(mParams, nullptr, mProxy);
        manager.SetResourcesFolder(mFolder.Path().string());
        manager.SetDescriptorLookup([this](int32_t) { return &mInstrument.GetDescriptors(); });
        EXPECT_FALSE(manager.Init(&mPresetManager, 103));
        EXPECT_TRUE(mLog.Contains(ParseErrorPrefix() + " : ")) << mLog.Text();
        EXPECT_TRUE(mLog.Contains(c.logged)) << mLog.Text();
    }
}

TEST_F(ParamMappingConfigTest, AParamNeedsExactlyOneKindOfChild)
{
    EXPECT_FALSE(Read(R"(<rootnode><param name="F" dest_slot="1"><dest name="A"/><slot id="0"><dest name="A"/></slot></param></rootnode>)"));
    EXPECT_TRUE(mLog.Contains(
        "mapping file: 'param' node must have either 'instrument' or 'slot' or 'default_param_name' as children"));
    EXPECT_TRUE(mLog.Contains(ParseErrorPrefix() + " : Load mapped parameter failed on file : "));
}

TEST_F(ParamMappingConfigTest, LayoutsMayNameOnlyKnownControllers)
{
    const std::string body = R"(<rootnode><param name="F" dest_slot="1"><dest name="A">
        <layout name="Keys61" param="Knob1"/><layout name="Pads" param="Pad1"/></dest></param></rootnode>)";
    EXPECT_FALSE(Read(body, {"Keys61"}));
    EXPECT_TRUE(mLog.Contains(
        "Midi Controller name Pads used in mapping.pref.xml not existing in controllers.pref.xml"));
}

TEST_F(ParamMappingConfigTest, KnownControllersAndRootDefaultMacrosAreRead)
{
    ASSERT_TRUE(Read(R"(<rootnode>
        <param name="F" dest_slot="1"><dest name="A"><layout name="Keys61" param="Knob1"/></dest></param>
        <defaultmappingmacro name="Defaults">
            <macro name="Brightness" display_param_name="Macro1_Name"><dest name="Cutoff"/><dest name="Reso"/></macro>
            <macro name="Empty"/>
        </defaultmappingmacro>
    </rootnode>)", {"Keys61"})) << mLog.Text();

    const auto& macros = mManager->GetDefaultMacros()[103];
    ASSERT_EQ(macros.size(), 2u);
    EXPECT_EQ(macros[0].mName, "Brightness");
    EXPECT_EQ(macros[0].mDisplayParamName, "Macro1_Name");
    EXPECT_EQ(macros[0].mDestinations.size(), 2u);
    EXPECT_TRUE(macros[1].mDestinations.empty());
}

} // namespace
