// IKeyboardState: what the computer keyboard (ComputerKeyboard) asks of the system about keys.
//
// SystemKeyboardState answers from JUCE and the X server; tests give the keyboard their own, since
// a JUCE key event does not carry the key's position and JUCE's held-key state is not reliable
// under a virtual X server.
//
// Threading: message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Norvane::WrapperLib {

class IKeyboardState
{
public:
    virtual ~IKeyboardState() = default;

    // The hardware scan code of the key that produced `key`: its position on the keyboard, whatever
    // the layout (the Linux evdev code: A 30, S 31, Z 44, X 45). -1 for keys without one
    // (navigation and function keys) or when it cannot be read.
    virtual int GetScanCode(const juce::KeyPress& key) = 0;
    // Whether the key with this JUCE key code is still held down.
    virtual bool IsKeyDown(int juceKeyCode) = 0;
    // The modifier keys currently held.
    virtual juce::ModifierKeys GetModifiers() = 0;
};

} // namespace Norvane::WrapperLib
