// FunctionGenerator<72, 1>: plays a user-drawn breakpoint function of up to 72 points once or in a
// loop, driven by the generator base's phase: the phase in [0, 1) is the position on the curve, the
// value is scaled ("Scale", modulated by input 1), optionally made bipolar and slew-limited
// ("Smooth" × 0.3 s for a full-scale step). Rate modulation is read once per block from input 0.
//
// Parameters (387): the 14 generator base parameters, the 366 of the point block (FunctionHelper,
// from index 14), then "CntrlSrc", "OutputValue", "Smooth", "Destination", "Amount", "GateOut" and
// "ConfResetToLastAfterOneIsFinished". After a finished one-shot with that switch on the generator
// holds the "LastActivePointIndex" point. It writes "FeedbackNextPoint",
// "FeedbackPositionInSegment" and "OutputValue" and tells its parameter listeners (index, normalised
// value) whenever one of them changes; "GateOut" is 0 in a block where a cycle starts or after a
// finished one-shot, else 1.
//
// The points arrive as a data blob (SetPointData) and a new generator outputs 0.
//
// Threading and real time: as IGenerator. AddListener allocates (set-up).
#pragma once

#include "engine/dsp/SmootherSRL.h"
#include "engine/dsp/generators/IGenerator.h"
#include "engine/voices/modulation/FunctionHelper.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::dsp {

/// Told (index, normalised value) when a generator writes one of its feedback parameters.
class ParameterListener
{
public:
    virtual ~ParameterListener() = default;
    virtual void OnParameterChanged(uint32_t index, float normalizedValue) = 0;
};

template <uint32_t N, uint32_t Channels>
class FunctionGenerator;

template <>
class FunctionGenerator<72, 1> : public IGenerator, public FunctionHelper<72, FunctionGenerator<72, 1>, 14, 1>
{
public:
    using Helper = FunctionHelper<72, FunctionGenerator<72, 1>, 14, 1>;
    static constexpr uint32_t kPointBlock = kNumBaseParams;
    enum Param : uint32_t
    {
        kFirstPointParam = kPointBlock,
        kCntrlSrc = kPointBlock + Helper::kNumPointParams,
        kOutputValue,
        kSmooth,
        kDestination,
        kAmount,
        kGateOut,
        kConfResetToLastAfterOneIsFinished,
    };
    static constexpr uint32_t kNumParams = kConfResetToLastAfterOneIsFinished + 1;
    /// Flat index of a point-block parameter.
    static constexpr uint32_t PointParam(uint32_t local) noexcept { return kPointBlock + local; }

    /// 2 inputs (rate, scale modulation), 1 output. Needs the engine tables.
    explicit FunctionGenerator(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    void ResetState(bool full) override;
    bool Render(ProcessContext& context) override;

    /// Writes a feedback parameter's plain value and tells the listeners when it changed.
    void WriteFeedbackParam(uint32_t index, float plain) noexcept;
    /// Writes "OutputValue": the last output clamped to [-1, 1].
    void PublishOutputValue() noexcept;

    void AddListener(ParameterListener* listener);
    void RemoveListener(ParameterListener* listener);

    float GetLastOutput() const noexcept { return mLastOutput; }

protected:
    /// The slew limiter's step: v limited to within its largest step of the last output.
    float Slew(float v) noexcept;
    void ConfigureSlewStep() noexcept;

    float mLastOutput = 0.0f;
    SmootherSRL mSlew; ///< its largest step bounds the output's change per step
    std::vector<ParameterListener*> mListeners;
};

} // namespace Norvane::dsp
