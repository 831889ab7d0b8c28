#include "engine/dsp/AllocateBlockBuffers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace Norvane::dsp {
namespace {

bool IsAligned16(const float* pointer)
{
    return reinterpret_cast<std::uintptr_t>(pointer) % 16 == 0;
}

TEST(AllocateBlockBuffersTest, SliceLengthRoundsBlockUpToMultipleOfFour)
{
    struct Case
    {
        int blockSize;
        uint64_t slice;
    };
    const Case cases[] = {{0, 0}, {1, 4}, {4, 4}, {5, 8}, {44, 44}, {45, 48}, {47, 48}, {48, 48}};
    for (const Case& c : cases)
        EXPECT_EQ(BlockSliceLength(c.blockSize), c.slice) << c.blockSize;
}

TEST(AllocateBlockBuffersTest, OneAllocationCarvedIntoSlicesInArgumentOrder)
{
    BlockBufferArray array;
    float* dry = nullptr;
    float* wet = nullptr;
    float* taps[3] = {};
    std::array<float*, 2> pair = {};
    EXPECT_EQ(AllocateBlockBuffers(45, array, dry, taps, wet, pair), 7u);
    ASSERT_EQ(array.size(), 7u * 48u);
    EXPECT_EQ(dry, array.data());
    EXPECT_EQ(taps[0], array.data() + 48);
    EXPECT_EQ(taps[2], array.data() + 3 * 48);
    EXPECT_EQ(wet, array.data() + 4 * 48);
    EXPECT_EQ(pair[0], array.data() + 5 * 48);
    EXPECT_EQ(pair[1], array.data() + 6 * 48);
    for (const float* slice : {dry, taps[0], taps[1], taps[2], wet, pair[0], pair[1]})
        EXPECT_TRUE(IsAligned16(slice));
    for (float value : array)
        EXPECT_EQ(value, 0.0f);
}

TEST(AllocateBlockBuffersTest, SuperUnisonLayoutHasTwentyOneSlices)
{
    BlockBufferArray array;
    float* left[8];
    float* right[8];
    float* depth;
    float* wet;
    float* sums[2];
    float* ramp;
    EXPECT_EQ(AllocateBlockBuffers(44, array, left, right, depth, wet, sums, ramp), 21u);
    EXPECT_EQ(array.size(), 21u * 44u);
    EXPECT_EQ(ramp, array.data() + 20 * 44);
}

TEST(AllocateBlockBuffersTest, SmallerBlockShrinksAndZeroBlockReleases)
{
    BlockBufferArray array;
    float* a;
    float* b;
    AllocateBlockBuffers(256, array, a, b);
    a[3] = 1.0f;
    EXPECT_GE(array.capacity(), 512u);
    AllocateBlockBuffers(44, array, a, b);
    EXPECT_EQ(array.size(), 88u);
    EXPECT_EQ(array.capacity(), 88u);
    EXPECT_EQ(a[3], 0.0f);
    AllocateBlockBuffers(0, array, a, b);
    EXPECT_EQ(array.size(), 0u);
    EXPECT_EQ(array.capacity(), 0u);
}

} // namespace
} // namespace Norvane::dsp
