// TolvanVCFVec<1>: the voice filter of the Tolvan voice, four voices per instance (one per lane).
//
// Around the circuit solver (TolvanVCFCore) this unit adds the parameters, the lanes, cutoff
// modulation from one selectable voice source (LFO, "Env1", "Env2"), keyboard tracking, per-lane
// dispersion of cutoff, resonance and rail, the start values of the first integrator, the two
// buffer tables and the output section: a -6 dB low shelf at 310 Hz, tanh overdrive with
// first-order antiderivative anti-aliasing and a make-up gain, and a +6 dB shelf.
//
// Output: "FiltType" 0 crossfades low-pass (Mix 0) to high-pass (Mix 1); "FiltType" 1 gives the
// band-pass node, clamped to +-15.
//
// Lanes: lane l is active in a block when audio input l is connected (not null). Inactive lanes
// still run through the solver on a copy of the first active lane's input, cutoff and resonance,
// and their outputs are copies of that lane's output.
//
// Buffer tables: the constructor looks "tables/jfetbuffer_J0.bin" and "tables/jfetbuffer_J1.bin"
// up through the resource search list (Norvane::Resources::FindFile, which logs
// "[CONF] File not found ..." when a file is absent). A missing, empty or malformed file is never
// indexed: the error is logged in "audio_engine" and that buffer becomes a straight line through
// its rest operating point (LinearBufferTable), so the filter still plays, without the buffer's
// curvature.
//
// Threading and real time: construction loads files and allocates; Init allocates the work
// buffers; Reset, UpdateParameters, Process, LaneStartValue and ResetLane are audio-thread
// operations that do not allocate, lock or throw.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/UnitModule.h"
#include "engine/dsp/oscillators/XorshiftRandom.h"
#include "engine/tolvan/filter/InterpND.h"
#include "engine/tolvan/filter/LaneConstruction.h"
#include "engine/tolvan/filter/TolvanVCFCore.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::Processor {

template <int Variant>
class TolvanVCFVec;

template <>
class TolvanVCFVec<1> : public Norvane::dsp::UnitModule, public TolvanVCFCore
{
public:
    static constexpr uint32_t kNumParams = 24;
    static constexpr uint32_t kNumInputs = 44;
    static constexpr uint32_t kNumOutputs = 4;

    enum Param : uint32_t
    {
        kCutoff = 0,          ///< "K", 8..14000 Hz
        kResonance,           ///< "Res"
        kMix,                 ///< "Mix"
        kFilterType,          ///< "FiltType"
        kModSource,           ///< "ModSource": 0 LFO, 1 "Env1", 2 "Env2", 3 none
        kModAmount,           ///< "ModAmount"
        kOverdrive,           ///< "Overdrive", dB
        kKeyboardAmount,      ///< "KeyboardAmount"
        kDispDriveTrim,       ///< "Disp_FilterDriveTrim"
        kDispCutoffAmount,    ///< "Disp_KAmt"
        kDispResonanceAmount, ///< "Disp_ResAmt"
        kDispDriveAmount,     ///< "Disp_FilterDriveAmt"
        kDispConfCutoff0 = 12,    ///< "Disp_ConfK0" .. "Disp_ConfK3"
        kDispConfResonance0 = 16, ///< "Disp_ConfRes0" .. "Disp_ConfRes3"
        kDispConfDrive0 = 20,     ///< "Disp_ConfFilterDrive0" .. "Disp_ConfFilterDrive3"
    };

    /// First input of each group of four (lane l at base + l).
    enum InputBase : uint32_t
    {
        kAudioInput = 0,
        kCutoffModInput = 4,
        kResonanceModInput = 8,
        kMixModInput = 12,
        kModAmountModInput = 16,
        kLfoInput = 20,
        kEnv1Input = 24,
        kEnv2Input = 28,
        kKeyboardAmountModInput = 32,
        kKeyTrackInput = 36,
        kOverdriveModInput = 40,
    };

    static constexpr const char* kTableJ0Name = "tables/jfetbuffer_J0.bin";
    static constexpr const char* kTableJ1Name = "tables/jfetbuffer_J1.bin";

