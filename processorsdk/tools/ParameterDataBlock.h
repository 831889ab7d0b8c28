#pragma once
// ParameterDataBlock: a data parameter's current block as the module tree's root reports it to
// the processor adapter (size and bytes). The bytes belong to the root and stay unchanged until
// the host has copied them after the block.

#include <cstdint>

namespace Norvane::Processor {

struct ParameterDataBlock
{
    uint32_t mSize = 0;
    const void* mData = nullptr;
};

}  // namespace Norvane::Processor
