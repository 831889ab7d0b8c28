#include "wrapperlib/src/GUI/SystemKeyboardState.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Norvane::WrapperLib {
namespace {

TEST(SystemKeyboardStateTest, KeySymbolsOfJuceKeyCodes)
{
    EXPECT_EQ(SystemKeyboardState::KeySymbolOfKeyCode('a'), 0x61u);
    EXPECT_EQ(SystemKeyboardState::KeySymbolOfKeyCode('A'), 0x41u);
    EXPECT_EQ(SystemKeyboardState::KeySymbolOfKeyCode(0xE9), 0xE9u);          // é, Latin-1
    EXPECT_EQ(SystemKeyboardState::KeySymbolOfKeyCode(0x20AC), 0x10020ACu);   // €
    EXPECT_EQ(SystemKeyboardState::KeySymbolOfKeyCode(juce::KeyPress::tabKey), 0xFF09u);
    // Navigation and function keys have no scan code for the keyboard.
    EXPECT_EQ(SystemKeyboardState::KeySymbolOfKeyCode(juce::KeyPress::upKey), 0u);
    EXPECT_EQ(SystemKeyboardState::KeySymbolOfKeyCode(juce::KeyPress::F1Key), 0u);
    EXPECT_EQ(SystemKeyboardState::KeySymbolOfKeyCode(0), 0u);
}

TEST(SystemKeyboardStateTest, ReadsTheScanCodeFromTheXServer)
{
    juce::ScopedJuceInitialiser_GUI juce;
    SystemKeyboardState state;
    EXPECT_EQ(state.GetScanCode(juce::KeyPress(juce::KeyPress::upKey)), -1);
    if (std::getenv("DISPLAY") == nullptr)
    {
        EXPECT_EQ(state.GetScanCode(juce::KeyPress('s')), -1);
        return;
    }
    // S and D sit at the same place on QWERTY, QWERTZ and AZERTY layouts.
    const int scanCode = state.GetScanCode(juce::KeyPress('s'));
    if (scanCode == -1)
        GTEST_SKIP() << "no X server answers at DISPLAY";
    EXPECT_EQ(scanCode, 31);
    EXPECT_EQ(state.GetScanCode(juce::KeyPress('d')), 32);
    EXPECT_EQ(state.GetScanCode(juce::KeyPress('S')), 31);
}

} // namespace
} // namespace Norvane::WrapperLib
