#include "engine/voices/modulation/ModFunction.h"

#include "engine/dsp/generators/GeneratorTestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Norvane::dsp::FunctionPoint;
using Norvane::dsp::testing::BlockDriver;
using Generator = Norvane::dsp::FunctionGenerator<72, 1>;
using Norvane::engine::ModFunction;
using Envelope = Norvane::engine::ModFunction<72, 1>;
using Helper = Generator::Helper;

constexpr float kFlat = 0.5f; // normalised tension 0

struct RecordingListener : Norvane::dsp::ParameterListener
{
    std::vector<uint32_t> indices;
    void OnParameterChanged(uint32_t index, float) override { indices.push_back(index); }
};

TEST(FunctionGenerator, ParameterLists)
{
    Generator generator("Function");
    EXPECT_EQ(Generator::kNumParams, 387u);
    EXPECT_EQ(generator.GetNumParams(), 387u);
    EXPECT_EQ(generator.GetParam(14).mName, "LastActivePointIndex");
    EXPECT_EQ(generator.GetParam(21).mName, "PointX1");
    EXPECT_EQ(generator.GetParam(165).mName, "Tension1");
    EXPECT_EQ(generator.GetParam(235).mName, "Tension71");
    EXPECT_EQ(generator.GetParam(379).mName, "RandomY72");
    EXPECT_EQ(generator.GetParam(386).mName, "ConfResetToLastAfterOneIsFinished");
    EXPECT_EQ(generator.GetNormalizedValue(386), 1.0f);
    EXPECT_EQ(generator.GetPlainValue(14), 2.0f);
    EXPECT_EQ(generator.GetParam(17).mRange.GetMin(), -1.0f);

    Envelope function("ModFunction");
    EXPECT_EQ(Envelope::kNumParams, 392u);
    ASSERT_EQ(function.GetNumParams(), 392u);
    EXPECT_EQ(function.GetParam(391).mName, "LPFSmoothTime");
    EXPECT_EQ(function.GetParam(388).mName, "SustainPoint");
    EXPECT_EQ(function.GetParam(388).mNumSteps, 72.0f);
    EXPECT_EQ(function.GetPlainValue(388), 1.0f);
    EXPECT_EQ(function.GetParam(18).mNumSteps, 73.0f); // FeedbackNextPoint: 0 to 72
    EXPECT_EQ(function.GetParam(17).mRange.GetMin(), 0.0f);
    EXPECT_EQ(function.GetPlainValue(17), 1.0f);
    EXPECT_EQ(function.GetNormalizedValue(386), 0.0f);
    EXPECT_FLOAT_EQ(function.GetPlainValue(2), 0.025f);
}

TEST(FunctionGenerator, NewGeneratorOutputsZero)
{
    Generator generator("Function");
    generator.Prepare(44100.0f, 44);
    BlockDriver driver(2, 1, 44);
    generator.SetPlainValue(Generator::kMode, 2.0f);
    const auto out = driver.Collect(generator, 4);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
}

TEST(FunctionGenerator, PlaysTheCurveOverOneCycle)
{
    Generator generator("Function");
    const std::vector<FunctionPoint> triangle = {{0.0f, 0.0f, kFlat}, {0.5f, 1.0f, kFlat}};
    ASSERT_TRUE(generator.SetPoints(triangle));
    generator.Prepare(44100.0f, 44);
    generator.SetPlainValue(Generator::kMode, 2.0f);         // free running
    generator.SetPlainValue(Generator::kRateUnSynced, 0.5f); // the plain rate parameter is 0..1 Hz
    generator.SetNormalizedValue(Generator::kRateUnSynced, 1.0f);
    RecordingListener listener;
    generator.AddListener(&listener);
    BlockDriver driver(2, 1, 44);
    const auto out = driver.Collect(generator, 1005); // one second at 1 Hz
    const auto [low, high] = std::minmax_element(out.begin(), out.end());
    EXPECT_NEAR(*low, 0.0f, 1e-3f);
    EXPECT_NEAR(*high, 1.0f, 1e-3f);
    // The peak sits half a cycle after the start: the triangle of the points.
    const auto peakAt = static_cast<float>(high - out.begin()) / 44100.0f;
    EXPECT_NEAR(peakAt, 0.5f, 0.01f);
    EXPECT_NEAR(out[11025], 0.5f, 0.01f);
    EXPECT_FALSE(listener.indices.empty());
    EXPECT_NEAR(generator.GetPlainValue(Generator::kOutputValue), out.back(), 1e-6f);
}

