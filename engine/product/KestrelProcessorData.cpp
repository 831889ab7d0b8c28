// KestrelProcessor: the data blocks of the editor (incoming) and the display feedback (outgoing).
#include "engine/product/KestrelProcessor.h"

#include <algorithm>
#include <cstring>

namespace Norvane::Processor {

namespace {

constexpr uint32_t kGateSteps = 32;
constexpr uint32_t kPointRecordBytes = 12;
constexpr float kConnectedMarker = dsp::ModuleParam::kModulationMarker;

/// A point block: u32 count, then count records of 12 bytes. The size test runs in 64 bits so that
/// a huge count cannot wrap around.
bool PointBlockFits(const void* data, uint32_t size) noexcept
{
    if (data == nullptr || size < 4)
        return false;
    uint32_t count = 0;
    std::memcpy(&count, data, sizeof count);
    return static_cast<uint64_t>(size) >= 4 + static_cast<uint64_t>(kPointRecordBytes) * count;
}

/// Remap id of the curve each remap data parameter carries, in parameter order.
constexpr uint32_t kRemapIdOfData[6] = {engine::kRemapModulationWheel, engine::kRemapKeyboardTracking,
                                        engine::kRemapVelocity,        engine::kRemapReleaseVelocity,
                                        engine::kRemapMpeSlide,        engine::kRemapAftertouch};

} // namespace

bool KestrelProcessor::SetParameterData(uint32_t id, const void* data, uint32_t* sizePointer)
{
    if (id < kFirstProductId || id >= kFirstProductId + kNumProductParams)
        return false;
    const uint32_t p = id - kFirstProductId;
    const uint32_t size = sizePointer != nullptr ? *sizePointer : 0;
    const auto* bytes = static_cast<const uint8_t*>(data);

    if (p >= kModulatorFunctionData1 && p < kModulatorFunctionData1 + 3)
        return PointBlockFits(data, size) && GetModulatorSlots().SetFunctionData(p - kModulatorFunctionData1, data, size);

    if (p >= kRemapModulationWheelData && p <= kRemapAftertouchData)
    {
        if (!PointBlockFits(data, size))
            return false;
        ProductRemapCurves& remap = GetRemapCurves();
        ProductRemapCurves::Curve* curve = remap.GetCurveForSlot(kRemapIdOfData[p - kRemapModulationWheelData]);
        if (curve == nullptr)
            curve = &remap.GetCurve(0);
        return curve->SetPointData(data, size);
    }

    if ((p >= kGateSteps1 && p < kGateSteps1 + 4) || (p >= kGateTies1 && p < kGateTies1 + 4))
    {
        if (size != kGateSteps || bytes == nullptr)
            return false;
        const bool ties = p >= kGateTies1;
        auto& gate = GetEffects().GetSlot(p - (ties ? kGateTies1 : kGateSteps1)).GetChild<FXVariant::kTranceGate>();
        for (uint32_t step = 0; step < kGateSteps; ++step)
        {
            if (ties)
                gate.SetStepTie(step, bytes[step] != 0);
            else
                gate.SetStepOn(step, bytes[step] != 0);
        }
        return true;
    }

    if (p >= kArpRhythmicPattern1 && p < kArpRhythmicPattern1 + 4)
    {
        GetMultiArp().GetArp(p - kArpRhythmicPattern1).SetRhythmPattern(size, bytes);
        return true;
    }

    if (p == kFloatFeedbacks || p == kDestAssigned)
        return true;

    if (p == kFxBusProcessingOrder)
    {
        GetEffects().SetOrder(bytes, size);
        return true;
    }

    if (p >= kDispVoiceValuePitchOsc1 && p <= kDispVoiceValueDrive)
    {
        // One float per voice; values beyond the eighth voice have no voice to go to.
        const uint32_t count = std::min<uint32_t>(bytes != nullptr ? size / 4 : 0, kNumVoices);
        Voices& voices = GetVoicesModule();
        using Filter = TolvanVCFVec<1>;
        for (uint32_t v = 0; v < count; ++v)
        {
            float value = 0.0f;
            std::memcpy(&value, bytes + 4 * v, sizeof value);
            const uint32_t lane = v % Voices::kFilterLanes;
            auto& filter = voices.GetFilter().GetCopy(v / Voices::kFilterLanes);
            switch (p)
            {
            case kDispVoiceValuePitchOsc1:
                voices.GetVco().GetCopy(v).SetPlainValue(TolvanVCO::kNumChildParams + TolvanVCO::kOsc1PitchDisp, value);
                break;
            case kDispVoiceValuePitchOsc2:
                voices.GetVco().GetCopy(v).SetPlainValue(TolvanVCO::kNumChildParams + TolvanVCO::kOsc2PitchDisp, value);
                break;
            case kDispVoiceValueCutoff:
                filter.SetPlainValue(Filter::kDispConfCutoff0 + lane, value);
                break;
            case kDispVoiceValueReso:
                filter.SetPlainValue(Filter::kDispConfResonance0 + lane, value);
                break;
            case kDispVoiceValueDrive:
                filter.SetPlainValue(Filter::kDispConfDrive0 + lane, value);
                break;
            case kDispVoiceValueEnv1:
                voices.GetEnv1().GetCopy(v).SetPlainValue(TolvanEnv::kDriftDispAmount, std::fabs(value));
                break;
            default:
                voices.GetEnv2().GetCopy(v).SetPlainValue(TolvanEnv::kDriftDispAmount, std::fabs(value));
                break;
            }
        }
        return true;
    }
    return false;
}

// ----- display feedback ------------------------------------------------------------------------

float KestrelProcessor::GetDestinationDisplayValue(uint32_t destination) noexcept
{
    if (destination >= kNumModulationDestinations)
        return 0.5f;
    Voices& voices = GetVoicesModule();
    using Filter = TolvanVCFVec<1>;
    const auto vco = [&](uint32_t own) { return voices.GetVco().GetNormalizedValue(TolvanVCO::kNumChildParams + own); };
    const auto filter = [&](uint32_t param) { return voices.GetFilter().GetNormalizedValue(param); };
    switch (destination)
    {
    case 0: return vco(TolvanVCO::kOsc1Coarse);
    case 1: return vco(TolvanVCO::kOsc1Fine);
    case 2: return vco(TolvanVCO::kOsc1ModulationDest);
    case 3: return vco(TolvanVCO::kOsc1PW);
    case 4: return voices.GetVco().GetNormalizedValue(TolvanVCO::kChildOffsets[0] + TolvanPolyBLEP::kWaveform);
    case 5: return voices.GetVco().GetNormalizedValue(TolvanVCO::kChildOffsets[0] + TolvanPolyBLEP::kVolume);
    case 6: return vco(TolvanVCO::kOsc2Coarse);
    case 7: return vco(TolvanVCO::kOsc2Fine);
    case 8: return vco(TolvanVCO::kOsc2ModulationDest);
    case 9: return vco(TolvanVCO::kOsc2PW);
    case 10: return voices.GetVco().GetNormalizedValue(TolvanVCO::kChildOffsets[1] + TolvanPolyBLEP::kWaveform);
    case 11: return voices.GetVco().GetNormalizedValue(TolvanVCO::kChildOffsets[1] + TolvanPolyBLEP::kVolume);
    case 12: return voices.GetVco().GetNormalizedValue(TolvanVCO::kChildOffsets[2]);
    case 13: return vco(TolvanVCO::kSubOscMix);
    case 14: return vco(TolvanVCO::kSubOscMixVolume);
    case 15: return voices.GetEnv1().GetNormalizedValue(TolvanEnv::kAttack);
    case 16: return voices.GetEnv1().GetNormalizedValue(TolvanEnv::kDecay);
    case 17: return voices.GetEnv1().GetNormalizedValue(TolvanEnv::kSustain);
    case 18: return voices.GetEnv2().GetNormalizedValue(TolvanEnv::kAttack);
    case 19: return voices.GetEnv2().GetNormalizedValue(TolvanEnv::kDecay);
    case 20: return voices.GetEnv2().GetNormalizedValue(TolvanEnv::kSustain);
    case 21: return filter(Filter::kCutoff);
    case 22: return filter(Filter::kResonance);
    case 23: return filter(Filter::kModAmount);
    case 24: return filter(Filter::kKeyboardAmount);
    case 25: return filter(Filter::kMix);
    case 26: return ProductNormalized(kUnisonDetune);
    case 27: return ProductNormalized(kUnisonSpread);
    case 28: return voices.GetLfo().GetCopy(0).GetRateParam();
    case 29: return GetGlider().GetNormalizedValue(ProductGlider::kTime);
    case 30: return ProductNormalized(kLevel);
    case 31: return filter(Filter::kOverdrive);
    case 32: return ProductNormalized(kPan);
    case 33: return ProductNormalized(kVintage);
    default: break;
    }
    if (destination < 64)
        return 0.5f;
    if (destination < 68)
        return GetEffects().GetSlot(destination - 64).GetAmountValue();
    if (destination < 100)
        return GetEffects().GetSlot((destination - 68) / 8).GetGenericParameterValue((destination - 68) % 8);
    return GetModulatorSlots().GetDestinationBaseValue(destination);
}

float KestrelProcessor::ReadDisplayRow(uint32_t row) noexcept
{
    ModulationsManager& matrix = GetModulations();
    if (row < 3)
        return (*matrix.GetSourceBuffer(kSourceModulatorSlot1 + row).mValues + 1.0f) * 0.5f;
    const uint32_t d = row - 3;
    return GetDestinationDisplayValue(d) + SharedModulation(d);
}

void KestrelProcessor::WriteDisplayFeedback(const dsp::ProcessContext& context) noexcept
{
    if (context.mOffline == 1 || !IsGuiVisible() || IsPresetLoading() || !WasPresetLoadedOnce())
        return;

    // "VCA_Feedback": the first VCA gain of the voice that stands for the instrument.
    const int32_t reference = GetModulations().GetReferenceVoice();
    float vca = 0.0f;
    if (reference >= 0 && reference < static_cast<int32_t>(kNumVoices))
    {
        const auto v = static_cast<uint32_t>(reference);
        TolvanEnv& env1 = GetVoicesModule().GetEnv1().GetCopy(v);
        const bool sounding = env1.GetNormalizedValue(TolvanEnv::kTolvanGateIn) >= 0.5f ||
                              env1.GetNormalizedValue(TolvanEnv::kGateIn) >= 0.5f ||
                              env1.GetPlainValue(TolvanEnv::kOutState) != 0.0f;
        if (sounding && mMarkedToStop[v] == 0)
            vca = mVoiceGain[v][0];
    }
    SetNormalizedQuietly(ProductParamRef(kVcaFeedback), std::clamp(vca, 0.0f, 1.0f));

    std::array<uint8_t, 1280>& chunk = mFeedbackChunks[mFeedbackChunk];
    if (mFeedbackBlock % 4 == 0)
    {
        const uint32_t column = mFeedbackBlock / 4;
        for (uint32_t row = 0; row < kFeedbackRows; ++row)
            chunk[row * kFeedbackColumns + column] =
                static_cast<uint8_t>(std::clamp(ReadDisplayRow(row), 0.0f, 1.0f) * 255.0f);
    }
    if (mFeedbackBlock + 1 < kFeedbackBlocks)
    {
        ++mFeedbackBlock;
        return;
    }

    DataQueue& queue = GetOutputDataQueue();
    queue.Push(ParameterDataPacket{ProductId(kFeedbackChunk), static_cast<uint32_t>(chunk.size()), chunk.data()});

    std::array<float, kFloatFeedbackCount>& floats = mFloatFeedbacks[mFeedbackChunk];
    for (uint32_t k = 0; k < 4; ++k)
        floats[k] = std::clamp(GetDestinationDisplayValue(64 + k) + SharedModulation(64 + k), 0.0f, 1.0f);
    for (uint32_t s = 0; s < 4; ++s)
        for (uint32_t j = 0; j < 5; ++j)
        {
            const uint32_t d = 68 + 8 * s + j;
            floats[4 + 5 * s + j] = std::clamp(GetDestinationDisplayValue(d) + SharedModulation(d), 0.0f, 1.0f);
        }
    queue.Push(ParameterDataPacket{ProductId(kFloatFeedbacks), static_cast<uint32_t>(floats.size() * sizeof(float)),
                                   floats.data()});

    bool assignedChanged = !mDestAssignedSent;
    ModulationsManager& matrix = GetModulations();
    for (uint32_t d = 0; d < kNumModulationDestinations; ++d)
    {
        const uint8_t live = matrix.GetDestinationBuffer(d).mValues[-1] == kConnectedMarker ? 1 : 0;
        assignedChanged = assignedChanged || live != mDestAssigned[d];
        mDestAssigned[d] = live;
    }
    if (assignedChanged)
    {
        queue.Push(ParameterDataPacket{ProductId(kDestAssigned), static_cast<uint32_t>(mDestAssigned.size()),
                                       mDestAssigned.data()});
        mDestAssignedSent = true;
    }

    PublishVoiceModulatorFeedback();
    mFeedbackChunk = (mFeedbackChunk + 1) % 3;
    mFeedbackBlock = 0;
}

void KestrelProcessor::PublishVoiceModulatorFeedback() noexcept
{
    engine::ProductModulatorSlots& slots = GetModulatorSlots();
    for (uint32_t k = 0; k < 3; ++k)
    {
        auto& slot = slots.GetSlot(k);
        if (slot.GetType() != engine::ModulatorSlotLayout::kTypeVoiceModulator)
            continue;
        float values[kNumVoices] = {};
        for (const uint32_t v : GetActiveVoices())
        {
            const uint32_t j = slot.GetVoiceModulator().GetValueOfVoice(v);
            if (j < kNumVoices)
                values[j] = std::max(values[j], mVoiceEnvelope[v][0]);
        }
        for (uint32_t j = 0; j < kNumVoices; ++j)
            SetNormalizedValue(ProductId(kVoiceModulatorFeedback1 + 8 * k + j), values[j]);
    }
}

} // namespace Norvane::Processor
