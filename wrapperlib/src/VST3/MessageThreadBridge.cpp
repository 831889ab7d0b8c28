#include "wrapperlib/src/VST3/MessageThreadBridge.h"

#include <poll.h>

#include <vector>

namespace Norvane::WrapperLib {

using namespace Steinberg;

namespace {

// The nesting depth of host calls on this thread.
thread_local int gHostCallDepth = 0;

// Enough rounds for a burst of posts; a message that re-posts itself waits for the next call.
constexpr int kMaxPollRounds = 64;

bool IsMessageThread()
{
    juce::MessageManager* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->isThisTheMessageThread();
}

} // namespace

MessageThreadBridge::MessageThreadBridge()
{
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*this);
}

MessageThreadBridge::~MessageThreadBridge()
{
    Detach();
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
}

bool MessageThreadBridge::Attach(FUnknown* context)
{
    Detach();
    if (context == nullptr)
        return false;
    void* runLoop = nullptr;
    if (context->queryInterface(Linux::IRunLoop::iid, &runLoop) != kResultOk || runLoop == nullptr)
        return false;
    mRunLoop = static_cast<Linux::IRunLoop*>(runLoop);
    RegisterDescriptors();
    mRunLoop->registerTimer(this, kTimerIntervalMs);
    return true;
}

void MessageThreadBridge::Detach()
{
    if (mRunLoop == nullptr)
        return;
    mRunLoop->unregisterEventHandler(this);
    mRunLoop->unregisterTimer(this);
    mRunLoop->release();
    mRunLoop = nullptr;
}

void MessageThreadBridge::RegisterDescriptors()
{
    mRunLoop->unregisterEventHandler(this);
    for (int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        mRunLoop->registerEventHandler(this, fd);
}

void MessageThreadBridge::fdCallbacksChanged()
{
    if (mRunLoop != nullptr)
        RegisterDescriptors();
}

size_t MessageThreadBridge::PollPending()
{
    if (!IsMessageThread())
        return 0;
    size_t serviced = 0;
    std::vector<pollfd> descriptors;
    for (int round = 0; round < kMaxPollRounds; ++round)
    {
        descriptors.clear();
        for (int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            descriptors.push_back({fd, POLLIN, 0});
        if (descriptors.empty() || ::poll(descriptors.data(), descriptors.size(), 0) <= 0)
            break;
        for (const pollfd& descriptor : descriptors)
            if ((descriptor.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            {
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(descriptor.fd);
                ++serviced;
            }
    }
    return serviced;
}

MessageThreadBridge::ScopedHostCall::ScopedHostCall(const MessageThreadBridge* bridge)
{
    if (gHostCallDepth++ == 0 && (bridge == nullptr || !bridge->IsAttached()))
        PollPending();
}

MessageThreadBridge::ScopedHostCall::~ScopedHostCall()
{
    --gHostCallDepth;
}

void PLUGIN_API MessageThreadBridge::onFDIsSet(Linux::FileDescriptor fd)
{
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
}

void PLUGIN_API MessageThreadBridge::onTimer()
{
    PollPending();
}

tresult PLUGIN_API MessageThreadBridge::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Linux::IEventHandler)
    QUERY_INTERFACE(iid, obj, Linux::IEventHandler::iid, Linux::IEventHandler)
    QUERY_INTERFACE(iid, obj, Linux::ITimerHandler::iid, Linux::ITimerHandler)
    *obj = nullptr;
    return kNoInterface;
}

} // namespace Norvane::WrapperLib
