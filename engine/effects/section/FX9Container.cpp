#include "engine/effects/section/FX9Container.h"

#include "engine/effects/common/EffectParams.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace Norvane::Processor {

using namespace Norvane::effects;

namespace {

std::vector<ModuleParam> MakeSectionParams()
{
    return {SwitchParam("FX_Routing"), SwitchParam("FX_Enable"),
            LinearParam("__FX_InGainCompensated", -40.0f, 40.0f, 0.0f),
            ExpParam("FX_Bus1_Volume", -80.0f, 24.0f, -3.0f, 0.0f),
            ExpParam("FX_Bus2_Volume", -80.0f, 24.0f, -3.0f, 0.0f)};
}

inline float DbToGain(float db) noexcept
{
    return std::pow(10.0f, db * 0.05f);
}

// Slot input entries fed by a slot's modulations, per effect type: the amount modulation (kAmount)
// or generic modulation Gj (0 .. 7). kNull writes a null pointer.
constexpr int8_t kAmount = -1;
constexpr int8_t kNull = -2;
struct Route
{
    uint8_t mEntry;
    int8_t mSource;
};
struct TypeRoutes
{
    const Route* mRoutes;
    uint32_t mCount;
};

constexpr Route kReverbRoutes[] = {{3, kAmount}, {6, 0}, {7, 1}, {9, 2}, {8, 3}, {5, 4}, {4, 5}, {11, 6}};
constexpr Route kDelayRoutes[] = {{12, kAmount}, {13, 0}, {14, 1}, {17, 2}, {15, 3}, {16, 4}, {18, 5}, {19, kNull}};
constexpr Route kDelayVibratoRoutes[] = {{12, kAmount}, {13, kNull}, {14, 1}, {17, 2}, {15, 3}, {16, 4}, {18, 5}, {19, 0}};
constexpr Route kTapeEchoRoutes[] = {{20, kAmount}, {21, 0}, {23, 1}, {25, 2}, {24, 3}, {22, 4}};
constexpr Route kOctaverRoutes[] = {{28, kAmount}, {29, 0}, {30, 1}, {33, 2}, {35, 3}, {31, 4}, {32, 5}, {34, 6}, {36, 7}};
constexpr Route kChorusRoutes[] = {{37, kAmount}, {39, 0}, {38, 1}};
constexpr Route kEnsembleRoutes[] = {{40, kAmount}, {41, 0}};
constexpr Route kFlangerRoutes[] = {{42, kAmount}, {43, 0}, {44, 1}};
constexpr Route kPhaserRoutes[] = {{45, kAmount}, {46, 0}, {47, 1}, {48, 2}};
constexpr Route kCompressorRoutes[] = {{49, kAmount}, {52, 0}, {50, 1}, {51, 2}};
constexpr Route kMultibandRoutes[] = {{55, kAmount}, {57, 0}, {56, 1}, {58, 2}, {59, 3}, {60, 4}, {61, 5}, {62, 6}};
constexpr Route kBitCrusherRoutes[] = {{63, kAmount}, {64, 0}, {65, 1}};
constexpr Route kFilterRoutes[] = {{71, kAmount}, {72, 0}, {73, 1}};
constexpr Route kParamEqRoutes[] = {{74, kAmount}, {75, 0}, {76, 1}, {77, 2}, {78, 3}, {79, 4}};
constexpr Route kStereoPanRoutes[] = {{91, kAmount}, {90, 0}};
constexpr Route kDistortionRoutes[] = {{93, kAmount}, {94, 0}, {95, 1}, {96, kNull}, {97, 3}, {98, 4}};
constexpr Route kFlangerBelLiteRoutes[] = {{99, kAmount}, {100, 0}};
constexpr Route kSuperUnisonRoutes[] = {{101, kAmount}, {104, 0}, {102, 1}, {103, 2}, {105, 3}, {106, 4}};
constexpr Route kTranceGateRoutes[] = {{107, kAmount}, {108, 0}, {109, 1}, {110, 2}};

template <std::size_t N>
constexpr TypeRoutes Routes(const Route (&routes)[N]) noexcept
{
    return {routes, static_cast<uint32_t>(N)};
}

constexpr TypeRoutes kTypeRoutes[] = {
    {nullptr, 0},          Routes(kReverbRoutes),      Routes(kDelayRoutes),      Routes(kTapeEchoRoutes),
    Routes(kOctaverRoutes), Routes(kChorusRoutes),     Routes(kEnsembleRoutes),   Routes(kFlangerRoutes),
    Routes(kPhaserRoutes), Routes(kCompressorRoutes),  Routes(kMultibandRoutes),  Routes(kBitCrusherRoutes),
    Routes(kFilterRoutes), Routes(kParamEqRoutes),     Routes(kStereoPanRoutes),  Routes(kDistortionRoutes),
    Routes(kFlangerBelLiteRoutes), Routes(kSuperUnisonRoutes), Routes(kTranceGateRoutes)};
static_assert(std::size(kTypeRoutes) == FXVariant::kNumTypes, "one route list per effect type");

inline float* SectionInput(const Norvane::dsp::ProcessContext& context, uint32_t input) noexcept
{
    return input < context.mNumInputs ? context.mInputs[input] : nullptr;
}

} // namespace

