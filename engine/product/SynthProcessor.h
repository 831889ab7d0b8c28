// SynthProcessor: the generic synthesizer processor, root of the engine's module tree.
//
// It sits on ConstructionHelper (the top container with its members, the host control parameters
// and the tuning client) and adds what every synthesizer product of the engine needs around the
// tree: the master volume ("Synth_Master_Volume", -60 .. 0 dB, applied to the first two output
// channels after the product has rendered the block, smoothed over 5 ms), the output level meter
// (its readings leave as "VU_LevelLeft" and "VU_LevelRight"), the "Panic" and "PresetLoading"
// controls, the tuning client's status ("MTS_HasMaster"), and the two output-packet queues through
// which the engine reports parameter values and data blocks to the host side.
//
// The product processor derives from it, supplies InitProduct, ResetProduct, ProcessProduct and
// UpdateProductParameters, and may override OnPanic, OnPresetLoading, SetParameterData,
// GetParameterData and GetLatency (the adapter's contract). Its own additional parameters follow
// the 65 host control parameters, in the order given to the constructor.
//
// Rules:
//   - "Panic" written at 0.5 or more hard-resets the whole tree every time, then OnPanic;
//   - "PresetLoading": while at 0.5 or more the value queue refuses pushes and metering stops;
//     every write below 0.5 soft-resets the whole tree and marks that a preset was loaded once;
//     OnPresetLoading follows every write;
//   - the meter runs only when the block is not offline, no preset is loading, a preset was loaded
//     once and "GUI Visible" is at 0.5 or more;
//   - "MTS_HasMaster" is rewritten before every block (so a host's write does not survive).
//
// Threading and real time: construction, Prepare (Init) and destruction are set-up calls; the
// value operations, UpdateParameters and Process run on the processing thread, allocate nothing
// and never throw. Nothing is locked: the host serialises all calls.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ModuleParam.h"
#include "engine/dsp/ProcessContext.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/effects/section/DigitalPPMN.h"
#include "engine/product/ConstructionHelper.h"
#include "processorsdk/tools/OutputPacketManager.h"
#include "processorsdk/tools/ParameterDataBlock.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace Norvane::Processor {

/// Multiplies the first two channels (null channels are skipped) by the master gain over n samples:
/// a settled gain of exactly 1 leaves them untouched, a settled 0 clears them, another settled gain
/// scales them, and a moving gain is rendered per sample into gainBuffer (bufferSize floats, a
/// multiple of 4) and applied sample by sample. Audio thread.
void ApplyMasterGain(dsp::SmootherLPF& gain, float* gainBuffer, uint32_t bufferSize, float* const* channels,
                     uint32_t numChannels, uint32_t n) noexcept;

/// dB to linear gain as the master volume uses it: 10^(dB x 0.05).
inline float MasterVolumeGain(float db) noexcept
{
    return std::pow(10.0f, db * 0.05f);
}

template <uint32_t ValueQueueCapacity, uint32_t DataQueueCapacity, int Variant, typename... Members>
class SynthProcessor : public details::ConstructionHelper<ValueQueueCapacity, DataQueueCapacity, Variant, Members...>
{
public:
    using Helper = details::ConstructionHelper<ValueQueueCapacity, DataQueueCapacity, Variant, Members...>;
    using Container = typename Helper::Container;
    using ValueQueue = OutputPacketManager<ParameterValuePacket, ValueQueueCapacity>;
    using DataQueue = OutputPacketManager<ParameterDataPacket, DataQueueCapacity>;
    using LevelMeter = dsp::DigitalPPMN<2>;
    using Helper::HostControlId;
    using Helper::kFirstAdditionalId;
    using Helper::kFirstProductId;

    static constexpr double kMasterGainSeconds = 0.005;

    /// productParams: the product's additional parameters (ids from kFirstProductId on);
    /// memberArgs: one tuple of constructor arguments per member module, in member order.
    template <typename... MemberArgTuples>
    SynthProcessor(std::vector<dsp::ModuleParam> productParams, std::piecewise_construct_t piecewise,
                   MemberArgTuples&&... memberArgs)
        : Helper(piecewise, std::forward<MemberArgTuples>(memberArgs)...), mMeter("DigitalPPM")
    {
        mValueQueue.SetRefusalFlag(&mPresetLoading);
        mMasterGain.mTime = kMasterGainSeconds;
        mMasterGain.mStepLength = 1;
        mMasterGain.mSampleRate = 0.0;
        this->ReserveAdditionalParameters(this->GetNumAdditionalParams() + productParams.size());
        for (dsp::ModuleParam& param : productParams)
            this->AddAdditionalParameter(std::move(param));
    }

    /// The tuning client is deregistered and freed before the meter and the tree go.
    ~SynthProcessor() override { this->mTuningClient.reset(); }

    // ----- tree-wide operations ----------------------------------------------------------------

    /// The container's store and forwarding, then the "Panic" and "PresetLoading" reactions.
    bool SetNormalizedValue(uint32_t id, float value) override
    {
        Container::SetNormalizedValue(id, value);
        if (id == HostControlId(kPanic))
        {
            if (value >= 0.5f)
            {
                this->ResetModule(true);
                OnPanic();
            }
        }
        else if (id == HostControlId(kPresetLoading))
        {
            mPresetLoading = this->GetAdditionalParam(kPresetLoading).GetNormalized() >= 0.5f;
            if (!mPresetLoading)
            {
                this->ResetModule(false);
                mPresetLoadedOnce = true;
            }
            OnPresetLoading(mPresetLoading);
        }
        return true;
    }

