// IGenerator: the phase engine under every cyclic modulation unit (LFOs, random and hold, the trance
// gate's and sequencers' phase generators, function generators, arpeggiators, bar reseter).
//
// Per block the generator turns its rate settings into a per-sample rate (rate buffer), advances a
// phase in [0, 1) once per sample (or once per block at control rate), and marks where each cycle
// starts (trigger buffer) and how many cycles have passed (cycle buffer). The rate is either a free
// frequency in Hz or a duration in whole notes locked to the host tempo (frequency = tempo / (240 ×
// duration)); the durations come from the sync table (straight) or the all-rates table (straight,
// dotted and triplet), longest first. Three run modes: 0 one-shot, 1 retriggered loop, 2 free
// running. A subclass appends its own parameters from index 14 and turns the per-step buffers into
// its output in Render, which Process calls at the end of every block with a context whose block
// size is the number of steps (1 at control rate).
//
// Subclass recipe: call a constructor, set mRateTypeStyle, mRateModMode, mRateModInput and
// parameter defaults, usually SetSyncTable; implement Render; extend Init, UpdateParameters and
// ResetState as needed (calling the base's).
//
// Phases and beat positions are kept in double so that long runs at low rates keep their timing;
// the phase buffer holds floats clamped to [0, LargestFloatBelowOne].
//
// Threading and real time: as UnitModule. Construction, Init and SetSyncTable allocate (not
// real-time); UpdateParameters, Process, Render and ResetState are audio-thread operations that
// neither allocate nor throw. The default sync table comes from the engine tables, which must be
// built before a generator is constructed.
#pragma once

#include "engine/dsp/UnitModule.h"
#include "engine/dsp/generators/OwnedBlockBuffers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::dsp {

class IGenerator : public UnitModule
{
public:
    /// Indices of the base parameters; subclasses continue at kNumBaseParams.
    enum BaseParam : uint32_t
    {
        kMode = 0,
        kMidiSync,
        kRateUnSynced,
        kRateSynced,
        kAllRateSynced,
        kRateSyncedType,
        kPhaseInit,
        kKbTracking,
        kKbTrackingAmount,
        kKbTrackingFreq,
        kGateIn,
        kControlRate,
        kSppHardFollow,
        kSwing,
        kNumBaseParams
    };

    /// Run modes ("Mode").
    static constexpr int32_t kModeOneShot = 0;
    static constexpr int32_t kModeRetrigger = 1;
    static constexpr int32_t kModeFree = 2;

    /// The 14 base parameters; room reserved for paramCount in all (a subclass appends the rest).
    IGenerator(std::string name, uint32_t numInputs, uint32_t numOutputs, uint32_t paramCount);
    /// The base parameters, then one plain 0..1 parameter (default 0) per name.
    IGenerator(std::string name, uint32_t numInputs, uint32_t numOutputs, const std::vector<std::string>& extraNames);
    /// The base parameters, then copies of the prepared ones.
    IGenerator(std::string name, uint32_t numInputs, uint32_t numOutputs, const std::vector<ModuleParam>& extraParams);

    void Init(float sampleRate, int blockSize) override;
    /// Forgets the transport state, then ResetState(full).
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    /// The phase engine; calls Render at the end.
    bool Process(ProcessContext& context) override;

    /// The restart: takes effect at the start of the next Process.
    virtual void ResetState(bool full);
    /// The subclass's output from the per-step buffers, for context.mNumSamples steps.
    virtual bool Render(ProcessContext& context) = 0;
    /// Recomputes the unmodulated rate from the parameters in force.
    virtual void UpdateRate();
    /// Fills the rate buffer for the full block (modulated once per block when connected).
    virtual void ComputeRateBuffer(const ProcessContext& context);

    /// Installs the straight synced durations (whole notes, longest first) and builds the all-rates
    /// table from allRatesBase, or from rates when allRatesBase is empty; "RateSynced" and
    /// "AllRateSynced" get one step per entry. Not real-time.
    void SetSyncTable(const std::vector<float>& rates, const std::vector<float>& allRatesBase = {});
    /// Dotted, straight and triplet of every entry, sorted longest first.
    static std::vector<float> BuildAllRateTable(const std::vector<float>& base);

    /// Frequency in Hz of the current rate at the block start (synced: at the host tempo).
    float GetCurrentFrequency() const noexcept;
    /// The normalised value of the rate parameter in force, for display.
    float GetRateParam() noexcept;