template <int VariantCount, int SectionKind>
FX9Container<VariantCount, SectionKind>::FX9Container(bool vibrato)
    : FXSlotBus("", MakeSectionParams()), mVibrato(vibrato)
{
    static_assert(kNumParams == 2241, "the effect section has 2241 parameters");
    mBus1Gain.mTime = kBusGainSeconds;
    mBus2Gain.mTime = kBusGainSeconds;
}

template <int VariantCount, int SectionKind>
FXVariant& FX9Container<VariantCount, SectionKind>::GetSlot(uint32_t slot) noexcept
{
    FXVariant* found = &GetChild<0>();
    VisitSlot(slot, [&found](FXVariant& module) { found = &module; });
    return *found;
}

template <int VariantCount, int SectionKind>
void FX9Container<VariantCount, SectionKind>::Init(float sampleRate, int blockSize)
{
    Norvane::dsp::AllocateBlockBuffers(blockSize, mSectionBuffers, mScratch, mSecond, mCompensated, mBus1Ramp,
                                       mBus2Ramp);
    for (Norvane::dsp::SmootherLPF* gain : {&mBus1Gain, &mBus2Gain})
    {
        gain->mSampleRate = sampleRate;
        gain->mStepLength = 1;
        gain->UpdateCoefficients();
    }
    FXSlotBus::Init(sampleRate, blockSize);
}

template <int VariantCount, int SectionKind>
void FX9Container<VariantCount, SectionKind>::Reset(bool full)
{
    const float inverseInput = DbToGain(-mParams[kInGainCompensated].GetPlain());
    mBus1Gain.Reset(0.5f * DbToGain(mParams[kBus1Volume].GetPlain()) * inverseInput);
    mBus2Gain.Reset(0.5f * DbToGain(mParams[kBus2Volume].GetPlain()) * inverseInput);
    FXSlotBus::Reset(full);
}

template <int VariantCount, int SectionKind>
bool FX9Container<VariantCount, SectionKind>::UpdateParameters(Norvane::dsp::ProcessContext&)
{
    if (IsOwnParamChanged(kRouting))
    {
        const float routing = mParams[kRouting].GetPlain();
        mRouting = routing >= 1.0f ? 1u : 0u;
    }
    if (IsOwnParamChanged(kEnable) && mParams[kEnable].GetNormalized() < 0.5f)
        ResetModule(false);  // every slot's running effect and the section's own state
    const bool gainChanged = IsOwnParamChanged(kInGainCompensated);
    if (gainChanged)
    {
        mInGain = DbToGain(mParams[kInGainCompensated].GetPlain());
        mInvInGain = 1.0f / mInGain;
    }
    if (gainChanged || IsOwnParamChanged(kBus1Volume))
        mBus1Gain.SetTarget(DbToGain(mParams[kBus1Volume].GetPlain()) * 0.5f * mInvInGain);
    if (gainChanged || IsOwnParamChanged(kBus2Volume))
        mBus2Gain.SetTarget(DbToGain(mParams[kBus2Volume].GetPlain()) * 0.5f * mInvInGain);
    return true;
}

template <int VariantCount, int SectionKind>
void FX9Container<VariantCount, SectionKind>::RouteSlotModulation(const Norvane::dsp::ProcessContext& context,
                                                                  uint32_t slot, uint32_t type) noexcept
{
    if (type >= FXVariant::kNumTypes || slot >= kNumSlots)
        return;
    const TypeRoutes routes = type == FXVariant::kDelay && mVibrato ? Routes(kDelayVibratoRoutes) : kTypeRoutes[type];
    std::array<float*, FXVariant::kNumInputs>& inputs = mSlotInputs[slot];
    for (uint32_t r = 0; r < routes.mCount; ++r)
    {
        const Route& route = routes.mRoutes[r];
        float* source = nullptr;
        if (route.mSource == kAmount)
            source = SectionInput(context, 2 + slot);
        else if (route.mSource >= 0)
            source = SectionInput(context, 6 + 8 * slot + static_cast<uint32_t>(route.mSource));
        inputs[route.mEntry] = source;
    }
}

