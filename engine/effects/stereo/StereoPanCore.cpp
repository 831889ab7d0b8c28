#include "engine/effects/stereo/StereoPanCore.h"

#include "engine/dsp/units/CephesSinCos.h"

#include <algorithm>
#include <cmath>

namespace Norvane::dsp {

namespace {

constexpr float kQuarterPi = 0.785398163f;
constexpr double kSmoothingSeconds = 0.05;

float CephesSin(float x) noexcept
{
    float sine = 0.0f;
    float cosine = 0.0f;
    CephesSinCos(x, sine, cosine);
    return sine;
}

} // namespace

StereoPanCore::StereoPanCore()
{
    for (SmootherInterpLPF* smoother : {&mOscillator[0], &mOscillator[1], &mAmount, &mPan})
        smoother->mTime = kSmoothingSeconds;
    mCrossover.mTime = kSmoothingSeconds;
}

void StereoPanCore::Init(float sampleRate, int blockSize)
{
    AllocateBlockBuffers(blockSize, mBufferArray, mOscillatorBuffer, mAmountBuffer, mPanBuffer);
    const auto block = static_cast<uint32_t>(std::max(blockSize, 1));
    for (SmootherInterpLPF* smoother : {&mOscillator[0], &mOscillator[1], &mAmount, &mPan})
    {
        smoother->mSampleRate = sampleRate;
        smoother->mStepLength = 1;
        smoother->UpdateCoefficients();
        smoother->SetRampLength(block);
    }
    mCrossover.mSampleRate = sampleRate;
    mCrossover.mStepLength = block;
    mCrossover.UpdateCoefficients();
}

void StereoPanCore::ClearState(float loMonoCutoffHz) noexcept
{
    mOscillator[0].Reset(0.0f);
    mOscillator[1].Reset(0.0f);
    mCrossover.Reset(loMonoCutoffHz);
}

void StereoPanCore::JumpAmountAndPan(float amount, float pan) noexcept
{
    mAmount.Reset(amount);
    mPan.Reset(pan);
}

float StereoPanCore::StepCrossover(float targetHz) noexcept
{
    mCrossover.SetTarget(targetHz);
    return mCrossover.Next();
}

void StereoPanCore::Gains(int32_t law, float pan, float amount, float oscillator0, float oscillator1, bool inverted,
                          float& left, float& right) noexcept
{
    const float sign = inverted ? -1.0f : 1.0f;
    const float leftArgument = 1.0f - pan + sign * amount * oscillator0;
    const float rightArgument = 1.0f + pan + sign * amount * oscillator1;
    if (law == kSineLaw)
    {
        // Constant-power law: normalised so that the louder side reaches unity at its extreme.
        const float norm = 1.0f / CephesSin((1.0f + amount + std::abs(pan)) * kQuarterPi);
        left = CephesSin(leftArgument * kQuarterPi) * norm;
        right = CephesSin(rightArgument * kQuarterPi) * norm;
    }
    else
    {
        left = leftArgument;
        right = rightArgument;
    }
}

void StereoPanCore::Render(const StereoPanBlock& block) noexcept
{
    const uint32_t n = block.mNumSamples & ~3u;
    if (n == 0)
        return;

    mAmount.SetTarget(block.mAmount);
    mAmount.RenderBlock(mAmountBuffer, n);
    mOscillator[0].SetTarget(block.mOscillator0);
    mOscillator[0].RenderBlock(mOscillatorBuffer[0], n);
    mOscillator[1].SetTarget(block.mOscillator1);
    mOscillator[1].RenderBlock(mOscillatorBuffer[1], n);
    mPan.SetTarget(block.mPan);
    mPan.RenderBlock(mPanBuffer, n);

    // Off centre the movement narrows: at a hard pan the oscillator no longer moves the image.
    for (uint32_t k = 0; k < n; ++k)
        mAmountBuffer[k] *= std::min(1.0f - mPanBuffer[k], 1.0f + mPanBuffer[k]);

    for (uint32_t k = 0; k < n; ++k)
    {
        float left = 1.0f;
        float right = 1.0f;
        Gains(block.mPanLaw, mPanBuffer[k], mAmountBuffer[k], mOscillatorBuffer[0][k], mOscillatorBuffer[1][k],
              block.mInverted, left, right);
        const float sourceLeft = block.mLeft[k];
        const float sourceRight = block.mRight[k];
        block.mOutLeft[k] = sourceLeft * left;
        block.mOutRight[k] = sourceRight * right;
    }

    if (block.mLowLeft != nullptr && block.mLowRight != nullptr)
    {
        for (uint32_t k = 0; k < n; ++k)
        {
            const float low = (block.mLowLeft[k] + block.mLowRight[k]) * 0.5f;
            block.mOutLeft[k] += low;
            block.mOutRight[k] += low;
        }
    }
}

} // namespace Norvane::dsp
