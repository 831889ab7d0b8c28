// FunctionHelper<N, Owner, First, Channels>: the breakpoint-function logic shared by the function
// tool (remap curves, 4 points) and the function generators (72 points).
//
// A breakpoint function is a list of points {x, y, tension} sorted by x, with x and y in [0, 1] and
// the tension of the segment that starts at the point stored normalised (the "Tension1" parameter's
// linear mapping turns it into a curvature of -1000..1000). The list arrives as a data blob
// (SetPointData: little-endian u32 count, then count × three 32-bit floats) and is what the function
// evaluates: EvaluateFunction finds the segment by bisection (the segment before the first point
// wraps from the last point to the first point + 1), interpolates it straight, exponentially
// (InterpolateCurve, "TensionMode" 0) or with the raised-cosine S-curve (TensionCurve, mode 1), writes
// the segment feedback parameters and shapes the result with "Bipolar" and the scale.
//
// The helper also declares the point block's parameters (AppendPointParams: "LastActivePointIndex",
// "RandomAmount", "Bipolar", "Scale", "FeedbackNextPoint", "FeedbackPositionInSegment",
// "TensionMode", then N "PointX", N "PointY", N - 1 "Tension", N "RandomX", N "RandomY", each point
// name followed by its 1-based number) starting at the owner's index First, and keeps the derived
// point tables of those parameters (UpdatePoints) and their optional random displacement
// (RandomizePoints). The tables describe the points drawn through the parameters; evaluation reads the
// point list.
//
// Owner (CRTP) derives from UnitModule and from this class, and provides
// `void WriteFeedbackParam(uint32_t index, float plain)` for the feedback parameters.
//
// The point list's storage is reserved at construction for kMaxPoints points; SetPointData refuses
// larger counts, so replacing the points never allocates. Threading and real time: the processing
// thread; everything except construction, EnableRandomDisplacement and AppendPointParams is
// allocation-free and never throws.
#pragma once

#include "basictools/math/mapping/InterpolateCurve.h"
#include "engine/dsp/ModuleParam.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace Norvane::dsp {

/// One breakpoint: position, value and the normalised tension of the segment starting here.
struct FunctionPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float tension = 0.0f;
};
static_assert(sizeof(FunctionPoint) == 12, "points travel as three packed floats");

/// Largest point list any function accepts (the function editor's limit).
constexpr uint32_t kMaxFunctionPoints = 72;

/// The S-curve segment of tension mode 1 from (x0, y0) to (x1, y1) at x, tension in [-1000, 1000]:
/// a raised cosine whose midpoint moves towards the end (positive) or the start (negative).
float TensionCurve(float x0, float y0, float x1, float y1, float x, float tension) noexcept;

/// Checks a point blob (u32 count, then count points of 12 bytes) and returns its point count, or
/// -1 when it is shorter than it announces, or announces more than capacity points. Sizes are
/// compared in 64 bits.
int64_t CheckPointData(const void* data, uint64_t size, uint32_t capacity) noexcept;

template <uint32_t N, typename Owner, uint32_t First, uint32_t Channels>
class FunctionHelper
{
public:
    static_assert(N >= 2, "a point block has at least two points");

    /// Local parameter offsets of the point block (add First for the owner's index).
    enum PointParam : uint32_t
    {
        kLastActivePointIndex = 0,
        kRandomAmount,
        kBipolar,
        kScale,
        kFeedbackNextPoint,
        kFeedbackPositionInSegment,
        kTensionMode,
        kPointX,
        kPointY = kPointX + N,
        kTension = kPointY + N,
        kRandomX = kTension + N - 1,
        kRandomY = kRandomX + N,
        kNumPointParams = kRandomY + N
    };

    /// The point block's parameters, appended in order (plain "Scale" 1, "LastActivePointIndex" 2).
    static void AppendPointParams(std::vector<ModuleParam>& params)
    {
        constexpr int32_t kLinear = 1;
        params.reserve(params.size() + kNumPointParams);
        ModuleParam lastActive = ModuleParam::InitStepped("LastActivePointIndex", N, 0.0f, 1.0f);
        lastActive.WritePlain(2.0f, false);
        params.push_back(std::move(lastActive));
        params.push_back(ModuleParam::InitNamed("RandomAmount"));
        params.push_back(ModuleParam::InitStepped("Bipolar", 2, 0.0f, 1.0f));
        ModuleParam scale("Scale", kLinear, -1.0f, 1.0f, 1.0f);
        scale.WritePlain(1.0f, false);
        params.push_back(std::move(scale));
        params.push_back(ModuleParam::InitStepped("FeedbackNextPoint", N + 1, 0.0f, 1.0f));
        params.push_back(ModuleParam::InitNamed("FeedbackPositionInSegment"));
        params.push_back(ModuleParam::InitStepped("TensionMode", 2, 0.0f, 1.0f));
        for (uint32_t k = 1; k <= N; ++k)
            params.push_back(ModuleParam::InitNamed("PointX" + std::to_string(k)));
        for (uint32_t k = 1; k <= N; ++k)
            params.push_back(ModuleParam::InitNamed("PointY" + std::to_string(k)));
        for (uint32_t k = 1; k < N; ++k)
            params.emplace_back("Tension" + std::to_string(k), kLinear, -1000.0f, 1000.0f, 1.0f);
        for (uint32_t k = 1; k <= N; ++k)
            params.push_back(ModuleParam::InitNamed("RandomX" + std::to_string(k)));
        for (uint32_t k = 1; k <= N; ++k)
            params.push_back(ModuleParam::InitNamed("RandomY" + std::to_string(k)));
    }

