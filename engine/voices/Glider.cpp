#include "engine/voices/Glider.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

namespace Norvane::engine {

namespace {

std::vector<dsp::ModuleParam> MakeGliderParams()
{
    std::vector<dsp::ModuleParam> params;
    params.push_back(dsp::ModuleParam::InitNamed("On"));
    params.push_back(dsp::ModuleParam::InitNamed("Time"));
    params.push_back(dsp::ModuleParam::InitNamed("Speed"));
    params.push_back(dsp::ModuleParam::InitNamed("Quantize"));
    params.push_back(dsp::ModuleParam::InitStepped("Continuous_Tuning", 2, 0.0f, 1.0f));
    params.back().WriteNormalized(1.0f, false);
    params.push_back(dsp::ModuleParam::InitStepped("StartFromLastTarget", 2, 0.0f, 1.0f));
    return params;
}

} // namespace

template <uint32_t N, typename S>
Glider<N, S>::Glider(std::string name) : dsp::UnitModule(std::move(name), 1, 0, MakeGliderParams())
{
    std::fill(std::begin(mStartPitch), std::end(mStartPitch), -1.0f);
}

template <uint32_t N, typename S>
float Glider<N, S>::GlideTime() noexcept
{
    return std::max(GetPlainValue(kTime), kMinTime);
}

template <uint32_t N, typename S>
void Glider<N, S>::Init(float sampleRate, int blockSize)
{
    // One smoother step per block.
    const float time = GlideTime();
    for (S& smoother : mSmoothers)
    {
        smoother.mSampleRate = sampleRate;
        smoother.mStepLength = static_cast<uint32_t>(blockSize);
        smoother.mTime = time;
        smoother.UpdateCoefficients();
    }
}

template <uint32_t N, typename S>
void Glider<N, S>::Reset(bool)
{
    std::fill(std::begin(mStartPitch), std::end(mStartPitch), -1.0f);
    mLastVoice = 0;
    mHasLastVoice = false;
}

template <uint32_t N, typename S>
bool Glider<N, S>::UpdateParameters(dsp::ProcessContext&)
{
    if (IsParamChanged(kSpeed) && GetPlainValue(kSpeed) == 1.0f)
    {
        // Constant rate: 12 semitones per glide time.
        for (S& smoother : mSmoothers)
        {
            smoother.mSpan = 12.0f;
            smoother.UpdateCoefficients();
        }
    }
    if (IsParamChanged(kContinuousTuning))
        mContinuousTuning = GetPlainValue(kContinuousTuning) > 0.5f;
    return true;
}

template <uint32_t N, typename S>
bool Glider<N, S>::Process(dsp::ProcessContext& context)
{
    if (GetPlainValue(kOn) <= 0.5f)
        return true;
    for (uint64_t i = 0; i < mCount; ++i)
    {
        S& smoother = mSmoothers[i];
        if (smoother.GetCurrent() != smoother.GetTarget())
        {
            smoother.mTime = std::max(mParams[kTime].GetModulatedValue(context, 0), kMinTime);
            smoother.UpdateCoefficients();
            smoother.Next();
        }
        if (i == mLastVoice && mHasLastVoice)
        {
            // The next note starts from where the newest voice is now.
            const float pitch = GetVoicePitch(i);
            std::fill(std::begin(mStartPitch), std::end(mStartPitch), pitch);
        }
    }
    return true;
}

template <uint32_t N, typename S>
void Glider<N, S>::NoteOn(uint64_t voice, float note, const TuningClient* client, uint8_t channel) noexcept
{
    const uint8_t noteNumber = static_cast<uint8_t>(static_cast<int>(note) & 0xFF);
    if (voice < N)
        mVoiceNote[voice] = static_cast<uint16_t>(channel * 256 + noteNumber);

    const float retune = client ? client->GetRetuningSemitones(static_cast<uint8_t>(noteNumber & 0x7F), channel) : 0.0f;
    const float target = std::clamp(note + retune, 0.0f, 127.0f);

    // The first note since Reset does not glide.
    if (mStartPitch[0] == -1.0f)
        std::fill(std::begin(mStartPitch), std::end(mStartPitch), target);
    if (voice >= N)
        return;

    S& smoother = mSmoothers[voice];
    const bool fromLastTarget = GetPlainValue(kStartFromLastTarget) > 0.5f && mHasLastVoice;
    const float start = fromLastTarget ? mSmoothers[mLastVoice].GetTarget() : mStartPitch[voice];
    smoother.Reset(start);
    mLastVoice = voice;
    mHasLastVoice = true;

    smoother.SetTarget(target);
    smoother.mTime = GlideTime();
    if (GetPlainValue(kSpeed) == 0.0f)
        smoother.mSpan = std::fabs(target - start);  // constant time whatever the interval
    smoother.UpdateCoefficients();
}

template <uint32_t N, typename S>
void Glider<N, S>::Retune(uint64_t voice, const TuningClient& client) noexcept
{
    if (voice >= N)
        return;
    const uint8_t note = static_cast<uint8_t>(mVoiceNote[voice] & 0xFF);
    const uint8_t channel = static_cast<uint8_t>(mVoiceNote[voice] >> 8);
    const float target =
        std::clamp(static_cast<float>(note) + client.GetRetuningSemitones(note & 0x7F, channel), 0.0f, 127.0f);
    S& smoother = mSmoothers[voice];
    if (target == smoother.GetTarget())
        return;
    smoother.SetTarget(target);
    smoother.mTime = GlideTime();
    if (GetPlainValue(kSpeed) == 0.0f)
        smoother.mSpan = std::fabs(target - smoother.GetCurrent());  // constant time, as for a note
    smoother.UpdateCoefficients();
}

template <uint32_t N, typename S>
float Glider<N, S>::GetVoicePitch(uint64_t voice) noexcept
{
    if (voice >= N)
        return -1.0f;
    const S& smoother = mSmoothers[voice];
    if (GetPlainValue(kOn) <= 0.5f)
        return smoother.GetTarget();
    const float current = smoother.GetCurrent();
    const float target = smoother.GetTarget();
    if (GetPlainValue(kQuantize) <= 0.5f || current == target)
        return current;
    // Whole semitones, rounded towards the side the glide comes from.
    return current < target ? std::floor(current) : std::ceil(current);
}

template class Glider<8, dsp::SmootherSRL>;

} // namespace Norvane::engine
