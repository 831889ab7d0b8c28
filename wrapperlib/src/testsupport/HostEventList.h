// HostEventList: the host side of IEventList for tests that call a plug-in's process directly;
// events in the order added, with note-on/off helpers.
//
// A stack object: reference counting is answered but never deletes. Test support only; never
// linked into a module.
#pragma once

#include "pluginterfaces/vst/ivstevents.h"

#include <cstring>
#include <vector>

namespace Norvane::testing {

class HostEventList : public Steinberg::Vst::IEventList
{
public:
    virtual ~HostEventList() = default;

    void Clear() { mEvents.clear(); }
    const std::vector<Steinberg::Vst::Event>& Events() const { return mEvents; }

    void AddNoteOn(Steinberg::int32 sampleOffset, Steinberg::int16 channel, Steinberg::int16 pitch, float velocity)
    {
        Steinberg::Vst::Event event{};
        event.sampleOffset = sampleOffset;
        event.type = Steinberg::Vst::Event::kNoteOnEvent;
        event.noteOn.channel = channel;
        event.noteOn.pitch = pitch;
        event.noteOn.velocity = velocity;
        event.noteOn.noteId = -1;
        mEvents.push_back(event);
    }

    void AddNoteOff(Steinberg::int32 sampleOffset, Steinberg::int16 channel, Steinberg::int16 pitch, float velocity)
    {
        Steinberg::Vst::Event event{};
        event.sampleOffset = sampleOffset;
        event.type = Steinberg::Vst::Event::kNoteOffEvent;
        event.noteOff.channel = channel;
        event.noteOff.pitch = pitch;
        event.noteOff.velocity = velocity;
        event.noteOff.noteId = -1;
        mEvents.push_back(event);
    }

    Steinberg::int32 PLUGIN_API getEventCount() SMTG_OVERRIDE { return static_cast<Steinberg::int32>(mEvents.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) SMTG_OVERRIDE
    {
        if (index < 0 || index >= getEventCount())
            return Steinberg::kResultFalse;
        e = mEvents[static_cast<size_t>(index)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) SMTG_OVERRIDE
    {
        mEvents.push_back(e);
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE
    {
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IEventList)
        QUERY_INTERFACE(iid, obj, Steinberg::Vst::IEventList::iid, Steinberg::Vst::IEventList)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    std::vector<Steinberg::Vst::Event> mEvents;
};

} // namespace Norvane::testing
