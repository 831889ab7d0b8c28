// ProcessDataManager: the only road between the plug-in object's message thread (editor,
// controller, presets) and the threads that run the engine (the host's audio thread and the
// mixer's slot threads).
//
// It owns the fixed-capacity lock-free queues of the four slot indexes (ProcessDataQueues), fills
// a slot's process data before the engine block and empties it afterwards, keeps a snapshot of
// the parameter values of slots 0 to 2, and drains the engine's output on a 20 ms timer of the
// JUCE message thread.
//
// One plug-in object owns one manager: it creates it during its processing start-up, calls SetUp
// once, and deletes it before it deletes the engine manager (PlugInsManager).
//
// Threading: construction, SetUp, RefreshSlotSnapshot, ClearQueues, ResizeFeedbackStreams, the
// timer and destruction run on the message thread. Each queue has one producer and one consumer
// thread (see ProcessDataQueues.h). The set-up and tear-down of a slot run on the thread that
// processes it; they take no lock, allocate nothing and never throw.
#pragma once

#include "wrapperlib/src/NorvaneProcessor/ProcessDataQueues.h"
#include "wrapperlib/src/NorvaneProcessor/ProcessDataWithBuffers.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Steinberg::Vst {
struct Event;
struct ProcessData;
class IParameterChanges;
}

namespace Norvane::WrapperLib {

class IEngineHostController;
class IParamManager;
class IParametersModifier;
class PlugInHandler;
struct ParamDescriptor;
class PlugInsManager;

class ProcessDataManager : public juce::Timer
{
public:
    static constexpr uint32_t kSlotCount = ProcessDataQueues::kSlotCount;
    /// Slots whose value snapshot is kept and whose output the timer serves.
    static constexpr uint32_t kSnapshotSlotCount = 3;
    static constexpr int kTimerPeriodMs = 20;
    static constexpr size_t kMappingScratchCapacity = 100;
    /// The product's own descriptor set, which holds the reserved all-notes-off parameters.
    static constexpr int32_t kProductInstrumentId = 103;

    /// {parameter id, value}: an entry of the mapping computation's scratch lists.
    struct MappingEntry
    {
        uint32_t mParamId = 0;
        float mValue = 0.0f;
    };

    /// Routing of MIDI output to the host.
    struct MidiOutRoute
    {
        uint32_t mMode = 2;
        uint8_t mChannel = 0;
        bool mOverrideChannel = false;
    };

    /// One entry per MIDI note of the keyboard-note table; the first three fields form a packet.
    struct NoteParamEntry
    {
        int32_t mParamId = -1;  ///< -1: none
        int32_t mSampleOffset = 0;
        float mValue = 0.0f;
        uint8_t mChannel = 0;
    };

    /// Makes the queue block and starts the 20 ms timer (message thread).
    ProcessDataManager();
    ~ProcessDataManager() override;
    ProcessDataManager(const ProcessDataManager&) = delete;
    ProcessDataManager& operator=(const ProcessDataManager&) = delete;

    /// Connects the manager to the plug-in object and the engine manager. A null controller does
    /// nothing; a second call is logged and carries on.
    void SetUp(IEngineHostController* controller, IParamManager* paramManager, IParametersModifier* modifier,
               PlugInsManager* plugInsManager);
    bool IsSetUp() const { return mIsSetUp.load(); }

    /// Empties every queue of the slot index as its consumer would (the MIDI queues too with
    /// `withMidi`). Only while no thread processes that slot.
    void ClearQueues(uint32_t slot, bool withMidi);

    /// Keeps `count` feedback streams for the slot index and sets `sampleRate` on each.
    void ResizeFeedbackStreams(uint32_t slot, uint32_t count, float sampleRate);

    /// Maps the host's audio buses onto the engine record (audio or slot thread; no lock, no
    /// allocation). `info` is the processor's Info record: its interface version decides whether
    /// the processor gets a main input, its feedback count the feedback buffers taken from
    /// `feedbackBuffers`. The side input comes from host bus 0 when the previous block had a side
    /// input and no main input, else from bus 1. Counts never exceed the pointers set for this
    /// block: above two channels the first two are handed over and the count is logged.
    static void SetUpAudio(const Steinberg::Vst::ProcessData& host, ProcessDataWithBuffers& data,
                           const Processor::Info_V6& info, float* const* feedbackBuffers);

    /// Message thread, after the plug-in object bound the slot's parameters to a processor: fills
    /// the slot's value snapshot (slots 0 to 2) from the plug-in object's current values and finds
    /// the reserved parameters the traffic needs. A slot without instrument keeps its snapshot.
    void RefreshSlotSnapshot(uint32_t slot);

