// TestHostApplication: the VST3 SDK's HostApplication (the host context handed to initialize)
// with a name the test chooses and, optionally, a Linux run loop that the plug-in finds by
// queryInterface (its editor registers its file descriptors and timers there).
// RecordingRunLoop records what is registered; Turn() runs one round of the host's loop on the
// calling thread (handlers of readable descriptors, then every timer).
//
// Needs the SDK's hosting sources (the test-only library vst3sdk_hosting). Stack objects:
// reference counting is answered but never deletes. Test support only; never linked into a module.
#pragma once

#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/gui/iplugview.h"

#include <poll.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace Norvane::testing {

class RecordingRunLoop : public Steinberg::Linux::IRunLoop
{
public:
    virtual ~RecordingRunLoop() = default;

    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) SMTG_OVERRIDE
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEventHandlers.push_back({handler, fd});
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) SMTG_OVERRIDE
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::erase_if(mEventHandlers, [handler](const auto& entry) { return entry.first == handler; });
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval /*milliseconds*/) SMTG_OVERRIDE
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mTimers.push_back(handler);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) SMTG_OVERRIDE
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::erase(mTimers, handler);
        return Steinberg::kResultOk;
    }

    // One round of the loop: a zero-timeout poll of the registered descriptors, onFDIsSet for each
    // readable one, then onTimer of every timer. Returns how many descriptors were readable.
    size_t Turn()
    {
        std::vector<std::pair<Steinberg::Linux::IEventHandler*, Steinberg::Linux::FileDescriptor>> handlers;
        std::vector<Steinberg::Linux::ITimerHandler*> timers;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            handlers = mEventHandlers;
            timers = mTimers;
        }
        size_t readable = 0;
        for (const auto& [handler, fd] : handlers)
        {
            pollfd descriptor{fd, POLLIN, 0};
            if (::poll(&descriptor, 1, 0) > 0 && (descriptor.revents & POLLIN) != 0)
            {
                handler->onFDIsSet(fd);
                ++readable;
            }
        }
        for (Steinberg::Linux::ITimerHandler* timer : timers)
            timer->onTimer();
        return readable;
    }

    size_t EventHandlerCount() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mEventHandlers.size();
    }
    size_t TimerCount() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mTimers.size();
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE
    {
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Linux::IRunLoop)
        QUERY_INTERFACE(iid, obj, Steinberg::Linux::IRunLoop::iid, Steinberg::Linux::IRunLoop)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    mutable std::mutex mMutex;
    std::vector<std::pair<Steinberg::Linux::IEventHandler*, Steinberg::Linux::FileDescriptor>> mEventHandlers;
    std::vector<Steinberg::Linux::ITimerHandler*> mTimers;
};

class TestHostApplication : public Steinberg::Vst::HostApplication
{
public:
    explicit TestHostApplication(std::string name = "Kestrel Test Host", Steinberg::Linux::IRunLoop* runLoop = nullptr)
        : mName(std::move(name)), mRunLoop(runLoop)
    {
    }

    void SetName(std::string name) { mName = std::move(name); }
    void SetRunLoop(Steinberg::Linux::IRunLoop* runLoop) { mRunLoop = runLoop; }

    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) SMTG_OVERRIDE
    {
        // UTF-8 names of ASCII hosts are enough for the tests; longer names are cut at 127.
        Steinberg::UString(name, 128).fromAscii(mName.c_str());
        name[127] = 0;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE
    {
        if (mRunLoop != nullptr && Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
        {
            mRunLoop->addRef();
            *obj = mRunLoop;
            return Steinberg::kResultOk;
        }
        return HostApplication::queryInterface(iid, obj);
    }
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    std::string mName;
    Steinberg::Linux::IRunLoop* mRunLoop = nullptr;
};

} // namespace Norvane::testing
