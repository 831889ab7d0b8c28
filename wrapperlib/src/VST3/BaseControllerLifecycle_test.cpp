// The plug-in object's start-up and shut-down inside the test program: the instrument files it
// looks for, what initialize builds, second calls, terminate and a new initialize.
#include "wrapperlib/src/VST3/BaseController.h"

#include "jucenorvanelib/src/Performance/IPerformanceManager.h"
#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"

#include "wrapperlib/src/testsupport/TestBaseController.h"
#include "wrapperlib/src/testsupport/TestHostApplication.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"

#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Norvane::WrapperLib {
namespace {

using namespace Steinberg;
using testing::TestBaseController;
using testing::TestInstrument;

// An instrument of two VST and one internal parameter besides the reserved ones.
struct SmallInstrument
{
    SmallInstrument()
    {
        instrument.AddVstFloat("Cutoff", 0.5f);
        instrument.AddVstList("Mode", {"A", "B"});
        instrument.AddInternalFloat("State", 0.0f);
        instrument.AddReservedParams();
    }
    TestInstrument instrument;
};

class BaseControllerLifecycleTest : public ::testing::Test
{
protected:
    Norvane::testing::TempFolder mFolder;
    SmallInstrument mInstrument;
    Norvane::testing::TestHostApplication mHost{"Kestrel Test Host"};
};

TEST(BaseControllerFilesTest, ModuleFileNameGivesTheInstrumentFileNames)
{
    Norvane::testing::TempFolder folder;
    for (const char* name : {"Kestrel3.xml", "Kestrel3_actions.xml", "Kestrel3_gui.xml", "foo.xml", "kestrel_vst3.xml"})
        folder.Write(std::string("resources/") + name, "<rootnode/>");
    const std::string resources = folder / "resources";

    struct Case
    {
        const char* modulePath;
        const char* paramXml;
        const char* actionsXml; // empty: not found
        const char* guiXml;
    };
    const Case cases[] = {
        {"/usr/lib/vst3/Kestrel3.vst3/Contents/x86_64-linux/Kestrel3.so", "Kestrel3.xml", "Kestrel3_actions.xml",
         "Kestrel3_gui.xml"},
        {"/opt/libfoo.so", "foo.xml", "", ""},
        {"/home/user/.vst3/kestrel_vst3.vst3", "kestrel_vst3.xml", "", ""},
    };
    BaseController controller;
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.modulePath);
        Resources::GetInstance()->SetResourcesFolder(resources);
        controller.InitResourceFiles(BaseController::ModuleBaseFileName(entry.modulePath));
        auto expected = [&](const char* name) { return *name == 0 ? std::string() : resources + "/" + name; };
        EXPECT_EQ(controller.GetParamXMLPath(), expected(entry.paramXml));
        EXPECT_EQ(controller.GetActionsXMLPath(), expected(entry.actionsXml));
        EXPECT_EQ(controller.GetGUIXMLPath(), expected(entry.guiXml));
    }
}

TEST(BaseControllerFilesTest, ControllersFileFallsBackToTheCommonOneThenToNone)
{
    Norvane::testing::TempFolder folder;
    const std::string paramXml = folder.Write("resources/Kestrel3.xml", "<rootnode/>");
    const std::string resources = folder / "resources";
    BaseController controller;

    controller.InitResourceFiles(paramXml);
    EXPECT_EQ(controller.GetControllersMidiXMLPath(), "");

    const std::string common = folder.Write("resources/controllers/controllers-common.prefmidi.xml", "<x/>");
    controller.InitResourceFiles(paramXml);
    EXPECT_EQ(controller.GetControllersMidiXMLPath(), common);

    const std::string own = folder.Write("resources/controllers/controllers.prefmidi.xml", "<x/>");
    controller.InitResourceFiles(paramXml);
    EXPECT_EQ(controller.GetControllersMidiXMLPath(), own);
}

