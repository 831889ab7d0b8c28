// MultiArp<0>: the multi-arpeggiator between the host's MIDI input and the voice manager.
//
// A container of a master clock ("Master"), four arpeggiators ("Arpeggiator1".."Arpeggiator4") and
// a fifth arpeggiator left switched off ("InternalNotesForwarder"), which passes notes through and
// tracks the keys that are down. The four arpeggiators follow the master clock (its tempo and song
// position are handed to them every block), share one scale setting and are enabled, soloed, gated
// and retriggered through the container's own parameters. Their note events are merged into one
// list, which replaces the block's MIDI for the voices: the context's output list after Process.
// While the multi-arpeggiator is inactive ("Enable" off or no arpeggiator enabled) notes pass
// through unchanged, except that every event comes out at sample offset 0. A listener is told when
// the arpeggio restarts and when it stops.
//
// Flat index space: the children's 199 parameters (master 0-13, arpeggiator k at 14 + 37(k-1)),
// then 26 own parameters (199-224). The 27th own parameter, "Solo", is stored but counted in no
// parent's numbering (kNumParams is 225).
//
// Merging gives note-offs priority over note-ons when a list is full (NoteEventList.h), so a full
// block never leaves a note hanging.
//
// Threading and real time: as ModuleContainer. Construction allocates; UpdateParameters and Process
// run on the audio thread without allocation, locks or exceptions. Not copyable or movable: the
// arpeggiators point at the container's note helpers.
#pragma once

#include "engine/dsp/ModuleContainer.h"
#include "engine/voices/NoteInfo.h"
#include "engine/voices/arpeggiator/ArpNoteHelper.h"
#include "engine/voices/arpeggiator/Arpeggiator.h"
#include "engine/voices/arpeggiator/MasterGenerator.h"
#include "engine/voices/arpeggiator/MultiArpListener.h"

#include <array>
#include <cstdint>
#include <string>

namespace Norvane::engine {

template <int Variant>
class MultiArp;

template <>
class MultiArp<0>
    : public dsp::ModuleContainer<MasterGenerator, Arpeggiator, Arpeggiator, Arpeggiator, Arpeggiator, Arpeggiator>
{
public:
    using Base = dsp::ModuleContainer<MasterGenerator, Arpeggiator, Arpeggiator, Arpeggiator, Arpeggiator, Arpeggiator>;

    static constexpr uint32_t kNumArps = 4;

    /// Own parameters, in declaration order (container index = kNumChildParams + own index).
    enum OwnParam : uint32_t
    {
        kEnable = 0,
        kPitchScale,
        kUserScale,
        kScaleRootNote,
        kArpEnable,                         ///< + k for arpeggiator k+1
        kArpRetrig = kArpEnable + kNumArps,
        kArpPattern = kArpRetrig + kNumArps,
        kArpSolo = kArpPattern + kNumArps,
        kMasterGate = kArpSolo + kNumArps,
        kArpGateMultiplier,
        kFeedback = kArpGateMultiplier + kNumArps,
        kSolo,
        kNumOwnParams
    };
    /// Own parameters counted in the flat numbering: all but "Solo".
    static constexpr uint32_t kNumCountedOwnParams = kSolo;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumCountedOwnParams;

    static constexpr uint32_t kNumInputs = 30;
    static constexpr uint32_t kGateModInput = 1;
    static constexpr uint32_t kFirstArpInput = 2;
    static constexpr uint32_t kInputsPerArp = 7;

    explicit MultiArp(std::string name);
    ~MultiArp() override;
    MultiArp(const MultiArp&) = delete;
    MultiArp& operator=(const MultiArp&) = delete;

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(dsp::ProcessContext& context) override;
    bool Process(dsp::ProcessContext& context) override;

    void SetListener(MultiArpListener* listener) noexcept { mListener = listener; }
    /// Gives the four note helpers a view of the voice manager's records.
    void SetVoiceView(const VoiceInfoT<NoteInfo>* voices, uint32_t count) noexcept;

    Arpeggiator& GetArp(uint32_t k) noexcept { return *mArps[k]; }
    Arpeggiator& GetForwarder() noexcept { return GetChild<5>(); }
    MasterGenerator& GetMaster() noexcept { return GetChild<0>(); }
    ArpNoteHelper<0>& GetNoteHelper(uint32_t k) noexcept { return mNoteHelpers[k]; }
    const dsp::EventList& GetOutEvents() const noexcept { return mOutEvents; }
    bool IsActive() const noexcept { return mActive; }
    uint8_t GetPassThroughIndex() const noexcept { return mPassThroughIndex; }
    bool IsArpEnabled(uint32_t k) const noexcept { return mArpEnabled[k]; }
    bool IsPendingOff(uint32_t k) const noexcept { return mPendingOff[k]; }
    bool IsFlushPending() const noexcept { return mDisabled; }

    // Per-arpeggiator routines of UpdateParameters and Process (public for their tests).
    /// Enable bookkeeping, "OffOn" and the retrigger mapping of arpeggiator i.
    void UpdateArpSettings(uint32_t i, Arpeggiator& arp, bool& patternChanged, bool enableChanged) noexcept;
    /// "Gate" of arpeggiator i from "MasterGate", the gate modulation m and its multiplier.
    void ApplyArpGate(uint32_t i, Arpeggiator& arp, float m) noexcept;
    /// Ends the note of a newly muted arpeggiator, clears noneEnabled when i is enabled, re-gates.
    void ApplySoloMute(uint32_t i, Arpeggiator& arp, bool muted, bool& noneEnabled, float m) noexcept;
    /// Merges arpeggiator i's events into the output (or ends its note once it was disabled).
    void CollectArpEvents(uint32_t i, Arpeggiator& arp) noexcept;
    /// Ends the sounding note of an enabled arpeggiator.
    void FlushArpNoteOff(uint32_t i, Arpeggiator& arp) noexcept;
    /// Direct access to arpeggiator i's event list of the block (tests, merging).
    dsp::EventList& GetArpEvents(uint32_t i) noexcept { return mArpEvents[i]; }
    dsp::EventList& GetOutEvents() noexcept { return mOutEvents; }

private:
    static std::vector<dsp::ModuleParam> MakeOwnParams();
    void ConfigureArpeggiator(uint32_t k, Arpeggiator& arp);
    bool SoloPermits(uint32_t i) const noexcept { return !mSoloActive || !mNotSoloed[i]; }
    void AppendArpNoteOff(const Arpeggiator& arp) noexcept;
    void RunArpeggiator(uint32_t k, const dsp::ProcessContext& context, float tempo);
    float OwnNormalized(uint32_t own) noexcept { return mParams[own].GetNormalized(); }
    float OwnPlain(uint32_t own) noexcept { return mParams[own].GetPlain(); }

    std::array<dsp::EventList, kNumArps> mArpEvents{};
    dsp::EventList mOutEvents{};
    dsp::EventList mForwarderEvents{};
    std::array<bool, kNumArps> mArpEnabled{};
    std::array<bool, kNumArps> mPendingOff{};
    bool mDisabled = false;
    bool mActive = false;
    uint8_t mPassThroughIndex = 0;
    float mLastGateMod = 0.0f;
    bool mAllSilent = false;
    std::array<ArpNoteHelper<0>, kNumArps> mNoteHelpers{};
    Arpeggiator* mCurrentArp = nullptr;
    MultiArpListener* mListener = nullptr;
    std::array<bool, kNumArps> mNotSoloed{};
    bool mSoloActive = false;
    std::array<Arpeggiator*, kNumArps> mArps{};
};

} // namespace Norvane::engine
