// IAftertouchAndMPEManager<V>: distributes the player's pressure (aftertouch), slide (MPE brightness)
// and pitch bend to V voices.
//
// It keeps, per MIDI channel, the voices playing on it. Without MPE, polyphonic aftertouch reaches
// single voices and channel aftertouch all of them (one channel-wide value while the aftertouch is
// "mono"). With MPE every channel is one finger: its pressure, slide and pitch bend reach only that
// channel's voices, on top of the global (channel-wide) values, the sums limited to [0, 1].
//
// Every value moves through a slew limiter that takes 0.04 s for any change (its span is set to the
// size of the change) and steps once per block. The owner (the product processor) implements the
// five abstract operations, which write the "Aftertouch" and "MPE Slide" sources of the modulation
// matrix through their remap curves; ProcessBlock runs once per block.
//
// Threading and real time: the processing thread only; nothing allocates after construction and
// nothing throws. Init (sample rate and block size) before the first block.
#pragma once

#include "engine/dsp/SmootherSRL.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

namespace Norvane::engine {

template <uint32_t V>
class IAftertouchAndMPEManager
{
public:
    static constexpr uint32_t kNumChannels = 16;
    static constexpr uint32_t kMaxChannelVoices = 32;
    static constexpr float kSmoothingSeconds = 0.04f;

    /// A slew limiter that knows its channel or voice number.
    struct IndexedSmoother : Norvane::dsp::SmootherSRL
    {
        uint8_t mIndex = 0;
    };

    /// The voices playing on one channel (at most 32, each once).
    struct ChannelVoices
    {
        std::array<uint8_t, kMaxChannelVoices> mVoices{};
        uint32_t mCount = 0;

        bool Contains(uint8_t voice) const noexcept
        {
            return std::find(mVoices.begin(), mVoices.begin() + mCount, voice) != mVoices.begin() + mCount;
        }
        bool Remove(uint8_t voice) noexcept
        {
            auto* end = mVoices.begin() + mCount;
            auto* found = std::find(mVoices.begin(), end, voice);
            if (found == end)
                return false;
            std::copy(found + 1, end, found);
            --mCount;
            return true;
        }
        std::span<const uint8_t> View() const noexcept { return {mVoices.data(), mCount}; }
    };

    /// The controller state at a note-on, kept by the owner.
    struct StartValues
    {
        float mGlobalPitchBend = 0.0f;
        float mChannelPitchBend = 0.0f;
        float mChannelAftertouch = 0.0f;
        float mChannelPressure = 0.0f;
        float mGlobalSlide = 0.0f;
        float mChannelSlide = 0.0f;
    };

    IAftertouchAndMPEManager()
    {
        for (uint32_t i = 0; i < kNumChannels; ++i)
        {
            mPressureSmoothers[i].mIndex = static_cast<uint8_t>(i);
            mSlideSmoothers[i].mIndex = static_cast<uint8_t>(i);
        }
        ForEachSmoother([](Norvane::dsp::SmootherSRL& s) {
            s.mTime = kSmoothingSeconds;
            s.mSpan = 1.0f;
        });
        mVoicePitchBend.fill(0.0f);
        mVoiceActive.fill(false);
    }
    virtual ~IAftertouchAndMPEManager() = default;

    // Owner's operations --------------------------------------------------------------------------
    /// Switches the "Aftertouch" source between global (true) and per voice.
    virtual void SetAftertouchMono(bool mono) = 0;
    /// Fills voices with the active voices playing note on channel; returns how many.
    virtual uint32_t GetVoicesForNote(uint8_t note, uint8_t channel, std::span<uint8_t> voices) = 0;
    virtual void SetVoiceAftertouch(uint32_t voice, float value) = 0;
    virtual void SetChannelAftertouch(float value) = 0;
    virtual void SetVoiceSlide(uint32_t voice, float value) = 0;

    /// Sample rate and block size: every value steps once per block. Not real-time.
    void Init(float sampleRate, int blockSize)
    {
        ForEachSmoother([&](Norvane::dsp::SmootherSRL& s) {
            s.mSampleRate = sampleRate;
            s.mStepLength = static_cast<uint32_t>(blockSize);
            s.UpdateCoefficients();
        });
    }

