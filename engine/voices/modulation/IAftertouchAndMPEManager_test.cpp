#include "engine/voices/modulation/IAftertouchAndMPEManager.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// The owner's side: per-voice and channel values as the matrix would receive them.
class FakeOwner : public Norvane::engine::IAftertouchAndMPEManager<8>
{
public:
    FakeOwner() { Init(44100.0f, 44); }

    void SetAftertouchMono(bool mono) override { monoCalls.push_back(mono); }
    uint32_t GetVoicesForNote(uint8_t note, uint8_t channel, std::span<uint8_t> voices) override
    {
        uint32_t count = 0;
        for (uint8_t v = 0; v < 8; ++v)
            if (notes[v] == note && channels[v] == channel && count < voices.size())
                voices[count++] = v;
        return count;
    }
    void SetVoiceAftertouch(uint32_t voice, float value) override { aftertouch[voice] = value; }
    void SetChannelAftertouch(float value) override { channelAftertouch = value; }
    void SetVoiceSlide(uint32_t voice, float value) override { slide[voice] = value; }

    void Play(uint8_t voice, uint8_t note, uint8_t channel, bool legato = false)
    {
        notes[voice] = note;
        channels[voice] = channel;
        NoteOn(channel, voice, legato, StartValues{});
        active.push_back(voice);
    }
    void Blocks(int count)
    {
        for (int i = 0; i < count; ++i)
            ProcessBlock(active);
    }

