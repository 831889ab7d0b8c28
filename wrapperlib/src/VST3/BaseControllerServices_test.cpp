// Small services of the plug-in object: mono input/output parameters, browser events without a
// preset browser, the accessibility state file and the parameter-names export.
#include "wrapperlib/src/VST3/BaseController.h"

#include "wrapperlib/src/Midi/OutputHWManager.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/testsupport/TestBaseController.h"
#include "wrapperlib/src/testsupport/TestHostApplication.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"

#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace Norvane::WrapperLib {
namespace {

using testing::TestBaseController;
using testing::TestInstrument;

class BaseControllerServicesTest : public ::testing::Test
{
protected:
    BaseControllerServicesTest()
    {
        mMono = mInstrument.AddInternalFloat("Mono", 0.5f);
        mMonoInput = mInstrument.AddInternalFloat("MonoInput", 0.5f);
        mMonoOutput = mInstrument.AddInternalFloat("MonoOutput", 0.5f);
        mInstrument.AddVstFloat("Say \"hi\" & <bye>", 0.0f);
        mInstrument.AddReservedParams();
    }
    void SetUp() override { ASSERT_EQ(mController.initialize(&mHost), Steinberg::kResultOk); }
    void TearDown() override { mController.terminate(); }

    Norvane::testing::TempFolder mFolder;
    TestInstrument mInstrument;
    uint32_t mMono = 0;
    uint32_t mMonoInput = 0;
    uint32_t mMonoOutput = 0;
    Norvane::testing::TestHostApplication mHost;
    TestBaseController mController{mInstrument.GetId(), mFolder / "resources"};
};

TEST_F(BaseControllerServicesTest, MonoInputOutputWritesTheThreeParameters)
{
    EXPECT_TRUE(mController.SetMonoInputOutput(true, false));
    EXPECT_FLOAT_EQ(mController.GetParamFloatValue(mMono), 0.0f);
    EXPECT_FLOAT_EQ(mController.GetParamFloatValue(mMonoInput), 1.0f);
    EXPECT_FLOAT_EQ(mController.GetParamFloatValue(mMonoOutput), 0.0f);
    EXPECT_TRUE(mController.SetMonoInputOutput(true, true));
    EXPECT_FLOAT_EQ(mController.GetParamFloatValue(mMono), 1.0f);
}

TEST_F(BaseControllerServicesTest, InitializeMakesTheMidiOutputAndHardwareManagersWithoutDevices)
{
    ASSERT_NE(mController.GetOutputMidiManager(), nullptr);
    EXPECT_TRUE(mController.GetOutputMidiManager()->GetOutputDeviceNames().empty());
    EXPECT_EQ(mController.GetOutputMidiManager()->GetController(), &mController);
    ASSERT_NE(mController.GetOutputHWManager(), nullptr);
    EXPECT_EQ(mController.GetOutputHWManager()->GetController(), &mController);
}

TEST_F(BaseControllerServicesTest, BrowserEventsWithoutABrowserController)
{
    for (int32_t event : {0, 5, 11})
        EXPECT_FALSE(mController.HandleBrowserEvent(event, 0, 0)) << event;
    for (int32_t event : {1, 6, 12})
        EXPECT_TRUE(mController.HandleBrowserEvent(event, 0, 0)) << event;
}

TEST_F(BaseControllerServicesTest, AccessibilityStateFile)
{
    const std::string path = mController.GetAccessibilityStatePath();
    struct Case
    {
        const char* content; // null: no file
        std::optional<bool> expected;
    };
    const Case cases[] = {{"1\n", true}, {"10", false}, {"0", false}, {nullptr, std::nullopt}};
    for (const Case& entry : cases)
    {
        std::filesystem::remove(path);
        if (entry.content != nullptr)
            std::ofstream(path, std::ios::binary) << entry.content;
        EXPECT_EQ(mController.LoadAccessibilityState(), entry.expected) << (entry.content ? entry.content : "none");
    }
}

TEST_F(BaseControllerServicesTest, ParamNamesExportEscapesAttributeValues)
{
    const std::string path = mFolder / "names.xml";
    EXPECT_FALSE(mController.ExportParamNames(path, 3));
    EXPECT_FALSE(std::filesystem::exists(path));

    ASSERT_TRUE(mController.ExportParamNames(path, 0));
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("<param name=\"Say &quot;hi&quot; &amp; &lt;bye&gt;\""), std::string::npos) << text.str();
    EXPECT_EQ(text.str().rfind("<rootnode>\n<vst>\n", 0), 0u);
}

} // namespace
} // namespace Norvane::WrapperLib