    /// The slot's value snapshot {VST values, internal values} (slots 0 to 2).
    const std::pair<std::vector<float>, std::vector<float>>& GetSlotValues(uint32_t slot) const
    {
        return mSlotValues[slot];
    }

    /// Message thread: a value the editor or the controller set for a parameter, on its way to the
    /// engine. A keyboard-note parameter ("KeyboardNote1" + n) becomes a note-on/off for the
    /// slot's GUI MIDI queue (slot 0's notes go to all four slot indexes); a float value is queued
    /// for the slot's set-up with the slot's current instrument; a data block is copied to the
    /// heap and queued. False (logged) for an unknown parameter, a size the descriptor does not
    /// allow or a full queue. Values set before the first audio block wait in the queues until it
    /// runs.
    bool PushParamDataToProcessorFromUIThread(uint32_t paramId, const void* bytes, uint64_t size);

    /// Audio or slot thread, once per run record and host block before the engine block: empties
    /// the record's lists, maps the host's audio (SetUpAudio) and, for the slot's current
    /// processor (`current`), takes the slot's parameter traffic (SetUpParams), whose answer is
    /// the answer. Slot indexes above 3 are logged.
    bool SetUpNorvaneProcessData(const Steinberg::Vst::ProcessData& host, ProcessDataWithBuffers& data, uint32_t slot,
                                 PlugInHandler& handler, bool current);

    /// Audio or slot thread: fills the record's data-parameter and parameter lists from the
    /// slot's queues and the host's changes (`hostChanges` may be null). The data messages and
    /// the editor's and the forwarded values are taken so far; host changes are not read yet.
    bool SetUpParams(Steinberg::Vst::IParameterChanges* hostChanges, ProcessDataWithBuffers& data, uint32_t slot,
                     PlugInHandler& handler);

    /// Audio or slot thread: sends a value to the engine of `slot` (the handler's processor) at
    /// `sampleOffset`, or forwards it to the slot that owns the parameter. A not-transmitted
    /// parameter drives its inverse parameter with 1 - value; a program change also goes back to
    /// the editor side. False when not set up, for an unknown or not-transmitted parameter, or
    /// when the handler cannot make the packet (logged).
    bool AddParameterPacketOnAudioEngineQueue(ProcessDataWithBuffers& data, uint32_t paramId, float value,
                                              int32_t sampleOffset, uint32_t slot, PlugInHandler& handler);

    /// Audio or slot thread, after the engine block: hands the record's data messages back for
    /// freeing and, for the current processor, writes the feedback streams. False (logged) for a
    /// slot index above 3 or a handler whose instrument has no descriptors.
    bool TearDownNorvaneProcessData(ProcessDataWithBuffers& data, const Steinberg::Vst::ProcessData& host,
                                    uint32_t slot, PlugInHandler& handler, bool current);

    /// Audio side of a slot's set-up: moves the editor's data messages from the slot's message
    /// input queue into the record's data-parameter list, while the list has room and the release
    /// queue can still take every record of the list back at the tear-down (so no bytes are left
    /// unfreed). No lock, no allocation.
    void TakeDataMessages(uint32_t slot, ProcessDataWithBuffers& data);

    /// Audio side of a slot's tear-down: hands every record of the data-parameter list to the
    /// slot's release queue (the message thread frees the bytes) and empties the list.
    void ReleaseDataMessages(uint32_t slot, ProcessDataWithBuffers& data);

    /// Audio side of a slot's tear-down: pushes each of the `feedbackCount` feedback channels of
    /// the block into its stream, as many samples as the stream has room for. A stream whose lock
    /// is held (its queue is being replaced or read) skips this block. More channels than streams
    /// are logged and nothing is written. No allocation; the lock is only tried.
    void WriteFeedbackStreams(uint32_t slot, const ProcessDataWithBuffers& data, uint32_t feedbackCount);

    /// Audio or slot thread (the producer of the slot's parameter output queue): queues {id,
    /// sample offset in `mReserved`, value} for the message thread. False, logged "No more space
    /// available in the parameter output queue", when the queue is full. No lock, no allocation.
    bool AddParameterPacketOnOutputQueue(const Processor::ParameterValuePacket& packet, uint32_t slot);

    /// MIDI status values the mixer keeps per run record and passes to SetUpMidi and AddMidiPacket.
    static constexpr int32_t kMidiStatusWaitForNote = 1;   ///< the first note-on starts the incoming processor
    static constexpr int32_t kMidiStatusSwitchRequested = 2;  ///< packets wait in the pending queue
    static constexpr int32_t kMidiStatusReleasesOnly = 4;  ///< only note-offs reach the engine

