#include "wrapperlib/src/GUI/ComputerKeyboard.h"

#include "wrapperlib/src/GUI/testsupport/RecordingController.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace Norvane::WrapperLib {
namespace {

using testing::KeyboardNoteCall;
using testing::MakeRecordingController;

// The keyboard as the test sets it: which keys are held, the modifiers, and the scan codes of the
// letter keys on a US layout.
class FakeKeyboardState : public IKeyboardState
{
public:
    int GetScanCode(const juce::KeyPress& key) override
    {
        const auto found = kScanCodes.find(key.getKeyCode());
        return found != kScanCodes.end() ? found->second : -1;
    }
    bool IsKeyDown(int juceKeyCode) override { return mDown.count(juceKeyCode) != 0; }
    juce::ModifierKeys GetModifiers() override { return mModifiers; }

    std::set<int> mDown;
    juce::ModifierKeys mModifiers;

private:
    const std::map<int, int> kScanCodes = {{'a', 30}, {'w', 17}, {'s', 31}, {'d', 32},
                                           {'l', 38}, {'z', 44}, {'x', 45}};
};

constexpr KeyboardNoteCall On(int32_t note)
{
    return {note, true, false};
}

constexpr KeyboardNoteCall Off(int32_t note)
{
    return {note, false, true};
}

class ComputerKeyboardTest : public ::testing::Test
{
protected:
    explicit ComputerKeyboardTest(std::string hostName = "Standalone Norvane")
        : mController(MakeRecordingController(std::move(hostName)))
    {
        auto state = std::make_unique<FakeKeyboardState>();
        mState = state.get();
        mKeyboard = std::make_unique<ComputerKeyboard>(mController.get(), std::move(state));
    }

    // The key goes down and the editor passes its press on.
    bool Press(char letter)
    {
        mState->mDown.insert(letter);
        return mKeyboard->HandleKeyPress(juce::KeyPress(letter));
    }
    // The key goes up and the editor reports the key-state change.
    void Lift(char letter)
    {
        mState->mDown.erase(letter);
        mKeyboard->CheckReleasedKeys();
    }
    const std::vector<KeyboardNoteCall>& Calls() const { return mController->mNoteCalls; }

