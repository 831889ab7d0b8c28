#include "wrapperlib/src/GUI/HostDetection.h"

#include <boost/algorithm/string/predicate.hpp>

#include <array>
#include <locale>

namespace Norvane::WrapperLib::HostDetection {
namespace {

constexpr std::array<std::string_view, kHostCount> kHostNames = {
    "Unknown Host",                 // 0
    "Ableton Live 6",               // 1
    "Ableton Live 7",               // 2
    "Ableton Live 8",               // 3
    "Ableton Live",                 // 4
    "Adobe Audition",               // 5
    "Adobe Premiere",               // 6
    "Apple Logic",                  // 7
    "Ardour",                       // 8
    "Standalone Norvane",           // 9
    "Bitwig Studio",                // 10
    "Cakewalk Sonar 8",             // 11
    "Cakewalk Sonar",               // 12
    "ProTools",                     // 13
    "DigitalPerformer",             // 14
    "FruityLoops",                  // 15
    "Garage Band",                  // 16
    "Magix Samplitude",             // 17
    "Main Stage",                   // 18
    "Pyramix",                      // 19
    "Muse Receptor",                // 20
    "Reaper",                       // 21
    "Steinberg Cubase 4",           // 22
    "Steinberg Cubase 5",           // 23
    "Steinberg Cubase 5 Bridged",   // 24
    "Steinberg Cubase 6",           // 25
    "Steinberg Cubase 7",           // 26
    "Steinberg Cubase",             // 27
    "Steinberg Nuendo 3",           // 28
    "Steinberg Nuendo 4",           // 29
    "Steinberg Nuendo 5",           // 30
    "Steinberg Nuendo",             // 31
    "Steinberg Wavelab 5",          // 32
    "Steinberg Wavelab 6",          // 33
    "Steinberg Wavelab 7",          // 34
    "Steinberg Wavelab 8",          // 35
    "Steinberg Wavelab",            // 36
    "Steinberg TestHost",           // 37
    "Studio One",                   // 38
    "Tracktion 3",                  // 39
    "Tracktion",                    // 40
    "WaveBurner",                   // 41
    "VBVSTScanner",                 // 42
    "Mixbus",                       // 43
    "Reason",                       // 44
    "Komplete Kontrol",             // 45
    "Maschine",                     // 46
    "Waveform",                     // 47
};

enum class Where { FileName, FullPath };

struct DetectionTest
{
    std::string_view text;
    Where where;
    int32_t hostId;
};

// In detection order: the first test that matches decides. The order matters where texts overlap
// ("Live 6." before "Live ", "Cubase4" before "Cubase", the Wavelab versions on the path before
// "Wavelab" in the file name, "Kestrel3" last).
constexpr DetectionTest kDetectionTests[] = {
    {"Live 6.", Where::FileName, 1},
    {"Live 7.", Where::FileName, 2},
    {"Live 8.", Where::FileName, 3},
    {"Live ", Where::FileName, 4},
    {"Audition", Where::FileName, 5},
    {"Adobe Premiere", Where::FileName, 6},
    {"ProTools", Where::FileName, 13},
    {"SONAR 8", Where::FullPath, 11},
    {"SONAR", Where::FileName, 12},
    {"Cakewalk", Where::FileName, 12},
    {"Logic", Where::FileName, 7},
    {"Tracktion 3", Where::FullPath, 39},
    {"Tracktion", Where::FileName, 40},
    {"reaper", Where::FileName, 21},
    {"Cubase4", Where::FileName, 22},
    {"Cubase5", Where::FileName, 23},
    {"Cubase6", Where::FileName, 25},
    {"Cubase7", Where::FileName, 26},
    {"Cubase", Where::FileName, 27},
    {"VSTBridgeApp", Where::FileName, 24},
    {"Wavelab 5", Where::FullPath, 32},
    {"Wavelab 6", Where::FullPath, 33},
    {"Wavelab 7", Where::FullPath, 34},
    {"Wavelab 8", Where::FullPath, 35},
    {"Nuendo", Where::FullPath, 31},
    {"Wavelab", Where::FileName, 36},
    {"TestHost", Where::FileName, 37},
    {"rm-host", Where::FileName, 20},
    {"FL", Where::FileName, 15},
    {"Studio One", Where::FullPath, 38},
    {"Digital Performer", Where::FullPath, 14},
    {"VST_Scanner", Where::FileName, 42},
    {"Merging Technologies", Where::FullPath, 19},
    {"Sam", Where::FileName, 17},
    {"Bitwig", Where::FileName, 10},
    {"Mixbus", Where::FileName, 43},
    {"Reason", Where::FileName, 44},
    {"Komplete Kontrol", Where::FileName, 45},
    {"Maschine", Where::FileName, 46},
    {"Waveform", Where::FileName, 47},
    {"Kestrel3", Where::FileName, kStandaloneHost},
};

bool ContainsIgnoringCase(std::string_view text, std::string_view part)
{
    // The classic locale upper-cases ASCII letters only, whatever the process locale is.
    return boost::algorithm::icontains(text, part, std::locale::classic());
}

} // namespace

int32_t DetectHost(std::string_view executablePath)
{
    const std::string_view fileName = FileNameOfPath(executablePath);
    for (const DetectionTest& test : kDetectionTests)
    {
        const std::string_view searched = test.where == Where::FileName ? fileName : executablePath;
        if (ContainsIgnoringCase(searched, test.text))
            return test.hostId;
    }
    return kUnknownHost;
}

std::string GetHostName(int32_t hostId, std::string_view executablePath)
{
    if (hostId <= kUnknownHost || hostId >= kHostCount)
        return std::string(FileNameOfPath(executablePath));
    return std::string(kHostNames[static_cast<size_t>(hostId)]);
}

bool IsAbletonLiveHost(int32_t hostId)
{
    return hostId >= 1 && hostId <= 4;
}

std::string_view FileNameOfPath(std::string_view path)
{
    const size_t lastSeparator = path.rfind('/');
    return lastSeparator == std::string_view::npos ? path : path.substr(lastSeparator + 1);
}

} // namespace Norvane::WrapperLib::HostDetection
