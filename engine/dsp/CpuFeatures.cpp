#include "engine/dsp/CpuFeatures.h"

#include <atomic>

namespace Norvane::dsp {

namespace {

bool DetectAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

const bool kCpuHasAvx2 = DetectAvx2();
std::atomic<bool> gAvx2Allowed{true};

} // namespace

bool UseAvx2() noexcept
{
    return kCpuHasAvx2 && gAvx2Allowed.load(std::memory_order_relaxed);
}

bool AllowAvx2(bool allowed) noexcept
{
    return gAvx2Allowed.exchange(allowed, std::memory_order_relaxed);
}

} // namespace Norvane::dsp
