// DelayLineBase<T>: the circular sample buffer under the engine's delay-based units (super unison,
// chorus, delays, tape echo, pitch shifter, reverb core, compressor look-ahead).
//
// One Write per sample and three fractional reads at a delay given as an integer part d and a
// fraction x in [0, 1):
//     ReadLinear  linear interpolation between delays d and d + 1;
//     ReadAllpass first-order all-pass interpolation (keeps state: one line per reading tap);
//     ReadPoly    four-point fifth-order polynomial through delays d - 1 .. d + 2.
// Reads come before the write of the current sample, so delay 1 is the previous sample written.
// Any integer delay is accepted and wraps around the ring.
//
// Clearing is lazy: Resize and Clear mark the whole ring unwritten, and a read of an unwritten
// index returns the fill value (0) until the writes have reached it, so a reset costs nothing.
//
// AllpassDelayLine<T> adds a feedback gain and a delay offset and runs one all-pass section of a
// reverb (ProcessAllpass).
//
// Resize allocates (owner's Init only); every other operation is real-time safe: no allocation, no
// locks, no exceptions. Copies own their storage.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Norvane::dsp {

/// Four-point fifth-order interpolation between p1 (x = 0) and p2 (x = 1), p0 and p3 the outer
/// neighbours. Also the reader of table-driven curves (the trance gate's fade).
template <typename T>
inline T InterpolatePoly5(T p0, T p1, T p2, T p3, T x) noexcept
{
    const T d21 = p2 - p1;
    const T d30 = p3 - p0;
    const T x2 = x * x;
    const T x3 = x2 * x;
    return p1 + x * (p2 - p0) * T(0.5) + x2 * ((p2 + p0) * T(0.5) - p1) + x3 * (T(4.5) * d21 - T(1.5) * d30) +
           x3 * x * (T(2.5) * d30 - T(7.5) * d21) + x3 * x2 * (T(3) * d21 + p0 - p3);
}

template <typename T>
class DelayLineBase
{
public:
    DelayLineBase() = default;
    virtual ~DelayLineBase() = default;

    DelayLineBase(const DelayLineBase& other)
        : mStorage(other.mStorage),
          mData(mStorage.data()),
          mLength(other.mLength),
          mWrite(other.mWrite),
          mAllpassState(other.mAllpassState),
          mUnwrittenBegin(other.mUnwrittenBegin),
          mUnwrittenEnd(other.mUnwrittenEnd),
          mFill(other.mFill)
    {
    }
    DelayLineBase& operator=(const DelayLineBase& other)
    {
        if (this != &other)
        {
            mStorage = other.mStorage;
            mData = mStorage.data();
            mLength = other.mLength;
            mWrite = other.mWrite;
            mAllpassState = other.mAllpassState;
            mUnwrittenBegin = other.mUnwrittenBegin;
            mUnwrittenEnd = other.mUnwrittenEnd;
            mFill = other.mFill;
        }
        return *this;
    }

    /// Ring of `length` samples, all unwritten, write position 0. Allocates: Init only.
    void Resize(int32_t length)
    {
        mStorage.assign(static_cast<std::size_t>(length > 0 ? length : 0), T(0));
        mData = mStorage.data();
        mLength = length > 0 ? length : 0;
        mWrite = 0;
        mAllpassState = T(0);
        mUnwrittenBegin = 0;
        mUnwrittenEnd = mLength;
    }

    /// Forgets the content without touching the storage.
    void Clear() noexcept
    {
        mUnwrittenBegin = 0;
        mUnwrittenEnd = mLength;
        mWrite = 0;
        mAllpassState = T(0);
        mFill = T(0);
    }

    void Write(T value) noexcept
    {
        mData[mWrite] = value;
        if (mWrite == mUnwrittenBegin && mWrite < mUnwrittenEnd)
            ++mUnwrittenBegin;
        if (++mWrite >= mLength)
            mWrite = 0;
    }

    /// The sample written `delay` writes ago (the fill value where nothing was written yet).
    T SampleAt(int32_t delay) const noexcept
    {
        if (mLength <= 0)
            return mFill;
        return Fetch(Wrap(mWrite - delay));
    }

    T ReadLinear(int32_t delay, T fraction) const noexcept
    {
        if (mLength <= 0)
            return mFill;
        // Delay d + 1 is the index just before delay d's.
        const int32_t newer = Wrap(mWrite - delay);
        const int32_t older = newer == 0 ? mLength - 1 : newer - 1;
        const T a = Fetch(newer);
        const T b = Fetch(older);
        return a + fraction * (b - a);
    }

    /// All-pass interpolation; its state makes it one reading tap per line.
    T ReadAllpass(int32_t delay, T fraction) noexcept
    {
        const T eta = (T(1) - fraction) / (T(1) + fraction);
        const T y = eta * SampleAt(delay) + SampleAt(delay + 1) - eta * mAllpassState;
        mAllpassState = y;
        return y;
    }

    T ReadPoly(int32_t delay, T fraction) const noexcept
    {
        return InterpolatePoly5(SampleAt(delay - 1), SampleAt(delay), SampleAt(delay + 1), SampleAt(delay + 2),
                                fraction);
    }

    int32_t GetLength() const noexcept { return mLength; }

protected:
    /// An index wrapped into [0, mLength) (mLength > 0).
    int32_t Wrap(int32_t index) const noexcept
    {
        while (index < 0)
            index += mLength;
        while (index >= mLength)
            index -= mLength;
        return index;
    }
    /// The stored sample at an index, or the fill value inside the unwritten range.
    T Fetch(int32_t index) const noexcept
    {
        return index >= mUnwrittenBegin && index < mUnwrittenEnd ? mFill : mData[index];
    }

    std::vector<T, AlignedAllocator<T, 16>> mStorage;
    T* mData = nullptr;
    int32_t mLength = 0;
    int32_t mWrite = 0;
    T mAllpassState = T(0);
    int32_t mUnwrittenBegin = 0;
    int32_t mUnwrittenEnd = 0;
    T mFill = T(0);
};

/// One all-pass section of a reverb: a delay line with a feedback/feed-forward gain and a fixed
/// offset added to the requested delay.
template <typename T>
class AllpassDelayLine : public DelayLineBase<T>
{
public:
    /// Feeds `input` through the section at `delay` samples (plus mOffset) and returns its output.
    T ProcessAllpass(T input, T delay) noexcept
    {
        const T t = delay + mOffset;
        T w;
        if (static_cast<int32_t>(t) < 1)
        {
            w = this->SampleAt(1);
        }
        else
        {
            const T whole = std::floor(t);
            w = this->ReadLinear(static_cast<int32_t>(whole), t - whole);
        }
        const T v = input - w * mGain;
        this->Write(v);
        return v * mGain + w;
    }

    T mGain = T(0);
    T mOffset = T(0);
};

} // namespace Norvane::dsp
