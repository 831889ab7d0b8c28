#include "engine/tolvan/filter/InterpND.h"

#include "basictools/testsupport/TempFolder.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/tolvan/filter/LaneConstruction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using Norvane::dsp::LinInterp1D;
using Norvane::dsp::LinInterp2D;
using Norvane::testing::TempFolder;

namespace {

std::string Bytes(const std::vector<float>& values)
{
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
}

/// Points 0 .. 1 in steps of 0.25, then 1 .. 3 in steps of 0.5 (two segments sharing the point 1);
/// the values are 10 x the points.
LinInterp1D<float> TwoSegmentTable()
{
    LinInterp1D<float> table;
    table.Build({0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f}, {0.0f, 1.0f, 3.0f},
                {0.0f, 2.5f, 5.0f, 7.5f, 10.0f, 15.0f, 20.0f, 25.0f, 30.0f});
    return table;
}

} // namespace

TEST(InterpND, OneSegmentFindsItsCellByTheUniformStep)
{
    LinInterp1D<float> table;
    table.Build({0.0f, 0.5f, 1.0f, 1.5f}, {0.0f, 1.5f}, {1.0f, 2.0f, 4.0f, 8.0f});
    ASSERT_TRUE(table.IsValid());
    EXPECT_EQ(table.FindCell(0.0f), 0u);
    EXPECT_EQ(table.FindCell(0.74f), 1u);
    EXPECT_EQ(table.FindCell(1.5f), 2u); // the upper end falls in the last cell
    EXPECT_FLOAT_EQ(table.Lookup(0.75f), 3.0f);
    EXPECT_FLOAT_EQ(table.Lookup(1.5f), 8.0f);
}

TEST(InterpND, CellsOfSeveralSegments)
{
    const LinInterp1D<float> table = TwoSegmentTable();
    ASSERT_TRUE(table.IsValid());
    const auto& segments = table.GetAxis().mSegments;
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[1].mFirst, 4u);
    EXPECT_EQ(segments[1].mCount, 5u);
    EXPECT_FLOAT_EQ(segments[1].mScale, 2.0f);
    EXPECT_EQ(table.GetAxis().mStarts[1], 4u);
    // x on the inner bound falls in the cell that ends on it.
    EXPECT_EQ(table.FindCell(1.0f), 3u);
    EXPECT_EQ(table.FindCell(1.2f), 4u);
    EXPECT_EQ(table.FindCell(2.9f), 7u);
    for (const float x : {0.1f, 0.99f, 1.0f, 1.01f, 2.2f, 3.0f})
        EXPECT_NEAR(table.Lookup(x), 10.0f * x, 1e-5f) << x;
}

TEST(InterpND, LookupsOutsideTheAxisStayInsideTheGrid)
{
    const LinInterp1D<float> table = TwoSegmentTable();
    EXPECT_EQ(table.FindCell(-100.0f), 0u);
    EXPECT_EQ(table.FindCell(1e9f), 7u);
    EXPECT_EQ(table.FindCell(std::numeric_limits<float>::quiet_NaN()), 0u);
    EXPECT_NEAR(table.Lookup(-1.0f), -10.0f, 1e-5f); // extrapolates from the first cell
}

TEST(InterpND, ShorterLastIntervalOfASegmentIsValid)
{
    LinInterp1D<float> table;
    table.Build({0.0f, 1.0f, 2.0f, 2.5f}, {0.0f, 2.5f}, {0.0f, 1.0f, 2.0f, 3.0f});
    ASSERT_TRUE(table.IsValid());
    EXPECT_EQ(table.FindCell(2.2f), 2u);
    EXPECT_NEAR(table.Lookup(2.25f), 2.5f, 1e-6f);
    EXPECT_EQ(table.FindCell(2.5f), 2u);
}

TEST(InterpND, FileLoadingAndLayoutChecks)
{
    struct Case
    {
        const char* what;
        std::vector<float> floats;
        bool loaded;
        bool valid;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {"well formed", {3, 2, 0, 1, 2, 0, 2, 5, 6, 7}, true, true},
        {"empty", {}, true, false},
        {"counts beyond the file", {1000, 2, 0, 1, 0, 1, 5, 6}, true, false},
        {"fewer values than points", {3, 2, 0, 1, 2, 0, 2, 5, 6}, true, false},
        {"NaN count", {nan, 2, 0, 1, 0, 1, 5, 6}, true, false},
        {"negative count", {-3, 2, 0, 1, 0, 1, 5, 6}, true, false},
        {"one bound", {2, 1, 0, 1, 0, 5, 6}, true, false},
        {"points not increasing", {3, 2, 0, 2, 1, 0, 1, 5, 6, 7}, true, false},
        {"uneven spacing", {5, 2, 0, 1, 2.5f, 3, 4, 0, 4, 1, 2, 3, 4, 5}, true, false},
        {"one-point segment", {3, 3, 0, 1, 2, 0, 0, 2, 5, 6, 7}, true, false},
        {"segment past the grid", {2, 3, 0, 0.5f, 0, 0.4f, 1, 5, 6}, true, false},
    };
    TempFolder folder;
    for (const Case& c : cases)
    {
        const std::string path = folder.Write("table.bin", Bytes(c.floats));
        LinInterp1D<float> table;
        EXPECT_EQ(table.Load(path), c.loaded) << c.what;
        EXPECT_EQ(table.IsValid(), c.valid) << c.what;
        if (!c.valid)
        {
            EXPECT_EQ(table.Lookup(0.5f), 0.0f) << c.what; // never indexed
        }
    }

    // A trailing partial float is ignored.
    std::string bytes = Bytes({3, 2, 0, 1, 2, 0, 2, 5, 6, 7});
    bytes += "xy";
    LinInterp1D<float> table;
    ASSERT_TRUE(table.Load(folder.Write("partial.bin", bytes)));
    EXPECT_TRUE(table.IsValid());
    EXPECT_FLOAT_EQ(table.Lookup(1.5f), 6.5f);

    EXPECT_FALSE(table.Load(folder / "absent.bin"));
    EXPECT_FALSE(table.IsValid());
    EXPECT_FALSE(table.Load(""));
}

