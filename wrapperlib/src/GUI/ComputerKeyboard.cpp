#include "wrapperlib/src/GUI/ComputerKeyboard.h"

#include "wrapperlib/src/GUI/SystemKeyboardState.h"
#include "wrapperlib/src/VST3/BaseController.h"

namespace Norvane::WrapperLib {
namespace {

constexpr int kSemitonesPerOctave = 12;

struct KeyPosition
{
    int scanCode;
    int note;
};

// Scan codes (hardware positions) and the notes they play at octave 0; US letters in comments.
constexpr KeyPosition kKeyPositions[] = {
    {30, 48}, // A
    {17, 49}, // W
    {31, 50}, // S
    {18, 51}, // E
    {32, 52}, // D
    {33, 53}, // F
    {20, 54}, // T
    {34, 55}, // G
    {21, 56}, // Y
    {35, 57}, // H
    {22, 58}, // U
    {36, 59}, // J
    {37, 60}, // K
    {24, 61}, // O
    {38, 62}, // L
};

} // namespace

ComputerKeyboard::ComputerKeyboard(BaseController* controller, std::unique_ptr<IKeyboardState> keyState)
    : mController(controller),
      mEnabled(controller != nullptr && controller->IsStandaloneHost()),
      mKeyState(keyState != nullptr ? std::move(keyState) : std::make_unique<SystemKeyboardState>()),
      mGlobalMouseHandler(this)
{
    mKeys.reserve(std::size(kKeyPositions));
    for (const KeyPosition& position : kKeyPositions)
        mKeys.push_back({position.scanCode, position.note});
    juce::Desktop::getInstance().addFocusChangeListener(&mGlobalMouseHandler);
    startTimer(kReleaseCheckMs);
}

ComputerKeyboard::~ComputerKeyboard()
{
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener(&mGlobalMouseHandler);
}

bool ComputerKeyboard::HandleKeyPress(const juce::KeyPress& key)
{
    if (!MayHandleKeys())
        return false;
    return HandleKeyPress(key, mKeyState->GetScanCode(key));
}

bool ComputerKeyboard::HandleKeyPress(const juce::KeyPress& key, int scanCode)
{
    if (!MayHandleKeys() || scanCode == -1)
        return false;

    // At the octave limits the octave keys fall through to the note table, where they match nothing.
    if (scanCode == kOctaveDownScanCode && mOctave > kLowestOctave)
    {
        ReleaseAll();
        --mOctave;
        return true;
    }
    if (scanCode == kOctaveUpScanCode && mOctave < kHighestOctave)
    {
        ReleaseAll();
        ++mOctave;
        return true;
    }

    for (Key& entry : mKeys)
    {
        if (entry.scanCode != scanCode)
            continue;
        // Auto-repeat sends more presses of a held key: the note is not struck again.
        if (entry.pressed)
            return true;
        entry.pressed = true;
        entry.keyCode = key.getKeyCode();
        mController->PlayKeyboardNote(entry.note + kSemitonesPerOctave * mOctave, true, false);
        return true;
    }
    return false;
}

void ComputerKeyboard::CheckReleasedKeys()
{
    if (!MayHandleKeys())
        return;
    for (Key& entry : mKeys)
        if (entry.pressed && !mKeyState->IsKeyDown(entry.keyCode))
            Release(entry);
}

void ComputerKeyboard::ReleaseAll()
{
    if (!MayHandleKeys())
        return;
    for (Key& entry : mKeys)
        if (entry.pressed)
            Release(entry);
}

void ComputerKeyboard::timerCallback()
{
    // The editor gets no key events while a modal component is up; look at the keys instead.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        CheckReleasedKeys();
}

bool ComputerKeyboard::MayHandleKeys()
{
    if (!mEnabled)
        return false;
    const juce::ModifierKeys modifiers = mKeyState->GetModifiers();
    return !modifiers.isShiftDown() && !modifiers.isCtrlDown() && !modifiers.isAltDown();
}

void ComputerKeyboard::Release(Key& key)
{
    key.pressed = false;
    mController->PlayKeyboardNote(key.note + kSemitonesPerOctave * mOctave, false, true);
}

} // namespace Norvane::WrapperLib
