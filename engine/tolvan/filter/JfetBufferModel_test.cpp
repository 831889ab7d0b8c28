#include "engine/tolvan/filter/JfetBufferModel.h"

#include "engine/tolvan/filter/InterpND.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Norvane::Processor;

namespace {

std::vector<float> ReadTableFile(const std::string& name)
{
    std::ifstream file(std::string(KESTREL_SOURCE_DIR) + "/engine/resources/tables/" + name, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

} // namespace

TEST(JfetBufferModel, FittedDesignPassesThroughTheRestPoints)
{
    const JfetFollowerDesign design = FitJfetFollowerDesign();
    EXPECT_NEAR(design.mIdss, 1.85e-3, 0.1e-3);
    EXPECT_NEAR(design.mPinchOff, -1.06, 0.05);
    EXPECT_NEAR(design.mSourceResistor, 8170.0, 100.0);
    EXPECT_NEAR((JfetFollower{design, 31500.0}.Output(-0.68211)), -0.65, 1e-9);
    EXPECT_NEAR((JfetFollower{design, 200000.0}.Output(2.71796)), 2.62868, 1e-9);
    EXPECT_NEAR((JfetFollower{design, 200000.0}.Output(0.68643)), 0.66527, 1e-9);
}

TEST(JfetBufferModel, FollowerIsMonotonicAndClipsAtTheSupplies)
{
    const JfetFollower follower{FitJfetFollowerDesign(), 31500.0};
    double previous = follower.Output(-16.0);
    for (double v = -15.9; v <= 16.0; v += 0.1)
    {
        const double out = follower.Output(v);
        EXPECT_GE(out, previous - 1e-12) << v;
        previous = out;
    }
    // Cut off below: the output rests on the divider of Rs and the load from -15 V.
    EXPECT_NEAR(follower.Output(-16.0), follower.Output(-14.0), 1e-9);
    EXPECT_LT(follower.Output(16.0), 16.0);
}

TEST(JfetBufferModel, CommittedTablesMatchTheModel)
{
    const std::vector<float> expected[2] = {MakeJfetBufferJ0Table(), MakeJfetBufferJ1Table()};
    const char* names[2] = {"jfetbuffer_J0.bin", "jfetbuffer_J1.bin"};
    for (int t = 0; t < 2; ++t)
    {
        const std::vector<float> stored = ReadTableFile(names[t]);
        ASSERT_EQ(stored.size(), expected[t].size()) << names[t] << ": rerun make_jfetbuffer_tables";
        for (std::size_t k = 0; k < stored.size(); ++k)
            ASSERT_NEAR(stored[k], expected[t][k], std::fabs(expected[t][k]) * 1e-6f + 1e-12f) << names[t] << " " << k;

        Norvane::dsp::LinInterp1D<float> table;
        ASSERT_TRUE(table.Load(std::string(KESTREL_SOURCE_DIR) + "/engine/resources/tables/" + names[t]));
        EXPECT_TRUE(table.IsValid()) << names[t];
        EXPECT_FLOAT_EQ(table.GetAxis().Lowest(), -16.0f);
        EXPECT_FLOAT_EQ(table.GetAxis().Highest(), 16.0f);
    }
}