TEST(InterpND, TwoDimensionalTableBuiltInCode)
{
    const float axis[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    const float bounds[2] = {0.0f, 1.0f};
    LinInterp2D<float> table = Norvane::Processor::MakeInterp2D(axis, 5, bounds, 2, axis, 5, bounds, 2);
    ASSERT_TRUE(table.IsValid());
    EXPECT_FALSE(table.IsUsable()); // values come afterwards
    for (uint32_t a = 0; a < 2; ++a)
    {
        const auto& segment = table.GetAxis(a).mSegments.at(0);
        EXPECT_EQ(table.GetAxis(a).mSegments.size(), 1u);
        EXPECT_EQ(segment.mFirst, 0u);
        EXPECT_EQ(segment.mCount, 5u);
        EXPECT_FLOAT_EQ(segment.mScale, 4.0f);
        EXPECT_FLOAT_EQ(segment.mOffset, 0.0f);
        EXPECT_EQ(table.GetAxis(a).mStarts[0], 0u);
    }
    EXPECT_EQ(table.Interpolate(0.5f, 0.5f), 0.0f);
    std::vector<float> values(25);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            values[i * 5 + j] = static_cast<float>(10 * i + j); // v = 40 x0 + 4 x1
    table.SetValues(values);
    ASSERT_TRUE(table.IsUsable());
    EXPECT_FLOAT_EQ(table.Interpolate(0.25f, 0.75f), 13.0f);
    EXPECT_FLOAT_EQ(table.Interpolate(1.0f, 1.0f), 44.0f);
    EXPECT_NEAR(table.Interpolate(0.3f, 0.6f), 40.0f * 0.3f + 4.0f * 0.6f, 1e-5f);
}

TEST(InterpND, TwoDimensionalFile)
{
    // N0 = 2, N1 = 3, M0 = 2, M1 = 2; axis 0: 0 1 | 0 1; axis 1: 0 1 2 | 0 2; values row-major.
    TempFolder folder;
    const std::string path = folder.Write("t2.bin", Bytes({2, 3, 2, 2, 0, 1, 0, 1, 0, 1, 2, 0, 2, 0, 1, 2, 10, 11, 12}));
    LinInterp2D<float> table;
    ASSERT_TRUE(table.Load(path));
    ASSERT_TRUE(table.IsUsable());
    EXPECT_FLOAT_EQ(table.Interpolate(0.5f, 1.5f), 6.5f);
    const std::string shortPath = folder.Write("short.bin", Bytes({2, 3, 2, 2, 0, 1, 0, 1, 0, 1, 2, 0, 2, 0, 1}));
    ASSERT_TRUE(table.Load(shortPath));
    EXPECT_FALSE(table.IsUsable());
    EXPECT_EQ(table.Interpolate(0.5f, 1.5f), 0.0f);
}

TEST(LaneConstruction, ExpandsSharedAndPerLaneParameters)
{
    using Norvane::dsp::ModuleParam;
    std::vector<ModuleParam> shared;
    for (int i = 0; i < 12; ++i)
    {
        std::string name = std::to_string(i);
        name.insert(name.begin(), 'P'); // "P" + ...: g++ 12 warns falsely (-Wrestrict) on that form
        shared.push_back(ModuleParam::InitNamed(name));
    }
    std::vector<ModuleParam> perLane;
    perLane.emplace_back("Disp_ConfK", 1, -1.0f, 1.0f, 0.0f);
    perLane.emplace_back("Disp_ConfRes", 1, -1.0f, 1.0f, 0.0f);
    perLane.emplace_back("Disp_ConfFilterDrive", 1, -1.0f, 1.0f, 0.0f);
    std::vector<ModuleParam> all = Norvane::Processor::ExpandPerLaneParams(shared, perLane);
    ASSERT_EQ(all.size(), 24u);
    EXPECT_EQ(all[12].mName, "Disp_ConfK0");
    EXPECT_EQ(all[15].mName, "Disp_ConfK3");
    EXPECT_EQ(all[23].mName, "Disp_ConfFilterDrive3");
    EXPECT_FLOAT_EQ(all[17].mMin, -1.0f);
    EXPECT_FLOAT_EQ(all[17].NormalizedToPlain(0.75f), 0.5f);

    const auto bank = Norvane::Processor::MakeSmootherBank<Norvane::dsp::SmootherLPF>(0.05);
    for (const auto& smoother : bank)
        EXPECT_EQ(smoother.mTime, 0.05);
    EXPECT_EQ(Norvane::Processor::MakeLaneConstant(20), (Norvane::Processor::LaneInt4{20, 20, 20, 20}));
}