    /// Builds the parameters, seeds the noise floor's generator, fills the start-value table and
    /// loads the two buffer tables through the resource search list.
    explicit TolvanVCFVec(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(Norvane::dsp::ProcessContext& context) override;
    /// BeginBlock, SolveBlock and EndBlock.
    bool Process(Norvane::dsp::ProcessContext& context) override;

    // A block in three parts, so that two filters can share their solver loop (RunPair).
    /// Inputs with the noise floor (FillLaneInputs; left to the caller when inputsLater), the
    /// lanes' cutoff, mix and resonance controls, the block coefficients.
    void BeginBlock(const Norvane::dsp::ProcessContext& context, bool inputsLater = false);
    /// The lane buffers: the active lanes' inputs plus the noise floor, copies of the first active
    /// lane's in the inactive lanes (nothing without active lanes).
    void FillLaneInputs(const Norvane::dsp::ProcessContext& context) noexcept;
    /// The circuit solver over the block: the lane buffers become the filter outputs.
    void SolveBlock(uint32_t n) noexcept;
    /// The output section (shelves and drive) and the outputs.
    void EndBlock(const Norvane::dsp::ProcessContext& context);
    /// SolveBlock of two filters as one eight-lane solver (TolvanVCFCore::SolvePair), with the same
    /// results; one after the other when either cannot take it.
    static void SolveBlockPair(TolvanVCFVec<1>& a, TolvanVCFVec<1>& b, uint32_t n) noexcept;
    /// What dsp::RunModule does for each of two filters, with the solver loops of both run
    /// together (SolveBlockPair): UpdateParameters of both, then, when both accept their contexts
    /// and the block lengths agree, BeginBlock of both, SolveBlockPair, EndBlock of both;
    /// otherwise Process of each filter that accepted. With AVX2 the output sections of both run
    /// inside the paired solver loop (TolvanVCFCore::SolvePairWithOutput) instead of in EndBlock,
    /// with the same results (outputs, states and lane buffers). The first-block and
    /// changed flags of each filter that ran are cleared. True when both ran. Audio thread.
    static bool RunPair(TolvanVCFVec<1>& a, Norvane::dsp::ProcessContext& contextA, TolvanVCFVec<1>& b,
                        Norvane::dsp::ProcessContext& contextB);

    /// Start value of the first integrator for a lane whose voice starts with the modulation kMod of
    /// "K" and resMod of "Res" (normalised), from the start-value table.
    float LaneStartValue(float kMod, float resMod, uint32_t lane) noexcept;
    /// The filter-lane part of a voice start: the lane's second integrator back to rest, its
    /// candidates, resonance-path state, shelf states and previous drive input cleared.
    void ResetLane(uint32_t lane) noexcept;

    /// Looks a table file up through the resource search list and loads it. False (with the error
    /// logged) when it is missing, unreadable or malformed; the table is then not valid.
    static bool LoadBufferTable(Norvane::dsp::LinInterp1D<float>& table, const std::string& relativePath);
    /// The fallback of a buffer: the straight line of slope `slope` through (restInput, restOutput)
    /// over -16..16 V, as table values (volts / scale).
    static Norvane::dsp::LinInterp1D<float> LinearBufferTable(float restInput, float restOutput, float slope, float scale);
    /// Replaces the buffer tables (tests use synthetic ones); both must be valid.
    void SetBufferTablesForTest(const Norvane::dsp::LinInterp1D<float>& j0, const Norvane::dsp::LinInterp1D<float>& j1)
    {
        SetBufferTables(j0, j1);
    }
    /// True when both buffer tables came from their files.
    bool HasBufferTablesFromFiles() const noexcept { return mTablesFromFiles; }

    /// The drive section's make-up: MakeUpGain.
    static float MakeUp(float drive) noexcept { return MakeUpGain(drive); }

    // ---- per-block state (4 lanes) ----
    uint32_t mActiveLanes[kLaneCount] = {};
    uint32_t mNumActiveLanes = 0;
    uint32_t mInactiveLanes[kLaneCount] = {};
    uint32_t mNumInactiveLanes = 0;

    float* mLaneBuffer[kLaneCount] = {};    ///< input, then filter output, then drive output
    float* mCutoffBuffer[kLaneCount] = {};  ///< integrator gain g per sample
    float* mMixBuffer[kLaneCount] = {};
    float* mDriveBuffer[kLaneCount] = {};   ///< linear drive gain per sample
    float* mMakeupBuffer[kLaneCount] = {};

    float mCutoffDispersion[kLaneCount] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mResonanceDispersion[kLaneCount] = {1.0f, 1.0f, 1.0f, 1.0f};
    alignas(16) float mResonance[kLaneCount] = {};
    LaneInt4 mModBase = MakeLaneConstant(kLfoInput);
    float mModDepth[kLaneCount] = {};
    bool mBandPass = false;
    uint32_t mRandomState = 1;

    Norvane::dsp::LinInterp2D<float> mStartValueTable;
    TolvanLowShelf mPreShelf;   ///< -6 dB at 310 Hz
    TolvanLowShelf mPostShelf;  ///< +6 dB at 310 Hz
    double mDrivePrev[kLaneCount] = {};
    std::vector<double> mDriveScratch;  ///< drive inputs and their ln cosh, one block each (Init)

    std::array<Norvane::dsp::SmootherLPF, kLaneCount> mDriveSmoother = MakeSmootherBank<Norvane::dsp::SmootherLPF>(0.01);
    std::array<Norvane::dsp::SmootherLPF, kLaneCount> mResonanceSmoother =
        MakeSmootherBank<Norvane::dsp::SmootherLPF>(0.05);
    std::array<Norvane::dsp::SmootherInterpLPF, kLaneCount> mMixSmoother =
        MakeSmootherBank<Norvane::dsp::SmootherInterpLPF>(0.05);
    bool mLaneNeedsInit[kLaneCount] = {true, true, true, true};
    bool mDriveChanged[kLaneCount] = {true, true, true, true};

private:
    static std::vector<Norvane::dsp::ModuleParam> MakeParams();
    void FillStartValueTable();
    void LoadTables();
    void RenderLaneControls(const Norvane::dsp::ProcessContext& context, uint32_t lane);
    /// The active lanes' inputs plus the noise floor into the lane buffers.
    void AddNoiseFloor(const Norvane::dsp::ProcessContext& context, uint32_t n) noexcept;
    /// The drive section of one lane; wide: the AVX2 version (the same values).
    void RenderOutputSection(uint32_t lane, uint32_t n, bool wide) noexcept;
    /// The lanes' input, gain and mix of the block interleaved for TolvanVCFCore::SolvePair, and
    /// back: the interleaved output into the lane buffers.
    /// withDrive: the drive and make-up gains too, for the output section (OutputLanes). With
    /// rawInputs (and an active lane) the input is taken from its audio inputs, before the noise
    /// floor (the first active lane's in inactive lanes), instead of the lane buffers.
    BlockLanes InterleaveLanes(uint32_t n, bool withDrive, const Norvane::dsp::ProcessContext* rawInputs = nullptr) noexcept;
    void DeinterleaveLanes(uint32_t n) noexcept;
    /// The output section's lanes and states and the noise floor's generators for
    /// TolvanVCFCore::SolvePairWithOutput.
    OutputSection OutputLanes(const Norvane::dsp::ProcessContext& context) noexcept;
    /// The lane buffers and outputs from the interleaved output of SolvePairWithOutput, as
    /// EndBlock leaves and writes them.
    void WriteOutputs(const Norvane::dsp::ProcessContext& context, uint32_t n) noexcept;
    /// True when SolveBlockPairWithOutput can run this block (AVX2, uniform tables, block length).
    static bool CanSolvePairWithOutput(const TolvanVCFVec<1>& a, const TolvanVCFVec<1>& b, uint32_t n) noexcept;
    /// After BeginBlock of both with inputsLater: the noise floor, both filters' solvers and their
    /// output sections in one loop, then the outputs (what FillLaneInputs, SolveBlockPair and
    /// EndBlock of both do).
    static void SolveBlockPairWithOutput(TolvanVCFVec<1>& a, const Norvane::dsp::ProcessContext& contextA,
                                         TolvanVCFVec<1>& b, const Norvane::dsp::ProcessContext& contextB,
                                         uint32_t n) noexcept;
    /// The noise generator's maps of n and of mNoiseHalf steps, when n changes.
    void UpdateNoiseJumps(uint32_t n) noexcept;
    /// The start value for a cutoff k (Hz, dispersion applied) and resonance r.
    float StartValueFor(float cutoffHz, float resonance) const noexcept;

    Norvane::dsp::XorshiftJump mNoiseJump;      ///< mNoiseJumpSteps steps of the noise generator
    Norvane::dsp::XorshiftJump mNoiseHalfJump;  ///< mNoiseHalf steps
    uint32_t mNoiseJumpSteps = ~0u;
    uint32_t mNoiseHalf = 0;  ///< samples of a lane drawn by the first of two generator vectors
    std::vector<float> mInterleaved;  ///< input/output, gain, mix, drive and make-up, 4 x block each (Init)
    /// Samples of the drive and make-up buffers interleaved in mInterleaved since they last changed.
    uint32_t mDriveInterleavedSamples = 0;
    Norvane::dsp::BlockBufferArray mBufferArray;
    uint32_t mBlockSize = 0;
    bool mTablesFromFiles = false;
};

} // namespace Norvane::Processor
