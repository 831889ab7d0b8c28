// IPerformanceManager: the per-instance sink of performance measurements.
//
// The plug-in object owns one PerformanceManagerImpl and hands plain pointers to this interface to
// whoever measures something (the engine host's handlers, the preset loaders, the editor). A
// named data point is a name with the unit of its value ("s", "ms") and the latest value.
//
// This interface holds only the named data points for now; the statistics of audio blocks and
// render frames, recordings and reports join it later, appended after these operations.
//
// Threading: every operation may be called from any thread except the audio thread (the named
// data points are kept under a lock).
#pragma once

namespace Norvane::JuceNorvaneLib::Performance {

class IPerformanceManager
{
public:
    // Stores `value` with `unit` (at most two characters are kept) under `name`, replacing an
    // earlier value, and counts the update.
    virtual void AddNamedDataPoint(const char* name, const char* unit, float value) = 0;
    // True and the unit and value when `name` was recorded. `unit` points into the manager and
    // stays valid until the point is cleared or the manager goes.
    virtual bool GetNamedDataPoint(const char* name, const char** unit, float* value) = 0;
    virtual void ClearNamedDataPoints() = 0;

    virtual ~IPerformanceManager() = default;
};

} // namespace Norvane::JuceNorvaneLib::Performance