TEST(FunctionGenerator, FinishedOneShotHoldsTheLastActivePoint)
{
    Generator generator("Function");
    const std::vector<FunctionPoint> points = {
        {0.0f, 0.1f, kFlat}, {0.5f, 0.9f, kFlat}, {0.5f, 0.6f, kFlat}, {0.9f, 0.3f, kFlat}};
    generator.SetPoints(points);
    generator.Prepare(44100.0f, 44);
    generator.SetPlainValue(Generator::kMode, 0.0f);
    generator.SetNormalizedValue(Generator::kRateUnSynced, 1.0f); // 1 Hz
    generator.SetPlainValue(Generator::PointParam(Helper::kLastActivePointIndex), 2.0f);
    generator.SetPlainValue(Generator::kGateIn, 1.0f);
    BlockDriver driver(2, 1, 44);
    driver.Collect(generator, 1100);
    ASSERT_TRUE(generator.IsOneShotDone());
    // Point 2 shares its position with point 1: the earlier one is held.
    const auto out = driver.Collect(generator, 2);
    EXPECT_FLOAT_EQ(out.back(), 0.9f);
    EXPECT_EQ(generator.GetPlainValue(Generator::kGateOut), 0.0f);
}

TEST(ModFunction, EnvelopeSustainsAndReleases)
{
    Envelope function("ModFunction");
    // Rise to 1 at 0.25 (sustain point 2), fall to 0 at 1.
    const std::vector<FunctionPoint> points = {{0.0f, 0.0f, kFlat}, {0.25f, 1.0f, kFlat}, {1.0f, 0.0f, kFlat}};
    function.SetPoints(points);
    function.Prepare(44100.0f, 44);
    function.SetPlainValue(Generator::kControlRate, 1.0f);
    function.SetPlainValue(Generator::kMode, 0.0f);
    function.SetPlainValue(Envelope::kEnvMode, 1.0f);
    function.SetPlainValue(Envelope::kSustainPoint, 2.0f);
    function.SetPlainValue(Generator::kRateUnSynced, 2.0f); // 2 Hz: the rise takes 0.125 s
    function.SetPlainValue(Generator::kGateIn, 1.0f);
    BlockDriver driver(2, 1, 44);
    auto out = driver.Collect(function, 250, 0, 1); // 0.25 s
    ASSERT_TRUE(function.IsEnvelopeActive());
    EXPECT_LT(out[10], 0.2f);
    EXPECT_NEAR(out.back(), 1.0f, 1e-4f); // held at the sustain point
    EXPECT_EQ(function.GetPlainValue(Generator::kGateOut), 1.0f);

    function.SetPlainValue(Generator::kGateIn, 0.0f);
    out = driver.Collect(function, 400, 0, 1); // the release segment takes 0.375 s (376 blocks)
    EXPECT_GT(out[100], 0.2f);
    EXPECT_LT(out[100], 0.8f);
    EXPECT_NEAR(out.back(), 0.0f, 1e-3f);
    EXPECT_EQ(function.GetPlainValue(Generator::kGateOut), 0.0f);
}

TEST(ModFunction, ReleaseBeforeTheSustainPointJumpsToIt)
{
    Envelope function("ModFunction");
    const std::vector<FunctionPoint> points = {{0.0f, 0.0f, kFlat}, {0.5f, 1.0f, kFlat}, {1.0f, 0.0f, kFlat}};
    function.SetPoints(points);
    function.Prepare(44100.0f, 44);
    function.SetPlainValue(Generator::kControlRate, 1.0f);
    function.SetPlainValue(Generator::kMode, 0.0f);
    function.SetPlainValue(Envelope::kEnvMode, 1.0f);
    function.SetPlainValue(Envelope::kSustainPoint, 2.0f);
    function.SetPlainValue(Generator::kRateUnSynced, 1.0f);
    function.SetPlainValue(Generator::kGateIn, 1.0f);
    BlockDriver driver(2, 1, 44);
    auto out = driver.Collect(function, 250, 0, 1); // a quarter of the cycle: halfway up
    const float atRelease = out.back();
    ASSERT_GT(atRelease, 0.3f);
    ASSERT_LT(atRelease, 0.7f);
    function.SetPlainValue(Generator::kGateIn, 0.0f);
    out = driver.Collect(function, 3, 0, 1);
    EXPECT_TRUE(function.IsReleased());
    // The phase jumps to the sustain point and the release segment starts from the curve's value there.
    EXPECT_NEAR(out[0], 1.0f, 0.01f);
    EXPECT_LT(out[2], out[0]);
    EXPECT_GT(out[2], 0.9f);
}

TEST(ModFunction, PointBlobOfMoreThan72PointsIsRefused)
{
    Envelope function("ModFunction");
    std::vector<unsigned char> blob(4 + 12 * 73, 0);
    const uint32_t count = 73;
    std::copy_n(reinterpret_cast<const unsigned char*>(&count), 4, blob.begin());
    EXPECT_FALSE(function.SetPointData(blob.data(), blob.size()));
    const uint32_t fits = 72;
    std::copy_n(reinterpret_cast<const unsigned char*>(&fits), 4, blob.begin());
    EXPECT_TRUE(function.SetPointData(blob.data(), blob.size() - 12));
    EXPECT_EQ(function.GetPoints().size(), 72u);
}

} // namespace
