// The plug-in object's start-up and shut-down through an in-process VST3 host of our own over the
// built bundle: what initialize builds, what a second call does, terminate and a new initialize.
#include "kestrel/src/controller/KestrelIds.h"

#include "wrapperlib/src/testsupport/PluginProgramData.h"
#include "wrapperlib/src/testsupport/TestHostApplication.h"
#include "wrapperlib/src/testsupport/Vst3BundleHost.h"

#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Norvane::Kestrel {
namespace {

using namespace Steinberg;
using Norvane::testing::Vst3Bundle;

const std::filesystem::path kBundle = KESTREL_VST3_BUNDLE;
constexpr int32 kReservedAndHelperCount = 94 + 2080;

// A bundle copy of the test's own, loaded, with one plug-in object created.
class KestrelLifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mCopy = Norvane::testing::CopyBundle(kBundle, mProgramData.Folder() / "bundle");
    }

    void Load()
    {
        mBundle = std::make_unique<Vst3Bundle>(mCopy);
        mComponent = mBundle->CreateInstance<Vst::IComponent>(kAudioModuleClassId);
        ASSERT_NE(mComponent, nullptr);
        ASSERT_EQ(mComponent->queryInterface(Vst::IEditController::iid, reinterpret_cast<void**>(&mController)),
                  kResultOk);
    }

    void TearDown() override
    {
        if (mController != nullptr)
            mController->release();
        if (mComponent != nullptr)
        {
            mComponent->terminate();
            EXPECT_EQ(mComponent->release(), 0u);
        }
        mBundle.reset();
    }

    Norvane::testing::PluginProgramData mProgramData{{"init", "exit", "description"}};
    // The host outlives the object: terminate releases the context.
    Norvane::testing::TestHostApplication mHost{"Kestrel Test Host"};
    std::filesystem::path mCopy;
    std::unique_ptr<Vst3Bundle> mBundle;
    Vst::IComponent* mComponent = nullptr;
    Vst::IEditController* mController = nullptr;
};

TEST_F(KestrelLifecycleTest, InitializeBuildsTheParametersAndTheTmpFolderBesideTheResources)
{
    Load();
    ASSERT_EQ(mComponent->initialize(&mHost), kResultOk);
    const int32 count = mController->getParameterCount();
    EXPECT_GT(count, kReservedAndHelperCount);
    Vst::ParameterInfo last = {};
    ASSERT_EQ(mController->getParameterInfo(count - 1, last), kResultOk);
    EXPECT_EQ(last.id, static_cast<Vst::ParamID>(count - 1));
    EXPECT_EQ(last.flags & Vst::ParameterInfo::kCanAutomate, 0);

    EXPECT_TRUE(std::filesystem::is_directory(mCopy / "Contents/tmp"));
    const std::string log = mProgramData.LogText();
    EXPECT_NE(log.find("Set Resources Folder to : " + (mCopy / "Contents/resources").string()), std::string::npos)
        << log;
    EXPECT_NE(log.find("There's no parameter actions XML."), std::string::npos);
}

TEST_F(KestrelLifecycleTest, SecondInitializeInANativeHostKeepsTheParameters)
{
    Load();
    ASSERT_EQ(mComponent->initialize(&mHost), kResultOk);
    const int32 count = mController->getParameterCount();
    EXPECT_EQ(mComponent->initialize(&mHost), kResultOk);
    EXPECT_EQ(mController->getParameterCount(), count);
}

TEST_F(KestrelLifecycleTest, WrapperHostStopsAtTheSecondContextThenTerminateAndInitializeAgain)
{
    mHost.SetName("VST2 Wrapper");
    Load();
    ASSERT_EQ(mComponent->initialize(&mHost), kResultOk);
    const int32 count = mController->getParameterCount();
    EXPECT_EQ(mComponent->initialize(&mHost), kResultFalse);

    EXPECT_EQ(mComponent->terminate(), kResultOk);
    EXPECT_EQ(mController->getParameterCount(), 0);
    ASSERT_EQ(mComponent->initialize(&mHost), kResultOk);
    EXPECT_EQ(mController->getParameterCount(), count);
}

TEST_F(KestrelLifecycleTest, NullContextCompletes)
{
    Load();
    EXPECT_EQ(mComponent->initialize(nullptr), kResultOk);
    EXPECT_GT(mController->getParameterCount(), kReservedAndHelperCount);
}

TEST_F(KestrelLifecycleTest, MissingContentFileFailsInitialize)
{
    std::filesystem::remove(mCopy / "Contents/resources/Kestrel3.xml");
    Load();
    EXPECT_EQ(mComponent->initialize(&mHost), kResultFalse);
    EXPECT_EQ(mController->getParameterCount(), 0);
    const std::string log = mProgramData.LogText();
    EXPECT_NE(log.find("in file : BaseController.cpp:539\n[XML] File not found, unlock and exit."), std::string::npos)
        << log;
    EXPECT_NE(log.find("[LOG] ## filename = Kestrel3.xml\n[LOG] ## mParamXML = \n"), std::string::npos) << log;
}

} // namespace
} // namespace Norvane::Kestrel
