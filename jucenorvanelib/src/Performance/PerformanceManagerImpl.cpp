#include "jucenorvanelib/src/Performance/PerformanceManagerImpl.h"

#include <limits>

namespace Norvane::JuceNorvaneLib::Performance {

namespace {
constexpr size_t kMaxUnitLength = 2;
}

void PerformanceManagerImpl::AddNamedDataPoint(const char* name, const char* unit, float value)
{
    if (name == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    NamedDataPoint& point = mNamedDataPoints[name];
    point.mUnit = unit == nullptr ? std::string() : std::string(unit).substr(0, kMaxUnitLength);
    point.mValue = value;
    if (point.mUpdateCount < std::numeric_limits<uint16_t>::max())
        ++point.mUpdateCount;
}

bool PerformanceManagerImpl::GetNamedDataPoint(const char* name, const char** unit, float* value)
{
    if (name == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const auto found = mNamedDataPoints.find(std::string_view(name));
    if (found == mNamedDataPoints.end())
        return false;
    if (unit != nullptr)
        *unit = found->second.mUnit.c_str();
    if (value != nullptr)
        *value = found->second.mValue;
    return true;
}

void PerformanceManagerImpl::ClearNamedDataPoints()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mNamedDataPoints.clear();
}

uint16_t PerformanceManagerImpl::GetUpdateCount(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const auto found = mNamedDataPoints.find(name);
    return found == mNamedDataPoints.end() ? 0 : found->second.mUpdateCount;
}

} // namespace Norvane::JuceNorvaneLib::Performance
