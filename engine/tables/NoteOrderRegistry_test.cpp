#include "engine/tables/EngineTables.h"
#include "engine/tables/NoteOrderRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace Norvane::engine {
namespace {

using Order = std::vector<unsigned short>;

class NoteOrderRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(BuildEngineTables()); }
    void TearDown() override { SetNoteOrderShuffleClock(nullptr); }

    static Order Run(int32_t key, unsigned short n)
    {
        Order order;
        NoteOrderRegistry->at(key)(n, order);
        return order;
    }
};

struct OrderCase
{
    int32_t key;
    unsigned short n;
    Order expected;
};

TEST_F(NoteOrderRegistryTest, DeterministicKeysFollowTheirRules)
{
    const OrderCase cases[] = {
        {0, 4, {0, 3, 1, 3, 2, 3}},       {0, 5, {0, 4, 1, 4, 2, 4, 3, 4}},
        {1, 4, {0, 1, 0, 2, 0, 3}},       {2, 4, {3, 0, 3, 1, 3, 2}},
        {2, 2, {1, 0}},                   {3, 3, {0, 2, 1}},
        {3, 5, {0, 2, 1, 3, 2, 4}},       {4, 6, {0, 5, 1, 4, 2, 3}},
        {4, 5, {0, 4, 1, 3, 2}},          {5, 4, {0, 1, 2, 1, 2, 3}},
        {6, 4, {0, 2, 1, 2, 1, 3, 2, 3}}, {7, 2, {0, 0, 1}},
        {7, 4, {0, 0, 2, 0, 0, 1, 0, 0, 3, 0, 0, 2}},
        {8, 5, {0, 1, 2, 0, 1, 3, 0, 1, 4}}, {9, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {10, 5, {0, 2, 1, 0, 3, 2, 0, 4, 3}}, {11, 3, {1, 2, 0, 2, 1}},
        {11, 5, {3, 1, 2, 3, 0, 2, 3, 1, 4, 2, 3, 4, 1, 3, 4, 2}},
        {12, 3, {0, 1, 2, 1, 0, 2}},      {12, 4, {0, 1, 3, 2, 1, 3}},
        {12, 5, {0, 1, 4, 3, 2, 4}},      {13, 2, {0, 0, 1, 0, 1, 0, 1, 1}},
        {13, 3, {0, 0, 2, 0, 1, 0, 1, 2}}, {13, 5, {0, 0, 3, 0, 1, 0, 1, 2, 0, 0, 4, 0, 2, 0, 2, 3}},
        {14, 3, {0, 1, 2, 1, 0, 2, 1, 2}}, {14, 5, {0, 1, 2, 1, 0, 2, 1, 3, 1, 2, 3, 2, 1, 3, 2, 4}},
        {15, 4, {0, 1, 2, 3}},            {16, 4, {3, 2, 1, 0}},
        {16, 2, {1, 0}},
    };
    for (const OrderCase& c : cases)
        EXPECT_EQ(Run(c.key, c.n), c.expected) << "key " << c.key << ", n " << c.n;
}

TEST_F(NoteOrderRegistryTest, SmallCountsNeverWrap)
{
    EXPECT_EQ(NoteOrderRegistry->size(), 19u);
    for (int32_t key = 0; key < NoteOrderKeyCount; ++key)
    {
        EXPECT_TRUE(Run(key, 0).empty()) << key;
        EXPECT_EQ(Run(key, 1), Order{0}) << key;
        const Order two = Run(key, 2);
        EXPECT_TRUE(std::all_of(two.begin(), two.end(), [](unsigned short p) { return p < 2; })) << key;
        if (key != 2 && key != 7 && key != 13 && key != 16 && key < 17)
        {
            EXPECT_EQ(two, (Order{0, 1})) << key;
        }
    }
}

uint64_t FixedClock()
{
    return 0x123456789ull;
}

TEST_F(NoteOrderRegistryTest, ShuffleGivesAPermutationSeededByTheClock)
{
    SetNoteOrderShuffleClock(&FixedClock);
    for (int32_t key : {17, 18})
        for (unsigned short n : {2, 5, 12, 64})
        {
            Order order = Run(key, n);
            Order sorted = order;
            std::sort(sorted.begin(), sorted.end());
            Order ascending(n);
            std::iota(ascending.begin(), ascending.end(), 0);
            EXPECT_EQ(sorted, ascending) << key << " " << n;
        }
    // Same microsecond, same permutation; the two keys share one generator.
    EXPECT_EQ(Run(17, 12), Run(18, 12));
    EXPECT_NE(Run(17, 12), Run(15, 12));
}

TEST_F(NoteOrderRegistryTest, UnknownKeysFallBackToAscendingAndPatternListsResolve)
{
    Order order;
    FindNoteOrderGenerator(99)(3, order);
    EXPECT_EQ(order, (Order{0, 1, 2}));
    for (int32_t key : ArpDefaultPatternKeys)
        EXPECT_TRUE(NoteOrderRegistry->contains(key));
    for (const ArpPatternRecord& record : ArpProductPatterns)
        EXPECT_TRUE(NoteOrderRegistry->contains(record.key));
    EXPECT_EQ(ArpProductPatterns[4].key, 18);
    EXPECT_EQ(ArpProductPatterns[5].key, 17);
}

} // namespace
} // namespace Norvane::engine
