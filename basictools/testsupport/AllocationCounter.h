// AllocationCounter: counts the heap allocations a test makes while it lives, to show that
// audio-thread code allocates nothing once prepared.
//
// The counting only works in a test program whose global allocation functions are replaced: exactly
// one source file of that program writes KESTREL_COUNTING_ALLOCATION_FUNCTIONS at file scope.
// Every other test of the program just creates an AllocationCounter. Test support only.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace Norvane::testing {
namespace detail {

inline std::atomic<bool> gCountingAllocations{false};
inline std::atomic<int> gAllocationCount{0};

inline void CountAllocation() noexcept
{
    if (gCountingAllocations.load(std::memory_order_relaxed))
        gAllocationCount.fetch_add(1, std::memory_order_relaxed);
}

inline void* CountedAllocate(std::size_t size)
{
    CountAllocation();
    if (void* pointer = std::malloc(size == 0 ? 1 : size))
        return pointer;
    throw std::bad_alloc();
}

inline void* CountedAllocateAligned(std::size_t size, std::align_val_t alignment)
{
    CountAllocation();
    const auto align = static_cast<std::size_t>(alignment);
    const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (void* pointer = std::aligned_alloc(align, rounded))
        return pointer;
    throw std::bad_alloc();
}

} // namespace detail

class AllocationCounter
{
public:
    AllocationCounter()
    {
        detail::gAllocationCount = 0;
        detail::gCountingAllocations = true;
    }
    ~AllocationCounter() { detail::gCountingAllocations = false; }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    int Count() const { return detail::gAllocationCount.load(); }
};

} // namespace Norvane::testing

// The replaced global allocation functions: once per test program, at file scope.
#define KESTREL_COUNTING_ALLOCATION_FUNCTIONS                                                                   \
    void* operator new(std::size_t size) { return ::Norvane::testing::detail::CountedAllocate(size); }          \
    void* operator new[](std::size_t size) { return ::Norvane::testing::detail::CountedAllocate(size); }        \
    void* operator new(std::size_t size, std::align_val_t alignment)                                            \
    {                                                                                                           \
        return ::Norvane::testing::detail::CountedAllocateAligned(size, alignment);                             \
    }                                                                                                           \
    void* operator new[](std::size_t size, std::align_val_t alignment)                                          \
    {                                                                                                           \
        return ::Norvane::testing::detail::CountedAllocateAligned(size, alignment);                             \
    }                                                                                                           \
    void operator delete(void* pointer) noexcept { std::free(pointer); }                                        \
    void operator delete[](void* pointer) noexcept { std::free(pointer); }                                      \
    void operator delete(void* pointer, std::size_t) noexcept { std::free(pointer); }                           \
    void operator delete[](void* pointer, std::size_t) noexcept { std::free(pointer); }                         \
    void operator delete(void* pointer, std::align_val_t) noexcept { std::free(pointer); }                      \
    void operator delete[](void* pointer, std::align_val_t) noexcept { std::free(pointer); }                    \
    void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept { std::free(pointer); }         \
    void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept { std::free(pointer); }