    std::array<int, 8> notes{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int, 8> channels{};
    std::array<float, 8> aftertouch{};
    std::array<float, 8> slide{};
    float channelAftertouch = -1.0f;
    std::vector<bool> monoCalls;
    std::vector<uint8_t> active;
};

// 0.04 s at 44.1 kHz in blocks of 44 samples: about 40 blocks.
constexpr int kGlideBlocks = 41;

TEST(AftertouchAndMpe, MpePressureReachesOnlyItsChannel)
{
    FakeOwner owner;
    owner.SetMpeEnabled(true);
    owner.Play(0, 60, 2);
    owner.Play(1, 64, 3);

    owner.SetChannelPressure(2, 0.5f);
    EXPECT_EQ(owner.aftertouch[0], 0.5f);
    EXPECT_EQ(owner.aftertouch[1], 0.0f);

    // The global pressure adds to both fingers, the sum limited to 1.
    owner.OnChannelAftertouch(127);
    owner.Blocks(kGlideBlocks);
    EXPECT_FLOAT_EQ(owner.aftertouch[0], 1.0f);
    EXPECT_FLOAT_EQ(owner.aftertouch[1], 1.0f);
    owner.OnChannelAftertouch(0);
    owner.Blocks(kGlideBlocks);
    EXPECT_FLOAT_EQ(owner.aftertouch[0], 0.5f);
    EXPECT_FLOAT_EQ(owner.aftertouch[1], 0.0f);

    // Slide and pitch bend per channel too.
    owner.SetChannelSlideTarget(3, 0.8f);
    owner.SetChannelPitchBendTarget(3, 2.0f);
    owner.Blocks(kGlideBlocks);
    EXPECT_FLOAT_EQ(owner.slide[1], 0.8f);
    EXPECT_EQ(owner.slide[0], 0.0f);
    EXPECT_FLOAT_EQ(owner.GetVoicePitchBend(1), 2.0f);
    EXPECT_EQ(owner.GetVoicePitchBend(0), 0.0f);
}

TEST(AftertouchAndMpe, LegatoMovesTheVoiceToItsNewChannel)
{
    FakeOwner owner;
    owner.SetMpeEnabled(true);
    owner.Play(4, 60, 1);
    ASSERT_EQ(owner.GetChannelVoices(1).size(), 1u);
    EXPECT_TRUE(owner.NoteOn(5, 4, true, {}));
    EXPECT_TRUE(owner.GetChannelVoices(1).empty());
    ASSERT_EQ(owner.GetChannelVoices(5).size(), 1u);
    EXPECT_FALSE(owner.NoteOn(5, 4, false, {})); // already listed
    owner.OnVoiceEnded(4);
    EXPECT_TRUE(owner.GetChannelVoices(5).empty());
}

TEST(AftertouchAndMpe, PolyphonicAftertouchReachesTheNoteWithinTheGlideTime)
{
    FakeOwner owner;
    owner.Play(0, 60, 0);
    owner.Play(1, 62, 0);
    owner.OnPolyphonicAftertouch(61, 0, 100); // not playing: nothing
    owner.Blocks(kGlideBlocks);
    EXPECT_EQ(owner.aftertouch[0], 0.0f);
    EXPECT_EQ(owner.aftertouch[1], 0.0f);
    ASSERT_FALSE(owner.monoCalls.empty());
    EXPECT_FALSE(owner.monoCalls.back());

    owner.OnPolyphonicAftertouch(62, 0, 127);
    owner.Blocks(20);
    EXPECT_GT(owner.aftertouch[1], 0.3f);
    EXPECT_LT(owner.aftertouch[1], 0.7f);
    owner.Blocks(21);
    EXPECT_FLOAT_EQ(owner.aftertouch[1], 1.0f);
    EXPECT_EQ(owner.aftertouch[0], 0.0f);
}

TEST(AftertouchAndMpe, ChannelAftertouchWithoutMpeIsOneValue)
{
    FakeOwner owner;
    owner.Play(0, 60, 0);
    owner.OnChannelAftertouch(64);
    EXPECT_TRUE(owner.monoCalls.back());
    owner.Blocks(kGlideBlocks);
    EXPECT_FLOAT_EQ(owner.channelAftertouch, 64.0f / 127.0f);
    owner.Play(1, 65, 0); // a new voice takes the current channel value
    EXPECT_FLOAT_EQ(owner.channelAftertouch, 64.0f / 127.0f);
}

TEST(AftertouchAndMpe, ChannelListHoldsEachVoiceOnce)
{
    Norvane::engine::IAftertouchAndMPEManager<8>::ChannelVoices list;
    EXPECT_FALSE(list.Remove(3));
    FakeOwner owner;
    owner.SetMpeEnabled(true);
    for (int round = 0; round < 40; ++round)
        owner.NoteOn(0, static_cast<uint8_t>(round % 8), false, {});
    EXPECT_EQ(owner.GetChannelVoices(0).size(), 8u); // each voice once
}

TEST(AftertouchAndMpe, ChooseGlobalVoicePrefersLiveEntriesThenLargerValues)
{
    FakeOwner owner;
    owner.SetMpeEnabled(true);
    owner.Play(2, 60, 4);
    owner.Play(3, 62, 6);
    owner.SetChannelPressure(9, 1.0f);  // not live: no voice on channel 9
    owner.SetChannelPressure(4, 0.2f);
    owner.SetChannelPressure(6, 0.7f);
    EXPECT_EQ(owner.ChooseGlobalVoice(false), 6u);
    EXPECT_EQ(owner.VoiceOfEntry(6), 3u);
    owner.SetChannelPressure(4, 0.7f); // tie keeps the earlier entry
    EXPECT_EQ(owner.ChooseGlobalVoice(false), 4u);
    EXPECT_EQ(owner.VoiceOfEntry(9), 0u);
}

TEST(AftertouchAndMpe, ResetClearsLists)
{
    FakeOwner owner;
    owner.SetMpeEnabled(true);
    owner.Play(0, 60, 2);
    owner.SetChannelPressure(2, 0.5f);
    owner.SetMpeEnabled(false); // a mode change resets
    EXPECT_TRUE(owner.GetChannelVoices(2).empty());
    EXPECT_FALSE(owner.IsVoiceActive(0));
    EXPECT_EQ(owner.GetGlobalPressure(), 0.0f);
}

} // namespace
