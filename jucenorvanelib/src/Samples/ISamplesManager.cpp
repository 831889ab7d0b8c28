#include "jucenorvanelib/src/Samples/ISamplesManager.h"

#include <algorithm>

namespace Norvane::JuceNorvaneLib {

std::string_view SamplesManagerErrorText(uint8_t code)
{
    static constexpr std::array<std::string_view, 11> kTexts = {
        "Success",
        "Internal error",
        "Indexer not found",
        "Path not found in indexer",
        "Path doesn't exist on filesystem",
        "Invalid folder path format",
        "File not found on filesystem",
        "Invalid filename format",
        "Invalid node dependency",
        "Empty sample",
        "Path to sample file is too long",
    };
    return code < kTexts.size() ? kTexts[code] : std::string_view();
}

bool InstrumentUsesSamples(uint32_t instrumentId)
{
    return std::find(UsesSamples.begin(), UsesSamples.end(), instrumentId) != UsesSamples.end();
}

ISamplesManager::~ISamplesManager()
{
    const std::set<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->OnSamplesManagerDestroyed(this);
    mListeners.clear();
}

void ISamplesManager::AddListener(IListener* listener)
{
    if (listener)
        mListeners.insert(listener);
}

void ISamplesManager::RemoveListener(IListener* listener)
{
    mListeners.erase(listener);
}

void ISamplesManager::NotifySampleResult(uint32_t sampleParamId, SamplesManagerError code, const std::string& path)
{
    const std::set<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->OnSampleResult(sampleParamId, code, path);
}

} // namespace Norvane::JuceNorvaneLib
