// Test helper: drives one arpeggiator (or the multi-arpeggiator) block by block at 44.1 kHz with 44-sample blocks, feeds it
// MIDI notes and collects what it emits, block by block.
#pragma once

#include "engine/dsp/ProcessContext.h"
#include "engine/voices/arpeggiator/Arpeggiator.h"
#include "engine/voices/arpeggiator/NoteEventList.h"

#include <cstdint>
#include <vector>

namespace Norvane::engine::testing {

inline constexpr float kTestSampleRate = 44100.0f;
inline constexpr int kTestBlock = 44;

struct EmittedNote
{
    int block;
    bool on;
    int note;
    int velocity;
    int channel;
};

class ArpTestHost
{
public:
    explicit ArpTestHost(dsp::Module& arp, float tempo = 120.0f) : mArp(arp), mTempo(tempo) {}

    void NoteOn(int note, int velocity = 100, int channel = 0, uint32_t offset = 0)
    {
        mInput.PushMidi(static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(note), static_cast<uint8_t>(velocity), offset);
    }
    void NoteOff(int note, int channel = 0)
    {
        mInput.PushMidi(static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(note), 0);
    }

    /// Runs one block; returns the events it emitted (also kept in mEmitted).
    std::vector<EmittedNote> Block()
    {
        dsp::EventList output;
        dsp::ProcessContext context;
        context.mNumSamples = kTestBlock;
        context.mTempo = mTempo;
        context.mInputEvents = &mInput;
        context.mOutputEvents = &output;
        dsp::RunModule(mArp, context);
        mInput.Clear();
        std::vector<EmittedNote> notes;
        for (const dsp::EngineEvent& event : output)
            notes.push_back(EmittedNote{mBlock, IsNoteOnEvent(event), event.mData1, event.mData2, event.mStatus & 0x0F});
        mEmitted.insert(mEmitted.end(), notes.begin(), notes.end());
        ++mBlock;
        return notes;
    }
    void Blocks(int count)
    {
        for (int i = 0; i < count; ++i)
            Block();
    }
    /// Runs blocks until `count` note-ons were emitted in all (or maxBlocks passed).
    void UntilNoteOns(std::size_t count, int maxBlocks = 20000)
    {
        for (int i = 0; i < maxBlocks && NoteOns().size() < count; ++i)
            Block();
    }
    std::vector<int> NoteOns() const
    {
        std::vector<int> notes;
        for (const EmittedNote& e : mEmitted)
            if (e.on)
                notes.push_back(e.note);
        return notes;
    }
    std::vector<int> NoteOnBlocks() const
    {
        std::vector<int> blocks;
        for (const EmittedNote& e : mEmitted)
            if (e.on)
                blocks.push_back(e.block);
        return blocks;
    }

    std::vector<EmittedNote> mEmitted;
    dsp::EventList mInput;

private:
    dsp::Module& mArp;
    float mTempo;
    int mBlock = 0;
};

} // namespace Norvane::engine::testing
