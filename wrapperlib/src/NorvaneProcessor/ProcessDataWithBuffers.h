// ProcessDataWithBuffers: a NorvaneProcessData record together with the storage of its lists.
//
// Every block of work for a processor travels in a NorvaneProcessData; its lists (MIDI input,
// parameter values, data parameters, MIDI output and the per-slot MIDI outputs) are plain
// pointers with counts. This record owns one storage block, allocated whole at construction and
// freed with the record, that holds those lists at fixed capacities, and points the record's list
// pointers into it with counts 0. It also holds the two host-side lists that the engine interface
// record has no room for: the output parameter values (filled from PopOutputValuePackets, capacity
// 4096) and the output data list (a list the engine hands out; it stays the engine's).
//
// The record is what the process-data manager fills for a slot and what the rebufferizer hands
// each engine block to the processor (the base object is passed as the engine's record). After a
// process call the engine may have pointed the MIDI output list and the slot lists' packets at
// its own arrays; RestoreOutputLists points them back at this storage with count 0.
//
// A new record carries sample rate 44100 and tempo 120 and zero elsewhere; its channel arrays
// stay null until somebody points them at buffers.
//
// Threading: built and destroyed on a control thread; its lists are filled and read on the thread
// that processes the slot. Nothing here allocates, locks or throws after construction, except the
// error log lines of a bad slot count or index (error paths only).
#pragma once

#include "processorsdk/include/NorvaneProcessorInterface.h"

#include <cstdint>
#include <memory>

namespace Norvane::WrapperLib {

class ProcessDataWithBuffers : public Processor::NorvaneProcessData
{
public:
    static constexpr uint32_t kDataParameterCapacity = 4096;
    static constexpr uint32_t kMidiInputCapacity = 1024;
    static constexpr uint32_t kMidiOutputCapacity = 1024;
    static constexpr uint32_t kMaxMidiOutputSlots = 4;
    static constexpr uint32_t kMidiOutputSlotCapacity = 1024;
    static constexpr uint32_t kParameterCapacity = 16384;
    static constexpr uint32_t kOutputParameterCapacity = 4096;

    /// One per-slot MIDI output list as the host side writes it.
    struct MidiOutputSlotList
    {
        Processor::NorvaneMIDIOutputSlot* mSlot = nullptr;  ///< the header the engine sees
        Processor::NorvaneMIDIPacket* mPackets = nullptr;   ///< this record's storage for the slot
        uint32_t mCapacity = 0;
        bool mValid = false;
    };

    ProcessDataWithBuffers();
    ~ProcessDataWithBuffers();
    ProcessDataWithBuffers(const ProcessDataWithBuffers&) = delete;
    ProcessDataWithBuffers& operator=(const ProcessDataWithBuffers&) = delete;

    // ----- Writable views of the owned lists (the record's own pointers are const) -----
    Processor::ParameterDataPacket* DataParameters() { return mStorage->mDataParameters; }
    Processor::NorvaneMIDIPacket* MidiInput() { return mStorage->mMidiInput; }
    Processor::ParameterValuePacket* Parameters() { return mStorage->mParameters; }
    Processor::ParameterValuePacket* OutputParameters() { return mStorage->mOutputParameters; }
    const Processor::ParameterValuePacket* OutputParameters() const { return mStorage->mOutputParameters; }
    /// The MIDI output storage when the record's MIDI output list is its own; null when the list
    /// is missing or still points at an engine's array.
    Processor::NorvaneMIDIPacket* WritableMidiOutput();

    /// 16384 minus the parameter count; 0 when full.
    uint32_t FreeParameterSpace() const;

    /// MIDI output count 0 and the count of each of the first (at most 4) slot lists 0, with their
    /// packets pointing back at this storage. A slot count above 4 is logged (category "midi",
    /// error); the record then serves only its 4 lists.
    void ResetMidiOutputSlots();

    /// The per-slot list `slot`; not valid (and logged, category "midi", error) for an index at
    /// or above the slot count or beyond the 4 lists this record holds.
    MidiOutputSlotList GetMidiOutputSlot(uint32_t slot);

    /// Points the MIDI output list and every slot list's packets back at this storage, all with
    /// count 0 (after the engine pointed them at its own arrays during a process call).
    void RestoreOutputLists();

    // ----- Host-side lists of the record (the engine interface record has no room for them) -----
    uint32_t mNumOutputParameterPackets = 0;
    uint32_t mNumOutputDataPackets = 0;
    /// The list PopOutputDataPackets handed out: the engine's own array, valid until its next block.
    Processor::ParameterDataPacket* mOutputDataPackets = nullptr;

    /// Two-entry channel pointer tables the process-data manager points mInputs, mOutputs and
    /// mExtraBuffers at (the host's channels of the current block; null entries when unused).
    float* mInputTable[2] = {nullptr, nullptr};
    float* mOutputTable[2] = {nullptr, nullptr};
    float* mSideInputTable[2] = {nullptr, nullptr};

private:
    // One block: data parameters, MIDI input, MIDI output, the per-slot MIDI outputs, the slot
    // headers and the pointer array the record shows the engine, parameters, output parameters.
    struct Storage
    {
        Processor::ParameterDataPacket mDataParameters[kDataParameterCapacity];
        Processor::NorvaneMIDIPacket mMidiInput[kMidiInputCapacity];
        Processor::NorvaneMIDIPacket mMidiOutput[kMidiOutputCapacity];
        Processor::NorvaneMIDIPacket mSlotPackets[kMaxMidiOutputSlots][kMidiOutputSlotCapacity];
        Processor::NorvaneMIDIOutputSlot mSlots[kMaxMidiOutputSlots];
        Processor::NorvaneMIDIOutputSlot* mSlotPointers[kMaxMidiOutputSlots];
        Processor::ParameterValuePacket mParameters[kParameterCapacity];
        Processor::ParameterValuePacket mOutputParameters[kOutputParameterCapacity];
    };

    std::unique_ptr<Storage> mStorage;
};

} // namespace Norvane::WrapperLib
