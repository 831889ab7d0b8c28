// KestrelProcessor: the product's engine, the one processor class behind the processor adapter
// (DsplibProcessor<KestrelProcessor, 1>) that the engine module's factory creates.
//
// It is the synth processor on the product's module tree, joined with the eight-voice allocator,
// the aftertouch and MPE tracker and the listeners of the modulator slots and the
// multi-arpeggiator. The tree (flat ids):
//     0 .. 119        Voices                  (Env1, Env2, LFO, VCO, Filter cloners)
//     120 .. 344      MultiArp<0> "MultiArp"
//     345 .. 10549    ModulationsManager "Modulations" (13 sources x 157 destinations)
//     10550 .. 12157  modulator slots "Modulator1" .. "Modulator3"
//     12158 .. 12319  MidiRemapCurves<6,1>    (six remap curves and their switches)
//     12320 .. 12325  Glider "Portamento"
//     12326 .. 14566  FX9Container<1,1>       (effect slots "FX1" .. "FX4", "FX_Routing" ...)
//     14567 .. 14631  host control parameters
//     14632 .. 14714  the product's parameters (ProductParam)
// The adapter adds "ToolTipUpdate" and "ToolTipText" after them.
//
// The constructor builds the tree, connects the modulator slots to the matrix, sets the product's
// module defaults and links "VST3_CtrlModWheel" to the LFO's "MWAmount", "VST3_CtrlSustainOnOff"
// to the five arpeggiators' "Hold" and "MTS_Retuning_Mode" to the glide's "Continuous_Tuning".
//
// The product's block processing (voice start and release, modulation sources, voice mix, product
// parameters, data blocks and editor feedback) is not here yet: InitProduct, ResetProduct,
// UpdateProductParameters and ProcessProduct are minimal (the block is silent) and the voice and
// expression callbacks do nothing.
//
// Threading and real time: as SynthProcessor. Construction allocates and may throw; everything
// built so far is then destroyed again.
#pragma once

#include "engine/dsp/SmootherSRL.h"
#include "engine/effects/section/FX9Container.h"
#include "engine/product/ProductParameters.h"
#include "engine/product/SynthProcessor.h"
#include "engine/product/TreePlainValue.h"
#include "engine/voices/Glider.h"
#include "engine/voices/IVoiceManager.h"
#include "engine/voices/Voices.h"
#include "engine/voices/arpeggiator/MultiArp.h"
#include "engine/voices/arpeggiator/MultiArpListener.h"
#include "engine/voices/modslots/ModulatorSlotListener.h"
#include "engine/voices/modslots/ModulatorSlotsManager.h"
#include "engine/voices/modulation/IAftertouchAndMPEManager.h"
#include "engine/voices/modulation/MidiRemapCurves.h"
#include "engine/voices/modulation/ModulationsManager.h"

#include <cstdint>
#include <span>

