#include "wrapperlib/src/NorvaneProcessor/ProcessDataWithBuffers.h"

#include "basictools/log/CLog.h"

#include <algorithm>

namespace Norvane::WrapperLib {

ProcessDataWithBuffers::ProcessDataWithBuffers() : mStorage(std::make_unique<Storage>())
{
    mNumOutputs = 0;
    mSampleRate = 44100.0f;
    mTempo = 120.0f;

    mDataPackets = mStorage->mDataParameters;
    mMidiPackets = mStorage->mMidiInput;
    mValuePackets = mStorage->mParameters;
    mMidiOutputPackets = mStorage->mMidiOutput;
    for (uint32_t slot = 0; slot < kMaxMidiOutputSlots; ++slot)
    {
        mStorage->mSlots[slot].mPacketCount = 0;
        mStorage->mSlots[slot].mPackets = mStorage->mSlotPackets[slot];
        mStorage->mSlotPointers[slot] = &mStorage->mSlots[slot];
    }
    mMidiOutputSlots = mStorage->mSlotPointers;
}

ProcessDataWithBuffers::~ProcessDataWithBuffers() = default;

Processor::NorvaneMIDIPacket* ProcessDataWithBuffers::WritableMidiOutput()
{
    return mMidiOutputPackets == mStorage->mMidiOutput ? mStorage->mMidiOutput : nullptr;
}

uint32_t ProcessDataWithBuffers::FreeParameterSpace() const
{
    return mNumValuePackets >= kParameterCapacity ? 0 : kParameterCapacity - mNumValuePackets;
}

void ProcessDataWithBuffers::ResetMidiOutputSlots()
{
    mNumMidiOutputPackets = 0;
    if (mNumMidiOutputSlots > kMaxMidiOutputSlots)
        CLog::Log("midi", CLog::Error, "The engine requires ", mNumMidiOutputSlots,
                  " slot midi outputs, but ProcessDataWithBuffers supports a maximum of ", kMaxMidiOutputSlots);
    const uint32_t served = std::min(mNumMidiOutputSlots, kMaxMidiOutputSlots);
    for (uint32_t slot = 0; slot < served; ++slot)
    {
        mStorage->mSlots[slot].mPacketCount = 0;
        mStorage->mSlots[slot].mPackets = mStorage->mSlotPackets[slot];
    }
}

ProcessDataWithBuffers::MidiOutputSlotList ProcessDataWithBuffers::GetMidiOutputSlot(uint32_t slot)
{
    if (slot >= mNumMidiOutputSlots || slot >= kMaxMidiOutputSlots)
    {
        CLog::Log("midi", CLog::Error, "Trying to access a midi output buffer for an unknown slot");
        return {};
    }
    return {&mStorage->mSlots[slot], mStorage->mSlotPackets[slot], kMidiOutputSlotCapacity, true};
}

void ProcessDataWithBuffers::RestoreOutputLists()
{
    mNumMidiOutputPackets = 0;
    mMidiOutputPackets = mStorage->mMidiOutput;
    for (uint32_t slot = 0; slot < kMaxMidiOutputSlots; ++slot)
    {
        mStorage->mSlots[slot].mPacketCount = 0;
        mStorage->mSlots[slot].mPackets = mStorage->mSlotPackets[slot];
    }
    mMidiOutputSlots = mStorage->mSlotPointers;
}

} // namespace Norvane::WrapperLib