TEST(BaseControllerFilesTest, MissingContentFileIsLoggedAndTheResourcesFolderFollowsTheFoundOne)
{
    Norvane::testing::TempFolder folder;
    const std::string paramXml = folder.Write("resources/Kestrel3.xml", "<rootnode/>");
    Norvane::testing::LogCapture log({"description"});
    BaseController controller;

    controller.InitResourceFiles(folder / "elsewhere/Missing.so");
    EXPECT_TRUE(log.Contains("Condition failed  => fileStatus\nin file : BaseController.cpp:539\n"
                             "[XML] File not found, unlock and exit.\n[LOG] ## filename = "))
        << log.Text();
    EXPECT_TRUE(log.Contains("Missing.xml\n[LOG] ## mParamXML = "));
    EXPECT_TRUE(log.Contains("There's no parameter actions XML."));
    EXPECT_TRUE(log.Contains("[LOG] ## filename_gui = "));

    controller.InitResourceFiles(paramXml);
    EXPECT_TRUE(log.Contains("Set Resources Folder to : " + (folder / "resources"))) << log.Text();
    EXPECT_EQ(Resources::GetInstance()->GetResourcesFolder(), (folder / "resources") + "/");
}

TEST_F(BaseControllerLifecycleTest, InitializeBuildsSlotZeroAndTheTmpFolderBesideTheResources)
{
    auto* controller = new TestBaseController(mInstrument.instrument.GetId(), mFolder.Path() / "bundle/resources");
    ASSERT_EQ(controller->initialize(&mHost), kResultOk);
    EXPECT_TRUE(controller->IsInitialized());
    EXPECT_EQ(controller->getParameterCount(),
              static_cast<int32>(mInstrument.instrument.GetDescriptors().mVstParamDescriptors.size()));
    EXPECT_EQ(controller->GetHostName(), "Kestrel Test Host");
    EXPECT_TRUE(std::filesystem::is_directory(mFolder.Path() / "bundle/tmp"));
    EXPECT_EQ(controller->GetTmpFolder(), (mFolder.Path() / "bundle/tmp").string());
    EXPECT_EQ(controller->LiveSlot(0).mPreferences.GetFilePath(), (mFolder.Path() / "bundle/tmp/plugin.pref.xml").string());
    EXPECT_EQ(controller->ShadowSlot(0).mPreferences.GetFilePath(), controller->LiveSlot(0).mPreferences.GetFilePath());
    EXPECT_EQ(controller->GetReservedVstParamId(ReservedVstParam::kVSTProgramChange0, 0), 5u);
    EXPECT_EQ(controller->GetReservedInternalParamId(ReservedInternalParam::kGUIVisible, 0),
              MakeInternalParamId(0, 1 + ReservedInternalParam::kGUIVisible));
    EXPECT_EQ(controller->terminate(), kResultOk);
    controller->release();
}

TEST_F(BaseControllerLifecycleTest, SecondInitializeInANativeHostBuildsNothing)
{
    auto* controller = new TestBaseController(mInstrument.instrument.GetId(), mFolder.Path() / "resources");
    ASSERT_EQ(controller->initialize(&mHost), kResultOk);
    const ParamInterface* cutoff = &controller->GetParamInterface(0);
    EXPECT_EQ(controller->initialize(&mHost), kResultOk);
    EXPECT_EQ(&controller->GetParamInterface(0), cutoff);
    controller->terminate();
    controller->release();
}

TEST_F(BaseControllerLifecycleTest, WrapperHostRunsTheSequenceAgainAndStopsAtTheHostContext)
{
    Norvane::testing::TestHostApplication wrapper("VST2 Wrapper");
    auto* controller = new TestBaseController(mInstrument.instrument.GetId(), mFolder.Path() / "resources");
    ASSERT_EQ(controller->initialize(&wrapper), kResultOk);
    EXPECT_FALSE(controller->IsNativeVST3Host());
    EXPECT_EQ(controller->initialize(&wrapper), kResultFalse);
    controller->terminate();
    controller->release();
}

