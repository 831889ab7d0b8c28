// ItemList: the discrete values of a listed parameter: one name per step, shown to the user, and
// the processor value sent to the engine for each step.
//
// Lists are created and owned by the instrument's descriptor set (`InstrumentParamDesc::
// AddValueList`) for its whole lifetime; descriptors and the content loader's tables hold plain
// pointers, and one list may serve many parameters. The content loader fills them while it reads
// the instrument's content; afterwards they are only read.
//
// The discrete rule shared by every reader: for n values a normalised value v selects the item
// min(trunc(n * v), n - 1), at least 0, and item j has the normalised value j / (n - 1) (0 when n
// is 1). Both helpers are pure and real-time safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::WrapperLib {

struct ItemList
{
    std::vector<std::string> mNames;
    // Processor value of each item; as long as mNames once the content loader has filled the list.
    std::vector<int32_t> mValues;
    // True at creation; cleared once an item with an explicit processor value is read into the list.
    bool mAutomaticValues = true;

    // Appends the other list's names, and its values shifted by this list's value count. Both
    // lists must number their values automatically; otherwise throws CException "Can't use
    // item_list with processor_value attributes when it's not the only node.".
    void Append(const ItemList& other);
};

// The item that the normalised `value` selects among `count` items (0 when count is 0; NaN gives 0).
inline size_t GetItemIndexOfValue(float value, size_t count)
{
    if (count == 0)
        return 0;
    const float scaled = static_cast<float>(count) * value;
    if (!(scaled >= 1.0f))
        return 0;
    if (scaled >= static_cast<float>(count - 1))
        return count - 1;
    return static_cast<size_t>(scaled);
}

// The normalised value of item `index` among `count` items.
inline float GetValueOfItemIndex(size_t index, size_t count)
{
    return count <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
}

} // namespace Norvane::WrapperLib
