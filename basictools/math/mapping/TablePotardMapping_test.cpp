// The table curve: interpolation, inverse search and its construction errors.
#include "basictools/math/mapping/TablePotardMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace Norvane::MappingTools {
namespace {

std::string ConstructionError(std::vector<float> table)
{
    try
    {
        TablePotardMapping mapping(std::move(table));
    }
    catch (const std::invalid_argument& error)
    {
        return error.what();
    }
    return "no error";
}

TEST(TablePotardMapping, InterpolatesAndInverts)
{
    const TablePotardMapping table(std::vector<float>{1.0f, 2.0f, 4.0f});
    EXPECT_EQ(table.GetSize(), 3u);
    EXPECT_EQ(table.Map(0.0f), 1.0f);
    EXPECT_EQ(table.Map(0.5f), 2.0f);
    EXPECT_EQ(table.Map(0.75f), 3.0f);
    EXPECT_EQ(table.Map(1.0f), 4.0f);
    EXPECT_EQ(table.Unmap(3.0f), 0.75f);
    EXPECT_EQ(table.Unmap(2.0f), 0.5f);
    EXPECT_EQ(table.Unmap(4.0f), 1.0f);
    EXPECT_EQ(table.Unmap(1.0f), 0.0f);
    EXPECT_EQ(table.Unmap(0.5f), 0.0f);
    EXPECT_GT(table.Unmap(5.0f), 1.0f); // above the table: the holder clamps this
    EXPECT_EQ(table.GetMinValue(), 1.0f);
    EXPECT_EQ(table.GetMaxValue(), 4.0f);
    EXPECT_TRUE(table.IsAbsolute());
}

TEST(TablePotardMapping, OutOfRangeInputsStayInsideTheTable)
{
    const TablePotardMapping table(std::vector<float>{1.0f, 2.0f, 4.0f});
    EXPECT_EQ(table.Map(7.0f), 4.0f);
    EXPECT_EQ(table.Map(-3.0f), 1.0f);
    EXPECT_EQ(table.Map(NAN), 1.0f);
}

TEST(TablePotardMapping, SingleEntry)
{
    const TablePotardMapping table(std::vector<float>{5.0f});
    EXPECT_EQ(table.Map(0.0f), 5.0f);
    EXPECT_EQ(table.Map(1.0f), 5.0f);
    EXPECT_EQ(table.Unmap(5.0f), 0.0f);
    EXPECT_EQ(table.GetMinValue(), 5.0f);
    EXPECT_EQ(table.GetMaxValue(), 5.0f);
}

TEST(TablePotardMapping, BlockIsExactlyTheScalarResult)
{
    const TablePotardMapping table(std::vector<float>{-3.0f, 0.5f, 0.7f, 10.0f, 11.0f});
    float block[8];
    for (int i = 0; i < 8; ++i)
        block[i] = static_cast<float>(i) / 7.0f;
    table.MapBlock(block, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(block[i], table.Map(static_cast<float>(i) / 7.0f)) << i;
}

TEST(TablePotardMapping, RefusesBadTables)
{
    EXPECT_EQ(ConstructionError({}), "TablePotardMapping: empty table.");
    EXPECT_EQ(ConstructionError({1.0f, 1.0f, 2.0f}), "TablePotardMapping: table is not striclty increasing.");
    EXPECT_EQ(ConstructionError({1.0f, 3.0f, 2.0f}), "TablePotardMapping: table is not striclty increasing.");
    EXPECT_EQ(ConstructionError({1.0f, NAN}), "TablePotardMapping: table is not striclty increasing.");
    EXPECT_EQ(ConstructionError({1.0f, 2.0f}), "no error");
}

} // namespace
} // namespace Norvane::MappingTools
