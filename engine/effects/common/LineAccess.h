// LineAccess<Line>: a delay line (DelayLineBase or a class built on it) with the raw access that
// the effects' whole-block passes need.
//
// A block pass copies the ring's pointer, length, write position and unwritten range into locals,
// runs its samples with the line's own read and write rules (LocalRing below), and stores the
// write position and the unwritten range back. Everything else about the line is unchanged, so
// sample-by-sample code and block passes can take turns on one line.
//
// Real time: inline accessors, no allocation, never throw.
#pragma once

#include <cstdint>

namespace Norvane::effects {

template <typename Line>
class LineAccess : public Line
{
public:
    /// Every position of the ring has been written since the last Resize or Clear.
    bool IsFilled() const noexcept { return this->mUnwrittenBegin >= this->mUnwrittenEnd; }
    float* Data() noexcept { return this->mData; }
    int32_t GetWritePosition() const noexcept { return this->mWrite; }
    void SetWritePosition(int32_t position) noexcept { this->mWrite = position; }
    int32_t GetUnwrittenBegin() const noexcept { return this->mUnwrittenBegin; }
    int32_t GetUnwrittenEnd() const noexcept { return this->mUnwrittenEnd; }
    void SetUnwrittenBegin(int32_t begin) noexcept { this->mUnwrittenBegin = begin; }
    float GetFill() const noexcept { return this->mFill; }
    /// The state of the line's all-pass interpolating read (ReadAllpass).
    float GetAllpassState() const noexcept { return this->mAllpassState; }
    void SetAllpassState(float state) noexcept { this->mAllpassState = state; }
};

/// A line's ring held in locals, read and written by the line's rules: a read inside the
/// unwritten range gives the fill value (0 after a clear), a write at the start of that range
/// moves it on. Any delay is accepted, as by the line.
struct LocalRing
{
    float* mData;
    int32_t mLength;
    int32_t mWrite;
    int32_t mUnwrittenBegin;
    int32_t mUnwrittenEnd;
    float mFill;

    template <typename Line>
    static LocalRing Of(LineAccess<Line>& line) noexcept
    {
        return {line.Data(), line.GetLength(), line.GetWritePosition(), line.GetUnwrittenBegin(),
                line.GetUnwrittenEnd(), line.GetFill()};
    }
    template <typename Line>
    void StoreTo(LineAccess<Line>& line) const noexcept
    {
        line.SetWritePosition(mWrite);
        line.SetUnwrittenBegin(mUnwrittenBegin);
    }

    float At(int32_t delay) const noexcept
    {
        int32_t index = mWrite - delay;
        if (index < 0)
            index += mLength;
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(mLength))
        {
            // A delay outside [0, length] wraps as often as it takes; no ring reads the fill.
            if (mLength <= 0)
                return mFill;
            index = mWrite - delay;
            while (index < 0)
                index += mLength;
            while (index >= mLength)
                index -= mLength;
        }
        return index >= mUnwrittenBegin && index < mUnwrittenEnd ? mFill : mData[index];
    }
    /// DelayLineBase::ReadAllpass with its state held by the caller.
    float ReadAllpass(int32_t delay, float fraction, float& state) const noexcept
    {
        const float eta = (1.0f - fraction) / (1.0f + fraction);
        const float y = eta * At(delay) + At(delay + 1) - eta * state;
        state = y;
        return y;
    }

    void Write(float value) noexcept
    {
        mData[mWrite] = value;
        if (mWrite == mUnwrittenBegin && mWrite < mUnwrittenEnd)
            ++mUnwrittenBegin;
        mWrite = mWrite + 1 == mLength ? 0 : mWrite + 1;
    }
};

} // namespace Norvane::effects
