// IUndoSystem: the editing history of one plug-in instance, as the editor, the computer keyboard,
// the hardware controllers, the preset side and the parameter actions see it.
//
// The history is a list of transactions, each a group of changes undone and redone together;
// position 0 is the initial state and position i means that the first i transactions are applied.
//
//     IUndoSystem& undo = getter.GetUndoSystem();
//     undo.AddLambdaChange([] { return Redo(); }, [] { return Undo(); }, "Rename");
//     if (undo.CanUndo())
//         undo.Undo();
//
// The implementation (wrapperlib/src/Params/UndoSystem.h) is owned by the plug-in object; the
// listener set lives here so that every implementation tells its listeners the same way. Listeners
// are not owned: whoever adds one removes it before it dies.
//
// Threading: message thread only; no locking.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace Norvane::JuceNorvaneLib {

class IUndoSystem
{
public:
    // Told after every accepted change, after pruning that removed a transaction, at the end of
    // every completed walk and after Clear; it then asks the undo system for whatever it shows.
    class Listener
    {
    public:
        virtual void OnUndoSystemChanged() = 0;

    protected:
        ~Listener() = default;
    };

    virtual ~IUndoSystem() = default;

    // Records a change already carried out, described by two callables; `redo` first.
    virtual void AddLambdaChange(std::function<bool()> redo, std::function<bool()> undo, const std::string& name) = 0;
    virtual bool IsEnabled() const = 0;
    // A disabled system refuses every change (the plug-in object disables it while a preset loads).
    virtual void SetEnabled(bool enabled) = 0;
    // The number of transactions currently applied; 0 is the initial state.
    virtual int32_t GetCurrentIndex() const = 0;
    virtual uint64_t GetTransactionCount() const = 0;
    // The display name of history position `index` (0 to the count): "Initial State" for 0.
    virtual std::string GetTransactionName(uint64_t index) const = 0;
    virtual void Undo() = 0;
    virtual bool CanUndo() const = 0;
    virtual void Redo() = 0;
    virtual bool CanRedo() const = 0;
    // An undo or redo walk, or a clear, is running.
    virtual bool IsBusy() const = 0;
    virtual void Clear() = 0;
    // Walks to history position `index`; ignored beyond the count or while busy.
    virtual void GoTo(uint32_t index) = 0;
    // Groups the following changes into one transaction named `name` until EndTransaction.
    virtual void BeginTransaction(const std::string& name, bool reverseUndoOrder) = 0;
    virtual void EndTransaction(bool allowMerge) = 0;
    // Names the transaction that a change recorded within 120 ms opens.
    virtual void SetNextTransactionName(const std::string& name) = 0;
    // The following changes join the last transaction.
    virtual void ContinueLastTransaction() = 0;
    // A change in the next 120 ms merges with the last one.
    virtual void TouchLastChangeTime() = 0;
    virtual bool IsInTransaction() const = 0;
    virtual bool HasPendingTransactionName() const = 0;
    virtual bool WillStartNewTransaction() const = 0;
    virtual void SetReverseUndoOrder(bool reverse) = 0;

    // A listener is in the set at most once; removing an absent one does nothing.
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);
    // Calls OnUndoSystemChanged of every listener, in the set's order. A listener may add or
    // remove listeners meanwhile; one removed before its turn is not called.
    void NotifyListeners();

private:
    std::set<Listener*> mListeners;
};

} // namespace Norvane::JuceNorvaneLib
