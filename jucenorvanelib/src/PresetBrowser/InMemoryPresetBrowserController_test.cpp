#include "jucenorvanelib/src/PresetBrowser/InMemoryPresetBrowserController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib {
namespace {

TEST(InMemoryPresetBrowserController, AnswersAsAnEmptyBrowserAndRecordsItsCalls)
{
    InMemoryPresetBrowserController browser("/presets/db.db3", nullptr, {"Kestrel", "Other"});
    EXPECT_FALSE(browser.IsInitialised());
    browser.Init(1, false, 0);
    EXPECT_TRUE(browser.IsInitialised());
    EXPECT_EQ(browser.GetBrowseMode(), 0);
    browser.SetBrowseMode(1, true);
    EXPECT_EQ(browser.GetBrowseMode(), 1);
    browser.SetStageView(true);
    EXPECT_FALSE(browser.IsStageView());
    EXPECT_EQ(browser.GetPlaylistController(), nullptr);
    EXPECT_FALSE(browser.IsPlaylistBrowsing());
    EXPECT_FALSE(browser.MultiFilter(true));
    EXPECT_FALSE(browser.LoadPresetFromPath(0, 2, "a/b.ksp", 0, false));
    browser.SetControllerName("Hardware");
    EXPECT_EQ(browser.GetControllerName(), "Hardware");
    browser.SetStartPage(3);
    browser.RefreshPresetList(true, false);
    browser.OnPresetLoadFinished(true);

    const std::vector<std::string> expected = {
        "Init 1 foreground 0",
        "SetBrowseMode 1 refresh",
        "SetStageView on",
        "MultiFilter pressed",
        "LoadPresetFromPath 2 a/b.ksp",
        "SetControllerName Hardware",
        "SetStartPage 3",
        "RefreshPresetList refilter",
        "OnPresetLoadFinished part",
    };
    EXPECT_EQ(browser.GetCalls(), expected);
    EXPECT_EQ(browser.GetDatabasePath(), "/presets/db.db3");
    EXPECT_EQ(browser.GetInstrumentNames(), (std::vector<std::string>{"Kestrel", "Other"}));
}

TEST(InMemoryPresetBrowserController, EventsAreTakenOnlyWhileAModalShows)
{
    InMemoryPresetBrowserController browser("", nullptr, {});
    EXPECT_FALSE(browser.HandleEvent(6, 0, 0));
    browser.SetModalShowing(true);
    EXPECT_TRUE(browser.HandleEvent(5, 0, 0));
    EXPECT_FALSE(browser.IsBrowserStateRestored());
    browser.SetBrowserStateRestored(true);
    EXPECT_TRUE(browser.IsBrowserStateRestored());
}

} // namespace
} // namespace Norvane::JuceNorvaneLib
