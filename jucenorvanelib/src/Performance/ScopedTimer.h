// ScopedTimer: measures a scope (a preset load, an engine preload, building an editor) in whole
// milliseconds, logs it as every CTiming does ("<name> : <n> ms" on "timing" at the given level)
// and also hands the same number to a performance sink, so that the performance manager collects
// it.
//
//     {
//         ScopedTimer timer("Load preset", performanceManager, CLog::Info);
//         ...
//     }   // sink: ("Load preset", "ms", n); log: "Load preset : n ms"
//
// The sink is not owned and may be null (then the timer only logs). One object belongs to one
// thread; not for the audio thread.
#pragma once

#include "basictools/log/CTiming.h"

#include <string>

namespace Norvane::JuceNorvaneLib::Performance {

class IPerformanceManager;

class ScopedTimer : public CTiming
{
public:
    ScopedTimer(std::string name, IPerformanceManager* sink, int level);
    ~ScopedTimer() override;

private:
    IPerformanceManager* mSink;
};

} // namespace Norvane::JuceNorvaneLib::Performance
