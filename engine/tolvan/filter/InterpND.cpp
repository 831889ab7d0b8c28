#include "engine/tolvan/filter/InterpND.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace Norvane::dsp {

namespace {

static_assert(std::endian::native == std::endian::little, "table files are little-endian floats");

/// Every complete 32-bit float of the file; false when it cannot be opened.
bool ReadFloats(const std::string& path, std::vector<float>& out)
{
    out.clear();
    std::ifstream file(path, std::ios::binary);
    if (path.empty() || !file)
        return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    out.resize(bytes.size() / sizeof(float)); // a trailing partial float is ignored
    if (!out.empty())
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return true;
}

/// A count stored as a float: truncated, and only accepted when it is a number in [minimum, limit].
bool ReadCount(float stored, std::size_t minimum, std::size_t limit, std::size_t& count)
{
    if (!(stored >= static_cast<float>(minimum)) || !(stored <= static_cast<float>(limit)))
        return false;
    count = static_cast<std::size_t>(stored);
    return count >= minimum && count <= limit;
}

} // namespace

bool InterpAxis::BuildSegments()
{
    mSegments.clear();
    mStarts.clear();
    const std::size_t n = mPoints.size();
    const std::size_t m = mBounds.size();
    if (n < 2 || m < 2)
        return false;
    bool insideGrid = true;
    std::size_t i = 0;
    for (std::size_t j = 1; j < m; ++j)
    {
        std::size_t k = 1;
        while (i < n && mPoints[i] < mBounds[j])
        {
            ++k;
            ++i;
        }
        Segment segment;
        segment.mFirst = static_cast<uint32_t>(i - k + 1);
        segment.mCount = static_cast<uint32_t>(k);
        // The segment's last point is the one on (or above) its upper bound; it must exist.
        if (segment.mFirst + k - 1 >= n)
            insideGrid = false;
        const std::size_t first = std::min<std::size_t>(segment.mFirst, n - 2);
        segment.mOffset = -mPoints[first];
        segment.mScale = k < 2 ? 1.0f : 1.0f / (mPoints[first + 1] - mPoints[first]);
        mSegments.push_back(segment);
    }
    mStarts.resize(mSegments.size());
    mStarts[0] = 0;
    for (std::size_t s = 0; s + 1 < mSegments.size(); ++s)
        mStarts[s + 1] = mStarts[s] + mSegments[s].mCount - 1;
    return insideGrid;
}

bool InterpAxis::CheckLayout() const
{
    if (mPoints.size() < 2 || mSegments.empty())
        return false;
    for (std::size_t i = 1; i < mPoints.size(); ++i)
        if (!(mPoints[i] > mPoints[i - 1]))
            return false;
    for (const Segment& segment : mSegments)
    {
        if (segment.mCount < 2)
            return false;
        const float spacing = mPoints[segment.mFirst + 1] - mPoints[segment.mFirst];
        // Every interval but the first and the last (which ends on the bound) must match the first.
        for (uint32_t k = 1; k + 2 < segment.mCount; ++k)
        {
            const float interval = mPoints[segment.mFirst + k + 1] - mPoints[segment.mFirst + k];
            if (std::fabs(interval - spacing) > 1e-5f)
                return false;
        }
    }
    return true;
}

uint32_t InterpAxis::FindCell(float x) const noexcept
{
    const std::size_t n = mPoints.size();
    if (n < 2 || mSegments.empty())
        return 0;
    std::size_t s = 0;
    const std::size_t lastSegment = mSegments.size() - 1;
    if (mBounds.size() != 2)
        while (s < lastSegment && x > mBounds[s + 1])
            ++s;
    const Segment& segment = mSegments[s];
    float steps = std::floor((x + segment.mOffset) * segment.mScale);
    // Hold the step count to the grid before converting (NaN counts as 0).
    const float limit = static_cast<float>(n);
    steps = steps >= -limit ? (steps <= limit ? steps : limit) : (steps < -limit ? -limit : 0.0f);
    int64_t cell = static_cast<int64_t>(mStarts[s]) + static_cast<int64_t>(steps);
    cell = std::clamp<int64_t>(cell, 0, static_cast<int64_t>(n) - 2);
    if (cell > 0 && mPoints[static_cast<std::size_t>(cell)] >= mBounds[s + 1])
        --cell; // x on a segment's upper bound falls in the segment's last cell
    return static_cast<uint32_t>(cell);
}

