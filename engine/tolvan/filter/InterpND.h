// InterpND<float, 1> / InterpND<float, 2>: lookup tables on a piecewise-uniform grid, with the
// linear (LinInterp1D) and bilinear (LinInterp2D) evaluations.
//
// Each axis holds N strictly increasing grid points and M segment bounds; inside a segment the
// points are evenly spaced, so finding the cell of a value scans the few bounds and then costs one
// multiplication by the segment's precomputed 1 / spacing. Neighbouring segments share their
// boundary point. Values sit at the grid points (row-major in two dimensions: value(i, j) at
// i * N1 + j).
//
// Tables come from binary files of little-endian 32-bit floats (Load) or are built in code
// (BuildAxes + SetValues). File layouts, counts stored as floats and truncated:
//   1-D: N, M, N points, M bounds, then the values (every remaining float);
//   2-D: N0, N1, M0, M1, axis 0 (N0 points, M0 bounds), axis 1 (N1 points, M1 bounds), values.
// A file whose counts do not fit its size is refused: the table stays empty and invalid, so it can
// never be indexed. A file that fits but breaks the grid rules (a one-point segment, uneven spacing,
// points not increasing, a segment running past the grid) loads, but IsValid() is false; the owner
// must not use such a table.
//
// Lookups never read outside the grid: the cell index is held inside it, so a value outside the
// axis extrapolates from the first or last cell. Callers clamp to the axis first.
//
// Threading: Load and the builders allocate (construction time); the lookups are const,
// allocation-free and real-time safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::dsp {

/// One axis of a piecewise-uniform grid.
struct InterpAxis
{
    struct Segment
    {
        uint32_t mFirst = 0;  ///< index of the segment's first grid point
        float mScale = 1.0f;  ///< 1 / spacing of the segment's points (1 for a one-point segment)
        float mOffset = 0.0f; ///< -points[mFirst]
        uint32_t mCount = 0;  ///< grid points in the segment, both bounds included
    };

    std::vector<float> mPoints;
    std::vector<float> mBounds;
    std::vector<Segment> mSegments;
    std::vector<uint32_t> mStarts;  ///< grid index of each segment's first point

    /// Derives the segments and their starts from the points and bounds. Returns false when a
    /// segment would run past the last grid point (the layout is then unusable).
    bool BuildSegments();
    /// The grid rules: every segment has at least two points, even spacing inside a segment
    /// (within 1e-5; the last interval may be shorter), points strictly increasing.
    bool CheckLayout() const;
    /// Index c of the cell [points[c], points[c + 1]] holding x, always inside the grid.
    uint32_t FindCell(float x) const noexcept;
    /// Interpolation weight of x inside cell c.
    float Fraction(uint32_t cell, float x) const noexcept
    {
        return (x - mPoints[cell]) / (mPoints[cell + 1] - mPoints[cell]);
    }
    float Lowest() const noexcept { return mBounds.front(); }
    float Highest() const noexcept { return mBounds.back(); }
    void Clear();
};

template <typename T, int Dimensions>
class InterpND;

template <>
class InterpND<float, 1>
{
public:
    virtual ~InterpND() = default;

    /// Reads the table from a binary file. False when the file cannot be opened (the table is then
    /// empty); true otherwise, with IsValid() telling whether the content is usable.
    virtual bool Load(const std::string& path);

    /// Builds the axis in code from points and bounds and takes the values; validity as for Load.
    void Build(std::vector<float> points, std::vector<float> bounds, std::vector<float> values);

    bool IsValid() const noexcept { return mValid; }
    uint32_t FindCell(float x, uint32_t /*axis*/ = 0) const noexcept { return mAxis.FindCell(x); }
    const InterpAxis& GetAxis() const noexcept { return mAxis; }
    const std::vector<float>& GetValues() const noexcept { return mValues; }

protected:
    /// Builds and checks the axis; true when the table is usable.
    bool Finish();
    void Clear();

    InterpAxis mAxis;
    std::vector<float> mValues;
    bool mValid = false;
};

template <>
class InterpND<float, 2>
{
public:
    virtual ~InterpND() = default;

    /// As the one-dimensional Load, with the two-axis layout.
    virtual bool Load(const std::string& path);

    /// Builds both axes in code (points and bounds per axis) and checks them; the values are given
    /// afterwards with SetValues.
    void BuildAxes(std::vector<float> points0, std::vector<float> bounds0, std::vector<float> points1,
                   std::vector<float> bounds1);
    /// Row-major values, N0 x N1 of them. Lookups answer 0 until the count is right.
    void SetValues(std::vector<float> values);

    /// The axes follow the grid rules.
    bool IsValid() const noexcept { return mValid; }
    /// Valid, and holding N0 x N1 values: the table can be evaluated.
    bool IsUsable() const noexcept { return mValid && mHasValues; }
    uint32_t FindCell(float x, uint32_t axis) const noexcept { return mAxes[axis].FindCell(x); }
    const InterpAxis& GetAxis(uint32_t axis) const noexcept { return mAxes[axis]; }

protected:
    bool Finish();
    void Clear();

    InterpAxis mAxes[2];
    std::vector<float> mValues;
    bool mValid = false;
    bool mHasValues = false;
};

template <typename T>
class LinInterp1D;

template <>
class LinInterp1D<float> : public InterpND<float, 1>
{
public:
    /// Linear value at x; 0 from a table that is not valid.
    float Lookup(float x) const noexcept
    {
        if (!mValid)
            return 0.0f;
        const uint32_t c = mAxis.FindCell(x);
        return mValues[c] + mAxis.Fraction(c, x) * (mValues[c + 1] - mValues[c]);
    }
};

template <typename T>
class LinInterp2D;

template <>
class LinInterp2D<float> : public InterpND<float, 2>
{
public:
    /// Bilinear value at (x0, x1): along axis 1 in the two enclosing rows, then between the rows.
    /// 0 from a table that is not usable.
    float Interpolate(float x0, float x1) const noexcept
    {
        if (!IsUsable())
            return 0.0f;
        const uint32_t c = mAxes[0].FindCell(x0);
        const uint32_t j = mAxes[1].FindCell(x1);
        const std::size_t rowLength = mAxes[1].mPoints.size();
        const float* row0 = mValues.data() + c * rowLength;
        const float* row1 = row0 + rowLength;
        const float u = mAxes[1].Fraction(j, x1);
        const float e = row0[j] + u * (row0[j + 1] - row0[j]);
        const float f = row1[j] + u * (row1[j + 1] - row1[j]);
        return e + mAxes[0].Fraction(c, x0) * (f - e);
    }
};

} // namespace Norvane::dsp
