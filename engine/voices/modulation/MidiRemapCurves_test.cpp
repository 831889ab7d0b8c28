#include "engine/voices/modulation/MidiRemapCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Norvane::dsp::FunctionPoint;
using Norvane::dsp::ParamNameBuffer;
using Norvane::dsp::ProcessContext;
using Curves = Norvane::engine::MidiRemapCurves<6, 1>;
using Curve = Curves::Curve;
namespace engine = Norvane::engine;

std::vector<unsigned char> Blob(const std::vector<FunctionPoint>& points, int64_t announced = -1)
{
    const auto count = static_cast<uint32_t>(announced < 0 ? points.size() : announced);
    std::vector<unsigned char> blob(4 + 12 * points.size());
    std::memcpy(blob.data(), &count, 4);
    if (!points.empty())
        std::memcpy(blob.data() + 4, points.data(), 12 * points.size());
    return blob;
}

/// Normalised tension of a plain curvature (Tension1 maps [0, 1] linearly onto [-1000, 1000]).
float Tension(float curvature)
{
    return (curvature + 1000.0f) / 2000.0f;
}

std::string NameOf(Curves& curves, uint32_t index)
{
    char text[256];
    ParamNameBuffer buffer(text, sizeof(text), 1);
    curves.GetParameterName(index, buffer);
    return std::string(buffer.View());
}

TEST(FunctionTool, ParameterList)
{
    Curve tool("Velocity");
    ASSERT_EQ(Curve::kNumParams, 26u);
    ASSERT_EQ(tool.GetNumParams(), 26u);
    const char* expected[26] = {"LastActivePointIndex", "RandomAmount", "Bipolar", "Scale", "FeedbackNextPoint",
                                "FeedbackPositionInSegment", "TensionMode", "PointX1", "PointX2", "PointX3",
                                "PointX4", "PointY1", "PointY2", "PointY3", "PointY4", "Tension1", "Tension2",
                                "Tension3", "RandomX1", "RandomX2", "RandomX3", "RandomX4", "RandomY1", "RandomY2",
                                "RandomY3", "RandomY4"};
    for (uint32_t i = 0; i < 26; ++i)
        EXPECT_EQ(tool.GetParam(i).mName, expected[i]) << i;
    EXPECT_EQ(tool.GetPlainValue(Curve::kLastActivePointIndex), 2.0f);
    EXPECT_FLOAT_EQ(tool.GetNormalizedValue(Curve::kLastActivePointIndex), 2.0f / 3.0f);
    EXPECT_EQ(tool.GetPlainValue(Curve::kScale), 1.0f);
    EXPECT_EQ(tool.GetScale(), 1.0f);
}

