// CarriedParameterList: the rebufferizer's parameter values kept from one host block (or one step
// of it) for the next, with a lookup by id.
//
// Entries keep their order of arrival (the rebufferizer looks at the first entry and replays in
// order) and each id occurs at most once. The lookup is an open-addressing table over the ids,
// kept in step with the entries, so that a host block with many parameter runs costs a constant
// per run instead of a scan of the list. Each entry also carries a mark telling whether its id
// occurs among the parameter packets of the host block being processed (StartHostBlock begins a
// new block; MarkInHostBlock sets the mark).
//
// Everything is allocated at construction (capacity 16384 entries); nothing afterwards allocates,
// locks or throws. Used by one rebufferizer on the thread that processes its slot.
#pragma once

#include "processorsdk/include/NorvaneProcessorInterface.h"

#include <cstdint>
#include <memory>

namespace Norvane::WrapperLib {

/// A value kept for the next engine block: `mOffset` is relative to the engine block being filled;
/// `mStamp` is the rebufferizer's carry clock when the value became known.
struct CarriedParameter
{
    uint32_t mId = Processor::kNoParameterIndex;
    int32_t mOffset = 0;
    float mValue = 0.0f;
    uint32_t mStamp = 0;
};

class CarriedParameterList
{
public:
    static constexpr uint32_t kCapacity = 16384;
    static constexpr uint32_t kNotFound = 0xFFFFFFFFu;

    CarriedParameterList();
    ~CarriedParameterList();
    CarriedParameterList(const CarriedParameterList&) = delete;
    CarriedParameterList& operator=(const CarriedParameterList&) = delete;

    uint32_t Count() const { return mCount; }
    CarriedParameter& operator[](uint32_t index) { return mEntries[index]; }
    const CarriedParameter& operator[](uint32_t index) const { return mEntries[index]; }

    /// The index of the entry with this id, or kNotFound.
    uint32_t Find(uint32_t id) const;
    /// Appends an entry whose id is not in the list yet; its index, or kNotFound when full.
    uint32_t Append(const CarriedParameter& entry);
    /// Removes the entries whose stamp is at or below `horizon`, keeping the order of the others.
    void RemoveStampsUpTo(uint32_t horizon);
    void Clear();

    /// Starts a new host block: no entry is marked as in it.
    void StartHostBlock()
    {
        if (++mHostBlock == 0)  // 0 is the mark of a new entry
            mHostBlock = 1;
    }
    void MarkInHostBlock(uint32_t index) { mHostBlockOf[index] = mHostBlock; }
    bool IsInHostBlock(uint32_t index) const { return mHostBlockOf[index] == mHostBlock; }

private:
    static constexpr uint32_t kTableBits = 15;  // twice the capacity keeps probe chains short
    static constexpr uint32_t kTableSize = 1u << kTableBits;

    static uint32_t HomeSlot(uint32_t id) { return (id * 0x9E3779B1u) >> (32 - kTableBits); }
    void Insert(uint32_t index);

    std::unique_ptr<CarriedParameter[]> mEntries;
    std::unique_ptr<uint32_t[]> mHostBlockOf;  ///< per entry: the host block that marked it
    std::unique_ptr<uint32_t[]> mSlotOf;       ///< per entry: its slot in the table
    std::unique_ptr<uint32_t[]> mTable;        ///< entry index + 1; 0 is an empty slot
    uint32_t mCount = 0;
    uint32_t mHostBlock = 1;
};

} // namespace Norvane::WrapperLib
