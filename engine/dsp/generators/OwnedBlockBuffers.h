// OwnedBlockBuffers<N>: a unit's N per-block work buffers in one 16-byte-aligned allocation, which
// stay correct when the unit is copied.
//
// AllocateBlockBuffers hands out raw pointers into a BlockBufferArray; a member-wise copy of a unit
// would leave the copy's pointers in the original's storage. Per-voice copies of a unit are made
// by copy construction, so units that own such buffers keep them in this wrapper, whose copy
// points into its own storage. Allocate runs in Init (not real-time); Get is real-time safe.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Norvane::dsp {

template <std::size_t N>
class OwnedBlockBuffers
{
public:
    OwnedBlockBuffers() = default;
    OwnedBlockBuffers(const OwnedBlockBuffers& other) : mStorage(other.mStorage), mSliceLength(other.mSliceLength)
    {
        PointSlices();
    }
    OwnedBlockBuffers& operator=(const OwnedBlockBuffers& other)
    {
        if (this != &other)
        {
            mStorage = other.mStorage;
            mSliceLength = other.mSliceLength;
            PointSlices();
        }
        return *this;
    }

    /// N zeroed slices of blockSize floats each, rounded up to a multiple of 4.
    void Allocate(int blockSize)
    {
        AllocateBlockBuffers(blockSize, mStorage, mSlices);
        mSliceLength = static_cast<std::size_t>(BlockSliceLength(blockSize));
    }

    bool IsAllocated() const noexcept { return !mStorage.empty(); }
    /// Slice k; null before Allocate.
    float* Get(std::size_t k) const noexcept { return mSlices[k]; }

private:
    void PointSlices() noexcept
    {
        for (std::size_t k = 0; k < N; ++k)
            mSlices[k] = mStorage.empty() ? nullptr : mStorage.data() + k * mSliceLength;
    }

    BlockBufferArray mStorage;
    std::size_t mSliceLength = 0;
    std::array<float*, N> mSlices{};
};

} // namespace Norvane::dsp
