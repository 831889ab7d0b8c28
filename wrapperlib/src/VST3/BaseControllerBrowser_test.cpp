// The preset browser controller of the plug-in object: who holds it, how it starts, the
// database-existed flag, the hardware's browser events and the preset identity's variation.
#include "wrapperlib/src/VST3/BaseController.h"

#include "jucenorvanelib/src/PresetBrowser/InMemoryPresetBrowserController.h"
#include "jucenorvanelib/src/Tutorials/PresetClassificationTables.h"
#include "jucenorvanelib/src/testsupport/PresetManagerFakes.h"

#include "wrapperlib/src/testsupport/TestBaseController.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"

#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Norvane::WrapperLib {
namespace {

using JuceNorvaneLib::InMemoryPresetBrowserController;

// A plug-in object with an optional preset manager; the hook can be told to make no controller.
class BrowserController : public testing::TestBaseController
{
public:
    using TestBaseController::TestBaseController;
    using BaseController::SetupPresetDatabase;

    std::string GetPresetsRoot() override { return mRoot; }
    JuceNorvaneLib::IPresetManager* GetPresetManager() override { return mPresetManager.get(); }
    void CreatePresetBrowserController(const std::string& databasePath, const std::vector<std::string>& names,
                                       bool useStore) override
    {
        if (mMakeController)
            BaseController::CreatePresetBrowserController(databasePath, names, useStore);
    }
    void SetGuiXml(const std::string& path) { mGUIXML = path; }

    std::string mRoot;
    std::unique_ptr<Norvane::testing::TestPresetManager> mPresetManager;
    bool mMakeController = true;
};

class BaseControllerBrowserTest : public ::testing::Test
{
protected:
    BaseControllerBrowserTest()
    {
        mInstrument.AddReservedParams();
        mController.mRoot = mFolder / "presets";
        mController.SetGuiXml(mFolder.Write("gui.xml", "<rootnode/>"));
    }
    void AddPresetManager() { mController.mPresetManager = std::make_unique<Norvane::testing::TestPresetManager>(); }
    InMemoryPresetBrowserController* Browser()
    {
        return dynamic_cast<InMemoryPresetBrowserController*>(mController.GetPresetBrowserController());
    }

    Norvane::testing::TempFolder mFolder;
    testing::TestInstrument mInstrument;
    BrowserController mController{mInstrument.GetId(), mFolder / "resources"};
};

TEST_F(BaseControllerBrowserTest, WithoutPresetManagerTheObjectKeepsTheStartedController)
{
    mController.CreatePresetBrowserController("/p/db.db3", {"Kestrel"}, false);
    InMemoryPresetBrowserController* browser = Browser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->GetDatabasePath(), "/p/db.db3");
    EXPECT_EQ(browser->GetInstrumentNames(), std::vector<std::string>{"Kestrel"});
    EXPECT_EQ(browser->GetPresetManager(), nullptr);
    EXPECT_TRUE(browser->IsInitialised());
    EXPECT_EQ(browser->GetCalls(), std::vector<std::string>{"Init 1 background 0"});
    // The events keep the answers of an object without preset manager.
    EXPECT_FALSE(mController.HandleBrowserEvent(5, 0, 0));
    EXPECT_TRUE(mController.HandleBrowserEvent(6, 0, 0));
    EXPECT_EQ(browser->GetCalls().size(), 1u);
}

TEST_F(BaseControllerBrowserTest, ThePresetManagerReceivesTheControllerAndReplacesItsOldOne)
{
    AddPresetManager();
    mController.mPresetManager->InstallBrowser(mFolder / "presets");
    mController.CreatePresetBrowserController("/p/db.db3", {}, true);
    ASSERT_TRUE(mController.mPresetManager->HasPresetBrowserController());
    auto* browser = dynamic_cast<InMemoryPresetBrowserController*>(
        &mController.mPresetManager->GetPresetBrowserController());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser, Browser());
    EXPECT_EQ(browser->GetPresetManager(), mController.mPresetManager.get());
    EXPECT_TRUE(browser->IsInitialised());
}

