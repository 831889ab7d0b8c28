// ComputerKeyboard: plays the instrument from the typing keyboard in the standalone application.
//
// Keys of the middle letter row play white keys and the row above plays black keys, placed by
// position like a piano (US letters: A W S E D F T G Y H U J K O L = notes 48 to 62); Z and X
// shift the octave down and up (-3..+2, so notes 12 to 86 can sound). Keys are matched by their
// hardware scan code, so the arrangement stays the same on every keyboard layout.
//
// Notes go to the plug-in object's keyboard-note parameters (BaseController::PlayKeyboardNote).
// Held notes are released reliably even when the key-up never reaches the editor: the editor's
// key-state changes, its focus loss, focus moving into a popup menu (GlobalMouseHandler) and, while
// a modal component takes the keys, a 50 ms timer all release notes whose keys are up. Nothing is
// done while Shift, Ctrl or Alt is held, so shortcuts keep working.
//
// Only the standalone application uses it (IsStandaloneHost); in a plug-in host every key goes on
// to the host.
//
// Use: the editor view owns one and forwards keyPressed to HandleKeyPress (a key it does not use
// goes on), keyStateChanged(false) to CheckReleasedKeys, and focusLost and
// focusOfChildComponentChanged to ReleaseAll. The plug-in object outlives the keyboard.
//
// Threading: message thread only.
#pragma once

#include "wrapperlib/src/GUI/GlobalMouseHandler.h"
#include "wrapperlib/src/GUI/IKeyboardState.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Norvane::WrapperLib {

class BaseController;

class ComputerKeyboard : public juce::Timer
{
public:
    static constexpr int kReleaseCheckMs = 50;
    static constexpr int kLowestOctave = -3;
    static constexpr int kHighestOctave = 2;
    static constexpr int kOctaveDownScanCode = 44; // Z
    static constexpr int kOctaveUpScanCode = 45;   // X

    // `controller` may be null (then no key is used). Without `keyState` the real keyboard is read
    // (SystemKeyboardState).
    explicit ComputerKeyboard(BaseController* controller, std::unique_ptr<IKeyboardState> keyState = nullptr);
    ~ComputerKeyboard() override;

    ComputerKeyboard(const ComputerKeyboard&) = delete;
    ComputerKeyboard& operator=(const ComputerKeyboard&) = delete;

    // A key went down; true when the keyboard used it (a note or octave key). The scan code is
    // read from the key state.
    bool HandleKeyPress(const juce::KeyPress& key);
    // The same with the key's scan code given (-1: none).
    bool HandleKeyPress(const juce::KeyPress& key, int scanCode);
    // Releases every played note whose key is no longer down.
    void CheckReleasedKeys();
    // Releases every played note.
    void ReleaseAll();

    // True when keys are used: a plug-in object exists and its host is the standalone application.
    bool IsEnabled() const { return mEnabled; }
    int32_t GetOctave() const { return mOctave; }

    // ----- juce::Timer -----
    void timerCallback() override;

private:
    struct Key
    {
        int scanCode;
        int note;
        bool pressed = false;
        int keyCode = -1; // JUCE key code of the press, to ask whether it is still down
    };

    // Keys are handled only when enabled and no Shift, Ctrl or Alt is held.
    bool MayHandleKeys();
    void Release(Key& key);

    BaseController* mController;
    int32_t mOctave = 0;
    std::vector<Key> mKeys;
    bool mEnabled;
    std::unique_ptr<IKeyboardState> mKeyState;
    GlobalMouseHandler mGlobalMouseHandler;
};

} // namespace Norvane::WrapperLib
