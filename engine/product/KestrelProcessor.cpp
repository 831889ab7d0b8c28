#include "engine/product/KestrelProcessor.h"

#include <tuple>

namespace Norvane::Processor {

namespace {

// Mapping type number of the polynomial ("X") curve.
constexpr int32_t kPolynomialType = 2;

constexpr uint32_t kModulatorSlotSourceBase = 10;
constexpr uint32_t kModulatorSlotDestinationBase = 100;
constexpr uint32_t kAllModulatorTypes[] = {0, 1, 2, 3, 4};

// Ids of the module parameters that host control parameters are linked to.
constexpr uint32_t kLfoMwAmountId = KestrelProcessor::MemberId(KestrelProcessor::kVoices) +
                                    Voices::kChildOffsets[Voices::kLfo] + TolvanLFO::kMWAmount;
static_assert(kLfoMwAmountId == 49);

constexpr uint32_t ArpHoldId(uint32_t arpeggiator) noexcept
{
    return KestrelProcessor::MemberId(KestrelProcessor::kMultiArp) +
           engine::MultiArp<0>::kChildOffsets[1 + arpeggiator] + engine::Arpeggiator::kHold;
}
static_assert(ArpHoldId(0) == 150 && ArpHoldId(4) == 298);

constexpr uint32_t kContinuousTuningId =
    KestrelProcessor::MemberId(KestrelProcessor::kGlider) + ProductGlider::kContinuousTuning;
static_assert(kContinuousTuningId == 12324);

// Parameters re-sent by the listeners: per slot, the sequencer's step values and step random
// values and the voice modulator's voice values.
constexpr uint32_t kSlotParamStride = engine::ProductModulatorSlots::Slot::kNumParams;
constexpr uint32_t kFirstStepValueId = 10591;
constexpr uint32_t kFirstStepRandomValueId = 10607;
constexpr uint32_t kFirstVoiceValueId = 11066;
constexpr uint32_t kStepsPerSequencer = 16;
constexpr uint32_t kVoiceValuesPerModulator = 8;

} // namespace

KestrelProcessor::KestrelProcessor()
    : engine::VoiceManager(),
      ProductSynthProcessor(
          MakeProductParameters(), std::piecewise_construct, std::forward_as_tuple(),
          std::forward_as_tuple("MultiArp"), std::forward_as_tuple("Modulations"),
          std::make_tuple(static_cast<engine::ModulatorSlotListener*>(this),
                          static_cast<engine::VoiceModulatorListener*>(this), kModulatorSlotSourceBase,
                          kModulatorSlotDestinationBase, &GetActiveVoices()),
          std::forward_as_tuple(), std::forward_as_tuple("Portamento"), std::make_tuple(false))
{
    for (dsp::ModuleParam& param : MakeVoiceModulatorFeedbackParameters())
        AddAdditionalParameter(std::move(param));

    engine::ProductModulatorSlots& slots = GetModulatorSlots();
    slots.SetModulationMatrix(&GetModulations());
    for (uint32_t k = 0; k < 3; ++k)
        slots.GetSlot(k).SetAvailableTypes(kAllModulatorTypes);

    GetMultiArp().SetVoiceView(GetVoices(), kNumVoices);
    GetMultiArp().SetListener(this);

    // The product's module defaults.
    GetVoicesModule().ApplyProductDefaults();
    ProductGlider& glider = GetGlider();
    glider.SetNormalizedValue(ProductGlider::kOn, 1.0f);
    glider.ConfigureParam(ProductGlider::kTime, kPolynomialType, 0.0f, 3.5f, 2.7f, 0.5f, false);
    glider.SetPlainValue(ProductGlider::kSpeed, 0.0f);

    SetParameterLinks(kVst3CtrlModWheel, {kLfoMwAmountId});
    SetParameterLinks(kVst3CtrlSustainOnOff, {ArpHoldId(0), ArpHoldId(1), ArpHoldId(2), ArpHoldId(3), ArpHoldId(4)});
    SetParameterLinks(kMtsRetuningMode, {kContinuousTuningId});
}

KestrelProcessor::~KestrelProcessor() = default;

// ----- synth processor hooks (the product's block processing is still to come) -----------------

void KestrelProcessor::InitProduct(float sampleRate, int blockSize)
{
    engine::IAftertouchAndMPEManager<8>::Init(sampleRate, blockSize);
}

void KestrelProcessor::ResetProduct(bool)
{
    mArpRestartPending = false;
}

bool KestrelProcessor::UpdateProductParameters(dsp::ProcessContext&)
{
    return true;
}

/// For now the product renders silence: the adapter has cleared the outputs.
bool KestrelProcessor::ProcessProduct(dsp::ProcessContext&)
{
    mArpRestartPending = false;
    return true;
}

void KestrelProcessor::OnPresetLoading(bool) {}

bool KestrelProcessor::SetParameterData(uint32_t, const void*, uint32_t*)
{
    return false;
}

// ----- voice manager --------------------------------------------------------------------------

void KestrelProcessor::StartVoice(uint32_t, const Note&, bool) {}

bool KestrelProcessor::IsVoiceFinished(uint32_t)
{
    return true;
}

void KestrelProcessor::ReleaseVoice(uint32_t) {}

void KestrelProcessor::StopVoice(uint32_t) {}

void KestrelProcessor::OnVoiceEnded(uint32_t) {}

engine::TuningClient* KestrelProcessor::GetNoteFilter()
{
    return GetTuningClient();
}

uint32_t KestrelProcessor::GetFadingVoiceCount() const
{
    return 0;
}

// ----- listeners ------------------------------------------------------------------------------

void KestrelProcessor::ResendValues(uint32_t first, uint32_t count) noexcept
{
    for (uint32_t id = first; id < first + count; ++id)
    {
        ParameterValuePacket packet;
        packet.mIndex = id;
        packet.mValue = GetNormalizedValue(id);
        GetOutputValueQueue().Push(packet);
    }
}

void KestrelProcessor::ResendStepValues(uint32_t slot)
{
    if (slot < 3)
        ResendValues(kFirstStepValueId + slot * kSlotParamStride, kStepsPerSequencer);
}

void KestrelProcessor::ResendRandomValues(uint32_t slot)
{
    if (slot < 3)
        ResendValues(kFirstStepRandomValueId + slot * kSlotParamStride, kStepsPerSequencer);
}

void KestrelProcessor::ResendVoiceModulatorValues(uint32_t slot)
{
    if (slot < 3)
        ResendValues(kFirstVoiceValueId + slot * kSlotParamStride, kVoiceValuesPerModulator);
}

void KestrelProcessor::OnArpeggiatorRestart()
{
    mArpRestartPending = true;
}

void KestrelProcessor::OnArpeggiatorStop() {}

// ----- aftertouch and MPE ---------------------------------------------------------------------

void KestrelProcessor::SetAftertouchMono(bool) {}

uint32_t KestrelProcessor::GetVoicesForNote(uint8_t, uint8_t, std::span<uint8_t>)
{
    return 0;
}

void KestrelProcessor::SetVoiceAftertouch(uint32_t, float) {}

void KestrelProcessor::SetChannelAftertouch(float) {}

void KestrelProcessor::SetVoiceSlide(uint32_t, float) {}

} // namespace Norvane::Processor
