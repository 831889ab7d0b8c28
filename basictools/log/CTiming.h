// Norvane::CTiming: measures how long a named step takes and logs it when the step ends.
//
//     {
//         Norvane::CTiming timing("Read Parameter XML synth.xml", CLog::Info, "timing");
//         ...                                   // the step
//     }                                         // logs "Read Parameter XML synth.xml : 12 ms"
//
// Construction notes a steady-clock start. `GetElapsed` freezes the end at its first call and
// answers whole milliseconds (truncated). The destructor logs name + " : " + elapsed + " " + the
// unit text in the channel (log category) at the level, when the log lets that level through.
// A derived timer may report another unit by overriding `GetUnitText` and `GetElapsed`.
//
// Threading: one object belongs to one thread; it holds no shared state. Not for the audio thread
// (its destructor may format and write a log line).
#pragma once

#include <cstdint>
#include <string>

namespace Norvane {

class CTiming
{
public:
    CTiming(std::string name, int level, std::string channel);
    virtual ~CTiming();

    CTiming(const CTiming&) = delete;
    CTiming& operator=(const CTiming&) = delete;

    virtual const char* GetUnitText() const { return "ms"; }
    // Milliseconds from construction to the first call of this function.
    virtual int32_t GetElapsed();

protected:
    // Steady-clock time in nanoseconds.
    static int64_t Now();

    std::string mName;
    std::string mChannel;
    int mLevel = 0;
    int64_t mStartNs = 0;
    int64_t mEndNs = 0; // 0 until GetElapsed first runs
};

} // namespace Norvane