    /// Lists voice on channel (moving it from another channel when legato) and applies the start values.
    /// Returns whether the voice was newly listed.
    bool NoteOn(uint8_t channel, uint8_t voice, bool legato, const StartValues& start)
    {
        if (channel >= kNumChannels || voice >= V)
            return false;
        if (legato)
        {
            for (uint32_t c = 0; c < kNumChannels; ++c)
                if (c != channel && mChannelVoices[c].Remove(voice))
                    break;
        }
        ChannelVoices& list = mChannelVoices[channel];
        bool added = false;
        if (!list.Contains(voice) && list.mCount < kMaxChannelVoices)
        {
            list.mVoices[list.mCount++] = voice;
            added = true;
        }
        mVoiceActive[voice] = true;

        if (mMpeEnabled)
        {
            mChannelPitch[channel].Reset(start.mChannelPitchBend);
            mPitchBend.Reset(start.mGlobalPitchBend);
            mSlideSmoothers[channel].Reset(start.mChannelSlide);
            mGlobalSlide = start.mGlobalSlide;
            const float pitch = start.mChannelPitchBend + start.mGlobalPitchBend;
            const float slide = std::clamp(start.mChannelSlide + start.mGlobalSlide, 0.0f, 1.0f);
            for (uint8_t u : list.View())
            {
                mVoicePitchBend[u] = pitch;
                SetVoiceSlide(u, slide);
            }
            mPressureSmoothers[channel].Reset(start.mChannelPressure);
            const float pressure = std::clamp(start.mChannelPressure + mPressure.GetCurrent(), 0.0f, 1.0f);
            for (uint8_t u : list.View())
                SetVoiceAftertouch(u, pressure);
        }
        else
        {
            mPressureSmoothers[voice].Reset(0.0f);
            SetVoiceAftertouch(voice, 0.0f);
            if (mAftertouchMono)
                SetChannelAftertouch(mPressure.GetTarget());
        }
        return added;
    }

    /// MPE pressure of one channel (jumps).
    void SetChannelPressure(uint8_t channel, float value)
    {
        if (channel >= kNumChannels)
            return;
        mPressureSmoothers[channel].Reset(value);
        const float pressure = std::clamp(value + mPressure.GetCurrent(), 0.0f, 1.0f);
        for (uint8_t u : mChannelVoices[channel].View())
            SetVoiceAftertouch(u, pressure);
    }

    /// A key-pressure message: the voices of that note and channel glide to pressure / 127.
    void OnPolyphonicAftertouch(uint8_t note, uint8_t channel, uint8_t pressure)
    {
        SetAftertouchMono(false);
        mAftertouchMono = false;
        std::array<uint8_t, V> voices{};
        const uint32_t count = std::min<uint32_t>(GetVoicesForNote(note, channel, voices), V);
        for (uint32_t k = 0; k < count; ++k)
            if (voices[k] < kNumChannels)
                GlideTo(mPressureSmoothers[voices[k]], static_cast<float>(pressure) / 127.0f);
    }

    /// A channel-pressure message: the global pressure glides to pressure / 127.
    void OnChannelAftertouch(uint8_t pressure)
    {
        GlideTo(mPressure, static_cast<float>(pressure) / 127.0f);
        if (!mMpeEnabled)
        {
            SetAftertouchMono(true);
            mAftertouchMono = true;
        }
    }

    /// Pitch bend in semitones, global or of one channel (glides).
    void SetGlobalPitchBendTarget(float semitones) { GlideTo(mPitchBend, semitones); }
    void SetChannelPitchBendTarget(uint8_t channel, float semitones)
    {
        if (channel < kNumChannels)
            GlideTo(mChannelPitch[channel], semitones);
    }
    /// MPE slide of one channel (glides) and the global slide.
    void SetChannelSlideTarget(uint8_t channel, float value)
    {
        if (channel < kNumChannels)
            GlideTo(mSlideSmoothers[channel], value);
    }
    void SetGlobalSlide(float value) noexcept { mGlobalSlide = value; }

    /// Once per block, for the active voices.
    void ProcessBlock(std::span<const uint8_t> activeVoices)
    {
        if (!mMpeEnabled && !mAftertouchMono)
        {
            for (uint8_t v : activeVoices)
                if (v < V && Step(mPressureSmoothers[v]))
                    SetVoiceAftertouch(v, mPressureSmoothers[v].GetCurrent());
        }
        const bool globalPressureMoved = Step(mPressure);
        if (!mMpeEnabled && mAftertouchMono && globalPressureMoved)
            SetChannelAftertouch(mPressure.GetCurrent());
        const bool globalPitchMoved = Step(mPitchBend);
        if (!mMpeEnabled)
        {
            for (uint8_t v : activeVoices)
                if (v < V)
                    mVoicePitchBend[v] = mPitchBend.GetCurrent();
            return;
        }
        for (uint32_t c = 0; c < kNumChannels; ++c)
        {
            const auto voices = mChannelVoices[c].View();
            if (Step(mPressureSmoothers[c]) || globalPressureMoved)
            {
                const float pressure =
                    std::clamp(mPressure.GetCurrent() + mPressureSmoothers[c].GetCurrent(), 0.0f, 1.0f);
                for (uint8_t u : voices)
                    SetVoiceAftertouch(u, pressure);
            }
            if (!mSlideSmoothers[c].IsSettled())
            {
                mSlideSmoothers[c].Next();
                const float slide = std::clamp(mSlideSmoothers[c].GetCurrent() + mGlobalSlide, 0.0f, 1.0f);
                for (uint8_t u : voices)
                    SetVoiceSlide(u, slide);
            }
            if (Step(mChannelPitch[c]) || globalPitchMoved)
            {
                const float pitch = mChannelPitch[c].GetCurrent() + mPitchBend.GetCurrent();
                for (uint8_t u : voices)
                    mVoicePitchBend[u] = pitch;
            }
        }
    }

