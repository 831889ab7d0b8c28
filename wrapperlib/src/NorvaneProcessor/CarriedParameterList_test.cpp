// The carried-value list: lookup by id through appends and removals, order, capacity and the
// host-block marks.

#include "wrapperlib/src/NorvaneProcessor/CarriedParameterList.h"

#include <gtest/gtest.h>

namespace Norvane::WrapperLib {
namespace {

TEST(CarriedParameterList, IdsStayFindableAndInOrderThroughRemovalsUpToFullCapacity)
{
    CarriedParameterList list;
    // Ids that share low bits, as global ids of several slots do (slot * 1000000 + index).
    auto idOf = [](uint32_t i) { return (i % 4) * 1000000u + (i / 4) * 64u; };
    for (uint32_t i = 0; i < CarriedParameterList::kCapacity; ++i)
        ASSERT_EQ(list.Append({idOf(i), 0, static_cast<float>(i), i % 2 == 0 ? 10u : 20u}), i);
    EXPECT_EQ(list.Append({0xFFFF0000u, 0, 0.0f, 30}), CarriedParameterList::kNotFound);

    list.RemoveStampsUpTo(10);

    ASSERT_EQ(list.Count(), CarriedParameterList::kCapacity / 2);
    for (uint32_t i = 0; i < CarriedParameterList::kCapacity; ++i)
    {
        const uint32_t index = list.Find(idOf(i));
        if (i % 2 == 0)
        {
            ASSERT_EQ(index, CarriedParameterList::kNotFound) << i;
            continue;
        }
        ASSERT_EQ(index, i / 2) << i;
        EXPECT_EQ(list[index].mValue, static_cast<float>(i));
    }
    EXPECT_NE(list.Append({idOf(0), 0, 0.0f, 30}), CarriedParameterList::kNotFound);

    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Find(idOf(1)), CarriedParameterList::kNotFound);
}

TEST(CarriedParameterList, MarksLastForOneHostBlockAndFollowTheirEntries)
{
    CarriedParameterList list;
    list.Append({1, 0, 0.0f, 1});
    list.Append({2, 0, 0.0f, 5});
    list.StartHostBlock();
    list.MarkInHostBlock(1);

    list.RemoveStampsUpTo(1);  // entry 2 moves to index 0, its mark with it

    EXPECT_TRUE(list.IsInHostBlock(0));
    list.StartHostBlock();
    EXPECT_FALSE(list.IsInHostBlock(0));
}

} // namespace
} // namespace Norvane::WrapperLib