    FunctionHelper() { mPoints.reserve(kMaxFunctionPoints); }
    FunctionHelper(const FunctionHelper& other) { *this = other; }
    FunctionHelper& operator=(const FunctionHelper& other)
    {
        if (this == &other)
            return *this;
        mPoints.reserve(kMaxFunctionPoints);
        mPoints.assign(other.mPoints.begin(), other.mPoints.end());
        mTables = other.mTables;
        mEndAtOne = other.mEndAtOne;
        mEndShift = other.mEndShift;
        mScale = other.mScale;
        mActivePointCount = other.mActivePointCount;
        mRandom = other.mRandom ? std::make_unique<std::mt19937>(*other.mRandom) : nullptr;
        return *this;
    }

    // Points -------------------------------------------------------------------------------------
    /// Replaces the points from a blob; false (points unchanged) when the blob is malformed.
    bool SetPointData(const void* data, uint64_t size) noexcept
    {
        const int64_t count = CheckPointData(data, size, kMaxFunctionPoints);
        if (count < 0)
            return false;
        mPoints.resize(static_cast<std::size_t>(count));
        if (count > 0)
            std::memcpy(mPoints.data(), static_cast<const unsigned char*>(data) + 4,
                        static_cast<std::size_t>(count) * sizeof(FunctionPoint));
        return true;
    }
    /// Replaces the points; false (points unchanged) for more than kMaxFunctionPoints.
    bool SetPoints(std::span<const FunctionPoint> points) noexcept
    {
        if (points.size() > kMaxFunctionPoints)
            return false;
        mPoints.assign(points.begin(), points.end());
        return true;
    }
    const std::vector<FunctionPoint>& GetPoints() const noexcept { return mPoints; }

    // Evaluation ---------------------------------------------------------------------------------
    /// The function's value at phase a, shaped; startValue replaces the segment's start y unless -1.
    /// Writes "FeedbackNextPoint" (the segment's start index + 1) and "FeedbackPositionInSegment"
    /// (the position inside the segment, 0..1); with no points it writes nothing and returns 0.
    float EvaluateFunction(float a, float startValue = -1.0f) noexcept
    {
        const auto n = static_cast<uint32_t>(mPoints.size());
        if (n == 0)
            return 0.0f;
        Owner& owner = Self();
        float x = std::clamp(a, 0.0f, 1.0f);
        if (n == 1)
        {
            const float u = x - mPoints[0].x + 1.0f;
            owner.WriteFeedbackParam(First + kFeedbackPositionInSegment, u - std::trunc(u));
            owner.WriteFeedbackParam(First + kFeedbackNextPoint, 1.0f);
            return Shape(mPoints[0].y);
        }

        uint32_t i = n - 1;
        if (a >= mPoints[0].x)
        {
            const auto after = std::upper_bound(mPoints.begin(), mPoints.end(), a,
                                                [](float value, const FunctionPoint& p) { return value < p.x; });
            i = static_cast<uint32_t>(after - mPoints.begin()) - 1;
        }
        const uint32_t j = (i + 1) % n;
        const float curvature = owner.GetParam(First + kTension).NormalizedToPlain(mPoints[i].tension);
        const float x0 = mPoints[i].x;
        float x1 = mPoints[j].x;
        if (mPoints[n - 1].x == mPoints[0].x)
        {
            x1 += 1.0f;
            if (a <= x0)
                x += 1.0f;
        }
        else if (x1 < x0)
        {
            x1 += 1.0f;
            if (x < x0)
                x += 1.0f;
        }
        const float y0 = startValue != -1.0f ? startValue : mPoints[i].y;
        const float y1 = mPoints[j].y;

        float v = y0;
        if (x0 != x1)
        {
            const auto mode = static_cast<int32_t>(owner.GetParam(First + kTensionMode).GetPlain());
            if (mode == 0)
                v = std::fabs(curvature) >= 0.0001f
                        ? Norvane::MappingTools::InterpolateCurve(x0, y0, x1, y1, x, curvature)
                        : y0 + (y1 - y0) * (x - x0) / (x1 - x0);
            else if (mode == 1)
                v = TensionCurve(x0, y0, x1, y1, x, curvature);
            else
                v = 0.0f;
        }
        const float width = x1 - x0;
        const float position = width > 0.0f ? std::clamp((x - x0) / width, 0.0f, 1.0f) : 1.0f;
        owner.WriteFeedbackParam(First + kFeedbackPositionInSegment, position);
        owner.WriteFeedbackParam(First + kFeedbackNextPoint, static_cast<float>(i + 1));
        return Shape(v);
    }