namespace Norvane::Processor {

using ProductGlider = engine::Glider<8, dsp::SmootherSRL>;
using ProductRemapCurves = engine::MidiRemapCurves<6, 1>;
using ProductEffects = FX9Container<1, 1>;
using ProductSynthProcessor = SynthProcessor<64, 10, 1, Voices, engine::MultiArp<0>, ModulationsManager,
                                             engine::ProductModulatorSlots, ProductRemapCurves, ProductGlider,
                                             ProductEffects>;

// The sections' parameter counts, on which every id of the product rests.
static_assert(Voices::kNumParams == 120);
static_assert(engine::MultiArp<0>::kNumParams == 225);
static_assert(ModulationsManager::kNumParams == 10205);
static_assert(engine::ProductModulatorSlots::kNumParams == 1608);
static_assert(ProductRemapCurves::kNumParams == 162);
static_assert(ProductGlider::kNumParams == 6);
static_assert(ProductEffects::kNumParams == 2241);
static_assert(ProductSynthProcessor::kFirstAdditionalId == 14567);
static_assert(ProductSynthProcessor::kFirstProductId == 14632);

class KestrelProcessor final : public engine::VoiceManager,
                               public ProductSynthProcessor,
                               public engine::ModulatorSlotListener,
                               public engine::VoiceModulatorListener,
                               public engine::IAftertouchAndMPEManager<8>,
                               public engine::MultiArpListener
{
public:
    /// Members of the top container, in order.
    enum Member : uint32_t
    {
        kVoices = 0,
        kMultiArp,
        kModulations,
        kModulatorSlots,
        kRemapCurves,
        kGlider,
        kEffects
    };

    /// Parameters of the tree: the members', the host control parameters and the product's.
    static constexpr uint32_t kParameterCount = kFirstProductId + kNumProductAdditionalParams;
    static_assert(kParameterCount == 14715);

    /// First flat id of a member's parameters.
    static constexpr uint32_t MemberId(Member member) noexcept { return kChildOffsets[member]; }
    /// Flat id of product parameter p (ProductParam).
    static constexpr uint32_t ProductId(uint32_t p) noexcept { return kFirstProductId + p; }

    KestrelProcessor();
    ~KestrelProcessor() override;

    KestrelProcessor(const KestrelProcessor&) = delete;
    KestrelProcessor& operator=(const KestrelProcessor&) = delete;

    // ----- synth processor hooks ---------------------------------------------------------------
    void InitProduct(float sampleRate, int blockSize) override;
    void ResetProduct(bool hard) override;
    bool ProcessProduct(dsp::ProcessContext& context) override;
    bool UpdateProductParameters(dsp::ProcessContext& context) override;
    void OnPresetLoading(bool loading) override;
    bool SetParameterData(uint32_t id, const void* data, uint32_t* size) override;

    // ----- voice manager -----------------------------------------------------------------------
    void StartVoice(uint32_t voice, const Note& note, bool legato) override;
    bool IsVoiceFinished(uint32_t voice) override;
    void ReleaseVoice(uint32_t voice) override;
    void StopVoice(uint32_t voice) override;
    void OnVoiceEnded(uint32_t voice) override;
    engine::TuningClient* GetNoteFilter() override;
    uint32_t GetFadingVoiceCount() const override;

    // ----- listeners ---------------------------------------------------------------------------
    void ResendStepValues(uint32_t slot) override;
    void ResendRandomValues(uint32_t slot) override;
    void ResendVoiceModulatorValues(uint32_t slot) override;
    void OnArpeggiatorRestart() override;
    void OnArpeggiatorStop() override;

    // ----- aftertouch and MPE ------------------------------------------------------------------
    void SetAftertouchMono(bool mono) override;
    uint32_t GetVoicesForNote(uint8_t note, uint8_t channel, std::span<uint8_t> voices) override;
    void SetVoiceAftertouch(uint32_t voice, float value) override;
    void SetChannelAftertouch(float value) override;
    void SetVoiceSlide(uint32_t voice, float value) override;

    // ----- access ------------------------------------------------------------------------------
    Voices& GetVoicesModule() noexcept { return GetChild<kVoices>(); }
    engine::MultiArp<0>& GetMultiArp() noexcept { return GetChild<kMultiArp>(); }
    ModulationsManager& GetModulations() noexcept { return GetChild<kModulations>(); }
    engine::ProductModulatorSlots& GetModulatorSlots() noexcept { return GetChild<kModulatorSlots>(); }
    ProductRemapCurves& GetRemapCurves() noexcept { return GetChild<kRemapCurves>(); }
    ProductGlider& GetGlider() noexcept { return GetChild<kGlider>(); }
    ProductEffects& GetEffects() noexcept { return GetChild<kEffects>(); }
    bool IsArpRestartPending() const noexcept { return mArpRestartPending; }

    /// The plain value of parameter id anywhere in the tree (additional parameters included); 0 for
    /// an id that no parameter has.
    float GetPlainValue(uint32_t id) noexcept { return ReadPlainValue(static_cast<Container&>(*this), id); }

private:
    /// Queues the current normalised values of `count` ids from `first` for the host side.
    void ResendValues(uint32_t first, uint32_t count) noexcept;

    bool mArpRestartPending = false;
};

} // namespace Norvane::Processor