template <int VariantCount, int SectionKind>
bool FX9Container<VariantCount, SectionKind>::RunSlot(Norvane::dsp::ProcessContext& context, uint32_t slot,
                                                      float* left, float* right)
{
    float* outputs[2] = {left, right};
    Norvane::dsp::ProcessContext slotContext = context;
    slotContext.mInputs = mSlotInputs[slot].data();
    slotContext.mNumInputs = FXVariant::kNumInputs;
    slotContext.mOutputs = outputs;
    slotContext.mNumOutputs = 2;
    bool result = false;
    VisitSlot(slot, [&](FXVariant& module) { result = Norvane::dsp::RunModule(module, slotContext); });
    return result;
}

template <int VariantCount, int SectionKind>
bool FX9Container<VariantCount, SectionKind>::Process(Norvane::dsp::ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    float* const out[2] = {context.mOutputs[0], context.mOutputs[1]};
    if (mParams[kEnable].GetNormalized() < 0.5f)
    {
        for (uint32_t c = 0; c < 2; ++c)
            if (out[c] != context.mInputs[c])
                std::memmove(out[c], context.mInputs[c], n * sizeof(float));
        return true;
    }

    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < n; ++i)
            mCompensated[c][i] = context.mInputs[c][i] * mInGain;
    for (uint32_t slot = 0; slot < kNumSlots; ++slot)
    {
        std::array<float*, FXVariant::kNumInputs>& inputs = mSlotInputs[slot];
        inputs[0] = mCompensated[0];
        inputs[1] = mCompensated[1];
        inputs[FXVariant::kSendLevelInput] = SectionInput(context, 2 + slot);
        RouteSlotModulation(context, slot, GetSlot(slot).UpdateSelectedType());
    }

    if (mRouting != 0)
    {
        RunSlot(context, 0, mScratch[0], mScratch[1]);
        mSlotInputs[1][0] = mScratch[0];
        mSlotInputs[1][1] = mScratch[1];
        RunSlot(context, 1, out[0], out[1]);
        Norvane::engine::ApplyGainRamp(n, out[0], out[1], mBus1Gain, mBus1Ramp);
        RunSlot(context, 2, mSecond[0], mSecond[1]);
        mSlotInputs[3][0] = mSecond[0];
        mSlotInputs[3][1] = mSecond[1];
        RunSlot(context, 3, mScratch[0], mScratch[1]);
        if (!mBus2Gain.IsSettled())
        {
            mBus2Gain.RenderBlock(mBus2Ramp, n);
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < n; ++i)
                    out[c][i] += mBus2Ramp[i] * mScratch[c][i];
        }
        else if (const float g = mBus2Gain.GetCurrent(); g != 0.0f)
        {
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < n; ++i)
                    out[c][i] += g * mScratch[c][i];
        }
        return true;
    }

    mKeepInput = true;
    std::fill(mSecond[0], mSecond[0] + n, 0.0f);
    std::fill(mSecond[1], mSecond[1] + n, 0.0f);
    FXSlotBus::Process(context);
    bool anySend = false;
    for (uint32_t slot = 0; slot < kNumSlots; ++slot)
        anySend = anySend || GetSlot(slot).IsSendActive();
    if (anySend)
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < n; ++i)
                out[c][i] += mSecond[c][i];
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < n; ++i)
            out[c][i] *= mInvInGain;
    return true;
}

template <int VariantCount, int SectionKind>
bool FX9Container<VariantCount, SectionKind>::ProcessSlot(Norvane::dsp::ProcessContext& context, uint32_t slot,
                                                          float* const input[2], float* const output[2])
{
    if (slot >= kNumSlots)
        return false;
    std::array<float*, FXVariant::kNumInputs>& inputs = mSlotInputs[slot];
    if (!mKeepInput)
    {
        inputs[0] = input[0];
        inputs[1] = input[1];
    }
    mKeepInput = false;
    if (!GetSlot(slot).IsSendActive())
        return RunSlot(context, slot, output[0], output[1]);

    // A send: the chain continues with what the slot received; its wet output joins the return.
    const bool result = RunSlot(context, slot, mScratch[0], mScratch[1]);
    const uint32_t n = context.mNumSamples;
    for (uint32_t c = 0; c < 2; ++c)
    {
        if (output[c] != inputs[c])
            std::memmove(output[c], inputs[c], n * sizeof(float));
        for (uint32_t i = 0; i < n; ++i)
            mSecond[c][i] += mScratch[c][i];
    }
    return result;
}

template class FX9Container<1, 1>;

} // namespace Norvane::Processor
