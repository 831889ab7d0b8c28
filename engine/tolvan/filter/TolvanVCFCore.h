// TolvanVCFCore: the circuit solver of the Tolvan voice filter, four voices at once.
//
// The model is a two-integrator state-variable filter built from components:
//   - each integrator is a transconductor with a tanh-like characteristic T(z) feeding a
//     trapezoidal integrator (state s1, s2);
//   - both integrator outputs pass through JFET source-follower buffers, described by the transfer
//     tables J0 (second integrator, output scaled by 31500) and J1 (first integrator, scaled by
//     200000);
//   - the resonance path is a 50 kOhm potentiometer (Ra = 50000 rho, Rb = 50000 (1 - rho)) with a
//     pair of 1N4148 diodes whose exponential law is solved in closed form with the Wright omega
//     function (state S, diode current W);
//   - the second integrator soft-limits against a supply rail a = 12.3 + rail offset.
// Each sample is solved implicitly on one loop variable, the second integrator's output y2: two
// evaluations of the residual R(v) = y2(v) - v at the current and the previous s2, then at most one
// secant step.
//
// Lane l of every 4-float field belongs to voice lane l; all arithmetic is single precision. The
// owning filter (TolvanVCFVec<1>) sets the sample-rate constants with InitCore, the block
// coefficients with UpdateBlockCoefficients once per block, and calls Step for every sample; the
// nodes hp, lp and bp of the step are then in mHighNode, mLowNode and mBandNode.
//
// Real time: everything but SetBufferTables is allocation-free and never throws. Audio thread only.
#pragma once

#include "engine/tolvan/filter/InterpND.h"

#include <cstdint>
#include <vector>

#include <xmmintrin.h>

namespace Norvane::Processor {

struct TolvanLowShelf;

class TolvanVCFCore
{
public:
    static constexpr int kLanes = 4;
    static constexpr float kRestIntegrator2 = -0.68211f;      ///< s2 of a lane at rest
    static constexpr float kRestIntegrator2Prev = -0.68201f;  ///< previous s2 of a lane at rest
    static constexpr float kRailLevel = 12.3f;                ///< supply rail before the lane's offset
    static constexpr float kRailSlope = 0.838f;               ///< 1 / volts of the rail's knee

    /// Takes the two buffer tables (copies them) and caches their input domains. The tables must be
    /// usable (LinInterp1D::IsValid); the owner substitutes a fallback otherwise.
    void SetBufferTables(const Norvane::dsp::LinInterp1D<float>& j0, const Norvane::dsp::LinInterp1D<float>& j1);

    /// Sample-rate constants and the buffer scales.
    void InitCore(float sampleRate) noexcept;
    /// s2 = -0.68211, previous s2 = -0.68201, candidates, W and S cleared, in every lane; s1 is kept.
    void ResetCore() noexcept;
    /// The same for one lane (a voice start).
    void ResetCoreLane(int lane) noexcept;

    /// Ra, Rb, the integrator coefficient G, the resonance-path coefficients, the diode's log drive
    /// L and the rail terms, from each lane's resonance (clamped to [1e-4, 0.999]) and rail offset.
    void UpdateBlockCoefficients(const float* resonance) noexcept;

    /// One sample for all four lanes: input x and integrator gain g per lane.
    void Step(const float* x, const float* g) noexcept;

    /// The residual R(v) = y2 - v of the estimate v of the second integrator's output, per lane;
    /// leaves the nodes, W and the integrator candidates of this evaluation.
    void Residual(const float* x, const float* v, float* residual) noexcept;
    /// F, the resonance path's current into the high-pass node for the band node bp; leaves W.
    void ResonanceFeedback(const float* bandNode, float* feedback) noexcept;

    // The same three operations on the four lanes as one SSE2 vector (the pointer forms above call
    // these). StepV takes its gains from mGain.
    void StepV(__m128 x) noexcept;

