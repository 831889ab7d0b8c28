// The product's mapping file kestrel/resources/mapping.pref.xml read with the product's content
// file kestrel/resources/Kestrel3.xml: every family that the content's mapping parameters form is
// declared, slot 0 builds, and every default destination names a parameter of the content.
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

#include "wrapperlib/src/Macros/testsupport/MappingFixture.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/ContentFileFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

const std::string kResources = std::string(KESTREL_SOURCE_DIR) + "/kestrel/resources";

class ParamMappingProductFilesTest : public ContentFileFixture
{
};

TEST_F(ParamMappingProductFilesTest, SlotZeroOfTheProductFindsEveryFamily)
{
    // A file is read once per process and path, so the test reads its own copy.
    const std::string copy = mFolder / "Kestrel3.xml";
    std::filesystem::copy_file(kResources + "/Kestrel3.xml", copy);
    ASSERT_EQ(ReadFile(copy, {}), 1) << mLog.Text();
    const InstrumentParamDesc* descriptors = &Descriptors();

    TestParamManager params;
    params.SetSlotInstrument(0, mLoader->GetInstrumentId());
    InstrumentParamDescProxy proxy;
    FakePresetManager presetManager;
    ParamMappingMgr manager(params, nullptr, proxy);
    manager.SetDescriptorLookup([descriptors](int32_t) { return descriptors; });
    manager.SetResourcesFolder(kResources);

    ASSERT_TRUE(manager.Init(&presetManager, 103)) << mLog.Text();
    try
    {
        EXPECT_TRUE(manager.InitializeSlot(0, 103, {}));
    }
    catch (const std::exception& error)
    {
        FAIL() << error.what();
    }
    manager.SwapSlotStates(0);
    EXPECT_FALSE(mLog.Contains("Can't find mapping family"));
    EXPECT_EQ(manager.GetCurrentState(0).mFamilies.at("__Mapped__").mMappingParamIds.size(), 20u);
    EXPECT_EQ(manager.GetCurrentState(0).mFamilies.at("__HW_Mapped__").mMappingParamIds.size(), 20u);

    for (const MappingFamilyConfig& config : manager.GetFamilyConfigs())
        for (const auto& page : config.mPages)
            for (const DefaultMappingEntry& entry : page)
                EXPECT_TRUE(descriptors->FindIndexByName(entry.mName).has_value()) << config.mName << ": " << entry.mName;
}

} // namespace
