#include "basictools/log/CTiming.h"

#include "basictools/log/CLog.h"

#include <chrono>

namespace Norvane {

CTiming::CTiming(std::string name, int level, std::string channel)
    : mName(std::move(name)), mChannel(std::move(channel)), mLevel(level), mStartNs(Now())
{
}

CTiming::~CTiming()
{
    const int32_t elapsed = GetElapsed();
    CLog::Log(mChannel, mLevel, mName, " : ", elapsed, " ", GetUnitText());
}

int32_t CTiming::GetElapsed()
{
    if (mEndNs == 0)
        mEndNs = Now();
    return static_cast<int32_t>((mEndNs - mStartNs) / 1000000);
}

int64_t CTiming::Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace Norvane
