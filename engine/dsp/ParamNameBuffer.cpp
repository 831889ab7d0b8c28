#include "engine/dsp/ParamNameBuffer.h"

#include "engine/dsp/Module.h"

#include <algorithm>
#include <cstring>

namespace Norvane::dsp {

ParamNameBuffer::ParamNameBuffer(char* text, uint64_t capacity, uint64_t initialTotal) noexcept
    : mCapacity(capacity), mText(text), mLength(0), mTotalLength(initialTotal)
{
    if (mText != nullptr && mCapacity > 0)
        mText[0] = '\0';
}

void ParamNameBuffer::Append(std::string_view text) noexcept
{
    mTotalLength += text.size();
    if (mText == nullptr || mCapacity == 0)
        return;
    const uint64_t room = mCapacity - 1 - std::min(mLength, mCapacity - 1);
    const uint64_t count = std::min<uint64_t>(text.size(), room);
    std::memcpy(mText + mLength, text.data(), count);
    mLength += count;
    mText[mLength] = '\0';
}

void ParamNameBuffer::AppendPath(std::string_view prefix, std::string_view name) noexcept
{
    if (!prefix.empty())
    {
        Append(prefix);
        AppendSeparator();
    }
    Append(name);
}

void ParamNameBuffer::AppendPrefixAndChild(std::string_view prefix, Module& child, uint32_t index)
{
    if (!prefix.empty())
    {
        Append(prefix);
        AppendSeparator();
    }
    child.GetParameterName(index, *this);
}

} // namespace Norvane::dsp