TEST_F(BaseControllerBrowserTest, DatabaseExistedFlagFollowsTheDatabaseFile)
{
    for (const bool withPresetManager : {false, true})
        for (const bool fileExists : {false, true})
        {
            Norvane::testing::TempFolder presets;
            mController.mRoot = presets.Path().string();
            if (fileExists)
                presets.Write("db.db3", "");
            mController.mPresetManager.reset();
            if (withPresetManager)
                AddPresetManager();
            std::vector<int32_t> ids;
            ASSERT_TRUE(mController.SetupPresetDatabase(ids));
            ASSERT_NE(Browser(), nullptr);
            EXPECT_EQ(Browser()->mDatabaseExisted, fileExists) << withPresetManager;
        }
}

TEST_F(BaseControllerBrowserTest, PresetManagerLeftWithoutControllerThrows)
{
    AddPresetManager();
    mController.mMakeController = false;
    std::vector<int32_t> ids;
    try
    {
        mController.SetupPresetDatabase(ids);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "The preset Browser Controller hasn't been created yet");
    }
    EXPECT_THROW(mController.HandleBrowserEvent(6, 0, 0), std::runtime_error);
}

TEST_F(BaseControllerBrowserTest, WithPresetManagerTheBrowserDecidesEveryEvent)
{
    AddPresetManager();
    mController.CreatePresetBrowserController("", {}, false);
    InMemoryPresetBrowserController* browser = Browser();
    ASSERT_NE(browser, nullptr);
    for (const int32_t event : {0, 5, 6, 11})
        EXPECT_FALSE(mController.HandleBrowserEvent(event, 1, 2)) << event;
    browser->SetModalShowing(true);
    for (const int32_t event : {0, 5, 6, 11})
        EXPECT_TRUE(mController.HandleBrowserEvent(event, 1, 2)) << event;
    EXPECT_EQ(browser->GetCalls().back(), "HandleEvent 11");
}

TEST_F(BaseControllerBrowserTest, VariationIndexOfThePresetIdentity)
{
    const JuceNorvaneLib::VariationInfo row{"Variations", {"Stereo", "MonoToStereo", "Mono"}, false};
    struct Case
    {
        float value;
        int32_t index;
    };
    AddPresetManager();
    for (const Case& c : {Case{0.0f, 0}, Case{0.4f, 0}, Case{0.5f, 1}, Case{0.99f, 1}, Case{1.0f, 2}})
    {
        mController.mPresetManager->mCurrentPreset.mId.mName = "Keep";
        mController.UpdatePresetVariation(c.value, &row);
        EXPECT_EQ(mController.mPresetManager->mCurrentPreset.mId.mVariationIndex, c.index) << c.value;
        EXPECT_EQ(mController.mPresetManager->mCurrentPreset.mId.mName, "Keep");
    }
}

TEST_F(BaseControllerBrowserTest, VariationIndexUntouchedWithoutPresetManagerOrRow)
{
    const JuceNorvaneLib::VariationInfo row{"Variations", {"Stereo", "Mono"}, false};
    mController.UpdatePresetVariation(1.0f, &row); // no preset manager: nothing to update
    AddPresetManager();
    mController.mPresetManager->mCurrentPreset.mId.mVariationIndex = 7;
    mController.UpdatePresetVariation(1.0f, nullptr);
    // This product's table has no row for the identity, so SetVariations leaves it alone.
    ASSERT_EQ(JuceNorvaneLib::FindVariationInfo(103), nullptr);
    mController.SetVariations(1.0f);
    EXPECT_EQ(mController.mPresetManager->mCurrentPreset.mId.mVariationIndex, 7);
}

} // namespace
} // namespace Norvane::WrapperLib
