#include "engine/dsp/generators/IGenerator.h"

#include "engine/dsp/generators/FreePhaseRun.h"

#include "engine/tables/DspConstants.h"
#include "engine/tables/TempoSyncTables.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Norvane::dsp {

namespace {

constexpr int32_t kLinearKind = 1;
constexpr float kDegreesToCycles = 0.0027777778f; // 1/360
constexpr float kWholeNotesToHz = 0.004166667f;   // 1/240: whole notes per minute to Hz
constexpr double kJustBelowCycle = 0.999999;      // where a finished one-shot holds, below phaseInit + 1
constexpr float kMiddleCInverse = 0.003822256f;   // 1 / 261.6256 Hz

// frac(y) = y - trunc(y), truncating towards zero.
inline double Frac(double y) noexcept
{
    return y - std::trunc(y);
}

// Swing warp of a cycle position u: the first cycle of each pair takes span of the two cycles'
// time (0.5 / 1 .. 0.75 / 1.5), the second the rest.
inline double WarpForSwing(double u, double span) noexcept
{
    const double pairPosition = 2.0 * Frac(u * 0.5);
    const double warped = pairPosition < span ? pairPosition / span : (pairPosition - span) / (2.0 - span) + 1.0;
    return (u - pairPosition) + warped;
}

} // namespace

