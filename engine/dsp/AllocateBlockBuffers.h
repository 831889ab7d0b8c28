// AllocateBlockBuffers: a unit's per-block work buffers as equal slices of one aligned allocation.
//
// A unit keeps one BlockBufferArray and a pointer per work buffer. In Init it calls
//     AllocateBlockBuffers(blockSize, mBufferArray, mDry, mWet, mTapBuffers /* float* [8] */);
// which sizes the array for one slice per pointer, each slice the block size rounded up to a
// multiple of 4 floats, zeroes it, and points the arguments at slices 0, 1, 2, ... in argument
// order (an array argument receives consecutive slices). The pointers stay valid until the next
// call. Preparing again with a smaller block shrinks the allocation.
//
// Not real-time: it allocates. Call it from Init only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace Norvane::dsp {

/// Minimal allocator handing out memory aligned to Alignment bytes (for four-float vector loads).
template <typename T, std::size_t Alignment>
struct AlignedAllocator
{
    using value_type = T;
    template <typename U>
    struct rebind
    {
        using other = AlignedAllocator<U, Alignment>;
    };

    AlignedAllocator() noexcept = default;
    template <typename U>
    AlignedAllocator(const AlignedAllocator<U, Alignment>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        return static_cast<T*>(::operator new(count * sizeof(T), std::align_val_t(Alignment)));
    }
    void deallocate(T* pointer, std::size_t) noexcept { ::operator delete(pointer, std::align_val_t(Alignment)); }

    template <typename U>
    bool operator==(const AlignedAllocator<U, Alignment>&) const noexcept
    {
        return true;
    }
};

using BlockBufferArray = std::vector<float, AlignedAllocator<float, 16>>;

/// Floats per slice: the block size rounded up to a multiple of 4 (0 for a block size of 0).
constexpr uint64_t BlockSliceLength(int blockSize) noexcept
{
    return ((static_cast<uint64_t>(static_cast<int64_t>(blockSize)) - 1) & ~uint64_t{3}) + 4;
}

namespace detail {

inline constexpr std::size_t SliceCount(float*&) noexcept
{
    return 1;
}
template <std::size_t N>
constexpr std::size_t SliceCount(float* (&)[N]) noexcept
{
    return N;
}
template <std::size_t N>
constexpr std::size_t SliceCount(std::array<float*, N>&) noexcept
{
    return N;
}

inline void HandOut(float*& pointer, float*& next, uint64_t length) noexcept
{
    pointer = next;
    next += length;
}
template <std::size_t N>
void HandOut(float* (&pointers)[N], float*& next, uint64_t length) noexcept
{
    for (float*& pointer : pointers)
        HandOut(pointer, next, length);
}
template <std::size_t N>
void HandOut(std::array<float*, N>& pointers, float*& next, uint64_t length) noexcept
{
    for (float*& pointer : pointers)
        HandOut(pointer, next, length);
}

/// Resizes the array to size zeroed floats, releasing spare memory when it shrinks.
void ResizeBlockBufferArray(BlockBufferArray& array, std::size_t size);

} // namespace detail

/// Returns the number of slices handed out.
template <typename... Pointers>
std::size_t AllocateBlockBuffers(int blockSize, BlockBufferArray& array, Pointers&... pointers)
{
    const std::size_t slices = (std::size_t{0} + ... + detail::SliceCount(pointers));
    const uint64_t length = BlockSliceLength(blockSize);
    detail::ResizeBlockBufferArray(array, static_cast<std::size_t>(slices * length));
    float* next = array.data();
    (detail::HandOut(pointers, next, length), ...);
    return slices;
}

} // namespace Norvane::dsp