    /// Master gain smoother, gain buffer and meter for the new rate and block size; then the product.
    void Init(float sampleRate, int blockSize) override
    {
        mMasterGain.mStepLength = 1;
        mMasterGain.mSampleRate = sampleRate;
        mMasterGain.UpdateCoefficients();

        const uint32_t block = blockSize > 0 ? static_cast<uint32_t>(blockSize) : 1u;
        mGainBuffer.resize(((block - 1) & ~3u) + 4);
        mGainBuffer.shrink_to_fit();
        mGainBufferData = mGainBuffer.data();

        mMeter.Prepare(sampleRate, blockSize);
        mMeter.SetAllChanged(true);

        InitProduct(sampleRate, blockSize);
    }

    /// The master gain jumps to "Synth_Master_Volume"; the meter is cleared; then the product.
    void Reset(bool hard) override
    {
        mMasterGain.Reset(MasterVolumeGain(this->GetAdditionalParam(kSynthMasterVolume).GetPlain()));
        mMeter.ResetModule(hard);
        if (hard)
            mMeter.SetAllChanged(true);
        ResetProduct(hard);
    }

    bool UpdateParameters(dsp::ProcessContext& context) override
    {
        if (this->IsAdditionalParamChanged(kGuiVisible))
            mGuiVisible = this->GetAdditionalParam(kGuiVisible).GetNormalized() >= 0.5f;
        if (this->IsAdditionalParamChanged(kSynthMasterVolume))
            mMasterGain.SetTarget(MasterVolumeGain(this->GetAdditionalParam(kSynthMasterVolume).GetPlain()));
        if (const MtsEspClient* client = this->GetTuningClient())
            Helper::SetNormalizedQuietly(this->GetAdditionalParam(kMtsHasMaster), client->HasMaster() ? 1.0f : 0.0f);
        return UpdateProductParameters(context);
    }

    bool Process(dsp::ProcessContext& context) override
    {
        const bool result = ProcessProduct(context);
        ApplyMasterGain(mMasterGain, mGainBufferData, static_cast<uint32_t>(mGainBuffer.size()), context.mOutputs,
                        context.mNumOutputs, context.mNumSamples);
        if (context.mOffline != 1 && !mPresetLoading && mPresetLoadedOnce && mGuiVisible)
            RunMeter(context);
        return result;
    }

    // ----- what the product supplies -----------------------------------------------------------

    virtual void InitProduct(float sampleRate, int blockSize) = 0;
    virtual void ResetProduct(bool hard) = 0;
    /// Renders the block into the context's outputs; its result is Process's result.
    virtual bool ProcessProduct(dsp::ProcessContext& context) = 0;
    /// Applies the product's changed parameters; its result is UpdateParameters's result.
    virtual bool UpdateProductParameters(dsp::ProcessContext& context) = 0;
    virtual void OnPanic() {}
    virtual void OnPresetLoading(bool /*loading*/) {}
    /// A data block from the editor for a tree parameter id; false when refused.
    virtual bool SetParameterData(uint32_t /*id*/, const void* /*data*/, uint32_t* /*size*/) { return false; }
    /// Samples of latency the product adds.
    virtual uint32_t GetLatency() { return 0; }
    /// The data block of a data parameter ({0, null} for a value parameter).
    virtual ParameterDataBlock GetParameterData(uint32_t /*id*/) { return {}; }

    // ----- adapter and product access ----------------------------------------------------------

    ValueQueue& GetOutputValueQueue() noexcept { return mValueQueue; }
    DataQueue& GetOutputDataQueue() noexcept { return mDataQueue; }
    bool IsPresetLoading() const noexcept { return mPresetLoading; }
    bool WasPresetLoadedOnce() const noexcept { return mPresetLoadedOnce; }
    bool IsGuiVisible() const noexcept { return mGuiVisible; }
    const dsp::SmootherLPF& GetMasterGain() const noexcept { return mMasterGain; }
    LevelMeter& GetLevelMeter() noexcept { return mMeter; }

private:
    /// The meter reads the block's outputs; its two readings become the VU parameters.
    void RunMeter(const dsp::ProcessContext& context) noexcept
    {
        dsp::ProcessContext meterContext = context;
        meterContext.mInputs = context.mOutputs;
        meterContext.mNumInputs = context.mNumOutputs;
        meterContext.mOutputs = nullptr;
        meterContext.mNumOutputs = 0;
        dsp::RunModule(mMeter, meterContext);
        Helper::SetNormalizedQuietly(this->GetAdditionalParam(kVuLevelLeft), mMeter.GetNormalizedValue(0));
        Helper::SetNormalizedQuietly(this->GetAdditionalParam(kVuLevelRight), mMeter.GetNormalizedValue(1));
    }

    bool mPresetLoadedOnce = false;
    bool mPresetLoading = false;
    bool mGuiVisible = false;
    ValueQueue mValueQueue;
    DataQueue mDataQueue;
    dsp::SmootherLPF mMasterGain;
    float* mGainBufferData = nullptr;
    dsp::BlockBufferArray mGainBuffer;  ///< 16-byte aligned
    LevelMeter mMeter;
};

} // namespace Norvane::Processor