    /// One block of a core's four lanes for SolvePair, interleaved: sample i of lane l at [4 i + l].
    struct BlockLanes
    {
        const float* mInput = nullptr;  ///< x
        const float* mGain = nullptr;   ///< g
        const float* mMix = nullptr;    ///< share of the high-pass node in the output
        float* mOutput = nullptr;       ///< mix hp + (1 - mix) lp, or bp when mBandPass; may be mInput
        bool mBandPass = false;
    };
    /// The output section of a core's owner for SolvePairWithOutput: per lane a low shelf, the
    /// drive with its make-up gain and a second low shelf, on the solver's output. Interleaved
    /// like BlockLanes.
    struct OutputSection
    {
        TolvanLowShelf* mPreShelf = nullptr;
        TolvanLowShelf* mPostShelf = nullptr;
        double* mDrivePrevious = nullptr;  ///< the drive's previous input, four lanes
        const float* mDrive = nullptr;     ///< linear drive gain
        const float* mMakeUp = nullptr;    ///< make-up gain after the drive
        /// Lanes (bit l for lane l) whose pre-shelf and drive state moves.
        uint32_t mActiveLanes = 0;
        /// Lanes whose post-shelf state moves (those with an output).
        uint32_t mWrittenLanes = 0;
        /// The noise floor added to the input in the loop: lanes (bits) that take it, each lane's
        /// generator state before the block, and the lane whose final state goes back into
        /// *mNoiseGenerator.
        uint32_t mNoiseLanes = 0;
        uint32_t mNoiseStart[4] = {};
        uint32_t mNoiseLastLane = 0;
        uint32_t* mNoiseGenerator = nullptr;
    };
    /// True when SolvePair can take this core: both buffer tables lie on a uniform grid.
    bool CanSolvePaired() const noexcept { return !mUniformJ0.mQuads.empty() && !mUniformJ1.mQuads.empty(); }
    /// n samples of two cores solved together as eight lanes (AVX2 when UseAvx2(), else two SSE2
    /// halves side by side). Every lane gets exactly the floats, and each core exactly the state
    /// (nodes, candidates, remembered lookup, evaluation count), that n calls of StepV on that core
    /// alone would give; the output of sample i is written after its input is read. Both cores
    /// must satisfy CanSolvePaired.
    static void SolvePair(TolvanVCFCore& a, const BlockLanes& lanesA, TolvanVCFCore& b, const BlockLanes& lanesB,
                          uint32_t n) noexcept;
    /// SolvePair with each core's output section run in the same loop, sample by sample on the
    /// eight lanes, and the noise floor added to the inputs in the lanes that take it (x + 0.001
    /// (s / 2^31 - 1) for each step s of the lane's xorshift generator): mOutput receives
    /// post-shelf(make-up x drive(pre-shelf(solver output))), the
    /// shelf states and previous drive inputs move as the owner's block-wise output section moves
    /// them (in active, respectively written, lanes only), with the same floats. AVX2 only: without
    /// it nothing runs (cores and sections untouched) and the result is false.
    static bool SolvePairWithOutput(TolvanVCFCore& a, const BlockLanes& lanesA, const OutputSection& sectionA,
                                    TolvanVCFCore& b, const BlockLanes& lanesB, const OutputSection& sectionB,
                                    uint32_t n) noexcept;
    __m128 ResidualV(__m128 x, __m128 v) noexcept;
    __m128 ResonanceFeedbackV(__m128 bandNode) noexcept;

    /// T(z): clamp(z (27 + z^2) / (27 + 9 z^2), -1, 1), a rational tanh.
    static float Transconductance(float z) noexcept
    {
        const float z2 = z * z;
        const float y = z * (27.0f + z2) / (27.0f + 9.0f * z2);
        return y < -1.0f ? -1.0f : (y > 1.0f ? 1.0f : y);
    }
    /// The Wright omega function w (w + ln w = h), in three pieces.
    static float WrightOmega(float h) noexcept;
    /// Rail(u, a) = (u - a) / (1 - e^(0.838 (u - a))) + a / (1 - e^(-0.838 a)); railTop is the
    /// second term. Near u = a, where the first term is 0/0, its series -1/0.838 + d/2 - 0.838 d^2/12
    /// (d = u - a) is used, so the limit a / (1 - e^(-0.838 a)) - 1/0.838 is taken at u = a.
    static float Rail(float u, float a, float railTop) noexcept;

    // ---- solver state ----
    alignas(16) float mIntegrator1[kLanes] = {};      ///< s1
    alignas(16) float mIntegrator2[kLanes] = {kRestIntegrator2, kRestIntegrator2, kRestIntegrator2, kRestIntegrator2};
    alignas(16) float mIntegrator2Prev[kLanes] = {kRestIntegrator2Prev, kRestIntegrator2Prev, kRestIntegrator2Prev,
                                                 kRestIntegrator2Prev};
    alignas(16) float mIntegrator1Next[kLanes] = {};  ///< s1 candidate of the last residual
    alignas(16) float mIntegrator2Next[kLanes] = {};  ///< s2 candidate of the last residual
    alignas(16) float mHighNode[kLanes] = {};
    alignas(16) float mLowNode[kLanes] = {};
    alignas(16) float mBandNode[kLanes] = {};         ///< clamped to [-15, 15]
    alignas(16) float mGain[kLanes] = {};             ///< g of the current sample
    alignas(16) float mFeedbackState[kLanes] = {};    ///< S
    alignas(16) float mFeedbackCurrent[kLanes] = {};  ///< W
    alignas(16) float mRailOffset[kLanes] = {};       ///< written by the filter from the dispersion
    /// The last step's x1 per lane and its J0 buffer output in volts: the next step's x0 is
    /// normally that x1, so its lookup is taken from here when all four bit patterns match.
    /// Valid only after a step with the current tables and scales (SetBufferTables and InitCore
    /// clear it).
    alignas(16) float mFollowerEstimate[kLanes] = {};
    alignas(16) float mFollowerValue[kLanes] = {};
    bool mFollowerValid = false;

