#include "jucenorvanelib/src/Performance/ScopedTimer.h"

#include "jucenorvanelib/src/Performance/IPerformanceManager.h"

namespace Norvane::JuceNorvaneLib::Performance {

ScopedTimer::ScopedTimer(std::string name, IPerformanceManager* sink, int level)
    : CTiming(std::move(name), level, "timing"), mSink(sink)
{
}

ScopedTimer::~ScopedTimer()
{
    // The first GetElapsed freezes the end: the sink and the log line (CTiming's destructor) get
    // the same number.
    const int32_t elapsedMs = GetElapsed();
    if (mSink != nullptr)
    {
        try
        {
            mSink->AddNamedDataPoint(mName.c_str(), "ms", static_cast<float>(elapsedMs));
        }
        catch (...)
        {
            // A destructor does not throw; the log line still reports the measure.
        }
    }
}

} // namespace Norvane::JuceNorvaneLib::Performance
