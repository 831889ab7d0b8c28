// Run-time choice of wider instruction sets for hot loops.
//
// The tree is compiled for the x86-64 baseline (SSE2). A hot loop may carry a second version built
// with __attribute__((target("avx2"))) - never "fma": a fused multiply-add rounds once where the
// baseline rounds twice, and the engine's results must not depend on the processor. Both versions
// compute the same operations in the same order, so they give the same bits; the wider one only
// does more lanes per instruction. Callers ask UseAvx2() where they choose (per block, not per
// sample).
//
// Real time: UseAvx2 reads two flags, no lock, no allocation; any thread. AllowAvx2 is for tests
// (they switch the wide paths off to compare them with the baseline) and for hosts with trouble.
#pragma once

namespace Norvane::dsp {

/// True when the processor has AVX2 and the wide paths are allowed.
bool UseAvx2() noexcept;

/// Allows (the default) or forbids the AVX2 paths; returns the previous setting.
bool AllowAvx2(bool allowed) noexcept;

/// Allows or forbids the AVX2 paths for its lifetime, then restores the former setting.
class ScopedAvx2Permission
{
public:
    explicit ScopedAvx2Permission(bool allowed) noexcept : mBefore(AllowAvx2(allowed)) {}
    ~ScopedAvx2Permission() { AllowAvx2(mBefore); }
    ScopedAvx2Permission(const ScopedAvx2Permission&) = delete;
    ScopedAvx2Permission& operator=(const ScopedAvx2Permission&) = delete;

private:
    bool mBefore;
};

} // namespace Norvane::dsp
