#include "engine/effects/eq/EqBand.h"

#include <cmath>
#include <numbers>

namespace Norvane::dsp {

void EqBand::Init(uint32_t blockSize)
{
    mBlockSize = blockSize;
    mInverseBlockSize = blockSize > 0 ? 1.0f / static_cast<float>(blockSize) : 1.0f;
    AllocateBlockBuffers(static_cast<int>(blockSize), mBuffers, mR, mG, mD, mLP, mBP, mHP);
    // Everything glided "last block", so the first Ramp writes every buffer.
    for (Glide* glide : {&mRGlide, &mGGlide, &mLPGlide, &mBPGlide, &mHPGlide})
        glide->mGlided = true;
    mDGlided = true;
}

void EqBand::ClearStates() noexcept
{
    mS1[0] = mS1[1] = mS2[0] = mS2[1] = 0.0f;
}

void EqBand::Set(int32_t mode, float a, float normalizedCutoff, float inverseQ) noexcept
{
    const bool modeChanged = !mHasMode || mode != mMode;
    const bool aChanged = !mHasA || a != mA;
    const bool cutoffChanged = !mHasCutoff || normalizedCutoff != mCutoff;
    const bool qChanged = !mHasInverseQ || inverseQ != mInverseQ;
    mMode = mode;
    mA = a;
    mCutoff = normalizedCutoff;
    mInverseQ = inverseQ;
    mHasMode = mHasA = mHasCutoff = mHasInverseQ = true;

    if (modeChanged)
    {
        ClearStates();
        mJump = true;
    }
    if (modeChanged || aChanged || cutoffChanged || qChanged)
    {
        float multiplier = 1.0f;
        float lp = 1.0f;
        float bp = 0.0f;
        float hp = 0.0f;
        float r = 0.5f * inverseQ;
        switch (mode)
        {
        case kLowPass: break;
        case kBandPass: lp = 0.0f; bp = 1.0f; break;
        case kHighPass: lp = 0.0f; hp = 1.0f; break;
        case kLowShelf:
            multiplier = 1.0f / std::sqrt(a);
            lp = a * a;
            bp = a * inverseQ;
            hp = 1.0f;
            break;
        case kBell:
            bp = a * inverseQ;
            hp = 1.0f;
            r = inverseQ / (2.0f * a);
            break;
        default:  // high shelf
            multiplier = std::sqrt(a);
            bp = a * inverseQ;
            hp = a * a;
            break;
        }
        const float t = std::tan(std::numbers::pi_v<float> * normalizedCutoff);
        const float g = t * multiplier;
        mRGlide.mTarget = r;
        mGGlide.mTarget = g;
        mLPGlide.mTarget = lp;
        mBPGlide.mTarget = bp;
        mHPGlide.mTarget = hp;
    }
    if (mJump)
    {
        for (Glide* glide : {&mRGlide, &mGGlide, &mLPGlide, &mBPGlide, &mHPGlide})
        {
            glide->mCurrent = glide->mTarget;
            glide->mGlided = true;  // the buffers are refilled with the new constants
        }
        mDGlided = true;
        mJump = false;
    }
}

void EqBand::RampOne(Glide& glide, float* buffer, bool& glidesNow) noexcept
{
    const uint32_t n = mBlockSize;
    if (glide.mTarget != glide.mCurrent)
    {
        const float step = (glide.mTarget - glide.mCurrent) * mInverseBlockSize;
        for (uint32_t k = 0; k < n; ++k)
            buffer[k] = glide.mCurrent + static_cast<float>(k) * step;
        glide.mCurrent = glide.mTarget;
        glide.mGlided = true;
        glidesNow = true;
        return;
    }
    if (glide.mGlided)
        for (uint32_t k = 0; k < n; ++k)
            buffer[k] = glide.mCurrent;
    glide.mGlided = false;
}

void EqBand::Ramp() noexcept
{
    bool rOrGGlides = false;
    bool unused = false;
    const bool rOrGGlidedBefore = mRGlide.mGlided || mGGlide.mGlided || mDGlided;
    RampOne(mRGlide, mR, rOrGGlides);
    RampOne(mGGlide, mG, rOrGGlides);
    RampOne(mLPGlide, mLP, unused);
    RampOne(mBPGlide, mBP, unused);
    RampOne(mHPGlide, mHP, unused);
    const uint32_t n = mBlockSize;
    if (rOrGGlides)
    {
        for (uint32_t k = 0; k < n; ++k)
            mD[k] = 1.0f / (2.0f * mR[k] * mG[k] + 1.0f + mG[k] * mG[k]);
    }
    else if (rOrGGlidedBefore)
    {
        const float r = mRGlide.mCurrent;
        const float g = mGGlide.mCurrent;
        const float d = 1.0f / ((2.0f * r + g) * g + 1.0f);
        for (uint32_t k = 0; k < n; ++k)
            mD[k] = d;
    }
    mDGlided = rOrGGlides;
}

} // namespace Norvane::dsp
