#include "wrapperlib/src/NorvaneProcessor/CarriedParameterList.h"

namespace Norvane::WrapperLib {

CarriedParameterList::CarriedParameterList()
    : mEntries(std::make_unique<CarriedParameter[]>(kCapacity)),
      mHostBlockOf(std::make_unique<uint32_t[]>(kCapacity)),
      mSlotOf(std::make_unique<uint32_t[]>(kCapacity)),
      mTable(std::make_unique<uint32_t[]>(kTableSize))
{
}

CarriedParameterList::~CarriedParameterList() = default;

uint32_t CarriedParameterList::Find(uint32_t id) const
{
    for (uint32_t slot = HomeSlot(id);; slot = (slot + 1) & (kTableSize - 1))
    {
        const uint32_t entry = mTable[slot];
        if (entry == 0)
            return kNotFound;
        if (mEntries[entry - 1].mId == id)
            return entry - 1;
    }
}

uint32_t CarriedParameterList::Append(const CarriedParameter& entry)
{
    if (mCount >= kCapacity)
        return kNotFound;
    const uint32_t index = mCount++;
    mEntries[index] = entry;
    mHostBlockOf[index] = 0;
    Insert(index);
    return index;
}

void CarriedParameterList::Insert(uint32_t index)
{
    uint32_t slot = HomeSlot(mEntries[index].mId);
    while (mTable[slot] != 0)
        slot = (slot + 1) & (kTableSize - 1);
    mTable[slot] = index + 1;
    mSlotOf[index] = slot;
}

void CarriedParameterList::RemoveStampsUpTo(uint32_t horizon)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < mCount; ++i)
    {
        if (mEntries[i].mStamp > horizon)
        {
            mEntries[kept] = mEntries[i];
            mHostBlockOf[kept] = mHostBlockOf[i];
            ++kept;
        }
    }
    if (kept == mCount)
        return;
    // Indices moved: empty the table where the old entries sat and index the kept ones again.
    for (uint32_t i = 0; i < mCount; ++i)
        mTable[mSlotOf[i]] = 0;
    mCount = kept;
    for (uint32_t i = 0; i < mCount; ++i)
        Insert(i);
}

void CarriedParameterList::Clear()
{
    for (uint32_t i = 0; i < mCount; ++i)
        mTable[mSlotOf[i]] = 0;
    mCount = 0;
}

} // namespace Norvane::WrapperLib