std::vector<ModuleParam> IGenerator::MakeParams(const std::vector<ModuleParam>& extra)
{
    std::vector<ModuleParam> params;
    params.reserve(kNumBaseParams + extra.size());
    const std::vector<float>& syncTable = GeneratorSyncRates;
    const auto syncCount = static_cast<uint32_t>(syncTable.size());
    params.push_back(ModuleParam::InitStepped("Mode", 3, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitNamed("MidiSync"));
    params.push_back(ModuleParam::InitNamed("RateUnSynced"));
    params.push_back(ModuleParam::InitStepped("RateSynced", syncCount, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("AllRateSynced", syncCount * 3, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("RateSyncedType", 3, 0.0f, 1.0f));
    params.emplace_back("PhaseInit", kLinearKind, 0.0f, 360.0f, 0.0f);
    params.push_back(ModuleParam::InitNamed("KbTracking"));
    params.push_back(ModuleParam::InitNamed("KbTrackingAmount"));
    params.emplace_back("KbTrackingFreq", kLinearKind, 1.0f, 40000.0f, 0.0f);
    params.push_back(ModuleParam::InitNamed("GateIn"));
    params.push_back(ModuleParam::InitNamed("ControlRate"));
    params.push_back(ModuleParam::InitNamed("SppHardFollow"));
    params.emplace_back("Swing", kLinearKind, 50.0f, 75.0f, 0.0f);
    params.insert(params.end(), extra.begin(), extra.end());
    return params;
}

IGenerator::IGenerator(std::string name, uint32_t numInputs, uint32_t numOutputs, uint32_t paramCount)
    : UnitModule(std::move(name), numInputs, numOutputs, MakeParams({}))
{
    mParams.reserve(std::max<uint32_t>(paramCount, kNumBaseParams));
    mSyncTable = GeneratorSyncRates;
    mAllRateTable = BuildAllRateTable(mSyncTable);
}

IGenerator::IGenerator(std::string name, uint32_t numInputs, uint32_t numOutputs,
                       const std::vector<std::string>& extraNames)
    : IGenerator(std::move(name), numInputs, numOutputs, [&] {
          std::vector<ModuleParam> extra;
          extra.reserve(extraNames.size());
          for (const std::string& extraName : extraNames)
              extra.push_back(ModuleParam::InitNamed(extraName));
          return extra;
      }())
{
}

IGenerator::IGenerator(std::string name, uint32_t numInputs, uint32_t numOutputs,
                       const std::vector<ModuleParam>& extraParams)
    : UnitModule(std::move(name), numInputs, numOutputs, MakeParams(extraParams))
{
    mSyncTable = GeneratorSyncRates;
    mAllRateTable = BuildAllRateTable(mSyncTable);
}

std::vector<float> IGenerator::BuildAllRateTable(const std::vector<float>& base)
{
    std::vector<float> table;
    BuildAllRates(base, table);
    return table;
}

void IGenerator::ConfigureSyncedParam(uint32_t index, std::size_t count)
{
    std::string name = std::move(mParams[index].mName);
    mParams[index] = ModuleParam::InitStepped(std::move(name), static_cast<uint32_t>(count), 0.0f, 1.0f);
    MarkParamChanged(index);
}

void IGenerator::SetSyncTable(const std::vector<float>& rates, const std::vector<float>& allRatesBase)
{
    mSyncTable = rates;
    ConfigureSyncedParam(kRateSynced, mSyncTable.size());
    mAllRateTable = BuildAllRateTable(allRatesBase.empty() ? rates : allRatesBase);
    ConfigureSyncedParam(kAllRateSynced, mAllRateTable.size());
}

void IGenerator::Init(float sampleRate, int blockSize)
{
    mBlockSize = static_cast<uint32_t>(blockSize);
    mSampleRate = sampleRate;
    mBeatFactor = (1.0 / 60.0) / sampleRate;
    mBeatsPerSample = mTempo * mBeatFactor;
    mBuffers.Allocate(blockSize);
    mInitialised = true;
}

void IGenerator::Reset(bool full)
{
    mLastPlaying = false;
    ResetState(full);
}

void IGenerator::ResetState(bool)
{
    if (mBuffers.IsAllocated())
    {
        std::fill_n(PhaseBuffer(), mBlockSize, 0.0f);
        std::fill_n(CycleBuffer(), mBlockSize, 0.0f);
    }
    mCycleCounter = -1.0f;
    mBlockPosition = 0.0;
    mSyncOrigin = 0.0;
    mRestartPending = true;
}

bool IGenerator::UpdateParameters(ProcessContext& context)
{
    if (context.mTempo != mTempo)
    {
        mTempo = context.mTempo;
        mBeatsPerSample = mTempo * mBeatFactor;
    }
    if (!IsAnyParamChanged())
        return true;

    if (IsParamChanged(kMode))
    {
        mMode = static_cast<int32_t>(mParams[kMode].GetPlain());
        if (mMode == kModeFree)
            mSyncOrigin = 0.0;
    }

    const bool syncChanged = IsParamChanged(kMidiSync);
    const bool typeChanged = IsParamChanged(kRateSyncedType);
    if (syncChanged || typeChanged || IsParamChanged(kRateUnSynced) || IsParamChanged(kRateSynced) ||
        IsParamChanged(kAllRateSynced))
    {
        const auto type = static_cast<int32_t>(mParams[kRateSyncedType].GetPlain());
        const float midiSync = mParams[kMidiSync].GetNormalized();
        if (syncChanged || (mRateTypeStyle == 1 && typeChanged))
        {
            mSynced = midiSync >= 0.5f || (mRateTypeStyle == 1 && type != 0);
            ResetState(false);
            if (mRateTypeStyle == 1 && mSynced)
            {
                mUseAllRateTable = type == 1;
                mActiveRateParam = mUseAllRateTable ? kAllRateSynced : kRateSynced;
            }
        }
        if (syncChanged || typeChanged)
        {
            if (mRateTypeStyle == 1)
            {
                mRateMultiplier = type == 3 ? TripletFactor : (type == 4 ? DottedFactor : 1.0f);
            }
            else
            {
                mRateMultiplier = 1.0f;
                if (midiSync > 0.5f)
                    mRateMultiplier = type == 1 ? TripletFactor : (type == 2 ? DottedFactor : 1.0f);
            }
        }
        UpdateRate();
    }

    if (IsParamChanged(kPhaseInit))
    {
        const float newInit = mParams[kPhaseInit].GetPlain() * kDegreesToCycles;
        // Both running phases move by the change at once, so the output shifts without a trigger.
        const float shift = 1.0f + newInit - mPhaseInit;
        mFreePhase = Frac(static_cast<float>(mFreePhase) + shift);
        mSyncPhase = Frac(static_cast<float>(mSyncPhase) + shift);
        mPhaseInit = newInit;
        mPhaseInitD = newInit;
        mPhaseInitComplement = 1.0 - newInit;
    }

    if (IsParamChanged(kGateIn) && mParams[kGateIn].GetPlain() > 0.5f && mMode != kModeFree)
    {
        mOneShotDone = false;
        ResetState(false);
    }

    if (IsParamChanged(kControlRate))
        mControlRate = mParams[kControlRate].GetPlain() >= 0.5f;
    if (IsParamChanged(kSppHardFollow))
        mSppHardFollow = mParams[kSppHardFollow].GetPlain() >= 0.5f;

    if (IsParamChanged(kSwing))
    {
        mSwingActive = mParams[kSwing].GetNormalized() > 0.0f;
        mSwing = mParams[kSwing].GetPlain() * 0.01f;
    }
    return true;
}

float IGenerator::SyncedRate(float plainIndex) const noexcept
{
    const std::vector<float>& table = ActiveTable();
    if (table.empty())
        return 1.0f;
    const auto last = static_cast<float>(table.size() - 1);
    const auto index = static_cast<std::size_t>(std::clamp(plainIndex, 0.0f, last));
    return table[index] * mRateMultiplier;
}

void IGenerator::UpdateRate()
{
    if (mSynced)
        mRateValue = SyncedRate(mParams[mActiveRateParam].GetPlain());
    else
        mRateValue = mParams[kRateUnSynced].GetPlain();
}

void IGenerator::ComputeRateBuffer(const ProcessContext& context)
{
    float rate = mRateValue;
    if (mRateModMode == 2 && mRateModInput < context.mNumInputs &&
        ModuleParam::IsInputModulated(context, mRateModInput))
    {
        if (mSynced)
            rate = SyncedRate(mParams[mActiveRateParam].GetModulatedValue(context, mRateModInput));
        else
            rate = mParams[kRateUnSynced].GetModulatedValue(context, mRateModInput);
    }
    std::fill_n(RateBuffer(), context.mNumSamples, rate);
}

float IGenerator::KeyTrackingFactor() noexcept
{
    if (!(mParams[kKbTracking].GetNormalized() > 0.5f))
        return 1.0f;
    const float amount = mParams[kKbTrackingAmount].GetPlain();
    float exponent = std::log2(mParams[kKbTrackingFreq].GetPlain() * kMiddleCInverse) * amount * 0.01f;
    if (mSynced)
        exponent = std::round(exponent); // whole octaves only, halves away from zero
    return std::exp2(exponent);
}

float IGenerator::GetCurrentFrequency() const noexcept
{
    const float rate = RateBuffer()[0];
    if (mSynced)
        return kWholeNotesToHz / rate * mTempo;
    return rate;
}

float IGenerator::GetRateParam() noexcept
{
    uint32_t index = kRateUnSynced;
    if (mRateTypeStyle == 1)
    {
        const auto type = static_cast<int32_t>(mParams[kRateSyncedType].GetPlain());
        index = type == 0 ? kRateUnSynced : (type == 1 ? kAllRateSynced : kRateSynced);
    }
    else if (mParams[kMidiSync].GetNormalized() > 0.5f)
    {
        index = kRateSynced;
    }
    return mParams[index].GetNormalized();
}

bool IGenerator::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    const uint32_t steps = mControlRate ? 1 : n;
    const double samplesPerStep = static_cast<double>(static_cast<float>(n) / static_cast<float>(steps));
    float* const rates = RateBuffer();
    float* const phases = PhaseBuffer();
    float* const triggers = TriggerBuffer();
    float* const cycles = CycleBuffer();

    std::fill_n(triggers, n, 0.0f);

    const bool playing = context.mPlaying != 0;
    const bool transportChanged = playing != mLastPlaying;
    if (transportChanged)
    {
        mLastPlaying = playing;
        if (playing && mMode == kModeFree)
            ResetState(false);
    }

    ComputeRateBuffer(context);

    const float songPosition = context.mSongPosition;
    if (songPosition != mLastSongPosition)
    {
        // A host loop jumps back: shift the internal positions by the jump so that no spurious
        // cycle boundary arises. A forward jump adjusts nothing.
        if ((!transportChanged || !playing) && songPosition < mLastSongPosition)
        {
            const float jump = static_cast<float>(mBeatsPerSample * n) + mLastSongPosition - songPosition;
            if (mMode != kModeFree || playing)
                mBlockPosition -= jump;
            if (mMode != kModeFree)
                mSyncOrigin -= jump;
        }
        mLastSongPosition = std::max(songPosition, 0.0f);
    }

    // A retriggered or one-shot generator keeps its phase when the transport starts or stops.
    if (transportChanged && mMode != kModeFree)
    {
        if (playing)
            mSyncOrigin += mLastSongPosition - (mBeatsPerSample * samplesPerStep + mBlockPosition);
        mBlockPosition = mLastSongPosition - samplesPerStep * mBeatsPerSample;
    }

    double x = playing ? static_cast<double>(mLastSongPosition) : samplesPerStep * mBeatsPerSample + mBlockPosition;
    const double k = KeyTrackingFactor();

    if (mRestartPending)
    {
        const double r0 = rates[0];
        mPreviousRate = rates[0];
        const double swingScale = mSwingActive ? 0.5 / mSwing : 1.0;
        const bool holdOneShot = mOneShotDone && mMode == kModeOneShot;
        if (!mSynced)
        {
            // One step before the initial phase, so that the first step lands on it and triggers.
            if (!(mMode == kModeFree && playing && !transportChanged))
                mFreePhase = holdOneShot ? Frac(mPhaseInitD + kJustBelowCycle)
                                         : mPhaseInit - (r0 / mSampleRate) * samplesPerStep * k * swingScale;
        }
        else if (mMode == kModeFree && playing)
        {
            // Locked to the song: cycles count from song position 0.
            mSyncOrigin = 0.0;
            mBlockPosition = x - samplesPerStep * mBeatsPerSample * k;
            const double cyclesPerBeat = 0.25 / r0;
            const double v = cyclesPerBeat * k * x + mPhaseInit;
            mSyncPhase = Frac(v) - mBeatsPerSample * k * swingScale * samplesPerStep * cyclesPerBeat;
        }
        else
        {
            mSyncOrigin = (mSppHardFollow && playing) ? 0.0 : x;
            mBlockPosition = x - samplesPerStep * mBeatsPerSample * k;
            mSyncPhase = holdOneShot ? Frac(mPhaseInitD + kJustBelowCycle)
                                     : mPhaseInit - mBeatsPerSample * k * swingScale * samplesPerStep * (0.25 / r0);
        }
        mRestartPending = false;
    }

    // The free path's increment depends only on the previous step's rate, which stays put over a
    // block unless the rate buffer moves: the division is redone only when the rate changes.
    float incrementRate = mPreviousRate;
    double rateIncrement = (static_cast<double>(incrementRate) / mSampleRate) * samplesPerStep * k;
    // The common case, a free-running or retriggered generator at a free rate without swing, runs
    // on a copy of its state in FreePhaseRun (the general loop's arithmetic, step for step).
    const bool plainFreePath = !mSynced && !mSwingActive && mMode != kModeOneShot;
    if (plainFreePath)
    {
        FreePhaseRun run;
        run.sampleRate = mSampleRate;
        run.samplesPerStep = samplesPerStep;
        run.keyFactor = k;
        run.complement = mPhaseInitComplement;
        run.beatsPerSample = mBeatsPerSample;
        run.phase = mFreePhase;
        run.cycleCounter = mCycleCounter;
        run.previousRate = mPreviousRate;
        run.oneShotDone = mOneShotDone;
        run.blockPosition = mBlockPosition;
        run.beatPosition = x;
        run.Run(rates, phases, triggers, cycles, steps);
        mFreePhase = run.phase;
        mCycleCounter = run.cycleCounter;
        mPreviousRate = run.previousRate;
        mOneShotDone = run.oneShotDone;
        mBlockPosition = run.blockPosition;
    }
    for (uint32_t i = 0; i < (plainFreePath ? 0u : steps); ++i)
    {
        if (mMode == kModeOneShot && mOneShotDone)
        {
            phases[i] = ClampPhase(mSynced ? mSyncPhase : mFreePhase);
            cycles[i] = 0.0f;
        }
        else if (!mSynced)
        {
            if (mPreviousRate != incrementRate)
            {
                incrementRate = mPreviousRate;
                rateIncrement = (static_cast<double>(incrementRate) / mSampleRate) * samplesPerStep * k;
            }
            double increment = rateIncrement;
            if (mSwingActive)
            {
                const bool oddCycle = 2.0f * static_cast<float>(Frac(mCycleCounter * 0.5f)) >= 1.0f;
                increment /= 2.0 * (oddCycle ? 1.0f - mSwing : mSwing);
            }
            const double before = mPhaseInitComplement + mFreePhase;
            if (std::trunc(before) != std::trunc(before + increment))
            {
                triggers[i] = 1.0f;
                mCycleCounter += 1.0f;
                if (mCycleCounter > 0.0f)
                    mOneShotDone = true;
            }
            if (mMode == kModeOneShot && mOneShotDone)
            {
                // The one-shot ends: hold just below the end of the cycle, no second trigger.
                mFreePhase = Frac(mPhaseInitD + kJustBelowCycle);
                triggers[i] = 0.0f;
            }
            else
            {
                mFreePhase = Frac(mFreePhase + 1.0 + increment);
            }
            phases[i] = ClampPhase(mFreePhase);
            cycles[i] = mCycleCounter;
            mPreviousRate = rates[i];
        }
        else if (mMode == kModeOneShot)
        {
            const double increment = (k * samplesPerStep * (0.25 / rates[i])) * mBeatsPerSample;
            const double d = mSyncPhase - mPhaseInit + 1.0;
            if (std::trunc(d) != std::trunc(d + increment))
            {
                triggers[i] = 1.0f;
                mCycleCounter += 1.0f;
                cycles[i] = mCycleCounter;
                if (mCycleCounter > 0.0f)
                    mOneShotDone = true;
            }
            if (mOneShotDone)
            {
                mSyncPhase = Frac(mPhaseInit + kJustBelowCycle);
                triggers[i] = 0.0f;
                cycles[i] = 0.0f;
            }
            else
            {
                mSyncPhase = Frac(mSyncPhase + increment);
            }
            phases[i] = ClampPhase(mSyncPhase);
        }
        else
        {
            const double cyclesPerBeat = (0.25 / rates[i]) * k;
            double w = (x - mSyncOrigin) * cyclesPerBeat;
            double v = (mBlockPosition - mSyncOrigin) * cyclesPerBeat;
            if (mSwingActive)
            {
                const double span = 2.0 * mSwing;
                w = WarpForSwing(w, span);
                v = WarpForSwing(v, span);
            }
            const double cycle = std::floor(w);
            cycles[i] = static_cast<float>(cycle);
            if (cycle != std::floor(v))
            {
                triggers[i] = 1.0f;
                mSyncPhase = Frac(mPhaseInit + w);
                if (cycle > 0.0)
                    mOneShotDone = true;
            }
            else if (mSppHardFollow && mMode == kModeFree)
            {
                mSyncPhase = Frac(mPhaseInit + w);
            }
            else
            {
                double increment = cyclesPerBeat * samplesPerStep * mBeatsPerSample;
                if (mSwingActive)
                {
                    const bool oddCycle = std::fmod(cycle, 2.0) != 0.0;
                    increment /= 2.0 * (oddCycle ? 1.0f - mSwing : mSwing);
                }
                mSyncPhase = Frac(mSyncPhase + increment);
            }
            phases[i] = ClampPhase(mSyncPhase);
        }
        mBlockPosition = x;
        x += mBeatsPerSample;
    }

    ProcessContext stepContext = context;
    stepContext.mNumSamples = steps;
    Render(stepContext);
    return true;
}

} // namespace Norvane::dsp