    /// Audio or slot thread, after SetUpNorvaneProcessData: fills the record's MIDI input list, in
    /// this order, from the slot's pending queue, its GUI queue (both only while `status` is not
    /// 2) and the host's input events (at most the list's free room, logged beyond; only the
    /// channel that "MIDI Channel" selects, all when it is 0). No lock, no allocation.
    void SetUpMidi(const Steinberg::Vst::ProcessData& host, ProcessDataWithBuffers& data, uint32_t slot,
                   PlugInHandler& handler, int32_t& status);

    /// Audio or slot thread: admits one packet into the record's MIDI input list, keeping the
    /// slot's held-note set. In status 2 (with `mayDefer`) the packet waits in the pending queue;
    /// in status 1 a note-on waits there too and turns the status into 2; in status 4 only
    /// note-offs pass. On slots 1 to 3 without instrument the packet is dropped unless a preset
    /// transition is set. True when the packet is a note-on.
    bool AddMidiPacket(uint32_t slot, PlugInHandler& handler, ProcessDataWithBuffers& data,
                       const Processor::NorvaneMIDIPacket& packet, int32_t& status, bool mayDefer);

    /// A host VST3 event as an engine MIDI packet (note-on, note-off, poly pressure); false, and
    /// logged, for any other event (controllers and program changes reach the engine as
    /// parameters).
    static bool SteinbergToNorvaneMIDIPacket(const Steinberg::Vst::Event& event, Processor::NorvaneMIDIPacket& packet);

    /// Fills a zeroed VST3 event (bus 0) from an engine MIDI packet: notes, and poly pressure,
    /// controllers, channel pressure and pitch bend as LegacyMIDICCOutEvent. `channelWord` of 256
    /// or more overrides the channel with its low byte. False when the packet has no VST3 form.
    static bool MIDIPacketToSteinbergEvent(const Processor::NorvaneMIDIPacket& packet, Steinberg::Vst::Event& event,
                                           uint16_t channelWord);

    /// Notes the slot index's engine holds, as AddMidiPacket saw them.
    int32_t GetHeldNoteCount(uint32_t slot) const { return mHeldNoteCount[slot]; }
    bool IsNoteHeld(uint32_t slot, uint8_t note) const
    {
        return (mHeldNotes[slot][(note & 0x7F) / 64] >> (note % 64) & 1u) != 0;
    }

    /// Audio side of a slot's tear-down for the current processor: queues the engine's output
    /// data records for the message thread, as many as the message output queue has free
    /// entries ("overflow too many output messages" for the rest). A record of at most 8192 bytes
    /// goes to the queue's pool, a larger one (or one the pool has no room for) to the heap,
    /// unless its parameter may lose messages. Unbound engine ids are logged and skipped. The
    /// list is emptied.
    void QueueOutputData(uint32_t slot, ProcessDataWithBuffers& data, int32_t instrumentId);

    /// Audio side of a slot's tear-down for the current processor: scales the engine's output
    /// values into parameter units and queues them; a full queue sets the slot's overflow flag,
    /// which stops the queueing until the next timer tick. The list is emptied unless the flag
    /// was already set (the next set-up empties it).
    void QueueOutputParameters(uint32_t slot, ProcessDataWithBuffers& data, PlugInHandler& handler);

    /// Audio side of a slot's tear-down: hands the slot's MIDI to the host's output event list
    /// as the routes say (with the default routes, what the engine produced).
    void SendMidiToHost(uint32_t slot, const ProcessDataWithBuffers& data, const Steinberg::Vst::ProcessData& host);

    /// Audio side of a slot's tear-down: the keyboard-note parameters follow the notes of the
    /// block's MIDI output and input lists (the input wins), on the slot and, for slots above 0,
    /// on slot 0's keyboard too.
    void QueueKeyboardNotes(uint32_t slot, const ProcessDataWithBuffers& data);

    bool IsParamOutputOverflowing(uint32_t slot) const { return mParamOutputOverflow[slot].load(); }

    /// The slot index's queues (0 to 3).
    SlotQueues& GetSlotQueues(uint32_t slot) { return mQueues->Slot(slot); }

    std::optional<uint32_t> GetMidiChannelParamId() const { return mMidiChannelParamId; }
    std::optional<uint32_t> GetKeyboardNoteBase() const { return mKeyboardNoteBase; }

    /// Most records or packets of one queue that one timer tick delivers per slot.
    static constexpr size_t kMaxOutputMessagesPerTick = 512;

