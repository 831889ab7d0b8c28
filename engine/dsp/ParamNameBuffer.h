// ParamNameBuffer: the bounded, caller-owned text area in which a parameter's full name is built.
//
// A full name is the names of the modules on the parameter's path, each followed by "_", then the
// parameter's own name; a module with an empty name adds neither text nor separator. Modules append
// their parts with AppendPath / AppendPrefixAndChild while the request walks down the tree.
//
// Appends never allocate: text that does not fit is cut silently at mCapacity - 1 characters (the
// text stays zero-terminated), while mTotalLength keeps growing by the full length asked for, so the
// caller can tell afterwards that the name was too long. The processor starts a query with a
// capacity of 256 and a total of 1 (the terminating zero).
#pragma once

#include <cstdint>
#include <string_view>

namespace Norvane::dsp {

class Module;

struct ParamNameBuffer
{
    uint64_t mCapacity = 0;     ///< size of mText in bytes, terminating zero included
    char* mText = nullptr;      ///< caller-owned text area
    uint64_t mLength = 0;       ///< characters written so far (at most mCapacity - 1)
    uint64_t mTotalLength = 0;  ///< length the text would have without truncation

    ParamNameBuffer() = default;
    /// Starts an empty text in the caller's area; initialTotal is what the count starts at.
    ParamNameBuffer(char* text, uint64_t capacity, uint64_t initialTotal = 0) noexcept;

    void Append(std::string_view text) noexcept;
    void AppendSeparator() noexcept { Append("_"); }
    /// prefix + "_" + name, or name alone when prefix is empty.
    void AppendPath(std::string_view prefix, std::string_view name) noexcept;
    /// prefix + "_" (when prefix is not empty), then the child's own full name of parameter index.
    void AppendPrefixAndChild(std::string_view prefix, Module& child, uint32_t index);

    std::string_view View() const noexcept { return {mText ? mText : "", mLength}; }
};

} // namespace Norvane::dsp