TEST_F(BaseControllerLifecycleTest, TerminateEmptiesTheSlotsAndTheObjectInitialisesAgain)
{
    auto* controller = new TestBaseController(mInstrument.instrument.GetId(), mFolder.Path() / "resources");
    ASSERT_EQ(controller->initialize(&mHost), kResultOk);
    EXPECT_EQ(controller->terminate(), kResultOk);
    EXPECT_FALSE(controller->IsInitialized());
    EXPECT_EQ(controller->getParameterCount(), 0);
    EXPECT_EQ(controller->GetSlotInstrumentId(0), 0u);
    EXPECT_TRUE(controller->GetParameterNotifier().IsClosed());

    // The SDK base gave up its context, so the same host can initialise the object again; the
    // instrument is the default one now (its descriptors are empty in this program).
    EXPECT_EQ(controller->initialize(&mHost), kResultOk);
    EXPECT_EQ(controller->GetSlotInstrumentId(0), static_cast<uint32_t>(BaseController::kDefaultInstrumentId));
    EXPECT_FALSE(controller->GetParameterNotifier().IsClosed());
    controller->terminate();
    controller->release();
}

TEST_F(BaseControllerLifecycleTest, NullContextCompletesWithoutHostName)
{
    auto* controller = new TestBaseController(mInstrument.instrument.GetId(), mFolder.Path() / "resources");
    EXPECT_EQ(controller->initialize(nullptr), kResultOk);
    EXPECT_EQ(controller->GetHostName(), "");
    EXPECT_GT(controller->getParameterCount(), 0);
    controller->terminate();
    controller->release();
}

TEST_F(BaseControllerLifecycleTest, TracesOfTheFourSteps)
{
    Norvane::testing::LogCapture log({"init", "exit"});
    auto* controller = new TestBaseController(mInstrument.instrument.GetId(), mFolder.Path() / "resources");
    ASSERT_EQ(controller->initialize(&mHost), kResultOk);
    controller->terminate();
    controller->release();
    const std::string text = log.Text();
    size_t position = 0;
    for (const char* trace : {"In : BaseController.cpp:487 [BaseController] 0x", "In : BaseController.cpp:610 [initialize] ",
                              "Out : BaseController.cpp:1031 [initialize] ", "In : BaseController.cpp:1492 [terminate] ",
                              "Out : BaseController.cpp:1602 [terminate] ",
                              "In : BaseController.cpp:586 [~BaseController] 0x"})
    {
        position = text.find(trace, position);
        ASSERT_NE(position, std::string::npos) << trace << "\n" << text;
    }
}

TEST_F(BaseControllerLifecycleTest, AccessibilityStateComesFromItsFileOrIsWrittenFromTheParameter)
{
    const std::filesystem::path stateFile = mFolder.Path() / "AccessibilityState.txt";
    struct Case
    {
        const char* content; // null: no file
        bool enabled;
        const char* fileAfter;
    };
    for (const Case& entry : {Case{nullptr, false, "0"}, Case{"1\n", true, "1\n"}, Case{"10", false, "10"}})
    {
        SCOPED_TRACE(entry.content != nullptr ? entry.content : "no file");
        std::filesystem::remove(stateFile);
        if (entry.content != nullptr)
            mFolder.Write("AccessibilityState.txt", entry.content);
        auto* controller = new TestBaseController(mInstrument.instrument.GetId(), mFolder.Path() / "resources");
        ASSERT_EQ(controller->GetAccessibilityStatePath(), stateFile.string());
        ASSERT_EQ(controller->initialize(&mHost), kResultOk);
        EXPECT_EQ(BaseController::IsAccessibilityEnabled(), entry.enabled);
        EXPECT_EQ(controller->GetReservedInternalParamInterface(ReservedInternalParam::kEnableAccessibility, 0)
                      .GetValue()
                      .GetFloat(),
                  entry.enabled ? 1.0f : 0.0f);
        EXPECT_EQ(Norvane::testing::ReadWholeFile(stateFile.string()), entry.fileAfter);
        controller->terminate();
        controller->release();
    }
}