    // ----- juce::Timer -----
    /// Message thread, every 20 ms: for slots 0 to 2, frees the bytes the engine consumed and
    /// delivers at most kMaxOutputMessagesPerTick data records and as many values of the engine's
    /// output to the parameter manager (change kind 3), then clears the slot's output overflow;
    /// finally asks the plug-in object to apply the engine-driven values. Before SetUp it only
    /// logs.
    void timerCallback() override;

protected:
    /// Nothing calls it; kept so that derived managers keep the operation order.
    virtual void Unused() {}
    /// Audio or slot thread, inside SetUpMidi between the pending and the GUI packets.
    virtual void OnSetUpMidi(uint32_t /*slot*/, ProcessDataWithBuffers& /*data*/) {}
    /// Audio or slot thread: whether a packet that is no note reaches the engine.
    /// Audio or slot thread, in the tear-down before MIDI goes to the host.
    virtual void OnMidiOutput(uint32_t /*slot*/, const ProcessDataWithBuffers& /*data*/,
                              const Steinberg::Vst::ProcessData& /*host*/)
    {
    }
    virtual bool AcceptMidiPacket(uint32_t /*slot*/, const Processor::NorvaneMIDIPacket& /*packet*/) { return true; }

private:
    /// The descriptor of a global id for the given instrument of its slot; null when unknown.
    static const ParamDescriptor* FindDescriptor(uint32_t paramId, int32_t instrumentId);
    /// Values other slots forwarded to this one into the record's parameter list.
    void TakeForwardedValues(uint32_t slot, ProcessDataWithBuffers& data, PlugInHandler& handler);
    /// Editor values of the slot's current instrument into the record's parameter list.
    void TakeEditorValues(uint32_t slot, ProcessDataWithBuffers& data, PlugInHandler& handler);
    /// Appends the packet at `sampleOffset` and, for a parameter the pre-processor shares, its
    /// twin; a full list drops them.
    /// Timer steps of one slot: the message output queue and the parameter output queue, each
    /// drained up to kMaxOutputMessagesPerTick entries. May throw (queue discipline, the parameter
    /// manager); the timer catches.
    void DrainMessageOutputQueue(uint32_t slot);
    void DrainParamOutputQueue(uint32_t slot);
    /// The global id of the slot's parameter that the instrument binds to an engine id; logged
    /// when none is.
    static std::optional<uint32_t> FindParamIdOfEngineParam(int32_t instrumentId, uint32_t slot, uint32_t engineId);
    /// Notes of one MIDI list into mNoteTable for the slot's keyboard-note parameters.
    void MirrorMidiNotes(uint32_t slot, const Processor::NorvaneMIDIPacket* packets, uint32_t count);
    static void AppendValuePacket(ProcessDataWithBuffers& data, const ParamDescriptor& descriptor,
                                  const Processor::ParameterValuePacket& packet, int32_t sampleOffset);

    std::atomic<bool> mIsSetUp{false};
    IEngineHostController* mController = nullptr;
    IParamManager* mParamManager = nullptr;
    IParametersModifier* mModifier = nullptr;
    PlugInsManager* mPlugInsManager = nullptr;
    // Keeps JUCE's GUI and message manager alive for the manager's lifetime (the timer needs them).
    juce::ScopedJuceInitialiser_GUI mJuceInitialiser;
    ProcessDataQueues::Pointer mQueues;
    std::array<std::atomic<bool>, kSlotCount> mParamOutputOverflow{};

    // Scratch of the mapping computation, reserved here so that the audio thread reuses it.
    std::vector<MappingEntry> mMappingSources;
    std::vector<MappingEntry> mMappingTargets;
    std::unordered_map<uint32_t, float> mMappingEntryCache;
    std::unordered_map<uint32_t, float> mMappingResultCache;

    /// Per snapshot slot: {VST values, internal values}, both indexed by local index.
    std::array<std::pair<std::vector<float>, std::vector<float>>, kSnapshotSlotCount> mSlotValues;

    std::optional<uint32_t> mAllSoundsOffIndex;
    std::optional<uint32_t> mAllNotesOffIndex;
    std::optional<uint32_t> mKeyboardNoteBase;  ///< slot 0's "KeyboardNote1" (global id)
    std::array<std::optional<uint32_t>, kSlotCount> mSlotKeyboardNoteBase;
    std::optional<uint32_t> mMidiChannelParamId;  ///< slot 0's "MIDI Channel" (global id)
    bool mMidiOutputEnabled = true;
    MidiOutRoute mMidiOutputRoute;
    std::array<MidiOutRoute, kSlotCount> mSlotMidiOutputRoutes;
    std::optional<uint32_t> mPolyPressureParamId;
    std::array<NoteParamEntry, 128> mNoteTable{};
    /// Notes held per slot index: note n in word n / 64, bit n % 64.
    std::array<std::array<uint64_t, 2>, kSlotCount> mHeldNotes{};
    std::array<int32_t, kSlotCount> mHeldNoteCount{};
};

} // namespace Norvane::WrapperLib
