#include "jucenorvanelib/src/Samples/FixedString256.h"

#include <algorithm>
#include <cstring>

namespace Norvane::JuceNorvaneLib {

void FixedString256::Assign(std::string_view value)
{
    std::memset(text, 0, kCapacity);
    const size_t end = std::min(value.find('\0'), value.size());
    length = std::min(end, kMaxLength);
    std::memcpy(text, value.data(), length);
}

std::string_view FixedString256::GetText() const
{
    return std::string_view(text, std::min<uint64_t>(length, kCapacity));
}

} // namespace Norvane::JuceNorvaneLib
