#include "wrapperlib/src/GUI/SystemKeyboardState.h"

#include "basictools/platform/Platform.h"

#include <string>

// The three libX11 types used here, as <X11/Xlib.h> declares them (that header's macros, such as
// KeyPress, would collide with JUCE's names).
struct _XDisplay;

namespace Norvane::WrapperLib {
namespace {

// Offset between X keycodes and evdev codes (the X server's evdev driver adds it).
constexpr int kXKeycodeOffset = 8;
constexpr int kLastUnicodeCodePoint = 0x10FFFF;

using Display = _XDisplay;
using KeySym = unsigned long;
using KeyCode = unsigned char;

// libX11 and a display connection of the keyboard's own, opened on first use and closed when the
// module goes.
class X11KeyboardMapping
{
public:
    static X11KeyboardMapping& Get()
    {
        static X11KeyboardMapping mapping;
        return mapping;
    }

    // The X keycode of a key symbol; 0 when unknown or without a display.
    int KeycodeOfSymbol(unsigned long keySymbol)
    {
        if (mDisplay == nullptr || keySymbol == 0)
            return 0;
        return static_cast<int>(mKeysymToKeycode(mDisplay, static_cast<KeySym>(keySymbol)));
    }

private:
    using OpenDisplayFunction = Display* (*)(const char*);
    using CloseDisplayFunction = int (*)(Display*);
    using KeysymToKeycodeFunction = KeyCode (*)(Display*, KeySym);

    X11KeyboardMapping()
    {
        std::string error;
        mLibrary = platform::OpenLibrary("libX11.so.6", error);
        if (mLibrary == nullptr)
            return;
        auto openDisplay = reinterpret_cast<OpenDisplayFunction>(platform::FindSymbol(mLibrary, "XOpenDisplay"));
        mCloseDisplay = reinterpret_cast<CloseDisplayFunction>(platform::FindSymbol(mLibrary, "XCloseDisplay"));
        mKeysymToKeycode =
            reinterpret_cast<KeysymToKeycodeFunction>(platform::FindSymbol(mLibrary, "XKeysymToKeycode"));
        if (openDisplay != nullptr && mCloseDisplay != nullptr && mKeysymToKeycode != nullptr)
            mDisplay = openDisplay(nullptr); // $DISPLAY; null without one
    }

    ~X11KeyboardMapping()
    {
        if (mDisplay != nullptr)
            mCloseDisplay(mDisplay);
        platform::CloseLibrary(mLibrary);
    }

    platform::LibraryHandle mLibrary = nullptr;
    Display* mDisplay = nullptr;
    CloseDisplayFunction mCloseDisplay = nullptr;
    KeysymToKeycodeFunction mKeysymToKeycode = nullptr;
};

} // namespace

int SystemKeyboardState::GetScanCode(const juce::KeyPress& key)
{
    const int keycode = X11KeyboardMapping::Get().KeycodeOfSymbol(KeySymbolOfKeyCode(key.getKeyCode()));
    return keycode >= kXKeycodeOffset ? keycode - kXKeycodeOffset : -1;
}

bool SystemKeyboardState::IsKeyDown(int juceKeyCode)
{
    return juce::KeyPress::isKeyCurrentlyDown(juceKeyCode);
}

juce::ModifierKeys SystemKeyboardState::GetModifiers()
{
    return juce::ModifierKeys::getCurrentModifiers();
}

unsigned long SystemKeyboardState::KeySymbolOfKeyCode(int juceKeyCode)
{
    if (juceKeyCode <= 0 || juceKeyCode > kLastUnicodeCodePoint)
        return 0;
    // Backspace, tab, return and escape arrive as their control characters; X names them 0xFF08..
    if (juceKeyCode < 0x20)
        return 0xFF00UL | static_cast<unsigned long>(juceKeyCode);
    if (juceKeyCode < 0x100)
        return static_cast<unsigned long>(juceKeyCode);
    return 0x1000000UL | static_cast<unsigned long>(juceKeyCode);
}

} // namespace Norvane::WrapperLib