    const std::vector<float>& GetSyncTable() const noexcept { return mSyncTable; }
    const std::vector<float>& GetAllRateTable() const noexcept { return mAllRateTable; }
    bool IsSynced() const noexcept { return mSynced; }
    bool IsOneShotDone() const noexcept { return mOneShotDone; }
    float GetRateValue() const noexcept { return mRateValue; }

    /// Offers the five rate types (free, all, straight, triplet, dotted) instead of MIDI sync with
    /// straight/triplet/dotted. Subclasses choose in their constructors; owners that set up copies
    /// of a generator (the modulator slots) choose here. Set-up only.
    void UseFiveRateTypes() noexcept { mRateTypeStyle = 1; }

    /// The per-step buffers of the last block (valid after Init).
    const float* GetRateBuffer() const noexcept { return RateBuffer(); }
    const float* GetPhaseBuffer() const noexcept { return PhaseBuffer(); }
    const float* GetTriggerBuffer() const noexcept { return TriggerBuffer(); }
    const float* GetCycleBuffer() const noexcept { return CycleBuffer(); }

protected:
    float* RateBuffer() const noexcept { return mBuffers.Get(0); }
    float* PhaseBuffer() const noexcept { return mBuffers.Get(1); }
    float* TriggerBuffer() const noexcept { return mBuffers.Get(2); }
    float* CycleBuffer() const noexcept { return mBuffers.Get(3); }
    const std::vector<float>& ActiveTable() const noexcept { return mUseAllRateTable ? mAllRateTable : mSyncTable; }
    /// Synced duration of a plain table index of the table in force, times the rate-type factor.
    float SyncedRate(float plainIndex) const noexcept;
    /// Keyboard-tracking factor of the rate.
    float KeyTrackingFactor() noexcept;

    double mBlockPosition = 0.0;   ///< beat position (quarter notes) of the last processed step
    double mSyncPhase = 0.0;       ///< phase of the tempo-synced path
    double mFreePhase = 0.0;       ///< phase of the free path
    uint32_t mBlockSize = 1;       ///< maximum block size given to Init
    float mRateValue = 1.0f;       ///< unmodulated rate: Hz (free) or whole notes per cycle (synced)
    std::vector<float> mSyncTable; ///< straight synced durations, longest first
    OwnedBlockBuffers<4> mBuffers; ///< rate, phase, trigger and cycle buffers
    double mBeatFactor = 0.0;      ///< 1 / (60 × sample rate)
    double mBeatsPerSample = 0.0;  ///< tempo × mBeatFactor
    double mSyncOrigin = 0.0;      ///< beat position from which synced cycles are counted
    float mLastSongPosition = 0.0f;
    int32_t mMode = kModeOneShot;
    float mRateMultiplier = 1.0f;  ///< 1, 2/3 (triplet) or 1.5 (dotted)
    float mSampleRate = 1.0f;
    float mPreviousRate = 1.0f;    ///< rate of the previous step (free path)
    float mPhaseInit = 0.0f;       ///< "PhaseInit" / 360
    double mPhaseInitD = 0.0;
    double mPhaseInitComplement = 1.0;
    float mTempo = 1.0f;
    float mCycleCounter = -1.0f;   ///< cycles counted by the free and one-shot paths; -1 after a restart
    int32_t mRateModMode = 0;      ///< 2: the rate follows its modulation input once per block
    uint32_t mRateModInput = 0;    ///< input carrying the rate modulation
    std::vector<float> mAllRateTable;
    bool mUseAllRateTable = false; ///< the table in force: all-rates (true) or sync table
    uint32_t mActiveRateParam = kRateSynced;
    float mSwing = 0.5f;
    bool mSwingActive = false;
    bool mRestartPending = false;
    bool mSynced = false;
    int32_t mRateTypeStyle = 0;    ///< 0: MidiSync + straight/triplet/dotted; 1: free/all/straight/triplet/dotted
    bool mOneShotDone = false;
    bool mLastPlaying = false;
    bool mControlRate = false;
    bool mSppHardFollow = false;
    bool mInitialised = false;

private:
    static std::vector<ModuleParam> MakeParams(const std::vector<ModuleParam>& extra);
    void ConfigureSyncedParam(uint32_t index, std::size_t count);
};

} // namespace Norvane::dsp