    juce::ScopedJuceInitialiser_GUI mJuce;
    testing::ControllerPtr mController;
    FakeKeyboardState* mState = nullptr;
    std::unique_ptr<ComputerKeyboard> mKeyboard; // goes before the plug-in object
};

TEST_F(ComputerKeyboardTest, EveryTableKeyPlaysItsNoteAndReleasesIt)
{
    const std::pair<int, int> table[] = {{30, 48}, {17, 49}, {31, 50}, {18, 51}, {32, 52}, {33, 53},
                                         {20, 54}, {34, 55}, {21, 56}, {35, 57}, {22, 58}, {36, 59},
                                         {37, 60}, {24, 61}, {38, 62}};
    const int keyCode = 'q'; // the JUCE key code only serves to ask whether the key is still down
    for (const auto& [scanCode, note] : table)
    {
        mController->mNoteCalls.clear();
        mState->mDown.insert(keyCode);
        EXPECT_TRUE(mKeyboard->HandleKeyPress(juce::KeyPress(keyCode), scanCode)) << scanCode;
        mState->mDown.erase(keyCode);
        mKeyboard->CheckReleasedKeys();
        EXPECT_EQ(Calls(), (std::vector{On(note), Off(note)})) << scanCode;
    }
}

TEST_F(ComputerKeyboardTest, ScanCodeComesFromTheKeyState)
{
    ASSERT_TRUE(mKeyboard->IsEnabled());
    EXPECT_TRUE(Press('a'));
    EXPECT_EQ(Calls(), std::vector{On(48)});
}

TEST_F(ComputerKeyboardTest, KeysWithoutScanCodeOrOutsideTheTableAreNotUsed)
{
    EXPECT_FALSE(mKeyboard->HandleKeyPress(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_FALSE(mKeyboard->HandleKeyPress(juce::KeyPress('q'), -1));
    EXPECT_FALSE(mKeyboard->HandleKeyPress(juce::KeyPress('1'), 2));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ComputerKeyboardTest, OctaveKeysShiftTheNotesWithinTheirRange)
{
    EXPECT_TRUE(Press('x'));
    EXPECT_TRUE(Press('x'));
    EXPECT_EQ(mKeyboard->GetOctave(), 2);
    EXPECT_TRUE(Press('a'));
    EXPECT_EQ(Calls(), std::vector{On(72)});
    Lift('a');

    // At the top X is no longer an octave key, and no note key either.
    mController->mNoteCalls.clear();
    EXPECT_FALSE(Press('x'));
    EXPECT_EQ(mKeyboard->GetOctave(), 2);

    for (int step = 0; step < 5; ++step)
        EXPECT_TRUE(Press('z'));
    EXPECT_EQ(mKeyboard->GetOctave(), -3);
    EXPECT_FALSE(Press('z'));
    EXPECT_EQ(mKeyboard->GetOctave(), -3);
    EXPECT_TRUE(Calls().empty());

    EXPECT_TRUE(Press('a'));
    EXPECT_TRUE(Press('l'));
    EXPECT_EQ(Calls(), (std::vector{On(12), On(26)}));
}

TEST_F(ComputerKeyboardTest, AnOctaveChangeFirstReleasesTheHeldNotes)
{
    Press('a');
    Press('x');
    EXPECT_EQ(Calls(), (std::vector{On(48), Off(48)}));
    // The key is still held but its note is gone; lifting it sends nothing more.
    Lift('a');
    EXPECT_EQ(Calls().size(), 2u);
    Press('a');
    EXPECT_EQ(Calls().back(), On(60));
}

TEST_F(ComputerKeyboardTest, AutoRepeatOfAHeldKeyDoesNotStrikeAgain)
{
    EXPECT_TRUE(Press('a'));
    EXPECT_TRUE(Press('a'));
    EXPECT_EQ(Calls(), std::vector{On(48)});
}

TEST_F(ComputerKeyboardTest, OnlyKeysThatWentUpAreReleased)
{
    Press('a');
    Press('s');
    Lift('a');
    EXPECT_EQ(Calls(), (std::vector{On(48), On(50), Off(48)}));
    mKeyboard->CheckReleasedKeys();
    EXPECT_EQ(Calls().size(), 3u);
}

TEST_F(ComputerKeyboardTest, FocusLossReleasesEveryHeldNoteOnce)
{
    Press('a');
    Press('w');
    Press('d');
    mKeyboard->ReleaseAll();
    EXPECT_EQ(Calls(), (std::vector{On(48), On(49), On(52), Off(48), Off(49), Off(52)}));
    mKeyboard->ReleaseAll();
    EXPECT_EQ(Calls().size(), 6u);
}

TEST_F(ComputerKeyboardTest, TimerReleasesLiftedKeysOnlyWhileAModalComponentIsActive)
{
    EXPECT_TRUE(mKeyboard->isTimerRunning());
    EXPECT_EQ(mKeyboard->getTimerInterval(), ComputerKeyboard::kReleaseCheckMs);

    Press('a');
    mState->mDown.erase('a'); // the key-up went to another window
    mKeyboard->timerCallback();
    EXPECT_EQ(Calls(), std::vector{On(48)});

    juce::Component dialog;
    dialog.enterModalState(false);
    ASSERT_GT(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    mKeyboard->timerCallback();
    dialog.exitModalState(0);
    EXPECT_EQ(Calls(), (std::vector{On(48), Off(48)}));
}

TEST_F(ComputerKeyboardTest, ANoteLiftedUnderShiftLastsUntilShiftIsReleased)
{
    Press('a');
    mState->mModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    Lift('a');
    juce::Component dialog;
    dialog.enterModalState(false);
    mKeyboard->timerCallback();
    mKeyboard->ReleaseAll();
    EXPECT_EQ(Calls(), std::vector{On(48)});

    mState->mModifiers = juce::ModifierKeys();
    mKeyboard->timerCallback();
    dialog.exitModalState(0);
    EXPECT_EQ(Calls(), (std::vector{On(48), Off(48)}));
}

TEST_F(ComputerKeyboardTest, APressWithShiftCtrlOrAltDoesNothing)
{
    for (const int modifier :
         {juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier})
    {
        mState->mModifiers = juce::ModifierKeys(modifier);
        EXPECT_FALSE(Press('a')) << modifier;
        EXPECT_FALSE(Press('x')) << modifier;
    }
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(mKeyboard->GetOctave(), 0);
}

class ComputerKeyboardInPluginHostTest : public ComputerKeyboardTest
{
protected:
    ComputerKeyboardInPluginHostTest() : ComputerKeyboardTest("Some DAW") {}
};

TEST_F(ComputerKeyboardInPluginHostTest, NoKeyIsUsedAndEveryKeyGoesOnToTheHost)
{
    EXPECT_FALSE(mKeyboard->IsEnabled());
    EXPECT_FALSE(Press('a'));
    EXPECT_FALSE(mKeyboard->HandleKeyPress(juce::KeyPress('a'), 30));
    EXPECT_FALSE(Press('x'));
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(mKeyboard->GetOctave(), 0);
}

TEST(ComputerKeyboardWithoutPluginObjectTest, UsesNoKey)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ComputerKeyboard keyboard(nullptr, std::make_unique<FakeKeyboardState>());
    EXPECT_FALSE(keyboard.IsEnabled());
    EXPECT_FALSE(keyboard.HandleKeyPress(juce::KeyPress('a'), 30));
    keyboard.ReleaseAll();
    keyboard.CheckReleasedKeys();
}

} // namespace
} // namespace Norvane::WrapperLib
