// FXVariant: one effect slot of the effect section ("FX1" .. "FX4").
//
// The module variant over the nineteen effect types (type 0 the empty type), with what a slot of
// this product adds around it:
//   - a slot-level "Dry_Wet", stored into "Dry_Wet_Internal", which is linked to the mix parameter
//     of every effect type (the inactive ones too);
//   - send mode for the reverb, delay, tape echo and octaver ("RoutingMode" 1): the effect receives
//     the input scaled by "SendLevel" (a one-pole smoothed gain, 20 ms) and runs fully wet, and the
//     effect section carries the dry signal past the slot;
//   - one tempo-sync switch per tempo-synchronisable type ("..._RateType": free, straight, triplet,
//     dotted), written through to the effect's own sync and rate-type parameters;
//   - the product's tuning of the effect types' ranges and initial values (constructor);
//   - eight generic parameter values per type for the product processor.
//
// Parameter ids: 0 .. 541 the effect types' (type k from kChildOffsets[k]), 542 .. 546 the
// variant's ("ModuleType", "Bypass", "CopyOnBypass", "CrossfadeOnBypass", "FadeOnModuleChange"),
// 547 .. 558 the slot's (SlotParam). Inputs: 0 .. 110 the variant's (0, 1 audio, then each type's
// run), 111 modulation of "SendLevel". Outputs: 0, 1.
//
// Threading and real time: as ModuleVariant. Construction needs the engine tables.
#pragma once

#include "engine/dsp/ModuleVariant.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/units/SuperUnison.h"
#include "engine/effects/delay/Delay.h"
#include "engine/effects/delay/SpaceEchoLite.h"
#include "engine/effects/distortion/BitCrusher.h"
#include "engine/effects/distortion/DistoContainer.h"
#include "engine/effects/dynamics/Compressor.h"
#include "engine/effects/dynamics/MultibandCompressor.h"
#include "engine/effects/eq/ParamEq.h"
#include "engine/effects/filter/MultiModeFilterPresetVelmoraFX.h"
#include "engine/effects/modulation/Chorus.h"
#include "engine/effects/modulation/Flanger.h"
#include "engine/effects/modulation/FlangerBelLite.h"
#include "engine/effects/modulation/Juno6Chorus.h"
#include "engine/effects/modulation/Phaser.h"
#include "engine/effects/pitch/OctaverDelay.h"
#include "engine/effects/reverb/Reverb.h"
#include "engine/effects/section/BypassedModule.h"
#include "engine/effects/section/IOSubset.h"
#include "engine/effects/stereo/StereoPan.h"
#include "engine/effects/units/TranceGate.h"

#include <array>
#include <cstdint>
#include <string>

namespace Norvane::Processor {

using FXVariantBase = Norvane::engine::ModuleVariant<
    2, 2, BypassedModule, Norvane::dsp::Reverb, Norvane::dsp::Delay, Norvane::dsp::SpaceEchoLite,
    Norvane::dsp::OctaverDelay, Norvane::dsp::Chorus, Norvane::dsp::Juno6Chorus, Norvane::dsp::Flanger,
    Norvane::dsp::Phaser, Norvane::dsp::Compressor, Norvane::dsp::MultibandCompressor,
    Norvane::engine::IOSubset<Norvane::dsp::BitCrusher, 10, 2>, Norvane::dsp::MultiModeFilterPresetVelmoraFX,
    Norvane::dsp::ParamEq<5>, Norvane::dsp::StereoPan, DistoContainer<DistoDefaultFilterModes>,
    Norvane::dsp::FlangerBelLite, Norvane::dsp::SuperUnison, Norvane::dsp::TranceGate>;

class FXVariant : public FXVariantBase
{
public:
    enum EffectType : uint32_t
    {
        kEmpty = 0,
        kReverb,
        kDelay,
        kTapeEcho,
        kOctaver,
        kChorus,
        kEnsembleChorus,
        kFlanger,
        kPhaser,
        kCompressor,
        kMultibandCompressor,
        kBitCrusher,
        kFilter,
        kParamEq,
        kStereoPan,
        kDistortion,
        kFlangerBelLite,
        kSuperUnison,
        kTranceGate
    };

    /// The slot's own parameters, after the variant's five.
    enum SlotParam : uint32_t
    {
        kDryWet = kNumVariantParams,
        kStereoPanRateType,
        kOctaverRateType,
        kJuno6ChorusRateType,
        kDelayRateType,
        kPhaserRateType,
        kFlangerBelLiteRateType,
        kFlangerRateType,
        kTranceGateRateType,
        kRoutingMode,
        kSendLevel,
        kDryWetInternal
    };
    static constexpr uint32_t kNumOwnParams = kDryWetInternal + 1;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;
    static constexpr uint32_t kNumInputs = 112;
    static constexpr uint32_t kSendLevelInput = 111;
    static constexpr uint32_t kNumGenericParams = 8;
    static constexpr float kSendGainSeconds = 0.02f;
    /// No parameter (a generic slot a type does not use).
    static constexpr uint32_t kNoParam = 0xFFFFFFFFu;

    explicit FXVariant(std::string name);

    /// Slot id of a type's first parameter and of an own parameter.
    static constexpr uint32_t FirstId(uint32_t type) noexcept { return kChildOffsets[type]; }
    static constexpr uint32_t OwnId(uint32_t own) noexcept { return kNumChildParams + own; }
    /// The reverb, delay, tape echo and octaver can run as sends.
    static bool IsSendCapable(uint32_t type) noexcept;

    bool SetNormalizedValue(uint32_t index, float value) override;
    void Init(float sampleRate, int blockSize) override;
    bool UpdateParameters(Norvane::dsp::ProcessContext& context) override;
    bool Process(Norvane::dsp::ProcessContext& context) override;

    /// The running type can send, "RoutingMode" is 1 and the slot is not fully bypassed (a bypass
    /// still crossfading counts as active).
    bool IsSendActive();
    /// Send mode as last computed by UpdateParameters.
    bool IsSendMode() const noexcept { return mSendMode; }
    /// The slot is bypassed and, with a crossfade, the crossfade has reached the dry signal.
    bool IsFullyBypassed();
    /// The slot's amount as the product processor reads it: the normalised "SendLevel" while the
    /// send is active, else the normalised "Dry_Wet".
    float GetAmountValue();
    /// Normalised value of the running type's generic parameter k (0 .. 7); 0 when it has none.
    float GetGenericParameterValue(uint32_t k);
    /// Slot id of the running type's generic parameter k at the current settings; kNoParam if none.
    uint32_t GetGenericParameterId(uint32_t type, uint32_t k);

    const Norvane::dsp::SmootherInterpLPF& GetSendGain() const noexcept { return mSendGain; }

private:
    void ApplyProductTuning();
    void WriteRateType(uint32_t own, float normalized);
    /// 1 outside send mode or when fully bypassed, else 10^(SendLevel / 20) (modulated by input 111).
    float SendGainValue(const Norvane::dsp::ProcessContext& context);
    bool ComputeSendMode();
    /// Whether the value of parameter `switchId` counts as on (normalised 0.5 or more).
    bool IsOn(uint32_t switchId) { return GetNormalizedValue(switchId) >= 0.5f; }

    bool mSendMode = false;
    bool mLastFullyBypassed = false;
    Norvane::dsp::SmootherInterpLPF mSendGain;
    Norvane::dsp::BlockBufferArray mBufferStorage;
    float* mSendRamp = nullptr;
    float* mScaledLeft = nullptr;
    float* mScaledRight = nullptr;
    std::array<float*, kSendLevelInput> mSendInputs{};
};

} // namespace Norvane::Processor
