#include "wrapperlib/src/Params/ItemList.h"

#include "basictools/stlutils/CException.h"

namespace Norvane::WrapperLib {

void ItemList::Append(const ItemList& other)
{
    if (!mAutomaticValues || !other.mAutomaticValues)
        NORVANE_THROW("Can't use item_list with processor_value attributes when it's not the only node.");
    const auto offset = static_cast<int32_t>(mValues.size());
    mNames.insert(mNames.end(), other.mNames.begin(), other.mNames.end());
    mValues.reserve(mValues.size() + other.mValues.size());
    for (const int32_t value : other.mValues)
        mValues.push_back(value + offset);
}

} // namespace Norvane::WrapperLib
