// ProcessDataManager: MIDI traffic to the engine (SetUpMidi, AddMidiPacket) and the conversions
// between host VST3 events and engine MIDI packets.
#include "wrapperlib/src/NorvaneProcessor/ProcessDataManager.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"
#include "wrapperlib/src/NorvaneProcessor/PlugInsManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"

#include <cstring>

namespace Norvane::WrapperLib {

namespace {

constexpr const char* kToPacketTag = "Norvane::WrapperLib::ProcessDataManager::SteinbergToNorvaneMIDIPacket";
constexpr float kOneOver127 = 1.0f / 127.0f;

bool IsNoteOn(const Processor::NorvaneMIDIPacket& packet)
{
    return (packet.mStatus & 0xF0) == 0x90 && (packet.mData2 & 0x7F) > 0;
}

bool IsNoteOff(const Processor::NorvaneMIDIPacket& packet)
{
    const uint8_t kind = packet.mStatus & 0xF0;
    return kind == 0x80 || (kind == 0x90 && (packet.mData2 & 0x7F) == 0);
}

Processor::NorvaneMIDIPacket MakePacket(uint8_t status, int32_t data1, int32_t data2, int32_t sampleOffset)
{
    Processor::NorvaneMIDIPacket packet;
    packet.mStatus = status;
    packet.mData1 = static_cast<uint8_t>(data1);
    packet.mData2 = static_cast<uint8_t>(data2);
    packet.mSampleOffset = static_cast<uint32_t>(sampleOffset);
    packet.mByteCount = 3;
    return packet;
}

} // namespace

void ProcessDataManager::SetUpMidi(const Steinberg::Vst::ProcessData& host, ProcessDataWithBuffers& data, uint32_t slot,
                                   PlugInHandler& handler, int32_t& status)
{
    SlotQueues& queues = mQueues->Slot(slot);
    Processor::NorvaneMIDIPacket packet;
    while (status != kMidiStatusSwitchRequested && queues.mPendingMidiQueue.pop(packet))
        AddMidiPacket(slot, handler, data, packet, status, true);
    OnSetUpMidi(slot, data);
    while (status != kMidiStatusSwitchRequested && queues.mGuiMidiQueue.pop(packet))
        AddMidiPacket(slot, handler, data, packet, status, true);

    if (host.inputEvents == nullptr)
        return;
    const int32_t count = host.inputEvents->getEventCount();
    const int32_t room = static_cast<int32_t>(ProcessDataWithBuffers::kMidiInputCapacity)
                         - static_cast<int32_t>(std::min(data.mNumMidiPackets, ProcessDataWithBuffers::kMidiInputCapacity));
    int32_t taken = count;
    if (count > room)
    {
        NORVANE_LOG_LOC("process", CLog::Error, "too many midi messages in input, overflow, some message are ignored");
        taken = room;
    }
    for (int32_t index = 0; index < taken; ++index)
    {
        Steinberg::Vst::Event event{};
        if (host.inputEvents->getEvent(index, event) != Steinberg::kResultOk)
        {
            NORVANE_LOG_LOC("process", CLog::Error, "error when reading event");
            continue;
        }
        if (!SteinbergToNorvaneMIDIPacket(event, packet))
            continue;
        int32_t selected = 0;
        if (mMidiChannelParamId && mModifier != nullptr)
        {
            uint64_t size = 0;
            const uint8_t* bytes = nullptr;
            float value = 0.0f;
            if (mModifier->GetParamDataPointer(*mMidiChannelParamId, size, bytes) && bytes != nullptr
                && size == sizeof(float))
                std::memcpy(&value, bytes, sizeof(float));
            selected = static_cast<int32_t>(value * 16.0f);
        }
        CLog::Log("midi", CLog::Info, "Note on channel ", packet.mStatus & 0x0F, " - selected channel = ", selected);
        if (selected == 0 || selected == (packet.mStatus & 0x0F) + 1)
            AddMidiPacket(slot, handler, data, packet, status, true);
    }
}

bool ProcessDataManager::AddMidiPacket(uint32_t slot, PlugInHandler& handler, ProcessDataWithBuffers& data,
                                       const Processor::NorvaneMIDIPacket& packet, int32_t& status, bool mayDefer)
{
    SlotQueues& queues = mQueues->Slot(slot);
    if (mayDefer && status == kMidiStatusSwitchRequested)
    {
        Processor::NorvaneMIDIPacket deferred = packet;
        deferred.mSampleOffset = 0;
        queues.mPendingMidiQueue.push(deferred);
        return false;
    }

    const bool noteOn = IsNoteOn(packet);
    const bool noteOff = IsNoteOff(packet);
    bool accepted = true;
    if (noteOn || noteOff)
    {
        const uint8_t note = packet.mData1 & 0x7F;
        uint64_t& word = mHeldNotes[slot][note / 64];
        const uint64_t bit = uint64_t{1} << (note % 64);
        const bool wasHeld = (word & bit) != 0;
        if (noteOn && !wasHeld)
        {
            word |= bit;
            ++mHeldNoteCount[slot];
        }
        else if (noteOff && wasHeld)
        {
            word &= ~bit;
            --mHeldNoteCount[slot];
        }
    }
    else
        accepted = AcceptMidiPacket(slot, packet);

    const bool transitionSet = mPlugInsManager != nullptr && mPlugInsManager->mTransitionKind != 0;
    if (slot != 0 && handler.GetInstrumentIndex() == 0 && !transitionSet)
        return false;

    const bool withheld = (status == kMidiStatusReleasesOnly && !noteOff)
                          || (noteOn && (status == kMidiStatusWaitForNote || status == kMidiStatusReleasesOnly))
                          || !accepted;
    if (!withheld && data.mNumMidiPackets < ProcessDataWithBuffers::kMidiInputCapacity)
        data.MidiInput()[data.mNumMidiPackets++] = packet;

    if (mayDefer && noteOn && status == kMidiStatusWaitForNote)
    {
        Processor::NorvaneMIDIPacket deferred = packet;
        deferred.mSampleOffset = 0;
        queues.mPendingMidiQueue.push(deferred);
        status = kMidiStatusSwitchRequested;
    }
    return noteOn;
}

bool ProcessDataManager::SteinbergToNorvaneMIDIPacket(const Steinberg::Vst::Event& event,
                                                      Processor::NorvaneMIDIPacket& packet)
{
    using Steinberg::Vst::Event;
    switch (event.type)
    {
    case Event::kNoteOnEvent:
    {
        const auto& note = event.noteOn;
        packet = MakePacket(static_cast<uint8_t>(0x90 + (note.channel & 0xFF)), note.pitch,
                            static_cast<int32_t>(note.velocity * 127.0f), event.sampleOffset);
        CLog::Log("midi", CLog::Notice, kToPacketTag, __LINE__, " send note ON ", note.pitch, " vel ",
                  static_cast<int32_t>(packet.mData2));
        return true;
    }
    case Event::kNoteOffEvent:
    {
        const auto& note = event.noteOff;
        packet = MakePacket(static_cast<uint8_t>(0x80 + (note.channel & 0xFF)), note.pitch,
                            static_cast<int32_t>(note.velocity * 127.0f), event.sampleOffset);
        CLog::Log("midi", CLog::Notice, kToPacketTag, __LINE__, " send note OFF");
        return true;
    }
    case Event::kDataEvent:
    {
        const auto& dataEvent = event.data;
        const int32_t first = dataEvent.size > 0 && dataEvent.bytes != nullptr ? dataEvent.bytes[0] : -1;
        if (dataEvent.type == Steinberg::Vst::DataEvent::kMidiSysEx || first >= 0xF0)
            CLog::Log("midi", CLog::Notice, "Receive Sysex Data : ignored");
        else if (first >= 0xA0 && first <= 0xAF)
            CLog::Log("midi", CLog::Notice, "Receive Polyphonic aftertouch event : ignored");
        else if (first >= 0xB0 && first <= 0xBF)
            CLog::Log("midi", CLog::Notice, "Receive CC event : ignored");
        else if (first >= 0xC0 && first <= 0xCF)
            CLog::Log("midi", CLog::Notice, "Receive Program change event : already processed in processor");
        else if (first >= 0xD0 && first <= 0xDF)
            CLog::Log("midi", CLog::Notice, "Receive Channel Aftertouch event : ignored");
        else if (first >= 0xE0 && first <= 0xEF)
            CLog::Log("midi", CLog::Notice, "Receive Pitchbend event : ignored");
        else
            CLog::Log("midi", CLog::Notice, kToPacketTag, __LINE__, "send data event not implemented");
        return false;
    }
    case Event::kPolyPressureEvent:
    {
        const auto& pressure = event.polyPressure;
        packet = MakePacket(static_cast<uint8_t>(0xA0 + (pressure.channel & 0xFF)), pressure.pitch,
                            static_cast<int32_t>(pressure.pressure * 127.0f), event.sampleOffset);
        CLog::Log("midi", CLog::Notice, kToPacketTag, __LINE__, " send PolyPressure ", pressure.pitch, " vel ",
                  static_cast<int32_t>(packet.mData2));
        return true;
    }
    default:
        NORVANE_LOG_LOC("midi", CLog::Info, "This case is not handled here, steinberg event type is ", event.type);
        return false;
    }
}

bool ProcessDataManager::MIDIPacketToSteinbergEvent(const Processor::NorvaneMIDIPacket& packet,
                                                    Steinberg::Vst::Event& event, uint16_t channelWord)
{
    using Steinberg::Vst::Event;
    event.sampleOffset = static_cast<Steinberg::int32>(packet.mSampleOffset);
    const uint8_t channel = channelWord >= 256 ? static_cast<uint8_t>(channelWord & 0xFF) : packet.mStatus & 0x0F;
    const uint8_t data1 = packet.mData1 & 0x7F;
    const uint8_t data2 = packet.mData2 & 0x7F;
    auto legacyCC = [&](uint8_t controlNumber, uint8_t value, uint8_t value2) {
        event.type = Event::kLegacyMIDICCOutEvent;
        event.midiCCOut.controlNumber = controlNumber;
        event.midiCCOut.channel = static_cast<Steinberg::int8>(channel);
        event.midiCCOut.value = static_cast<Steinberg::int8>(value);
        event.midiCCOut.value2 = static_cast<Steinberg::int8>(value2);
        return true;
    };
    switch (packet.mStatus & 0xF0)
    {
    case 0x80:
    case 0x90:
        if ((packet.mStatus & 0xF0) == 0x90 && data2 > 0)
        {
            event.type = Event::kNoteOnEvent;
            event.noteOn.channel = channel;
            event.noteOn.pitch = data1;
            event.noteOn.velocity = data2 * kOneOver127;
            return true;
        }
        event.type = Event::kNoteOffEvent;
        event.noteOff.channel = channel;
        event.noteOff.pitch = data1;
        event.noteOff.velocity = data2 * kOneOver127;
        return true;
    case 0xA0:
        return legacyCC(131, data1, data2);  // poly pressure
    case 0xB0:
        return legacyCC(data1, data2, 0);
    case 0xD0:
        return legacyCC(128, data1, 0);  // channel pressure
    case 0xE0:
        return legacyCC(129, data1, data2);  // pitch bend, low then high 7 bits
    default:
        return false;
    }
}

} // namespace Norvane::WrapperLib
