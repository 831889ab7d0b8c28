// SystemKeyboardState: the computer keyboard's view of the real keyboard.
//
// Held keys and modifiers come from JUCE (juce::KeyPress::isKeyCurrentlyDown, the current modifier
// state). The scan code is read from the X server when the key goes down: the key symbol of the
// JUCE key code is looked up in the server's keyboard mapping, which gives the physical key's X
// keycode, and X keycodes are evdev codes + 8. This is the lookup JUCE itself makes to answer
// isKeyCurrentlyDown. libX11 is loaded at run time (as JUCE does), with a connection of its own
// opened on first use; without a display every key answers -1.
//
// Threading: message thread.
#pragma once

#include "wrapperlib/src/GUI/IKeyboardState.h"

namespace Norvane::WrapperLib {

class SystemKeyboardState : public IKeyboardState
{
public:
    int GetScanCode(const juce::KeyPress& key) override;
    bool IsKeyDown(int juceKeyCode) override;
    juce::ModifierKeys GetModifiers() override;

    // The X key symbol of a JUCE key code: JUCE codes of character keys are their Unicode code
    // points, which X encodes as Latin-1 symbols below 0x100 and as 0x1000000 + the code point
    // above. 0 (no symbol) for navigation and function keys, whose JUCE codes lie above Unicode.
    static unsigned long KeySymbolOfKeyCode(int juceKeyCode);
};

} // namespace Norvane::WrapperLib
