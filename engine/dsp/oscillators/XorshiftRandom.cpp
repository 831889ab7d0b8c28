#include "engine/dsp/oscillators/XorshiftRandom.h"

#include <atomic>
#include <chrono>

namespace Norvane::dsp {

namespace {

std::atomic<uint32_t> gSeedCounter{0};

// Murmur3's finaliser: every input bit reaches every output bit, so seeds a microsecond or one
// counter step apart start unrelated sequences (xorshift alone diffuses nearby seeds slowly).
uint32_t MixBits(uint32_t x) noexcept
{
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

} // namespace

uint32_t MakeXorshiftSeed() noexcept
{
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const uint32_t clock = static_cast<uint32_t>(static_cast<uint64_t>(micros));
    const uint32_t instance = gSeedCounter.fetch_add(1, std::memory_order_relaxed);
    return ForceNonZeroSeed(MixBits(clock + instance * 0x9E3779B9u));
}

} // namespace Norvane::dsp
