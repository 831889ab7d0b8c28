// Glider: the portamento of the voices.
//
// For every voice the glider holds the pitch the voice plays, as a MIDI note number with a
// fractional part (tuning included), and moves it once per block from a start pitch to the pitch
// of the voice's newest note. The product processor creates it as "Portamento", calls NoteOn from
// every voice start and reads GetVoicePitch every block to tune the voice's oscillators.
//
// Parameters: "On" (glide when above 0.5), "Time" (seconds, modulated through input 0, at least
// 1e-12), "Speed" (exactly 0: every glide lasts "Time"; exactly 1: 12 semitones per "Time"),
// "Quantize" (the reported pitch moves in whole semitones), "Continuous_Tuning" (the product retunes the
// sounding voices every block while it is on, see Retune),
// "StartFromLastTarget" (a glide starts from the newest note's target instead of where the
// previous glide currently is).
//
// The first note after Reset does not glide. One input, no output; Process renders nothing, it
// only advances the pitches.
//
// Threading and real time: audio thread; NoteOn, GetVoicePitch, UpdateParameters and Process
// allocate nothing and never throw.
#pragma once

#include "engine/dsp/SmootherSRL.h"
#include "engine/dsp/UnitModule.h"
#include "engine/voices/TuningClient.h"

#include <cstdint>
#include <string>

namespace Norvane::engine {

template <uint32_t NumVoices, typename SmootherT>
class Glider : public dsp::UnitModule
{
public:
    static constexpr uint32_t kNumParams = 6;
    enum Param : uint32_t
    {
        kOn = 0,
        kTime = 1,
        kSpeed = 2,
        kQuantize = 3,
        kContinuousTuning = 4,
        kStartFromLastTarget = 5,
    };
    /// The shortest glide time, so that no step divides by zero.
    static constexpr float kMinTime = 1e-12f;

    explicit Glider(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(dsp::ProcessContext& context) override;
    bool Process(dsp::ProcessContext& context) override;

    /// Starts the voice's glide towards note (+ the client's retuning of it), clamped to 0..127.
    void NoteOn(uint64_t voice, float note, const TuningClient* client, uint8_t channel) noexcept;
    /// Moves the voice's target to its last note plus the client's current retuning of it (clamped
    /// to 0..127); the voice glides there like to a new note, without restarting. Nothing for a
    /// voice index beyond the voices.
    void Retune(uint64_t voice, const TuningClient& client) noexcept;
    /// The voice's current pitch; -1 for a voice index beyond the voices.
    float GetVoicePitch(uint64_t voice) noexcept;

    /// MIDI channel in the high byte, note number in the low byte of the voice's last note.
    uint16_t GetVoiceNote(uint64_t voice) const noexcept { return voice < NumVoices ? mVoiceNote[voice] : 0; }
    bool IsContinuousTuning() const noexcept { return mContinuousTuning; }
    /// The glide mode flag the product sets from its "Portamento_Mode"; the glide itself does not
    /// depend on it.
    void SetModeFlag(bool flag) noexcept { mModeFlag = flag; }
    bool GetModeFlag() const noexcept { return mModeFlag; }

private:
    float GlideTime() noexcept;

    float mStartPitch[NumVoices];       ///< where the next glide starts; -1 = no note since Reset
    SmootherT mSmoothers[NumVoices];    ///< target = the note's pitch, current = the gliding pitch
    uint64_t mCount = NumVoices;
    uint16_t mVoiceNote[NumVoices] = {};
    bool mContinuousTuning = true;
    bool mModeFlag = false;
    uint64_t mLastVoice = 0;
    bool mHasLastVoice = false;
};

extern template class Glider<8, dsp::SmootherSRL>;

} // namespace Norvane::engine
