// PerformanceManagerImpl: the plug-in object's performance manager, keeping named data points in
// memory (see IPerformanceManager). Each point counts its updates; the count stops at 65535.
//
// Threading: all operations take the manager's lock; not for the audio thread.
#pragma once

#include "jucenorvanelib/src/Performance/IPerformanceManager.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace Norvane::JuceNorvaneLib::Performance {

class PerformanceManagerImpl : public IPerformanceManager
{
public:
    struct NamedDataPoint
    {
        std::string mUnit;
        float mValue = 0.0f;
        uint16_t mUpdateCount = 0;
    };

    PerformanceManagerImpl() = default;
    ~PerformanceManagerImpl() override = default;

    void AddNamedDataPoint(const char* name, const char* unit, float value) override;
    bool GetNamedDataPoint(const char* name, const char** unit, float* value) override;
    void ClearNamedDataPoints() override;

    // Number of updates of `name`, 0 when it was never recorded.
    uint16_t GetUpdateCount(const std::string& name);

private:
    std::recursive_mutex mLock;
    std::map<std::string, NamedDataPoint, std::less<>> mNamedDataPoints;
};

} // namespace Norvane::JuceNorvaneLib::Performance
