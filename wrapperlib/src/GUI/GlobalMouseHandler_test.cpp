#include "wrapperlib/src/GUI/GlobalMouseHandler.h"

#include "wrapperlib/src/GUI/ComputerKeyboard.h"
#include "wrapperlib/src/GUI/testsupport/RecordingController.h"

#include <gtest/gtest.h>

namespace Norvane::WrapperLib {
namespace {

// Every key is held and no modifier: only ReleaseAll can end a note.
class HeldKeyboardState : public IKeyboardState
{
public:
    int GetScanCode(const juce::KeyPress&) override { return 30; }
    bool IsKeyDown(int) override { return true; }
    juce::ModifierKeys GetModifiers() override { return {}; }
};

// What JUCE's popup menu window shows of itself: the name "menu", always on top, items inside.
struct MenuLikeWindow
{
    MenuLikeWindow()
    {
        window.setAlwaysOnTop(true);
        window.addAndMakeVisible(item);
    }
    juce::Component window{"menu"};
    juce::Component item;
};

class GlobalMouseHandlerTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mJuce;
};

TEST_F(GlobalMouseHandlerTest, TellsAMenuWindowAndItsItemsFromOtherComponents)
{
    MenuLikeWindow menu;
    EXPECT_TRUE(GlobalMouseHandler::IsInPopupMenuWindow(&menu.window));
    EXPECT_TRUE(GlobalMouseHandler::IsInPopupMenuWindow(&menu.item));

    juce::Component namedOnly("menu");
    juce::Component onTopOnly("panel");
    onTopOnly.setAlwaysOnTop(true);
    EXPECT_FALSE(GlobalMouseHandler::IsInPopupMenuWindow(&namedOnly));
    EXPECT_FALSE(GlobalMouseHandler::IsInPopupMenuWindow(&onTopOnly));
    EXPECT_FALSE(GlobalMouseHandler::IsInPopupMenuWindow(nullptr));
}

TEST_F(GlobalMouseHandlerTest, RecognisesTheWindowOfARealPopupMenu)
{
    // A popup menu places itself on a display; without an X server there is none.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display (run under Xvfb)";
    juce::Component parent;
    parent.setBounds(0, 0, 400, 300);
    juce::PopupMenu menu;
    menu.addItem(1, "One");
    menu.addItem(2, "Two");
    menu.showMenuAsync(juce::PopupMenu::Options().withParentComponent(&parent));
    ASSERT_EQ(parent.getNumChildComponents(), 1);
    juce::Component* window = parent.getChildComponent(0);
    EXPECT_TRUE(GlobalMouseHandler::IsInPopupMenuWindow(window));
    ASSERT_GT(window->getNumChildComponents(), 0);
    for (juce::Component* item : window->getChildren())
        EXPECT_TRUE(GlobalMouseHandler::IsInPopupMenuWindow(item));
    EXPECT_FALSE(GlobalMouseHandler::IsInPopupMenuWindow(&parent));
    juce::PopupMenu::dismissAllActiveMenus();
}

TEST_F(GlobalMouseHandlerTest, FocusMovingIntoAMenuReleasesTheHeldNotes)
{
    auto controller = testing::MakeRecordingController();
    {
        ComputerKeyboard keyboard(controller.get(), std::make_unique<HeldKeyboardState>());
        GlobalMouseHandler handler(&keyboard);
        ASSERT_TRUE(keyboard.HandleKeyPress(juce::KeyPress('a')));

        juce::Component other;
        handler.globalFocusChanged(&other);
        handler.globalFocusChanged(nullptr);
        EXPECT_EQ(controller->mNoteCalls.size(), 1u);

        MenuLikeWindow menu;
        handler.globalFocusChanged(&menu.item);
        ASSERT_EQ(controller->mNoteCalls.size(), 2u);
        EXPECT_EQ(controller->mNoteCalls.back(), (testing::KeyboardNoteCall{48, false, true}));
    }
}

} // namespace
} // namespace Norvane::WrapperLib
