// The connection records of ModuleUpsamplerContainer: how a signal travels from a container input
// to a member input, from one member's output to another member's input, or from a member output
// to a container output, when the two sides run at different oversampling factors.
//
// Conversion kinds (n = ratio between the two rates):
//   1 one value per block   up and down: only the first sample is copied
//   2 audio                 up: resampler interpolation; down: resampler decimation
//   3 held control          up: each sample repeated n times; down: every n-th sample
//   4 ramped control        up: linear ramp over n steps from the previous source sample;
//                           down: every n-th sample
// At equal rates the signal is copied (or, for an input connection, passed by pointer).
//
// Buffers hold four head floats and then the samples; the float just before the first sample is
// the connected marker (1.23456 while the source is connected, else 0) that the member's
// modulation inputs test.
//
// Prepare* and SetDelay allocate (container Prepare only); the conversions and Reset run on the
// audio thread without allocating. Records are copyable (deep copies) and movable.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/resampler/Resampler.h"
#include "engine/dsp/units/DelayLineBase.h"
#include "engine/tables/ResamplerTables.h"

#include <cstdint>

namespace Norvane::dsp {

/// Empties the buffer and resizes it to m floats rounded up to a multiple of 4 (0 stays 0), all
/// zero; surplus capacity is released when it shrinks. Returns the data pointer. Allocates.
float* ResizeAlignedBuffer(uint32_t m, BlockBufferArray& buffer);

/// The coefficient sets a container's connections build their resamplers from, keyed by factor.
struct ResamplerDesignStore
{
    const FIRKernelMap* mFirKernels = nullptr;
    const IIRDesignMap* mIirDesigns = nullptr;

    /// The engine's start-up tables (null maps while they are not built).
    static ResamplerDesignStore FromEngineTables() noexcept;
};

struct Connection
{
    static constexpr int32_t kKindBlockValue = 1;
    static constexpr int32_t kKindAudio = 2;
    static constexpr int32_t kKindHeld = 3;
    static constexpr int32_t kKindRamp = 4;
    static constexpr int32_t kNoEquivalent = -1;
    /// Floats in front of a buffer's samples; the last of them is the connected marker.
    static constexpr uint32_t kHeadFloats = 4;

    Connection(int32_t kind, int32_t copyMarker, const ResamplerDesignStore* designs);
    virtual ~Connection() = default;
    Connection(const Connection&) = default;
    Connection& operator=(const Connection&) = default;
    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&&) noexcept = default;

    /// Builds the resampler for a factor from the design store (kind 2 only; design 0 IIR, 1 FIR;
    /// any other design keeps the current resampler).
    void BuildResampler(uint32_t factor, uint32_t capacity);
    /// Sets the compensation delay (0: none) and sizes its line. Prepare time.
    void SetDelay(uint32_t delay);
    /// The connection's own processing after a conversion: the compensation delay, if any.
    /// restartAllowed is true while the container is flagged as changed. Returns false when the
    /// signal passed unchanged.
    bool ApplyDelay(float* samples, uint32_t n, bool restartAllowed) noexcept
    {
        // Most connections have no delay; that is decided here, without a call.
        if (mDelay == 0 || samples == nullptr || n == 0)
            return false;
        return ApplyDelayLine(samples, n, restartAllowed);
    }
    /// ApplyDelay's work for a connection with a delay.
    bool ApplyDelayLine(float* samples, uint32_t n, bool restartAllowed) noexcept;
    /// Resampler state, ramp start and delay line back to silence.
    void ResetState() noexcept;

    /// Converts n source samples up by ratio into out (n x ratio samples).
    void ConvertUp(const float* in, float* out, uint32_t n, uint32_t ratio) noexcept;
    /// Converts n x ratio source samples down by ratio into out (n samples).
    void ConvertDown(const float* in, float* out, uint32_t n, uint32_t ratio) noexcept;

    Resampler mResampler;
    float mLastValue = 0.0f;  ///< previous source sample, start of a kind-4 ramp
    int32_t mFilterKind = Resampler::kKindIIR;
    int32_t mKind = kKindBlockValue;
    int32_t mCopyMarker = 0;
    bool mEnabled = true;
    const ResamplerDesignStore* mDesigns = nullptr;
    uint32_t mDelay = 0;
    DelayLineBase<float> mDelayLine;
    bool mRestartDelay = false;
    /// Converted together with connections of the same design in lanes (the container's
    /// Prepare sets it; such a connection's Convert* is not called on its own).
    bool mInLaneGroup = false;
};

/// A container input channel to a member input.
struct InputConnection : Connection
{
    InputConnection(uint32_t containerInput, uint32_t member, uint32_t memberInput, const ResamplerDesignStore* designs);

    /// Sizes the buffer for factor x block samples and builds the resampler when needed.
    void Prepare(uint32_t factor, uint32_t blockSize);
    float* Samples() noexcept { return mBuffer.size() > kHeadFloats ? mBuffer.data() + kHeadFloats : nullptr; }
    /// Same signal as `earlier`: the rule that lets a connection reuse an earlier one's result.
    bool IsEquivalentTo(const InputConnection& earlier) const noexcept;

    uint32_t mFactor = 0;
    uint32_t mContainerInput;
    uint32_t mMember;
    uint32_t mMemberInput;
    BlockBufferArray mBuffer;
    int32_t mEquivalent = kNoEquivalent;  ///< index of an earlier identical connection
};

/// A member output to a container output channel.
struct OutputConnection : Connection
{
    OutputConnection(uint32_t member, uint32_t memberOutput, uint32_t containerOutput, int32_t kind,
                     const ResamplerDesignStore* designs);

    void Prepare(uint32_t factor, uint32_t blockSize);
    bool IsEquivalentTo(const OutputConnection& earlier) const noexcept;

    uint32_t mFactor = 0;
    uint32_t mContainerOutput;
    uint32_t mMember;
    uint32_t mMemberOutput;
    int32_t mEquivalent = kNoEquivalent;
};

/// One member's output to another member's input.
struct InternalConnection : Connection
{
    InternalConnection(uint32_t sourceMember, uint32_t sourceOutput, uint32_t destinationMember,
                       uint32_t destinationInput, int32_t kind, const ResamplerDesignStore* designs);

    void Prepare(uint32_t sourceFactor, uint32_t destinationFactor, uint32_t blockSize);
    float* Samples() noexcept { return mBuffer.size() > kHeadFloats ? mBuffer.data() + kHeadFloats : nullptr; }
    bool IsEquivalentTo(const InternalConnection& earlier) const noexcept;
    /// Brings the source member's block (sourceFactor x block samples) to the destination rate.
    void Convert(const float* source, uint32_t blockSize) noexcept;

    uint32_t mSourceFactor = 0;
    uint32_t mDestinationFactor = 0;
    uint32_t mSourceMember;
    uint32_t mSourceOutput;
    uint32_t mDestinationMember;
    uint32_t mDestinationInput;
    BlockBufferArray mBuffer;
    int32_t mEquivalent = kNoEquivalent;
};

} // namespace Norvane::dsp