    // ---- sample-rate constants (InitCore) ----
    float mSampleRate = 0.0f;
    float mInvSampleRate = 0.0f;
    float mKs = 0.0f;        ///< 2 x 0.01089 s x fs (33 kOhm x 330 nF, bilinear)
    float mOnePlusKs = 1.0f;
    float mC = 1.0f;         ///< 1 / (1 + Ks)
    alignas(16) float mBufferScale0[kLanes] = {};  ///< 31500: J0 values to volts
    alignas(16) float mBufferScale1[kLanes] = {};  ///< 200000: J1 values to volts

    // ---- block coefficients (UpdateBlockCoefficients) ----
    alignas(16) float mRa[kLanes] = {};
    alignas(16) float mRb[kLanes] = {};
    alignas(16) float mCoeffG[kLanes] = {};
    alignas(16) float mCoeffS[kLanes] = {};
    alignas(16) float mCoeffW[kLanes] = {};
    alignas(16) float mCoeffFS[kLanes] = {};
    alignas(16) float mCoeffFW[kLanes] = {};
    alignas(16) float mCoeffP[kLanes] = {};
    alignas(16) float mCoeffD[kLanes] = {};
    alignas(16) float mCoeffQ[kLanes] = {};
    alignas(16) float mLogDrive[kLanes] = {};          ///< L
    alignas(16) float mFeedbackInputCoeff[kLanes] = {};    ///< factor of bp in P (Aa / bp)
    alignas(16) float mFeedbackCurrentCoeff[kLanes] = {};  ///< factor of bp x 1e5 in E
    alignas(16) float mStateInputCoeff[kLanes] = {};       ///< factor of bp in the S update (A2 / bp)
    alignas(16) float mRailTop[kLanes] = {};               ///< a / (1 - e^(-0.838 a))
    alignas(16) float mRailA[kLanes] = {};                 ///< a = 12.3 + rail offset

    // ---- buffer tables ----
    Norvane::dsp::LinInterp1D<float> mTableJ0;
    Norvane::dsp::LinInterp1D<float> mTableJ1;
    float mJ0Low = 0.0f, mJ0High = 0.0f, mJ1Low = 0.0f, mJ1High = 0.0f;

    /// A buffer table resampled on one uniform grid (the finest spacing of its segments), as quads
    /// (grid point, value there, difference to the next value, 0): the same broken line, looked up
    /// with one multiplication and no search. Empty when the table cannot be resampled that way
    /// (a segment's points off the fine grid, or too many points); the lookups then use the table.
    struct UniformTable
    {
        std::vector<float> mQuads;
        float mLowest = 0.0f;     ///< first grid point
        float mInvStep = 0.0f;    ///< 1 / fine spacing
        float mLastCell = 0.0f;   ///< index of the last cell, as a float
        /// Resamples `table`; false (and empty) when it does not fit.
        bool Build(const Norvane::dsp::LinInterp1D<float>& table);
    };
    UniformTable mUniformJ0;
    UniformTable mUniformJ1;

    /// Residual evaluations made so far (a diagnostic the tests read).
    uint64_t mResidualEvaluations = 0;
};

/// The make-up gain after the drive: 10^(P(20 log10 x) / 20) with the quartic
/// P(d) = -1.5121063e-5 d^4 - 6.6147064e-4 d^3 + 0.012195489 d^2 - 0.11237472 d + 10.071454.
float MakeUpGain(float drive) noexcept;

/// Low-shelf biquad of the audio-EQ cookbook with its 2 sqrt(A) alpha term fixed at
/// 2.5 sqrt(A) sin(w0) (Q = 0.4), in transposed direct form II with two states per lane.
struct TolvanLowShelf
{
    /// Coefficients at centre frequencyHz and gainDb for the sample rate, normalised by a0.
    void SetUp(float sampleRate, float frequencyHz, float gainDb) noexcept;
    void Reset() noexcept;
    void ResetLane(int lane) noexcept;
    /// Filters n samples of lane `lane`; out may equal in.
    void Process(int lane, const float* in, float* out, uint32_t n) noexcept;
    /// Filters n samples of the four lanes in place (buffers[l] for lane l), the four lanes as one
    /// vector; the states of lanes whose `active` flag is false stay as they are (their buffers
    /// are filtered all the same).
    void ProcessLanes(float* const* buffers, const bool* active, uint32_t n) noexcept;

    float mB0 = 1.0f, mB1 = 0.0f, mB2 = 0.0f, mA1 = 0.0f, mA2 = 0.0f;
    float mRadiansPerHz = 0.0f;  ///< 2 pi / sample rate
    alignas(16) float mState1[TolvanVCFCore::kLanes] = {};
    alignas(16) float mState2[TolvanVCFCore::kLanes] = {};
};

} // namespace Norvane::Processor
