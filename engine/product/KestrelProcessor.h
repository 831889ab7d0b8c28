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
// Per block (ProcessProduct) the product runs the multi-arpeggiator on the host's MIDI, hands its
// notes to the voice allocator (which calls StartVoice, ReleaseVoice, StopVoice, IsVoiceFinished
// and OnVoiceEnded), runs the modulator slots, the matrix and the glide, renders the active voices
// through the voices container, takes each voice through two DC high-passes and the VCA, mixes the
// voices into a stereo bus with their pan, level and unison gains (bus x 0.31622776, -10 dB), runs
// the effect section and scales its output by 2.3442287 (+7.4 dB). UpdateProductParameters turns
// the product parameters into voice modes, unison, bends, macros and dispersion; SetParameterData
// routes the editor's data blocks; while the editor is visible the block sends the display feedback.
//
// Threading and real time: as SynthProcessor. Construction allocates and may throw; everything
// built so far is then destroyed again.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/SmootherSRL.h"
#include "engine/effects/section/FX9Container.h"
#include "engine/product/ProductParameters.h"
#include "engine/product/SynthProcessor.h"
#include "engine/product/TreePlainValue.h"
#include "engine/product/VoiceMix.h"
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

#include <array>
#include <cstdint>
#include <span>
#include <vector>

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

    // ----- voice routines (public for their tests) ----------------------------------------------
    /// Switches voice v's 29 inputs, 7 internal connections and 2 outputs in the voices container.
    void EnableVoiceChain(uint32_t voice, bool on) noexcept;
    /// Pitch p (MIDI note with fraction) and bend (semitones) to the voice's oscillator frequency.
    void SetVoiceFrequency(uint32_t voice, float pitch, float bend) noexcept;
    /// The glide's pitch of the voice (its note without glide) with the bend, to the oscillators and
    /// the modulator slots.
    void UpdateVoicePitch(uint32_t voice, float bend) noexcept;
    /// Jumps the voice's pan and level smoothers to the current "Pan" and "Level".
    void InitVoicePanAndLevel(uint32_t voice) noexcept;
    /// Number of voices marked to stop.
    uint32_t CountStoppingVoices() const noexcept;
    /// Equal-tempered frequency of MIDI note n (0 .. 127), A4 (69) = 440 Hz.
    static float NoteFrequency(uint32_t note) noexcept;

    // ----- state for tests and the display -----------------------------------------------------
    bool IsUnisonOn() const noexcept { return mUnisonOn; }
    uint32_t GetUnisonCount() const noexcept { return mUnisonCount; }
    float GetUnisonGain() const noexcept { return mUnisonGain; }
    float GetUnisonLeft(uint32_t voice) const noexcept { return mUnisonLeft[voice]; }
    float GetUnisonRight(uint32_t voice) const noexcept { return mUnisonRight[voice]; }
    float GetUnisonDetune(uint32_t voice) const noexcept { return mUnisonDetune[voice]; }
    bool IsMarkedToStop(uint32_t voice) const noexcept { return mMarkedToStop[voice] != 0; }
    bool IsChainOffPending(uint32_t voice) const noexcept { return mChainOffPending[voice] != 0; }
    uint32_t GetHeldNoteCount() const noexcept { return mHeldNoteCounter; }
    /// The voice's audio after the VCA in the last block (null before InitProduct).
    const float* GetVoiceAudio(uint32_t voice) const noexcept { return mVoiceAudio[voice]; }
    const float* GetVoiceVcaGain(uint32_t voice) const noexcept { return mVoiceGain[voice]; }
    const float* GetVoiceEnvelope(uint32_t voice) const noexcept { return mVoiceEnvelope[voice]; }
    float GetVoiceLevel(uint32_t voice) const noexcept { return mLevelSmoothers[voice].GetCurrent(); }
    float GetVoicePan(uint32_t voice) const noexcept { return mPanSmoothers[voice].GetCurrent(); }
    const float* GetBus(uint32_t channel) const noexcept { return channel == 0 ? mBusLeft : mBusRight; }
    /// The destination's base value for the display feedback; 0.5 beyond the 157 destinations.
    float GetDestinationDisplayValue(uint32_t destination) noexcept;
    /// The display chunk k (0 .. 2): 160 rows of 8 bytes.
    const std::array<uint8_t, 1280>& GetFeedbackChunk(uint32_t k) const noexcept { return mFeedbackChunks[k]; }

    /// Mixing constants of the block.
    static constexpr float kBusGain = 0.31622776f;          ///< -10 dB on the voice bus
    static constexpr float kAfterEffectsGain = 2.3442287f;  ///< +7.4 dB after the effect section
    static constexpr uint32_t kFeedbackRows = 160;
    static constexpr uint32_t kFeedbackColumns = 8;
    static constexpr uint32_t kFeedbackBlocks = 32;
    static constexpr uint32_t kFloatFeedbackCount = 24;

