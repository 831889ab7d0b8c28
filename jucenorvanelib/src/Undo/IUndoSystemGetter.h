// IUndoSystemGetter: how the editor, the preset side and the hardware output manager reach the
// plug-in object's undo system and register for its changes.
//
//     getter.AddUndoSystemListener(this);        // in the constructor
//     getter.RemoveUndoSystemListener(this);     // in the destructor
//
// Implemented by the plug-in object, which owns the undo system. Not deleted through this
// interface. Threading: message thread.
#pragma once

#include "jucenorvanelib/src/Undo/IUndoSystem.h"

namespace Norvane::JuceNorvaneLib {

class IUndoSystemGetter
{
public:
    // IUndoSystem::AddListener on the owned undo system.
    virtual void AddUndoSystemListener(IUndoSystem::Listener* listener) = 0;
    // IUndoSystem::RemoveListener on the owned undo system.
    virtual void RemoveUndoSystemListener(IUndoSystem::Listener* listener) = 0;
    virtual IUndoSystem& GetUndoSystem() = 0;

protected:
    ~IUndoSystemGetter() = default;
};

} // namespace Norvane::JuceNorvaneLib
