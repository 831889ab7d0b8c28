#include "jucenorvanelib/src/Undo/IUndoSystem.h"

#include <vector>

namespace Norvane::JuceNorvaneLib {

void IUndoSystem::AddListener(Listener* listener)
{
    if (listener != nullptr)
        mListeners.insert(listener);
}

void IUndoSystem::RemoveListener(Listener* listener)
{
    mListeners.erase(listener);
}

void IUndoSystem::NotifyListeners()
{
    // Over a copy: a listener may change the set from its callback.
    const std::vector<Listener*> listeners(mListeners.begin(), mListeners.end());
    for (Listener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->OnUndoSystemChanged();
}

} // namespace Norvane::JuceNorvaneLib