private:
    /// Queues the current normalised values of `count` ids from `first` for the host side.
    void ResendValues(uint32_t first, uint32_t count) noexcept;

    // Parameters of the product and of the host controls.
    dsp::ModuleParam& ProductParamRef(uint32_t p) noexcept { return GetAdditionalParam(kNumHostControlParams + p); }
    bool ProductChanged(uint32_t p) const noexcept { return IsAdditionalParamChanged(kNumHostControlParams + p); }
    float ProductPlain(uint32_t p) noexcept { return ProductParamRef(p).GetPlain(); }
    float ProductNormalized(uint32_t p) noexcept { return ProductParamRef(p).GetNormalized(); }
    float HostPlain(uint32_t k) noexcept { return GetAdditionalParam(k).GetPlain(); }
    float HostNormalized(uint32_t k) noexcept { return GetAdditionalParam(k).GetNormalized(); }
    /// mapped(clamp(normalised + modulation, 0, 1)) of a product parameter.
    float ModulatedPlain(uint32_t p, float modulation) noexcept;

    // Block stages.
    void UpdateVoiceMode() noexcept;
    void UpdateDispersion() noexcept;
    void UpdateExpression() noexcept;
    void RenderVoices(dsp::ProcessContext& context, uint32_t n) noexcept;
    void MixVoices(uint32_t n) noexcept;
    /// The high-pass hp on the active voices' buffers audio[v] with the states states1[v] (and
    /// states2[v] in series when states2 is not null), four voices at a time.
    void RunHighPassOnActiveVoices(const OnePoleHighPass& hp, float* const* audio, float* states1, float* states2,
                                   uint32_t n) noexcept;
    void CountHeldNotes(const dsp::EventList* events) noexcept;
    void ResyncEffects(bool firstNote) noexcept;
    void RunEffects(dsp::ProcessContext& context, uint32_t n) noexcept;
    void RunCpuLimiter() noexcept;
    void WriteDisplayFeedback(const dsp::ProcessContext& context) noexcept;
    void PublishVoiceModulatorFeedback() noexcept;
    float ReadDisplayRow(uint32_t row) noexcept;
    float EffectDisplayValue(uint32_t slot, int32_t generic) noexcept;
    /// The voice's DADSR "KeyboardNote" of every modulator slot, as the slot's reset source says.
    void SetSlotVoicePitch(uint32_t voice, float pitch) noexcept;
    /// Modulation of a voice's per-voice destination in the current block.
    float VoiceModulation(uint32_t voice, uint32_t destination) noexcept;
    float SharedModulation(uint32_t destination) noexcept;
    /// The entry of the aftertouch or slide smoothers that stands for the instrument: its voice.
    uint32_t ChooseSharedVoice(bool slide) const noexcept;

    bool mArpRestartPending = false;
    bool mVoiceStarted = false;

    // Block set-up.
    float mSampleRate = 48000.0f;
    uint32_t mBlockSize = 0;

    // CPU limiting ("PolyMaxAllowedCPU" above 0).
    bool mCpuLimiting = false;

    // Voices.
    std::array<uint8_t, kNumVoices> mMarkedToStop{};
    std::array<uint8_t, kNumVoices> mChainOffPending{};
    uint32_t mHeldNoteCounter = 0;
    std::array<dsp::SmootherLPF, kNumVoices> mLevelSmoothers;
    std::array<dsp::SmootherLPF, kNumVoices> mPanSmoothers;
    std::array<float, kNumVoices> mOscHighPassState{};
    std::array<float, kNumVoices> mOutHighPassState1{};
    std::array<float, kNumVoices> mOutHighPassState2{};
    OnePoleHighPass mOscHighPass;
    OnePoleHighPass mOutHighPass;
    std::vector<uint32_t> mActiveFilterCopies;

    // Voice mode and unison.
    bool mUnisonOn = false;
    uint8_t mUnisonCount = 5;
    float mUnisonGain = 0.4472136f;
    float mUnisonDetune[kNumVoices] = {};
    float mUnisonLeft[kNumVoices] = {};
    float mUnisonRight[kNumVoices] = {};
    uint32_t mMonoFlag = 0;
    uint32_t mLegatoFlag = 0;
    uint32_t mPolyVoiceCount = 8;
    float mLastUnisonDetune = -1.0f;
    float mLastUnisonSpread = -1.0f;

    // Sources.
    float mModWheelSource = -1.0f;
    bool mMpeEnabled = false;

    // Scratch pool: per-voice audio, envelope and VCA gain, the bus and the two ramps.
    dsp::BlockBufferArray mScratch;
    float* mVoiceAudio[kNumVoices] = {};
    float* mVoiceEnvelope[kNumVoices] = {};
    float* mVoiceGain[kNumVoices] = {};
    float* mBusLeft = nullptr;
    float* mBusRight = nullptr;
    float* mLevelRamp = nullptr;
    float* mPanRamp = nullptr;

    // Buffer tables of the members' runs.
    std::array<float*, Voices::kNumInputs> mVoicesInputs{};
    std::array<float*, Voices::kNumOutputs> mVoicesOutputs{};
    std::array<float*, engine::MultiArp<0>::kNumInputs> mArpInputs{};
    std::array<float*, 1> mGlideInputs{};
    std::array<float*, ProductEffects::kNumSectionInputs> mEffectInputs{};
    dsp::EventList mArpOutput;

    // Display feedback.
    uint32_t mFeedbackBlock = 0;
    uint32_t mFeedbackChunk = 0;
    std::array<std::array<uint8_t, 1280>, 3> mFeedbackChunks{};
    std::array<std::array<float, kFloatFeedbackCount>, 3> mFloatFeedbacks{};
    std::array<uint8_t, 157> mDestAssigned{};
    bool mDestAssignedSent = false;
};

} // namespace Norvane::Processor
