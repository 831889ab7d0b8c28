#include "wrapperlib/src/GUI/HostDetection.h"

#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/platform/Platform.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace Norvane::WrapperLib::HostDetection {
namespace {

struct DetectionCase
{
    const char* path;
    int32_t expectedId;
};

// Executable paths of hosts, and the id each must give. Every row names the rule it shows.
const DetectionCase kDetectionCases[] = {
    {"/usr/bin/reaper64", 21},                                       // file name "reaper"
    {"/opt/Ableton/Ableton Live 11 Suite", 4},                      // "Live " with its blank
    {"/opt/Ableton/Ableton Live 8.2", 3},                           // "Live 8." before "Live "
    {"/opt/Ableton/LiveApp", 0},                                    // no blank after "Live"
    {"/opt/Steinberg/Wavelab 8/WaveLab Pro", 35},                  // path test before file test
    {"/opt/Steinberg/Tools/WaveLab Pro", 36},                      // only the file test
    {"/opt/PreSonus/Studio One 5/Studio One", 38},                 // path test
    {"/opt/PreSonus/Studio One 5/studioapp", 38},                  // "Studio One" only in the folder
    {"/opt/Image-Line/FL64", 15},                                  // "FL"
    {"/home/user/bin/myfLhost", 15},                               // "fl" in any case
    {"/opt/flstudio/mystery", 0},                                  // "fl" in a folder only: not 15
    {"/opt/Norvane/kestrel3", 9},                                  // the standalone application
    {"/opt/Norvane/Kestrel3 Standalone", 9},
    {"/opt/Steinberg/Cubase5", 23},                                // "Cubase5" before "Cubase"
    {"/opt/Steinberg/Cubase 12", 27},
    {"/opt/Cakewalk/SONAR 8/Sonar", 11},                           // "SONAR 8" on the path
    {"/opt/Cakewalk by BandLab/Cakewalk", 12},
    {"/opt/MOTU/Digital Performer 11/DP", 14},
    {"/opt/Merging Technologies/Pyramix/Pyramix", 19},
    {"/opt/Tracktion 3/app", 39},
    {"/opt/Bitwig Studio/bitwig-studio", 10},
    {"/opt/Magix/Samplitude", 17},                                 // "Sam"
    {"/opt/NI/Komplete Kontrol", 45},
    {"/opt/NI/Maschine 2", 46},
    {"/opt/Tracktion/Waveform 12", 47},
    {"/usr/local/bin/ardour7", 0},                                 // Ardour is never detected
    {"/usr/bin/mystery-host", 0},
    {"", 0},
    {"/Flatpak/apps/", 0},                                         // empty file name
};

TEST(HostDetectionTest, DetectsTheHostFromTheExecutablePath)
{
    for (const DetectionCase& test : kDetectionCases)
        EXPECT_EQ(DetectHost(test.path), test.expectedId) << test.path;
}

TEST(HostDetectionTest, IgnoresCaseInTheClassicLocaleWhateverTheProcessLocale)
{
    // Under a German locale the rule stays ASCII: "I" and "i" still match.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    EXPECT_EQ(DetectHost("/opt/x/LIVE 7.1"), 2);
    EXPECT_EQ(DetectHost("/opt/x/mixbus8"), 43);
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(HostDetectionTest, NamesHostsAndTheUnknownHostByItsFile)
{
    EXPECT_EQ(GetHostName(21, "/usr/bin/reaper64"), "Reaper");
    EXPECT_EQ(GetHostName(9, ""), "Standalone Norvane");
    EXPECT_EQ(GetHostName(15, ""), "FruityLoops");
    EXPECT_EQ(GetHostName(24, ""), "Steinberg Cubase 5 Bridged");
    EXPECT_EQ(GetHostName(35, ""), "Steinberg Wavelab 8");
    EXPECT_EQ(GetHostName(41, ""), "WaveBurner");
    EXPECT_EQ(GetHostName(47, ""), "Waveform");
    EXPECT_EQ(GetHostName(0, "/x/MyHost"), "MyHost");
    EXPECT_EQ(GetHostName(0, "MyHost"), "MyHost");
    // Ids outside the table are shown like the unknown host, never read past its end.
    EXPECT_EQ(GetHostName(48, "/x/MyHost"), "MyHost");
    EXPECT_EQ(GetHostName(-1, "/x/MyHost"), "MyHost");
}

TEST(HostDetectionTest, EveryDetectedIdHasAName)
{
    for (const DetectionCase& test : kDetectionCases)
    {
        if (test.expectedId != 0)
        {
            EXPECT_FALSE(GetHostName(test.expectedId, "").empty()) << test.path;
        }
    }
}

TEST(HostDetectionTest, AbletonLiveIsIdsOneToFour)
{
    for (int32_t id = -1; id <= kHostCount; ++id)
        EXPECT_EQ(IsAbletonLiveHost(id), id >= 1 && id <= 4) << id;
}

TEST(HostDetectionTest, ThePlugInObjectAsksAboutTheRunningExecutable)
{
    const std::string executable = platform::GetExecutablePath();
    ASSERT_FALSE(executable.empty());
    EXPECT_EQ(BaseController::DetectHost(), DetectHost(executable));
    EXPECT_EQ(BaseController::GetHostName(0), std::string(FileNameOfPath(executable)));
    EXPECT_EQ(BaseController::GetHostName(21), "Reaper");
    EXPECT_TRUE(BaseController::IsAbletonLiveHost(4));
    EXPECT_FALSE(BaseController::IsAbletonLiveHost(5));
}

} // namespace
} // namespace Norvane::WrapperLib::HostDetection