    /// The shaped y of point i; 0 outside the list.
    float GetPointValue(uint32_t i) noexcept
    {
        if (i >= mPoints.size())
            return 0.0f;
        return Shape(mPoints[i].y);
    }

    /// Bipolar: (2v - 1) × scale; unipolar: v × scale, turned upside down inside [0, |scale|] for a
    /// negative scale.
    float Shape(float v) noexcept
    {
        const float s = mScale;
        if (Self().GetParam(First + kBipolar).GetPlain() >= 0.5f)
            return (2.0f * v - 1.0f) * s;
        return s < 0.0f ? v * s - s : v * s;
    }

    // Point tables ---------------------------------------------------------------------------------
    /// Refreshes the scale and the derived point tables from the point parameters; segments whose
    /// inputs did not change are not touched. Returns true.
    bool UpdatePoints() noexcept
    {
        Owner& owner = Self();
        Tables& t = mTables;
        if (owner.IsParamChanged(First + kScale))
            mScale = owner.GetParam(First + kScale).GetPlain();
        const float lastIndex = owner.GetParam(First + kLastActivePointIndex).GetPlain();
        const auto c = static_cast<uint32_t>(std::clamp(lastIndex, 0.0f, static_cast<float>(N - 1)));
        mActivePointCount = c;
        const auto pointX = [&](uint32_t k) { return owner.GetParam(First + kPointX + k).GetPlain(); };
        const auto pointY = [&](uint32_t k) { return owner.GetParam(First + kPointY + k).GetPlain(); };

        if (mRandom)
        {
            bool anyXChanged = false;
            for (uint32_t k = 0; k < N && !anyXChanged; ++k)
                anyXChanged = owner.IsParamChanged(First + kPointX + k);
            if (anyXChanged)
            {
                for (uint32_t j = 1; j < c; ++j)
                {
                    const float lo = pointX(j - 1) + t.rx[j - 1] - pointX(j);
                    const float hi = pointX(j + 1) + t.rx[j + 1] - pointX(j);
                    t.rx[j] = hi < lo ? 0.0f : std::clamp(t.rx[j], lo, hi);
                }
            }
        }

        for (uint32_t i = 0; i < c; ++i)
        {
            t.x[i] = i == 0 ? 0.0f : std::max(pointX(i), t.x[i - 1]);
            const float y = pointY(i);
            t.ry[i] = std::clamp(t.ry[i], -y, 1.0f - y);
            const float width = pointX(i + 1) - pointX(i);
            const float height = pointY(i + 1) - y;
            const float randomWidth = t.rx[i + 1] - t.rx[i];
            const float randomHeight = t.ry[i + 1] - t.ry[i];
            const float tension = owner.GetParam(First + kTension + i).GetPlain();

            if (NotEqual(y, t.y[i]))
                t.y[i] = y;
            if (NotEqual(tension, t.t[i]))
                t.t[i] = tension;
            const bool widthChanged = StoreIfDifferent(t.dx[i], width);
            const bool heightChanged = StoreIfDifferent(t.dy[i], height);
            const bool randomWidthChanged = StoreIfDifferent(t.drx[i], randomWidth);
            const bool randomHeightChanged = StoreIfDifferent(t.dry[i], randomHeight);
            if (widthChanged || randomWidthChanged)
            {
                const float sum = t.dx[i] + t.drx[i];
                t.invW[i] = sum != 0.0f ? 1.0f / sum : 0.0f;
                t.slope[i] = (t.dry[i] + t.dy[i]) * t.invW[i];
            }
            else if (heightChanged || randomHeightChanged)
            {
                t.slope[i] = (t.dry[i] + t.dy[i]) * t.invW[i];
            }
        }

        t.x[c] = mEndAtOne ? 1.0f : pointX(c);
        if (mRandom)
            t.rx[c] = std::max(t.rx[c], 0.0f);
        if (mEndShift != 0.0f && t.x[c] == 1.0f)
        {
            t.x[c] = 1.0f - mEndShift;
            for (uint32_t k = c; k-- > 0;)
            {
                if (t.x[k] < t.x[k + 1])
                    break;
                t.x[k] -= mEndShift;
            }
        }
        t.y[c] = pointY(c);
        return true;
    }

