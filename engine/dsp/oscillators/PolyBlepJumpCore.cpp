#include "engine/dsp/oscillators/PolyBlepJumpCore.h"

#include "engine/dsp/oscillators/PolyBlepResidual.h"

#include <algorithm>
#include <utility>

namespace Norvane::dsp {

namespace {

constexpr uint32_t kOnIndex = 0;
constexpr uint32_t kHSSlaveIndex = 1;
constexpr uint32_t kAAOnIndex = 3;

} // namespace

PolyBlepJumpCore::PolyBlepJumpCore(std::string name, uint32_t numInputs, uint32_t numOutputs,
                                   const std::vector<std::string>& paramNames, uint32_t fmOnIndex)
    : UnitModule(std::move(name), numInputs, numOutputs, paramNames), mFmOnIndex(fmOnIndex)
{
}

void PolyBlepJumpCore::Init(float, int size)
{
    blockSize = size;
    AllocateBlockBuffers(size, scratch, lastJumpPerSample, nextJumpPerSample);
}

void PolyBlepJumpCore::Reset(bool)
{
    lastJumpPhase = 0.0f;
    std::fill(scratch.begin(), scratch.end(), 0.0f);
}

void PolyBlepJumpCore::UpdateSwitches()
{
    if (IsParamChanged(kOnIndex))
    {
        isOn = mParams[kOnIndex].GetPlain() >= 0.5f;
        Reset(false);
    }
    if (IsParamChanged(kHSSlaveIndex))
    {
        hsSlave = mParams[kHSSlaveIndex].GetPlain() >= 0.5f;
        Reset(false);
    }
    if (IsParamChanged(kAAOnIndex))
        aaOn = mParams[kAAOnIndex].GetPlain() >= 0.5f;
    if (IsParamChanged(mFmOnIndex))
        fmOn = mParams[mFmOnIndex].GetPlain() >= 0.5f;
}

void PolyBlepJumpCore::TrackJumpPhases(const ProcessContext& context, uint32_t n) noexcept
{
    const float* const phaseIn = context.mInputs[0];
    const float* const incrementIn = context.mInputs[1];
    const float* const resetIn = InputOrNull(context, 2);
    const float* const timeToNextIn = InputOrNull(context, 3);
    for (uint32_t i = 0; i < n; ++i)
    {
        const float phi = phaseIn[i];
        const float delta = fmOn ? incrementIn[i] : incrementIn[0];
        const float timeToNext = timeToNextIn != nullptr ? timeToNextIn[i] : kNoDiscontinuity;
        if (resetIn != nullptr && resetIn[i] != 0.0f)
            lastJumpPhase = nextJumpPhase;
        if (timeToNext < 2.0f)
        {
            const float advance = delta * timeToNext;
            if (delta > 0.0f)
                nextJumpPhase = advance > 1.0f - phi ? advance - (1.0f - phi) : phi + advance;
            else if (delta < 0.0f)
            {
                nextJumpPhase = phi + advance;
                if (nextJumpPhase < 0.0f)
                    nextJumpPhase += 1.0f;
            }
            else
                nextJumpPhase = phi;
        }
        lastJumpPerSample[i] = lastJumpPhase;
        nextJumpPerSample[i] = nextJumpPhase;
    }
}

} // namespace Norvane::dsp
