#include "wrapperlib/src/GUI/GlobalMouseHandler.h"

#include "wrapperlib/src/GUI/ComputerKeyboard.h"

namespace Norvane::WrapperLib {

bool GlobalMouseHandler::IsInPopupMenuWindow(juce::Component* component)
{
    if (component == nullptr)
        return false;
    for (juce::Component* c = component; c != nullptr; c = c->getParentComponent())
        if (c->getName() == "menu" && c->isAlwaysOnTop())
            return true;
    // A desktop window has its accessibility handler already (JUCE announces the window with it).
    juce::Component* window = component->getTopLevelComponent();
    if (window->isOnDesktop() && window->isAccessible())
        if (juce::AccessibilityHandler* handler = window->getAccessibilityHandler())
            return handler->getRole() == juce::AccessibilityRole::popupMenu;
    return false;
}

void GlobalMouseHandler::globalFocusChanged(juce::Component* focusedComponent)
{
    if (mKeyboard != nullptr && IsInPopupMenuWindow(focusedComponent))
        mKeyboard->ReleaseAll();
}

} // namespace Norvane::WrapperLib
