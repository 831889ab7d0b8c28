#include "processorsdk/tools/OutputPacketManager.h"

#include "basictools/log/CLog.h"

namespace Norvane::Processor {

void LogOutputPacketBufferFull(const char* location) noexcept
{
    try
    {
        CLog::Log("audio_engine", CLog::Error, "OutputPacketManager buffer full : ", location);
    }
    catch (...)
    {
        // The audio path never throws; a lost log line is acceptable.
    }
}

}  // namespace Norvane::Processor
