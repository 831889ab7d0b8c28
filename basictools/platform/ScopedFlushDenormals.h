// ScopedFlushDenormals: flush-to-zero and denormals-are-zero on the calling thread while the
// object lives - the floating-point mode a host sets around every engine block.
//
// Construction sets the two MXCSR bits FTZ (0x8000) and DAZ (0x0040); destruction puts exactly
// those two bits back as they were, on every exit of the scope including an exception, and
// leaves the other bits (rounding, exception masks and flags) as the block left them. On every
// normal host the bits are clear outside a block, so the thread returns to keeping denormals.
//
// Real-time safe: two register reads and writes, no allocation, no system call. x86-64 only
// (SSE control register); the one place where the tree changes the thread's denormal mode.
#pragma once

#include <xmmintrin.h>

namespace Norvane::platform {

class ScopedFlushDenormals
{
public:
    static constexpr unsigned int kFlushToZero = 0x8000u;
    static constexpr unsigned int kDenormalsAreZero = 0x0040u;
    static constexpr unsigned int kDenormalBits = kFlushToZero | kDenormalsAreZero;

    ScopedFlushDenormals() noexcept : mSavedBits(_mm_getcsr() & kDenormalBits) { _mm_setcsr(_mm_getcsr() | kDenormalBits); }
    ~ScopedFlushDenormals() { _mm_setcsr((_mm_getcsr() & ~kDenormalBits) | mSavedBits); }

    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
    unsigned int mSavedBits;
};

} // namespace Norvane::platform
