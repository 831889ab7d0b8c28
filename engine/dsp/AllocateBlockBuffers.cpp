#include "engine/dsp/AllocateBlockBuffers.h"

namespace Norvane::dsp::detail {

void ResizeBlockBufferArray(BlockBufferArray& array, std::size_t size)
{
    if (size < array.size() && array.capacity() != size)
    {
        // A fresh array of exactly the new size gives the spare memory back (none at all for 0).
        BlockBufferArray(size, 0.0f).swap(array);
        return;
    }
    array.assign(size, 0.0f);
}

} // namespace Norvane::dsp::detail
