// ParamValue: the value of one plug-in parameter, either a float (the normalised value of an
// ordinary parameter) or a block of bytes (sample paths, patterns, engine records).
//
//     ParamValue gain;                      // float 0.0, size 4
//     gain.SetFloat(0.25f);
//     ParamValue path;
//     path.SetData(bytes, byteCount);       // inline up to 16 bytes, else a heap block it owns
//
// Storage: a kind word, 16 payload bytes and the size. A block of 16 bytes or less always lives in
// the payload (no allocation); a longer one lives in a heap block whose capacity stays between
// the size and twice the size, so a parameter streaming blocks of similar length reuses its block.
// Copies get storage of their own; a moved-from value is the float 0.0.
//
// Threading: a value is a plain object with no internal locking. Floats and blocks of up to 16
// bytes never allocate, so such values may be copied and assigned on the audio thread; longer
// blocks allocate on SetData and copy.
#pragma once

#include <cstdint>

namespace Norvane::WrapperLib {

enum class ParamValueKind : uint32_t
{
    Float = 1,
    HeapData = 2,
    InlineData = 3,
};

class ParamValue
{
public:
    static constexpr uint64_t kInlineCapacity = 16;

    ParamValue() noexcept;
    explicit ParamValue(float value) noexcept;
    // A block of `length` bytes copied from `bytes`, or zero bytes when `bytes` is null.
    ParamValue(const void* bytes, uint64_t length);

    ParamValue(const ParamValue& other);
    ParamValue(ParamValue&& other) noexcept;
    ParamValue& operator=(const ParamValue& other);
    ParamValue& operator=(ParamValue&& other) noexcept;
    ~ParamValue();

    // Frees a heap block if any and holds the float (size 4).
    void SetFloat(float value) noexcept;
    // Holds a block of `length` bytes copied from `bytes` (zero bytes when `bytes` is null). The
    // source may point into this value's own storage.
    void SetData(const void* bytes, uint64_t length);

    // The float; on a block logs "GetFloat called on a ParamValue containing data." (category
    // "internal", error) and returns 0.
    float GetFloat() const;
    // The bytes: the float's own 4 bytes, the inline bytes or the heap block; GetSize() of them.
    const uint8_t* GetData() const noexcept;
    uint64_t GetSize() const noexcept { return mSize; }

    ParamValueKind GetKind() const noexcept { return mKind; }
    bool IsFloat() const noexcept { return mKind == ParamValueKind::Float; }
    bool IsData() const noexcept { return mKind != ParamValueKind::Float; }
    // The heap block's capacity in bytes; 0 unless the value holds a heap block.
    uint64_t GetCapacity() const noexcept { return mKind == ParamValueKind::HeapData ? mPayload.mHeap.mCapacity : 0; }

    // Floats compare by value; a float never equals a block; blocks compare size and bytes,
    // whatever their storage.
    bool operator==(const ParamValue& other) const noexcept;

private:
    struct HeapBlock
    {
        uint8_t* mBytes;
        uint64_t mCapacity;
    };
    union Payload
    {
        float mFloat;
        HeapBlock mHeap;
        uint8_t mInline[kInlineCapacity];
    };

    void FreeHeapBlock() noexcept;
    void TakeFrom(ParamValue& other) noexcept;
    void MakeFloat(float value) noexcept;

    ParamValueKind mKind = ParamValueKind::Float;
    Payload mPayload;
    uint64_t mSize = 4;
};

} // namespace Norvane::WrapperLib
