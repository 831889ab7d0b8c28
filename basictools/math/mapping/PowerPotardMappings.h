// The power curves, each shaped by a power p:
//
//   `PolynomialPotardMapping`                   v = x^p
//   `InvPolynomialPotardMapping`                v = 1 - (1 - x)^p
//   `BipolarPolynomialPotardMapping`            v = (sign(2x - 1) |2x - 1|^p + 1) / 2, symmetric about 0.5
//   `BipolarVariableCenterInvPowPotardMapping`  x^p-like below the centre c and (1 - x)^p-like above
//                                               it, passing through (c, c)
//
// `Unmap` applies the same shape with 1/p. p = 0 (or c = 0 or 1) is not rejected and gives
// infinities or NaNs, which the holder turns into 0. The four-wide block forms use the Cephes
// exp/log (0 maps to 0, a negative base gives NaN). Immutable; real-time safe.
#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Norvane::MappingTools {

class PolynomialPotardMapping : public IPotardMapping
{
public:
    explicit PolynomialPotardMapping(float power) : mPower(power) {}

    float Map(float x) const override;
    float Unmap(float v) const override;
    float GetCurve() const override { return mPower; }
    // Four-wide: maps floor(count / 4) * 4 values.
    void MapBlock(float* values, unsigned count) const override;

private:
    float mPower;
};

class InvPolynomialPotardMapping : public IPotardMapping
{
public:
    explicit InvPolynomialPotardMapping(float power) : mPower(power) {}

    float Map(float x) const override;
    float Unmap(float v) const override;
    float GetCurve() const override { return mPower; }
    // Four-wide: maps floor(count / 4) * 4 values.
    void MapBlock(float* values, unsigned count) const override;

protected:
    float mPower;
};

class BipolarPolynomialPotardMapping : public IPotardMapping
{
public:
    explicit BipolarPolynomialPotardMapping(float power) : mPower(power) {}

    float Map(float x) const override;
    float Unmap(float v) const override;
    float GetCurve() const override { return mPower; }

private:
    float mPower;
};

class BipolarVariableCenterInvPowPotardMapping : public InvPolynomialPotardMapping
{
public:
    BipolarVariableCenterInvPowPotardMapping(float power, float center)
        : InvPolynomialPotardMapping(power), mCenter(center)
    {
    }

    float Map(float x) const override;
    float Unmap(float v) const override;
    float GetSecondParam() const override { return mCenter; }
    // Four-wide: maps floor(count / 4) * 4 values.
    void MapBlock(float* values, unsigned count) const override;

private:
    float mCenter;
};

} // namespace Norvane::MappingTools
