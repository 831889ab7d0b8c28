#include "wrapperlib/src/VST3/BaseControllerInitFirst.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace Norvane::WrapperLib {

namespace {
std::mutex gCountMutex;
int gLiveCount = 0;
} // namespace

BaseControllerInitFirst::BaseControllerInitFirst()
{
    std::lock_guard<std::mutex> lock(gCountMutex);
    if (gLiveCount++ == 0)
        juce::MessageManager::getInstance();
}

BaseControllerInitFirst::~BaseControllerInitFirst()
{
    std::lock_guard<std::mutex> lock(gCountMutex);
    if (--gLiveCount == 0)
    {
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
    }
}

int BaseControllerInitFirst::GetLiveCount()
{
    std::lock_guard<std::mutex> lock(gCountMutex);
    return gLiveCount;
}

} // namespace Norvane::WrapperLib
