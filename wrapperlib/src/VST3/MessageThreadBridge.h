// MessageThreadBridge: services the plug-in's own JUCE message queue on Linux, where no VST3 host
// runs it by itself. The module's JUCE copy keeps its posted messages and timer callbacks behind
// file descriptors (JUCE's Linux event loop); somebody on the message thread has to read them.
//
// Two ways, never a JUCE thread of our own (the host thread that built the first plug-in object
// stays the message thread):
//  - Attach(context): when the host context offers Linux::IRunLoop, every JUCE descriptor is
//    registered with it (re-registered when JUCE's set changes) together with a timer that polls
//    them once more; the host's loop then runs our messages. Detach undoes it and must run before
//    the last plug-in object deletes the message manager.
//  - Otherwise ScopedHostCall, placed at the start of the host calls that arrive on the message
//    thread (not process), polls the descriptors with a zero timeout. Hosts call back into the
//    object from inside its own calls, so only the outermost call of a thread polls.
//
// The editor's IPlugFrame run loop is attached the same way (Attach with the frame).
//
// Threads: Attach, Detach, PollPending and ScopedHostCall on the message thread; the host calls
// onFDIsSet and onTimer on its loop's thread (the message thread).
#pragma once

#include "pluginterfaces/gui/iplugview.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <cstddef>

namespace Norvane::WrapperLib {

class MessageThreadBridge : public Steinberg::Linux::IEventHandler,
                            public Steinberg::Linux::ITimerHandler,
                            private juce::LinuxEventLoopInternal::Listener
{
public:
    // How often the host's timer polls the descriptors (a safety net besides the descriptors).
    static constexpr Steinberg::Linux::TimerInterval kTimerIntervalMs = 20;

    MessageThreadBridge();
    ~MessageThreadBridge() override;

    MessageThreadBridge(const MessageThreadBridge&) = delete;
    MessageThreadBridge& operator=(const MessageThreadBridge&) = delete;

    // Asks `context` (a host context or a plug-in frame) for its run loop and registers there;
    // true when attached. An earlier attachment is dropped first.
    bool Attach(Steinberg::FUnknown* context);
    void Detach();
    bool IsAttached() const { return mRunLoop != nullptr; }

    // Runs what is pending on the JUCE descriptors (zero-timeout poll, a bounded number of rounds
    // so that work re-posting itself cannot hold the caller); returns how many descriptors were
    // serviced. Does nothing off the message thread. Returns 0 without a message manager.
    static size_t PollPending();

    // Placed at the start of a host call: the outermost call of the message thread polls unless
    // `bridge` is attached to a host run loop.
    class ScopedHostCall
    {
    public:
        explicit ScopedHostCall(const MessageThreadBridge* bridge);
        ~ScopedHostCall();
        ScopedHostCall(const ScopedHostCall&) = delete;
        ScopedHostCall& operator=(const ScopedHostCall&) = delete;
    };

    // ----- Linux::IEventHandler / ITimerHandler -----
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor fd) SMTG_OVERRIDE;
    void PLUGIN_API onTimer() SMTG_OVERRIDE;

    // ----- FUnknown (the owner holds the object; the host's references never delete it) -----
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    // ----- juce::LinuxEventLoopInternal::Listener -----
    void fdCallbacksChanged() override;
    void RegisterDescriptors();

    Steinberg::Linux::IRunLoop* mRunLoop = nullptr; // one reference held while attached
};

} // namespace Norvane::WrapperLib
