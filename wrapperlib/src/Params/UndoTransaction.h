// UndoTransaction: one entry of the undo history: the changes undone and redone together, in
// recording order, and how many of them are applied now.
//
// A plain record owned by the UndoSystem; it owns its changes. Redo runs the changes in recording
// order; undo runs them from the last to the first (reverse undo order, the default) or in
// recording order.
//
// Merging: a new change is offered to the recorded ones from the last to the first; the first that
// takes it over keeps it. Only parameter changes of one id merge with each other, so the parameter
// changes are indexed by id and a recording of thousands of parameters stays linear; a transaction
// that holds a change of another merging kind falls back to asking every change.
//
// Threading: message thread.
#pragma once

#include "wrapperlib/src/Params/UndoableChange.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Norvane::WrapperLib {

class UndoTransaction
{
public:
    UndoTransaction(std::string name, bool reverseUndoOrder)
        : mName(std::move(name))
        , mReverseUndoOrder(reverseUndoOrder)
    {
    }

    // Merges `change` into a recorded change or appends it; a merged change that now has no effect
    // is removed. Afterwards every change counts as applied.
    void AddChange(std::unique_ptr<UndoableChange> change);

    bool IsEmpty() const { return mChanges.empty(); }
    size_t GetChangeCount() const { return mChanges.size(); }
    UndoableChange& GetChange(size_t index) { return *mChanges[index]; }
    const UndoableChange& GetChange(size_t index) const { return *mChanges[index]; }

    // How many changes are applied: the count after recording, 0 when undone.
    int32_t mApplied = 0;
    std::string mName;
    bool mReverseUndoOrder = true;

private:
    // The change that takes `change` over, by index, or -1.
    std::ptrdiff_t MergeIntoRecorded(const UndoableChange& change);
    void RebuildIndex();
    void IndexChange(size_t index);

    std::vector<std::unique_ptr<UndoableChange>> mChanges;
    // Parameter id -> index of the parameter change of that id.
    std::unordered_map<uint32_t, size_t> mParameterChangeIndex;
    // Changes that are neither parameter, lambda nor preset changes: they may merge anything.
    size_t mOtherChangeCount = 0;
};

} // namespace Norvane::WrapperLib
