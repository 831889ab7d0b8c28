#include "engine/voices/UpsamplerConnection.h"

#include <algorithm>
#include <cstring>

namespace Norvane::dsp {

float* ResizeAlignedBuffer(uint32_t m, BlockBufferArray& buffer)
{
    const std::size_t size = static_cast<std::size_t>(BlockSliceLength(static_cast<int>(m)));
    const std::size_t oldSize = buffer.size();
    buffer.clear();
    buffer.resize(size, 0.0f);
    if (size < oldSize && size < buffer.capacity())
        buffer.shrink_to_fit();
    return buffer.data();
}

ResamplerDesignStore ResamplerDesignStore::FromEngineTables() noexcept
{
    ResamplerDesignStore store;
    if (ResamplerFIRKernels.IsBuilt())
        store.mFirKernels = &ResamplerFIRKernels.Get();
    if (ResamplerIIRDesigns.IsBuilt())
        store.mIirDesigns = &ResamplerIIRDesigns.Get();
    return store;
}

// ---------------------------------------------------------------------------------------------

Connection::Connection(int32_t kind, int32_t copyMarker, const ResamplerDesignStore* designs)
    : mResampler(2, Resampler::kKindIIR, 0), mKind(kind), mCopyMarker(copyMarker), mDesigns(designs)
{
}

void Connection::BuildResampler(uint32_t factor, uint32_t capacity)
{
    if (mFilterKind == Resampler::kKindFIR)
    {
        const std::vector<float>* taps = nullptr;
        if (mDesigns && mDesigns->mFirKernels)
            if (const auto found = mDesigns->mFirKernels->find(static_cast<int>(factor)); found != mDesigns->mFirKernels->end())
                taps = found->second;
        Resampler resampler(factor, Resampler::kKindFIR, capacity);
        if (taps)
            resampler.ConfigureFir(*taps, factor, capacity);
        mResampler = std::move(resampler);
    }
    else if (mFilterKind == Resampler::kKindIIR)
    {
        const IIRDesign* design = nullptr;
        if (mDesigns && mDesigns->mIirDesigns)
            if (const auto found = mDesigns->mIirDesigns->find(static_cast<int>(factor)); found != mDesigns->mIirDesigns->end())
                design = found->second;
        mResampler = design ? Resampler(factor, *design) : Resampler(factor, Resampler::kKindIIR, capacity);
    }
}

void Connection::SetDelay(uint32_t delay)
{
    mDelay = delay;
    mDelayLine.Resize(delay > 0 ? static_cast<int32_t>(delay + 1) : 0);
}

bool Connection::ApplyDelayLine(float* samples, uint32_t n, bool restartAllowed) noexcept
{
    const int32_t delay = static_cast<int32_t>(mDelay);
    if (mRestartDelay && restartAllowed)
    {
        // Positions not written since the restart read as the block's first sample.
        mDelayLine.Clear();
        for (int32_t k = 0; k < delay; ++k)
            mDelayLine.Write(samples[0]);
    }
    for (uint32_t k = 0; k < n; ++k)
    {
        const float delayed = mDelayLine.SampleAt(delay);
        mDelayLine.Write(samples[k]);
        samples[k] = delayed;
    }
    return true;
}

void Connection::ResetState() noexcept
{
    mResampler.Reset();
    mLastValue = 0.0f;
    mDelayLine.Clear();
}

void Connection::ConvertUp(const float* in, float* out, uint32_t n, uint32_t ratio) noexcept
{
    if (n == 0)
        return;
    if (ratio <= 1)
    {
        std::memcpy(out, in, sizeof(float) * n);
        mLastValue = in[n - 1];
        return;
    }
    switch (mKind)
    {
    case kKindBlockValue:
        out[0] = in[0];
        break;
    case kKindAudio:
        mResampler.Upsample(in, out, n);
        break;
    case kKindRamp:
    {
        const float step = 1.0f / static_cast<float>(ratio);
        if (ratio == 2)
        {
            // The voices' case: the two weights of each step computed once, and the previous
            // source sample read from the input, so that the loop vectorises (same expression).
            const float t0 = 0.0f * step;
            const float t1 = 1.0f * step;
            const float u0 = 1.0f - t0;
            const float u1 = 1.0f - t1;
            out[0] = u0 * mLastValue + t0 * in[0];
            out[1] = u1 * mLastValue + t1 * in[0];
            for (uint32_t i = 1; i < n; ++i)
            {
                out[2 * static_cast<std::size_t>(i)] = u0 * in[i - 1] + t0 * in[i];
                out[2 * static_cast<std::size_t>(i) + 1] = u1 * in[i - 1] + t1 * in[i];
            }
            mLastValue = in[n - 1];
            break;
        }
        for (uint32_t i = 0; i < n; ++i)
        {
            const float target = in[i];
            for (uint32_t j = 0; j < ratio; ++j)
            {
                const float t = static_cast<float>(j) * step;
                out[static_cast<std::size_t>(i) * ratio + j] = (1.0f - t) * mLastValue + t * target;
            }
            mLastValue = target;
        }
        break;
    }
    default:
        for (uint32_t i = 0; i < n; ++i)
            std::fill_n(out + static_cast<std::size_t>(i) * ratio, ratio, in[i]);
        break;
    }
}

void Connection::ConvertDown(const float* in, float* out, uint32_t n, uint32_t ratio) noexcept
{
    if (n == 0)
        return;
    if (ratio <= 1)
    {
        std::memcpy(out, in, sizeof(float) * n);
        return;
    }
    switch (mKind)
    {
    case kKindBlockValue:
        out[0] = in[0];
        break;
    case kKindAudio:
        mResampler.Downsample(in, out, n);
        break;
    default:
        if (ratio == 2)
        {
            // The voices' modulation into the oscillators: a constant stride vectorises.
            for (uint32_t i = 0; i < n; ++i)
                out[i] = in[2 * static_cast<std::size_t>(i)];
            break;
        }
        for (uint32_t i = 0; i < n; ++i)
            out[i] = in[static_cast<std::size_t>(i) * ratio];
        break;
    }
}

// ---------------------------------------------------------------------------------------------

InputConnection::InputConnection(uint32_t containerInput, uint32_t member, uint32_t memberInput,
                                 const ResamplerDesignStore* designs)
    : Connection(kKindBlockValue, 1, designs), mContainerInput(containerInput), mMember(member), mMemberInput(memberInput)
{
    mBuffer.reserve(5);
}

void InputConnection::Prepare(uint32_t factor, uint32_t blockSize)
{
    SetDelay(0);
    mFactor = factor;
    mBuffer.assign(static_cast<std::size_t>(factor) * blockSize + kHeadFloats, 0.0f);
    if (factor > 1 && mKind == kKindAudio)
        BuildResampler(factor, factor * blockSize);
    mEquivalent = kNoEquivalent;
}

bool InputConnection::IsEquivalentTo(const InputConnection& earlier) const noexcept
{
    return mFilterKind == earlier.mFilterKind && mKind == earlier.mKind && mDelay == earlier.mDelay &&
           mRestartDelay == earlier.mRestartDelay && mContainerInput == earlier.mContainerInput &&
           mFactor == earlier.mFactor && (mCopyMarker == 0 || mCopyMarker == earlier.mCopyMarker);
}

// ---------------------------------------------------------------------------------------------

OutputConnection::OutputConnection(uint32_t member, uint32_t memberOutput, uint32_t containerOutput, int32_t kind,
                                   const ResamplerDesignStore* designs)
    : Connection(kind, 0, designs), mContainerOutput(containerOutput), mMember(member), mMemberOutput(memberOutput)
{
}

void OutputConnection::Prepare(uint32_t factor, uint32_t blockSize)
{
    SetDelay(0);
    mFactor = factor;
    if (factor > 1 && mKind == kKindAudio)
        BuildResampler(factor, factor * blockSize);
    mEquivalent = kNoEquivalent;
}

bool OutputConnection::IsEquivalentTo(const OutputConnection& earlier) const noexcept
{
    return mFilterKind == earlier.mFilterKind && mKind == earlier.mKind && mDelay == earlier.mDelay &&
           mRestartDelay == earlier.mRestartDelay && mMember == earlier.mMember &&
           mMemberOutput == earlier.mMemberOutput;
}

// ---------------------------------------------------------------------------------------------

InternalConnection::InternalConnection(uint32_t sourceMember, uint32_t sourceOutput, uint32_t destinationMember,
                                       uint32_t destinationInput, int32_t kind, const ResamplerDesignStore* designs)
    : Connection(kind, 0, designs),
      mSourceMember(sourceMember),
      mSourceOutput(sourceOutput),
      mDestinationMember(destinationMember),
      mDestinationInput(destinationInput)
{
    mBuffer.reserve(5);
}

void InternalConnection::Prepare(uint32_t sourceFactor, uint32_t destinationFactor, uint32_t blockSize)
{
    SetDelay(0);
    mSourceFactor = sourceFactor;
    mDestinationFactor = destinationFactor;
    const uint32_t ratio = destinationFactor < sourceFactor ? sourceFactor / destinationFactor
                                                            : destinationFactor / std::max<uint32_t>(sourceFactor, 1);
    mBuffer.assign(static_cast<std::size_t>(destinationFactor) * blockSize + kHeadFloats, 0.0f);
    if (ratio > 1 && mKind == kKindAudio)
        BuildResampler(ratio, blockSize * ratio);
    mEquivalent = kNoEquivalent;
}

bool InternalConnection::IsEquivalentTo(const InternalConnection& earlier) const noexcept
{
    return mFilterKind == earlier.mFilterKind && mKind == earlier.mKind && mDelay == earlier.mDelay &&
           mRestartDelay == earlier.mRestartDelay && mSourceMember == earlier.mSourceMember &&
           mSourceOutput == earlier.mSourceOutput && mDestinationFactor == earlier.mDestinationFactor;
}

void InternalConnection::Convert(const float* source, uint32_t blockSize) noexcept
{
    float* out = Samples();
    if (out == nullptr || source == nullptr)
        return;
    if (mSourceFactor > mDestinationFactor)
        ConvertDown(source, out, mDestinationFactor * blockSize, mSourceFactor / mDestinationFactor);
    else
        ConvertUp(source, out, mSourceFactor * blockSize, mDestinationFactor / std::max<uint32_t>(mSourceFactor, 1));
}

} // namespace Norvane::dsp
