#include "wrapperlib/src/Params/ParamValue.h"

#include "basictools/log/CLog.h"

#include <cstring>

namespace Norvane::WrapperLib {

ParamValue::ParamValue() noexcept
{
    MakeFloat(0.0f);
}

ParamValue::ParamValue(float value) noexcept
{
    MakeFloat(value);
}

ParamValue::ParamValue(const void* bytes, uint64_t length)
{
    MakeFloat(0.0f);
    SetData(bytes, length);
}

ParamValue::ParamValue(const ParamValue& other)
{
    MakeFloat(0.0f);
    if (other.IsFloat())
        MakeFloat(other.GetFloat());
    else
        SetData(other.GetData(), other.mSize);
}

ParamValue::ParamValue(ParamValue&& other) noexcept
{
    TakeFrom(other);
}

ParamValue& ParamValue::operator=(const ParamValue& other)
{
    // Self-assignment must not go through SetData: an inline block would clear its 16 bytes
    // before copying from them.
    if (this == &other)
        return *this;
    if (other.IsFloat())
    {
        FreeHeapBlock();
        MakeFloat(other.GetFloat());
    }
    else
    {
        SetData(other.GetData(), other.mSize);
    }
    return *this;
}

ParamValue& ParamValue::operator=(ParamValue&& other) noexcept
{
    if (this != &other)
    {
        FreeHeapBlock();
        TakeFrom(other);
    }
    return *this;
}

ParamValue::~ParamValue()
{
    FreeHeapBlock();
}

void ParamValue::SetFloat(float value) noexcept
{
    FreeHeapBlock();
    MakeFloat(value);
}

void ParamValue::SetData(const void* bytes, uint64_t length)
{
    // Every branch reads the source before it releases or overwrites the storage it may point into.
    if (length <= kInlineCapacity)
    {
        uint8_t copy[kInlineCapacity] = {};
        if (bytes != nullptr && length > 0)
            std::memcpy(copy, bytes, length);
        FreeHeapBlock();
        std::memcpy(mPayload.mInline, copy, kInlineCapacity);
        mKind = ParamValueKind::InlineData;
    }
    else if (mKind == ParamValueKind::HeapData && length <= mPayload.mHeap.mCapacity &&
             mPayload.mHeap.mCapacity <= 2 * length)
    {
        if (bytes != nullptr)
            std::memmove(mPayload.mHeap.mBytes, bytes, length);
        else
            std::memset(mPayload.mHeap.mBytes, 0, length);
    }
    else
    {
        auto* block = new uint8_t[length];
        if (bytes != nullptr)
            std::memcpy(block, bytes, length);
        else
            std::memset(block, 0, length);
        FreeHeapBlock();
        mPayload.mHeap.mBytes = block;
        mPayload.mHeap.mCapacity = length;
        mKind = ParamValueKind::HeapData;
    }
    mSize = length;
}

float ParamValue::GetFloat() const
{
    if (mKind != ParamValueKind::Float)
    {
        CLog::Log("internal", CLog::Error, "GetFloat called on a ParamValue containing data.");
        return 0.0f;
    }
    return mPayload.mFloat;
}

const uint8_t* ParamValue::GetData() const noexcept
{
    switch (mKind)
    {
    case ParamValueKind::HeapData:
        return mPayload.mHeap.mBytes;
    case ParamValueKind::InlineData:
        return mPayload.mInline;
    case ParamValueKind::Float:
        break;
    }
    return reinterpret_cast<const uint8_t*>(&mPayload.mFloat);
}

bool ParamValue::operator==(const ParamValue& other) const noexcept
{
    if (IsFloat() || other.IsFloat())
        return IsFloat() && other.IsFloat() && mPayload.mFloat == other.mPayload.mFloat;
    return mSize == other.mSize && std::memcmp(GetData(), other.GetData(), mSize) == 0;
}

void ParamValue::FreeHeapBlock() noexcept
{
    if (mKind == ParamValueKind::HeapData)
    {
        delete[] mPayload.mHeap.mBytes;
        MakeFloat(0.0f);
    }
}

void ParamValue::TakeFrom(ParamValue& other) noexcept
{
    mKind = other.mKind;
    std::memcpy(&mPayload, &other.mPayload, sizeof(Payload));
    mSize = other.mSize;
    other.MakeFloat(0.0f);
}

void ParamValue::MakeFloat(float value) noexcept
{
    mKind = ParamValueKind::Float;
    std::memset(&mPayload, 0, sizeof(Payload));
    mPayload.mFloat = value;
    mSize = 4;
}

} // namespace Norvane::WrapperLib
