#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/src/VST3/BaseController.h"

#include <exception>

namespace Norvane::WrapperLib {

namespace {

// Runs message-thread work; what it throws is logged and stops there.
template <typename Work>
void RunContained(const char* what, Work&& work)
{
    try
    {
        work();
    }
    catch (const std::exception& exception)
    {
        CLog::Log("internal", CLog::Error, "Exception in ", what, " on the message thread : ", exception.what());
    }
    catch (...)
    {
        CLog::Log("internal", CLog::Error, "Unknown exception in ", what, " on the message thread");
    }
}

} // namespace

// juce::MultiTimer's destructor stops the timers; JUCE drops messages queued for a gone listener.
BaseControllerMessageListener::~BaseControllerMessageListener() = default;

void BaseControllerMessageListener::handleMessage(const juce::Message& message)
{
    if (mController == nullptr)
        return;
    const auto* posted = dynamic_cast<const PostMessageToMessageQueue*>(&message);
    if (posted == nullptr)
        return;
    RunContained("handleMessage", [&] {
        mController->HandlePostedMessage(posted->mType, posted->mFirst, posted->mSecond, posted->mValue);
    });
}

void BaseControllerMessageListener::timerCallback(int timerID)
{
    if (mController == nullptr)
        return;
    RunContained("timerCallback", [&] { mController->HandleTimer(timerID); });
}

} // namespace Norvane::WrapperLib
