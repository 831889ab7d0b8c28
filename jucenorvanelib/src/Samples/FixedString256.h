// FixedString256: a text of at most 255 bytes in a fixed 256-byte array, so that the record that
// holds it (a sample reference) has a fixed size and copies by value. The bytes after the text
// are zero. Plain data; no allocation, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Norvane::JuceNorvaneLib {

struct FixedString256
{
    static constexpr size_t kCapacity = 256;
    static constexpr size_t kMaxLength = kCapacity - 1;

    // Clears all 256 bytes, then copies `value` up to its first zero byte and at most 255 bytes;
    // `length` becomes the number of bytes copied.
    void Assign(std::string_view value);
    // The first `length` bytes of `text`.
    std::string_view GetText() const;

    bool operator==(const FixedString256& other) const = default;

    char text[kCapacity] = {};
    uint64_t length = 0;
};

} // namespace Norvane::JuceNorvaneLib
