// GlobalMouseHandler: the computer keyboard's watch on keyboard focus across the whole desktop.
//
// A popup menu takes the keys while it is open, so the editor never sees the key-up of a note that
// was held when the menu opened. When focus moves into a popup menu's window, the handler releases
// every held note of its ComputerKeyboard. The keyboard owns the handler and registers it with
// juce::Desktop for its own lifetime.
//
// (The text box has a mouse listener of the same name in Norvane::JuceNorvaneLib; the two are
// unrelated.)
//
// Threading: message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Norvane::WrapperLib {

class ComputerKeyboard;

class GlobalMouseHandler : public juce::FocusChangeListener
{
public:
    explicit GlobalMouseHandler(ComputerKeyboard* keyboard) : mKeyboard(keyboard) {}

    // True when `component` lies in the window of a juce::PopupMenu. JUCE keeps that window class
    // private; it is told by what it shows publicly: a component named "menu" that stays always on
    // top, or a window whose accessibility role is a popup menu.
    static bool IsInPopupMenuWindow(juce::Component* component);

    // ----- juce::FocusChangeListener -----
    void globalFocusChanged(juce::Component* focusedComponent) override;

private:
    ComputerKeyboard* mKeyboard;
};

} // namespace Norvane::WrapperLib