    /// New random displacements of the points (at every restart); without a random engine, or with
    /// "RandomAmount" 0, every displacement is 0.
    void RandomizePoints() noexcept
    {
        Owner& owner = Self();
        Tables& t = mTables;
        const uint32_t c = static_cast<uint32_t>(mActivePointCount);
        const float amount = owner.GetParam(First + kRandomAmount).GetPlain();
        if (!mRandom || amount == 0.0f)
        {
            t.rx.fill(0.0f);
            t.ry.fill(0.0f);
            t.drx.fill(0.0f);
            t.dry.fill(0.0f);
        }
        else
        {
            for (uint32_t i = 1; i < c; ++i)
            {
                const float range = amount * owner.GetParam(First + kRandomX + i).GetPlain();
                const float lo = std::max(std::max(t.rx[i - 1], 0.0f) + t.x[i - 1] - t.x[i], -range);
                const float hi = std::min(t.x[i + 1] - t.x[i], range);
                t.rx[i] = lo >= hi ? 0.0f : TriangularDraw(lo, hi);
            }
            for (uint32_t j = 0; j <= c; ++j)
            {
                const float range = amount * owner.GetParam(First + kRandomY + j).GetPlain();
                const float lo = std::max(-range, -t.y[j]);
                const float hi = std::min(1.0f - t.y[j], range);
                t.ry[j] = lo >= hi ? 0.0f : TriangularDraw(lo, hi);
            }
            if (mJoinEnds)
                t.ry[c] = t.ry[0];
            for (uint32_t k = 0; k < c; ++k)
            {
                t.drx[k] = t.rx[k + 1] - t.rx[k];
                t.dry[k] = t.ry[k + 1] - t.ry[k];
            }
        }
        for (uint32_t k = 0; k < c; ++k)
        {
            const float sum = t.dx[k] + t.drx[k];
            t.invW[k] = sum != 0.0f ? 1.0f / sum : 0.0f;
            t.slope[k] = (t.dy[k] + t.dry[k]) * t.invW[k];
        }
    }

    /// Gives the function a random engine (set-up; allocates), so that restarts displace the points.
    void EnableRandomDisplacement(uint32_t seed) { mRandom = std::make_unique<std::mt19937>(seed); }

    /// Derived point tables of the point parameters.
    struct Tables
    {
        std::array<float, N> x{}, y{}, rx{}, ry{};
        std::array<float, N - 1> t{}, dx{}, dy{}, drx{}, dry{}, invW{}, slope{};
    };
    const Tables& GetTables() const noexcept { return mTables; }
    uint64_t GetActivePointCount() const noexcept { return mActivePointCount; }
    float GetScale() const noexcept { return mScale; }
    void SetEndAtOne(bool endAtOne) noexcept { mEndAtOne = endAtOne; }
    bool IsEndAtOne() const noexcept { return mEndAtOne; }
    void SetEndShift(float shift) noexcept { mEndShift = shift; }
    /// Makes the last point's random value follow the first point's.
    void SetJoinEnds(bool join) noexcept { mJoinEnds = join; }

protected:
    Owner& Self() noexcept { return static_cast<Owner&>(*this); }

    static bool NotEqual(float a, float b) noexcept { return a < b || a > b; }
    static bool StoreIfDifferent(float& stored, float value) noexcept
    {
        if (!NotEqual(stored, value))
            return false;
        stored = value;
        return true;
    }

    /// Triangular distribution on [lo, hi] with its peak at 0, from one 32-bit draw.
    float TriangularDraw(float lo, float hi) noexcept
    {
        const double u = static_cast<double>((*mRandom)()) * (1.0 / 4294967296.0);
        const double width = static_cast<double>(hi) - lo;
        const double peak = -static_cast<double>(lo) / width;
        if (u < peak)
            return static_cast<float>(lo + std::sqrt(u * width * -static_cast<double>(lo)));
        return static_cast<float>(hi - std::sqrt((1.0 - u) * width * static_cast<double>(hi)));
    }

    std::vector<FunctionPoint> mPoints;  ///< the drawn function, sorted by x
    Tables mTables;
    bool mJoinEnds = false;
    bool mEndAtOne = true;   ///< the last active point of the tables sits at 1
    float mEndShift = 0.0f;  ///< pulls a last point at 1 back by this much
    float mScale = 1.0f;     ///< output scale
    uint64_t mActivePointCount = 2;
    std::unique_ptr<std::mt19937> mRandom; ///< null: no random displacement
};

} // namespace Norvane::dsp
