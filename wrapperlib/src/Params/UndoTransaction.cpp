#include "wrapperlib/src/Params/UndoTransaction.h"

#include "wrapperlib/src/Params/ParameterUndoableChange.h"
#include "wrapperlib/src/Params/PresetUndoableChange.h"

namespace Norvane::WrapperLib {

namespace {

bool IsKnownNonMergingKind(const UndoableChange& change)
{
    return dynamic_cast<const LambdaUndoableChange*>(&change) != nullptr ||
           dynamic_cast<const PresetUndoableChange*>(&change) != nullptr;
}

} // namespace

void UndoTransaction::AddChange(std::unique_ptr<UndoableChange> change)
{
    const std::ptrdiff_t merged = MergeIntoRecorded(*change);
    if (merged >= 0)
    {
        change.reset();
        if (mChanges[static_cast<size_t>(merged)]->HasNoEffect())
        {
            mChanges.erase(mChanges.begin() + merged);
            RebuildIndex();
        }
    }
    else
    {
        mChanges.push_back(std::move(change));
        IndexChange(mChanges.size() - 1);
    }
    mApplied = static_cast<int32_t>(mChanges.size());
}

std::ptrdiff_t UndoTransaction::MergeIntoRecorded(const UndoableChange& change)
{
    if (mOtherChangeCount == 0)
    {
        // Only a parameter change of the same id can take a change over (the other kinds recorded
        // here never merge); the index holds the last one of each id, the first a scan would ask.
        const auto* parameterChange = dynamic_cast<const ParameterUndoableChange*>(&change);
        if (parameterChange == nullptr)
            return -1;
        const auto found = mParameterChangeIndex.find(parameterChange->GetParamId());
        if (found == mParameterChangeIndex.end() || !mChanges[found->second]->MergeWith(change))
            return -1;
        return static_cast<std::ptrdiff_t>(found->second);
    }
    for (size_t i = mChanges.size(); i-- > 0;)
        if (mChanges[i]->MergeWith(change))
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

void UndoTransaction::IndexChange(size_t index)
{
    const UndoableChange& change = *mChanges[index];
    if (const auto* parameterChange = dynamic_cast<const ParameterUndoableChange*>(&change))
        mParameterChangeIndex[parameterChange->GetParamId()] = index; // the last one asked first
    else if (!IsKnownNonMergingKind(change))
        ++mOtherChangeCount;
}

void UndoTransaction::RebuildIndex()
{
    mParameterChangeIndex.clear();
    mOtherChangeCount = 0;
    for (size_t i = 0; i < mChanges.size(); ++i)
        IndexChange(i);
}

} // namespace Norvane::WrapperLib