    /// All-notes-off and MPE mode changes.
    void Reset()
    {
        mPressure.Reset(0.0f);
        mPitchBend.Reset(mPitchBend.GetTarget());
        mGlobalSlide = 0.0f;
        if (mMpeEnabled)
        {
            for (uint32_t c = 0; c < kNumChannels; ++c)
            {
                mPressureSmoothers[c].Reset(0.0f);
                mSlideSmoothers[c].Reset(0.0f);
                mChannelPitch[c].Reset(0.0f);
            }
        }
        mVoicePitchBend.fill(0.0f);
        for (ChannelVoices& list : mChannelVoices)
            list.mCount = 0;
        mVoiceActive.fill(false);
    }

    /// Switches MPE mode; a change resets the manager.
    void SetMpeEnabled(bool enabled)
    {
        if (enabled == mMpeEnabled)
            return;
        mMpeEnabled = enabled;
        Reset();
    }

    /// A voice ended: it leaves its channel list (MPE) and is no longer active.
    void OnVoiceEnded(uint8_t voice)
    {
        if (voice >= V)
            return;
        mVoiceActive[voice] = false;
        if (mMpeEnabled)
            for (ChannelVoices& list : mChannelVoices)
                list.Remove(voice);
    }

    /// The entry (channel with MPE, voice without) whose value stands for the global value of a per-voice
    /// source: live entries first, then the larger current value; ties keep the earlier entry.
    uint32_t ChooseGlobalVoice(bool slide) const noexcept
    {
        const auto& smoothers = slide ? mSlideSmoothers : mPressureSmoothers;
        uint32_t best = 0;
        bool bestLive = IsLive(0);
        float bestValue = smoothers[0].GetCurrent();
        for (uint32_t i = 1; i < kNumChannels; ++i)
        {
            const bool live = IsLive(i);
            const float value = smoothers[i].GetCurrent();
            if ((live && !bestLive) || (live == bestLive && value > bestValue))
            {
                best = i;
                bestLive = live;
                bestValue = value;
            }
        }
        return best;
    }

    /// The voice whose per-voice value the global copy takes for a chosen entry.
    uint32_t VoiceOfEntry(uint32_t entry) const noexcept
    {
        if (!mMpeEnabled)
            return entry;
        return mChannelVoices[entry].mCount > 0 ? mChannelVoices[entry].mVoices[0] : 0;
    }

    bool IsMpeEnabled() const noexcept { return mMpeEnabled; }
    bool IsAftertouchMono() const noexcept { return mAftertouchMono; }
    bool IsVoiceActive(uint32_t voice) const noexcept { return mVoiceActive[voice]; }
    std::span<const uint8_t> GetChannelVoices(uint32_t channel) const noexcept { return mChannelVoices[channel].View(); }
    float GetVoicePitchBend(uint32_t voice) const noexcept { return mVoicePitchBend[voice]; }
    float GetGlobalPressure() const noexcept { return mPressure.GetCurrent(); }

protected:
    template <typename Function>
    void ForEachSmoother(Function&& function)
    {
        function(mPressure);
        function(mPitchBend);
        for (uint32_t i = 0; i < kNumChannels; ++i)
        {
            function(mPressureSmoothers[i]);
            function(mSlideSmoothers[i]);
            function(mChannelPitch[i]);
        }
    }

    /// A new target reached in 0.04 s whatever the distance.
    static void GlideTo(Norvane::dsp::SmootherSRL& smoother, float target)
    {
        const float distance = std::fabs(target - smoother.GetCurrent());
        smoother.SetTarget(target);
        if (distance > 0.0f)
        {
            smoother.mSpan = distance;
            smoother.UpdateCoefficients();
        }
    }

    /// One step; true when the value moved.
    static bool Step(Norvane::dsp::SmootherSRL& smoother)
    {
        const float before = smoother.GetCurrent();
        return smoother.Next() != before;
    }

    bool IsLive(uint32_t entry) const noexcept
    {
        return mMpeEnabled ? mChannelVoices[entry].mCount > 0 : (entry < V && mVoiceActive[entry]);
    }

    std::array<ChannelVoices, kNumChannels> mChannelVoices{};
    bool mMpeEnabled = false;
    std::array<bool, V> mVoiceActive{};
    Norvane::dsp::SmootherSRL mPressure;                           ///< global (channel) pressure
    std::array<IndexedSmoother, kNumChannels> mPressureSmoothers{}; ///< per channel (MPE) or per voice
    uint32_t mPressureCount = kNumChannels;
    bool mAftertouchMono = true;
    float mGlobalSlide = 0.0f;
    std::array<IndexedSmoother, kNumChannels> mSlideSmoothers{};
    uint32_t mSlideCount = kNumChannels;
    Norvane::dsp::SmootherSRL mPitchBend;                           ///< global pitch bend, semitones
    std::array<Norvane::dsp::SmootherSRL, kNumChannels> mChannelPitch{};
    uint32_t mChannelPitchCount = kNumChannels;
    std::array<float, 16> mVoicePitchBend{};                        ///< per voice: channel + global bend
};

} // namespace Norvane::engine