void InterpAxis::Clear()
{
    mPoints.clear();
    mBounds.clear();
    mSegments.clear();
    mStarts.clear();
}

// ---- one dimension ---------------------------------------------------------------------------

bool InterpND<float, 1>::Load(const std::string& path)
{
    Clear();
    std::vector<float> data;
    if (!ReadFloats(path, data))
        return false;
    std::size_t n = 0;
    std::size_t m = 0;
    const std::size_t available = data.size();
    if (available < 2 || !ReadCount(data[0], 2, available, n) || !ReadCount(data[1], 2, available, m) ||
        2 + n + m + n > available)
        return true; // read, but the counts do not fit the file: nothing is kept
    mAxis.mPoints.assign(data.begin() + 2, data.begin() + 2 + static_cast<std::ptrdiff_t>(n));
    mAxis.mBounds.assign(data.begin() + 2 + static_cast<std::ptrdiff_t>(n),
                         data.begin() + 2 + static_cast<std::ptrdiff_t>(n + m));
    mValues.assign(data.begin() + 2 + static_cast<std::ptrdiff_t>(n + m), data.end());
    mValid = Finish();
    return true;
}

void InterpND<float, 1>::Build(std::vector<float> points, std::vector<float> bounds, std::vector<float> values)
{
    Clear();
    mAxis.mPoints = std::move(points);
    mAxis.mBounds = std::move(bounds);
    mValues = std::move(values);
    mValid = Finish();
}

bool InterpND<float, 1>::Finish()
{
    const bool built = mAxis.BuildSegments();
    return built && mAxis.CheckLayout() && mValues.size() >= mAxis.mPoints.size();
}

void InterpND<float, 1>::Clear()
{
    mAxis.Clear();
    mValues.clear();
    mValid = false;
}

// ---- two dimensions --------------------------------------------------------------------------

bool InterpND<float, 2>::Load(const std::string& path)
{
    Clear();
    std::vector<float> data;
    if (!ReadFloats(path, data))
        return false;
    const std::size_t available = data.size();
    std::size_t n0 = 0, n1 = 0, m0 = 0, m1 = 0;
    if (available < 4 || !ReadCount(data[0], 2, available, n0) || !ReadCount(data[1], 2, available, n1) ||
        !ReadCount(data[2], 2, available, m0) || !ReadCount(data[3], 2, available, m1))
        return true;
    const std::size_t header = 4 + n0 + m0 + n1 + m1;
    if (header > available || n0 * n1 > available - header)
        return true;
    auto at = [&data](std::size_t index) { return data.begin() + static_cast<std::ptrdiff_t>(index); };
    std::size_t next = 4;
    mAxes[0].mPoints.assign(at(next), at(next + n0));
    next += n0;
    mAxes[0].mBounds.assign(at(next), at(next + m0));
    next += m0;
    mAxes[1].mPoints.assign(at(next), at(next + n1));
    next += n1;
    mAxes[1].mBounds.assign(at(next), at(next + m1));
    next += m1;
    mValues.assign(at(next), at(next + n0 * n1));
    Finish();
    return true;
}

void InterpND<float, 2>::BuildAxes(std::vector<float> points0, std::vector<float> bounds0, std::vector<float> points1,
                                   std::vector<float> bounds1)
{
    Clear();
    mAxes[0].mPoints = std::move(points0);
    mAxes[0].mBounds = std::move(bounds0);
    mAxes[1].mPoints = std::move(points1);
    mAxes[1].mBounds = std::move(bounds1);
    Finish();
}

void InterpND<float, 2>::SetValues(std::vector<float> values)
{
    mValues = std::move(values);
    mHasValues = mValues.size() == mAxes[0].mPoints.size() * mAxes[1].mPoints.size();
}

bool InterpND<float, 2>::Finish()
{
    const bool built0 = mAxes[0].BuildSegments();
    const bool built1 = mAxes[1].BuildSegments();
    mValid = built0 && built1 && mAxes[0].CheckLayout() && mAxes[1].CheckLayout();
    mHasValues = mValues.size() == mAxes[0].mPoints.size() * mAxes[1].mPoints.size();
    return mValid;
}

void InterpND<float, 2>::Clear()
{
    mAxes[0].Clear();
    mAxes[1].Clear();
    mValues.clear();
    mValid = false;
    mHasValues = false;
}

} // namespace Norvane::dsp
