// FNV-1a hashers (64-bit) for hash maps keyed by names or ids: names hash their bytes, instrument
// ids their four bytes, low byte first. Stateless, real-time safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Norvane::stlutils {

constexpr uint64_t kFnv1aOffsetBasis = 14695981039346656037ull;
constexpr uint64_t kFnv1aPrime = 1099511628211ull;

constexpr uint64_t Fnv1a(const unsigned char* bytes, size_t count, uint64_t hash = kFnv1aOffsetBasis)
{
    for (size_t i = 0; i < count; ++i)
    {
        hash ^= bytes[i];
        hash *= kFnv1aPrime;
    }
    return hash;
}

// Transparent: a std::string_view (or a literal) finds a std::string key without a temporary string.
struct NameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept
    {
        return static_cast<size_t>(Fnv1a(reinterpret_cast<const unsigned char*>(name.data()), name.size()));
    }
};

struct InstrumentIdHash
{
    size_t operator()(int32_t id) const noexcept
    {
        const auto bits = static_cast<uint32_t>(id);
        const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
        return static_cast<size_t>(Fnv1a(bytes, 4));
    }
};

} // namespace Norvane::stlutils
