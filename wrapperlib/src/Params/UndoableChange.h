// UndoableChange: one recorded edit of the undo history (UndoSystem.h), already carried out when
// it is recorded; the history only calls Undo and Redo during its walks.
//
// Undo and Redo answer false when they cannot act now: the walk then stops at that change and
// retries it later on the message thread. A change may absorb a later one (MergeWith: the later
// change is then destroyed) and may end up without effect (HasNoEffect: it is then removed).
//
// LambdaUndoableChange describes an edit by two callables, for the components that record their
// own edits (IUndoSystem::AddLambdaChange).
//
// Threading: message thread.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace Norvane::WrapperLib {

class UndoableChange
{
public:
    explicit UndoableChange(std::string name = {})
        : mName(std::move(name))
    {
    }
    virtual ~UndoableChange() = default;

    UndoableChange(const UndoableChange&) = delete;
    UndoableChange& operator=(const UndoableChange&) = delete;

    virtual bool Redo() = 0;
    virtual bool Undo() = 0;
    // True when this change takes `other` over (the caller then destroys `other`).
    virtual bool MergeWith(const UndoableChange& other)
    {
        (void)other;
        return false;
    }
    virtual bool HasNoEffect() const { return false; }

    const std::string& GetName() const { return mName; }

protected:
    std::string mName;
};

class LambdaUndoableChange : public UndoableChange
{
public:
    LambdaUndoableChange(std::function<bool()> redo, std::function<bool()> undo, std::string name)
        : UndoableChange(std::move(name))
        , mRedo(std::move(redo))
        , mUndo(std::move(undo))
    {
    }

    // An empty callable throws std::bad_function_call.
    bool Redo() override { return mRedo(); }
    bool Undo() override { return mUndo(); }

private:
    std::function<bool()> mRedo;
    std::function<bool()> mUndo;
};

} // namespace Norvane::WrapperLib