TEST_F(BaseControllerLifecycleTest, FirstObjectMeasuresItsFirstMessage)
{
    auto* controller = new TestBaseController(mInstrument.instrument.GetId(), mFolder.Path() / "resources");
    ASSERT_EQ(BaseControllerInitFirst::GetLiveCount(), 1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    const char* unit = nullptr;
    float seconds = -1.0f;
    ASSERT_TRUE(controller->GetPerformanceManager()->GetNamedDataPoint("Boot first message", &unit, &seconds));
    EXPECT_STREQ(unit, "s");
    EXPECT_GT(seconds, 0.0f);
    controller->release();
}

TEST_F(BaseControllerLifecycleTest, ContentLoaderCoversAKnownInstrumentsDescriptors)
{
    BaseController controller;
    std::unique_ptr<ContentLoader> known(
        controller.CreateContentLoader(mInstrument.instrument.GetId(), true, {"Generic MIDI Controller"}));
    EXPECT_EQ(known->GetInstrumentId(), mInstrument.instrument.GetId());
    EXPECT_TRUE(known->IsPrimaryLoad());
    EXPECT_EQ(known->GetMidiControllerNames(), std::vector<std::string>{"Generic MIDI Controller"});
    EXPECT_EQ(known->GetContext().mDescriptors, &mInstrument.instrument.GetDescriptors());
    EXPECT_EQ(known->GetHostName(), "");
    EXPECT_EQ(known->GetMainProcessorInstance(), "");
    EXPECT_TRUE(known->GetOrreryParams());
    EXPECT_TRUE(known->GetMidiAssignableByDefault());

    std::unique_ptr<ContentLoader> unknown(controller.CreateContentLoader(987654, false, {}));
    EXPECT_EQ(unknown->GetContext().mDescriptors, nullptr);
    EXPECT_FALSE(unknown->IsPrimaryLoad());
}

TEST(BaseControllerMidiControllerTest, ChoiceByDevicesAndPreference)
{
    struct Case
    {
        std::vector<std::string> devices;
        std::string preference;
        std::string expected;
    };
    const Case cases[] = {
        {{}, "", "Generic MIDI Controller"},
        {{}, "Generic 9 Knobs", "Generic 9 Knobs"},
        {{}, "Generic 9 Knobs + 9 Faders", "Generic 9 Knobs + 9 Faders"},
        {{}, "Keystation", "Generic MIDI Controller"},
        {{"Keystation", "Launchkey"}, "Launchkey", "Current"},
        {{"Keystation", "Launchkey"}, "", "Keystation"},
        {{"Keystation"}, "Launchkey", "Keystation"},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(BaseController::ChooseMidiControllerName(entry.devices, entry.preference, "Current"), entry.expected)
            << entry.preference;
}

TEST_F(BaseControllerLifecycleTest, ControllersFileSelectsTheGenericControllerWithoutDevices)
{
    // An instrument whose "MIDI Controller" lists controllers by name.
    TestInstrument instrument;
    for (std::string_view name : kReservedVstParamNames)
        instrument.AddVstFloat(std::string(name), 0.0f);
    for (std::string_view name : kReservedInternalParamNames)
    {
        if (name != "MIDI Controller")
        {
            instrument.AddInternalFloat(std::string(name), 0.0f);
            continue;
        }
        ParamDescriptor descriptor = TestInstrument::MakeFloatDescriptor(std::string(name), 0.0f);
        instrument.GetDescriptors().AttachNewValueList(descriptor).mNames = {"Generic 9 Knobs",
                                                                              "Generic MIDI Controller", "Other"};
        instrument.AddInternal(std::move(descriptor));
    }

    for (bool withControllersFile : {false, true})
    {
        SCOPED_TRACE(withControllersFile);
        Norvane::testing::TempFolder folder;
        if (withControllersFile)
            folder.Write("resources/controllers/controllers-common.prefmidi.xml", "<x/>");
        auto* controller = new TestBaseController(instrument.GetId(), folder.Path() / "resources");
        ASSERT_EQ(controller->initialize(&mHost), kResultOk);
        EXPECT_TRUE(controller->IsLoaded());
        const ParamInterface& param =
            controller->GetReservedInternalParamInterface(ReservedInternalParam::kMIDIController, 0);
        EXPECT_EQ(param.GetValue().GetFloat(), withControllersFile ? 0.5f : 0.0f);
        EXPECT_EQ(controller->GetMidiControllerName(), withControllersFile ? "Generic MIDI Controller" : "");
        EXPECT_EQ(controller->GetCurrentMidiConfig(false).mName, withControllersFile ? "Generic MIDI Controller" : "");
        controller->terminate();
        controller->release();
    }
}

} // namespace
} // namespace Norvane::WrapperLib
