#include "wrapperlib/src/Params/ParamValue.h"

#include "basictools/testsupport/AllocationCounter.h"
#include "basictools/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

namespace Norvane::WrapperLib {
namespace {

std::vector<uint8_t> Bytes(size_t count, uint8_t first = 1)
{
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

ParamValue Block(size_t count, uint8_t first = 1)
{
    const std::vector<uint8_t> bytes = Bytes(count, first);
    return ParamValue(bytes.data(), bytes.size());
}

bool HoldsBytes(const ParamValue& value, const std::vector<uint8_t>& bytes)
{
    return value.GetSize() == bytes.size() && std::memcmp(value.GetData(), bytes.data(), bytes.size()) == 0;
}

TEST(ParamValue, DefaultIsTheFloatZeroOfSizeFour)
{
    const ParamValue value;
    EXPECT_TRUE(value.IsFloat());
    EXPECT_EQ(value.GetFloat(), 0.0f);
    EXPECT_EQ(value.GetSize(), 4u);
}

TEST(ParamValue, NullSourceOnAFloatGivesAZeroedHeapBlock)
{
    ParamValue value(0.75f);
    value.SetData(nullptr, 20);
    EXPECT_EQ(value.GetKind(), ParamValueKind::HeapData);
    EXPECT_EQ(value.GetSize(), 20u);
    EXPECT_EQ(value.GetCapacity(), 20u);
    EXPECT_TRUE(HoldsBytes(value, std::vector<uint8_t>(20, 0)));
}

TEST(ParamValue, SixteenBytesOnAHeapBlockGoInline)
{
    ParamValue value = Block(100);
    value.SetData(Bytes(16, 7).data(), 16);
    EXPECT_EQ(value.GetKind(), ParamValueKind::InlineData);
    EXPECT_EQ(value.GetCapacity(), 0u);
    EXPECT_TRUE(HoldsBytes(value, Bytes(16, 7)));
}

TEST(ParamValue, HeapBlockIsKeptWhileTheLengthStaysWithinHalfItsCapacity)
{
    struct Case
    {
        size_t length;
        uint64_t capacity;
        bool samePointer;
    };
    for (const Case& c : {Case{60, 100, true}, Case{100, 100, true}, Case{50, 100, true}, Case{49, 49, false},
                          Case{40, 40, false}, Case{120, 120, false}})
    {
        ParamValue value = Block(100);
        const uint8_t* before = value.GetData();
        value.SetData(Bytes(c.length, 9).data(), c.length);
        EXPECT_EQ(value.GetCapacity(), c.capacity) << c.length;
        EXPECT_EQ(value.GetData() == before, c.samePointer) << c.length;
        EXPECT_TRUE(HoldsBytes(value, Bytes(c.length, 9))) << c.length;
    }
}

TEST(ParamValue, BlocksCompareByBytesWhateverTheirStorage)
{
    // A 60-byte block kept in a 100-byte heap block equals a fresh 60-byte block.
    ParamValue reused = Block(100);
    reused.SetData(Bytes(60).data(), 60);
    EXPECT_EQ(reused, Block(60));
    EXPECT_EQ(Block(16), Block(16));
    EXPECT_FALSE(Block(16) == Block(16, 2));
    EXPECT_FALSE(Block(16) == Block(15));
    // A float never equals a block, even one holding the float's bytes.
    const float zero = 0.0f;
    EXPECT_FALSE(ParamValue(0.0f) == ParamValue(&zero, 4));
    EXPECT_EQ(ParamValue(0.5f), ParamValue(0.5f));
}

TEST(ParamValue, CopiesGetStorageOfTheirOwn)
{
    const ParamValue heap = Block(40);
    const ParamValue heapCopy(heap);
    EXPECT_EQ(heapCopy, heap);
    EXPECT_NE(heapCopy.GetData(), heap.GetData());
    EXPECT_EQ(heapCopy.GetCapacity(), 40u);

    ParamValue assigned = Block(8);
    assigned = heap;
    EXPECT_EQ(assigned, heap);
    EXPECT_NE(assigned.GetData(), heap.GetData());

    assigned = ParamValue(0.25f);
    EXPECT_TRUE(assigned.IsFloat());
    EXPECT_EQ(assigned.GetFloat(), 0.25f);
    EXPECT_EQ(assigned.GetSize(), 4u);
    EXPECT_EQ(assigned.GetCapacity(), 0u);
}

TEST(ParamValue, SelfCopyAssignmentKeepsTheValue)
{
    for (size_t length : {size_t{4}, size_t{16}, size_t{40}})
    {
        ParamValue value = Block(length);
        ParamValue& alias = value;
        value = alias;
        EXPECT_TRUE(HoldsBytes(value, Bytes(length))) << length;
    }
}

TEST(ParamValue, SetDataMayReadFromTheValuesOwnBytes)
{
    ParamValue shrinkToInline = Block(40);
    shrinkToInline.SetData(shrinkToInline.GetData() + 4, 10);
    EXPECT_TRUE(HoldsBytes(shrinkToInline, Bytes(10, 5)));

    ParamValue reallocate = Block(100);
    reallocate.SetData(reallocate.GetData() + 10, 30);
    EXPECT_TRUE(HoldsBytes(reallocate, Bytes(30, 11)));

    ParamValue keep = Block(100);
    keep.SetData(keep.GetData() + 20, 80);
    EXPECT_TRUE(HoldsBytes(keep, Bytes(80, 21)));

    ParamValue sameInline = Block(16);
    sameInline.SetData(sameInline.GetData() + 1, 15);
    EXPECT_TRUE(HoldsBytes(sameInline, Bytes(15, 2)));
}

TEST(ParamValue, MoveTakesTheStorageAndLeavesTheFloatZero)
{
    ParamValue source = Block(40);
    const uint8_t* block = source.GetData();
    ParamValue moved(std::move(source));
    EXPECT_EQ(moved.GetData(), block);
    EXPECT_TRUE(source.IsFloat()); // NOLINT(bugprone-use-after-move): the moved-from state is specified
    EXPECT_EQ(source.GetFloat(), 0.0f);
    EXPECT_EQ(source.GetSize(), 4u);

    ParamValue target = Block(100);
    target = std::move(moved);
    EXPECT_EQ(target.GetData(), block);
    EXPECT_TRUE(moved.IsFloat()); // NOLINT(bugprone-use-after-move)

    ParamValue& alias = target;
    target = std::move(alias);
    EXPECT_EQ(target.GetData(), block);
    EXPECT_EQ(target.GetSize(), 40u);
}

TEST(ParamValue, GetFloatOnABlockLogsAndGivesZero)
{
    Norvane::testing::LogCapture log({"internal"});
    const ParamValue value = Block(8);
    EXPECT_EQ(value.GetFloat(), 0.0f);
    EXPECT_TRUE(log.Contains("GetFloat called on a ParamValue containing data."));
    EXPECT_TRUE(HoldsBytes(value, Bytes(8)));
}

TEST(ParamValue, ValuesOfSixteenBytesOrLessNeverAllocate)
{
    const std::vector<uint8_t> bytes = Bytes(16);
    ParamValue heap = Block(40);
    Norvane::testing::AllocationCounter counter;
    ParamValue value(0.5f);
    value.SetData(bytes.data(), 16);
    ParamValue copy(value);
    ParamValue moved(std::move(copy));
    value.SetData(bytes.data(), 3);
    value = moved;
    heap.SetData(bytes.data(), 12);
    heap.SetFloat(1.0f);
    value.SetFloat(0.25f);
    EXPECT_EQ(counter.Count(), 0);
    // The counter sees the first block that needs the heap.
    value.SetData(nullptr, 17);
    EXPECT_EQ(counter.Count(), 1);
}

} // namespace
} // namespace Norvane::WrapperLib