TEST(FunctionTool, EvaluatesSegmentsWithWrapAndFeedback)
{
    Curve tool("Curve");
    const std::vector<FunctionPoint> points = {{0.0f, 0.0f, Tension(0.0f)}, {0.5f, 1.0f, Tension(0.0f)}};
    ASSERT_TRUE(tool.SetPoints(points));
    EXPECT_FLOAT_EQ(tool.EvaluateFunction(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(tool.GetPlainValue(Curve::kFeedbackPositionInSegment), 0.5f);
    EXPECT_EQ(tool.GetPlainValue(Curve::kFeedbackNextPoint), 1.0f);
    // After the last point the segment wraps to the first point + 1.
    EXPECT_FLOAT_EQ(tool.EvaluateFunction(0.75f), 0.5f);
    EXPECT_EQ(tool.GetPlainValue(Curve::kFeedbackNextPoint), 2.0f);
    // A start value replaces the segment's start y.
    EXPECT_FLOAT_EQ(tool.EvaluateFunction(0.25f, 0.2f), 0.6f);
    EXPECT_FLOAT_EQ(tool.EvaluateFunction(0.25f, -1.0f), 0.5f);
    // The input is clamped to [0, 1].
    EXPECT_FLOAT_EQ(tool.EvaluateFunction(-3.0f), 0.0f);

    // Before the first point: the wrap segment from the last point.
    const std::vector<FunctionPoint> late = {{0.5f, 0.0f, Tension(0.0f)}, {0.75f, 1.0f, Tension(0.0f)}};
    tool.SetPoints(late);
    EXPECT_FLOAT_EQ(tool.EvaluateFunction(0.25f), 1.0f / 3.0f); // from (0.75, 1) to (1.5, 0) at 1.25
}

TEST(FunctionTool, ShapingScaleAndBipolar)
{
    Curve tool("Curve");
    tool.SetPoints(std::vector<FunctionPoint>{{0.0f, 0.0f, Tension(0.0f)}, {0.5f, 1.0f, Tension(0.0f)}});
    ProcessContext context;

    tool.SetPlainValue(Curve::kScale, -1.0f);
    tool.UpdateParameters(context);
    EXPECT_FLOAT_EQ(tool.EvaluateFunction(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(tool.EvaluateFunction(0.0f), 1.0f); // inverted into [0, |s|]
    EXPECT_FLOAT_EQ(tool.EvaluateFunction(0.5f), 0.0f);

    tool.SetPlainValue(Curve::kScale, 1.0f);
    tool.SetPlainValue(Curve::kBipolar, 1.0f);
    tool.UpdateParameters(context);
    EXPECT_FLOAT_EQ(tool.EvaluateFunction(0.25f), 0.0f);
    EXPECT_FLOAT_EQ(tool.EvaluateFunction(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(tool.GetPointValue(0), -1.0f);
    EXPECT_EQ(tool.GetPointValue(2), 0.0f); // index equal to the count
}

TEST(FunctionTool, TensionShapes)
{
    Curve tool("Curve");
    auto withTension = [&](float curvature) {
        tool.SetPoints(std::vector<FunctionPoint>{{0.0f, 0.0f, Tension(curvature)}, {1.0f, 1.0f, Tension(0.0f)}});
    };
    // No curvature: a straight segment.
    withTension(0.0f);
    EXPECT_FLOAT_EQ(tool.EvaluateFunction(0.3f), 0.3f);
    // Exponential tension: negative rises fast, positive slowly.
    withTension(-5.0f);
    EXPECT_GT(tool.EvaluateFunction(0.3f), 0.5f);
    withTension(5.0f);
    EXPECT_LT(tool.EvaluateFunction(0.3f), 0.1f);
    // +-1000: a step (hold the start / jump to the end).
    withTension(1000.0f);
    EXPECT_EQ(tool.EvaluateFunction(0.9f), 0.0f);
    withTension(-1000.0f);
    EXPECT_EQ(tool.EvaluateFunction(0.1f), 1.0f);

    // S-curve: raised cosine at 0, steps at +-1000.
    tool.SetPlainValue(Curve::kTensionMode, 1.0f);
    withTension(0.0f);
    EXPECT_NEAR(tool.EvaluateFunction(0.5f), 0.5f, 1e-4f);
    EXPECT_NEAR(tool.EvaluateFunction(0.25f), (1.0f - std::cos(3.14159265f * 0.25f)) / 2.0f, 1e-4f);
    withTension(1000.0f);
    EXPECT_NEAR(tool.EvaluateFunction(0.5f), 0.0f, 1e-6f);
    withTension(-1000.0f);
    EXPECT_NEAR(tool.EvaluateFunction(0.5f), 1.0f, 1e-6f);
    EXPECT_NEAR(Norvane::dsp::TensionCurve(0.0f, 2.0f, 1.0f, 4.0f, 0.0f, 0.0f), 2.0f, 1e-5f);
    EXPECT_NEAR(Norvane::dsp::TensionCurve(0.0f, 2.0f, 1.0f, 4.0f, 1.0f, 0.0f), 4.0f, 1e-4f);
}

TEST(FunctionTool, OnePointAndNoPoint)
{
    Curve tool("Curve");
    tool.SetPlainValue(Curve::kFeedbackPositionInSegment, 0.3f);
    EXPECT_EQ(tool.EvaluateFunction(0.7f), 0.0f);
    EXPECT_FLOAT_EQ(tool.GetPlainValue(Curve::kFeedbackPositionInSegment), 0.3f); // left as it was

    tool.SetPoints(std::vector<FunctionPoint>{{0.25f, 0.8f, 0.5f}});
    for (float x : {0.0f, 0.1f, 0.9f})
        EXPECT_FLOAT_EQ(tool.EvaluateFunction(x), 0.8f);
    tool.EvaluateFunction(0.1f);
    EXPECT_NEAR(tool.GetPlainValue(Curve::kFeedbackPositionInSegment), 0.85f, 1e-6f);
    EXPECT_EQ(tool.GetPlainValue(Curve::kFeedbackNextPoint), 1.0f);
}

TEST(FunctionTool, PointDataBlobChecks)
{
    Curve tool("Curve");
    const std::vector<FunctionPoint> points = {{0.0f, 0.1f, 0.5f}, {0.5f, 0.9f, 0.5f}};
    auto blob = Blob(points);
    ASSERT_TRUE(tool.SetPointData(blob.data(), blob.size()));
    EXPECT_EQ(tool.GetPoints().size(), 2u);

    // Announcing more points than the blob carries: refused, points kept.
    auto shortBlob = Blob(points, 3);
    EXPECT_FALSE(tool.SetPointData(shortBlob.data(), shortBlob.size()));
    EXPECT_FALSE(tool.SetPointData(blob.data(), blob.size() - 1));
    EXPECT_FALSE(tool.SetPointData(blob.data(), 3));
    // A count whose byte size overflows 32 bits must not pass the size check.
    auto huge = Blob(points, 0x15555556); // 12 x count wraps to 8 in 32 bits
    EXPECT_FALSE(tool.SetPointData(huge.data(), huge.size()));
    // More points than the list can hold without allocating: refused.
    std::vector<FunctionPoint> many(73, FunctionPoint{0.5f, 0.5f, 0.5f});
    auto tooMany = Blob(many);
    EXPECT_FALSE(tool.SetPointData(tooMany.data(), tooMany.size()));
    ASSERT_EQ(tool.GetPoints().size(), 2u);
    EXPECT_EQ(tool.GetPoints()[1].y, 0.9f);

    many.resize(72);
    auto full = Blob(many);
    const auto* storage = tool.GetPoints().data();
    EXPECT_TRUE(tool.SetPointData(full.data(), full.size()));
    EXPECT_EQ(tool.GetPoints().data(), storage); // no reallocation
    auto empty = Blob({});
    EXPECT_TRUE(tool.SetPointData(empty.data(), empty.size()));
    EXPECT_TRUE(tool.GetPoints().empty());
}

TEST(FunctionTool, PointTables)
{
    Curve tool("Curve");
    ProcessContext context;
    tool.SetPlainValue(Curve::kLastActivePointIndex, 3.0f);
    const float xs[4] = {0.3f, 0.5f, 0.4f, 0.2f};
    const float ys[4] = {0.1f, 0.6f, 0.2f, 0.9f};
    for (uint32_t k = 0; k < 4; ++k)
    {
        tool.SetPlainValue(Curve::kPointX + k, xs[k]);
        tool.SetPlainValue(Curve::kPointY + k, ys[k]);
    }
    tool.UpdateParameters(context);
    const auto& t = tool.GetTables();
    EXPECT_EQ(tool.GetActivePointCount(), 3u);
    EXPECT_EQ(t.x[0], 0.0f);          // the first point sits at 0
    EXPECT_EQ(t.x[1], 0.5f);
    EXPECT_EQ(t.x[2], 0.5f);          // never before its predecessor
    EXPECT_FLOAT_EQ(t.dx[1], -0.1f);  // while the width is stored as drawn
    EXPECT_EQ(t.x[3], 1.0f);          // the end sits at 1
    EXPECT_EQ(t.y[3], 0.9f);
    EXPECT_FLOAT_EQ(t.invW[0], 1.0f / 0.2f);
    EXPECT_FLOAT_EQ(t.slope[0], 0.5f / 0.2f);

    const auto before = t;
    tool.UpdateParameters(context);
    EXPECT_EQ(std::memcmp(&before, &tool.GetTables(), sizeof(before)), 0);

    tool.RandomizePoints(); // no random engine: nothing displaced
    EXPECT_EQ(tool.GetTables().rx[1], 0.0f);
    EXPECT_FLOAT_EQ(tool.GetTables().invW[0], 1.0f / 0.2f);
}

TEST(FunctionTool, RandomDisplacementStaysInsideTheValueRange)
{
    Curve tool("Curve");
    ProcessContext context;
    tool.EnableRandomDisplacement(1234);
    tool.SetPlainValue(Curve::kLastActivePointIndex, 3.0f);
    tool.SetPlainValue(Curve::kRandomAmount, 1.0f);
    for (uint32_t k = 0; k < 4; ++k)
    {
        tool.SetPlainValue(Curve::kPointX + k, 0.25f * static_cast<float>(k));
        tool.SetPlainValue(Curve::kPointY + k, 0.95f);
        tool.SetPlainValue(Curve::kRandomX + k, 1.0f);
        tool.SetPlainValue(Curve::kRandomY + k, 1.0f);
    }
    tool.UpdateParameters(context);
    bool moved = false;
    for (int trial = 0; trial < 50; ++trial)
    {
        tool.RandomizePoints();
        const auto& t = tool.GetTables();
        for (uint32_t k = 0; k < 4; ++k)
        {
            EXPECT_GE(t.ry[k], -0.95f);
            EXPECT_LE(t.ry[k], 0.05f + 1e-6f);
            moved = moved || t.ry[k] != 0.0f;
        }
        EXPECT_EQ(t.rx[0], 0.0f); // the first point keeps its time
        EXPECT_GE(t.rx[1], -0.25f);
        EXPECT_LE(t.rx[1], 0.25f);
    }
    EXPECT_TRUE(moved);
}

TEST(MidiRemapCurves, LayoutNamesAndSwitches)
{
    Curves curves;
    EXPECT_EQ(Curves::kNumParams, 162u);
    EXPECT_EQ(NameOf(curves, 0), "Modulation Wheel_LastActivePointIndex");
    EXPECT_EQ(NameOf(curves, 26), "Keyboard Tracking_LastActivePointIndex");
    EXPECT_EQ(NameOf(curves, 155), "MPE Slide_RandomY4");
    EXPECT_EQ(NameOf(curves, 156), "Modulation Wheel_Off/On");
    EXPECT_EQ(NameOf(curves, 157), "Keyboard Tracking_Off/On");
    EXPECT_EQ(NameOf(curves, 161), "MPE Slide_Off/On");
    EXPECT_EQ(curves.GetNormalizedValue(156), 0.0f);
    // Only the keyboard-tracking curve starts bipolar.
    for (uint32_t k = 0; k < 6; ++k)
        EXPECT_EQ(curves.GetCurve(k).GetPlainValue(Curve::kBipolar), k == 1 ? 1.0f : 0.0f) << k;
    EXPECT_EQ(curves.GetKeyTrackingCentre(), 60.0f);
    EXPECT_FLOAT_EQ(curves.GetKeyTrackingScale(), 1.0f / 60.0f);
}

TEST(MidiRemapCurves, RemapIdsAreNotMatrixSourceIds)
{
    Curves curves;
    struct Mapping
    {
        uint32_t remapId;
        const char* curveName;
        uint32_t switchIndex;
        uint32_t matrixSource;
    };
    const Mapping mappings[] = {{engine::kRemapModulationWheel, "Modulation Wheel", 156, 0},
                                {engine::kRemapVelocity, "Velocity", 158, 2},
                                {engine::kRemapReleaseVelocity, "Release Velocity", 159, 3},
                                {engine::kRemapKeyboardTracking, "Keyboard Tracking", 157, 1},
                                {engine::kRemapAftertouch, "Aftertouch", 160, 4},
                                {engine::kRemapMpeSlide, "MPE Slide", 161, 5}};
    for (const Mapping& m : mappings)
    {
        ASSERT_NE(curves.GetCurveForSlot(m.remapId), nullptr);
        EXPECT_EQ(curves.GetCurveForSlot(m.remapId)->GetName(), m.curveName);
        EXPECT_EQ(curves.GetSwitchIndex(m.remapId), m.switchIndex);
        EXPECT_EQ(engine::MatrixSourceOfRemapId(m.remapId), m.matrixSource);
    }
    EXPECT_EQ(curves.GetCurveForSlot(6), nullptr);
    EXPECT_EQ(curves.GetSwitchIndex(6), Curves::kNoSwitch);
    EXPECT_EQ(curves.Remap(6, 0.37f), 0.37f); // no curve: unchanged
}

TEST(MidiRemapCurves, SwitchedOffSourceDeliversZero)
{
    Curves curves;
    const std::vector<FunctionPoint> identity = {{0.0f, 0.0f, Tension(0.0f)}, {1.0f, 1.0f, Tension(0.0f)}};
    auto blob = Blob(identity);
    ASSERT_TRUE(curves.SetCurvePoints(2, blob.data(), blob.size())); // "Velocity"
    EXPECT_FALSE(curves.SetCurvePoints(6, blob.data(), blob.size()));

    EXPECT_EQ(curves.Remap(engine::kRemapVelocity, 1.0f), 0.0f);
    curves.SetPlainValue(curves.GetSwitchIndex(engine::kRemapVelocity), 1.0f);
    EXPECT_FLOAT_EQ(curves.Remap(engine::kRemapVelocity, 0.7f), 0.7f);

    // The scale follows "Scale" once the curve has run its parameter update.
    Curve& velocity = *curves.GetCurveForSlot(engine::kRemapVelocity);
    velocity.SetPlainValue(Curve::kScale, -1.0f);
    EXPECT_FLOAT_EQ(curves.Remap(engine::kRemapVelocity, 0.7f), 0.7f);
    ProcessContext context;
    context.mNumSamples = 44;
    Norvane::dsp::RunModule(curves, context);
    EXPECT_FLOAT_EQ(curves.Remap(engine::kRemapVelocity, 0.7f), 0.3f);
}

TEST(MidiRemapCurves, KeyboardTracking)
{
    Curves curves;
    EXPECT_FLOAT_EQ(curves.KeyTrackingValue(60.0f), 0.5f);
    EXPECT_FLOAT_EQ(curves.KeyTrackingValue(120.0f), 1.0f);
    EXPECT_FLOAT_EQ(curves.KeyTrackingValue(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(curves.KeyTrackingValue(127.0f), 1.0f);
    const std::vector<FunctionPoint> identity = {{0.0f, 0.0f, Tension(0.0f)}, {1.0f, 1.0f, Tension(0.0f)}};
    auto blob = Blob(identity);
    curves.SetCurvePoints(1, blob.data(), blob.size());
    curves.SetPlainValue(157, 1.0f);
    // The keyboard-tracking curve is bipolar: the note offset comes back in [-1, 1].
    EXPECT_FLOAT_EQ(curves.RemapKeyTracking(90.0f), 0.5f);
    EXPECT_FLOAT_EQ(curves.RemapKeyTracking(30.0f), -0.5f);
}

} // namespace
