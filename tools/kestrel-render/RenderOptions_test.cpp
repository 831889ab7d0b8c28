#include "tools/kestrel-render/RenderOptions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Norvane::render;

TEST(RenderOptions, NoteListBecomesSortedNoteOnAndOffPairs)
{
    const auto events = ParseNoteList("1:64:90:0.5, 0:60:100:1");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].mSeconds, 0.0);
    EXPECT_EQ(events[0].mStatus, 0x90);
    EXPECT_EQ(events[0].mData1, 60);
    EXPECT_EQ(events[0].mData2, 100);
    // At 1 s the note-off of 60 comes before the note-on of 64.
    EXPECT_EQ(events[1].mSeconds, 1.0);
    EXPECT_EQ(events[1].mStatus, 0x80);
    EXPECT_EQ(events[2].mStatus, 0x90);
    EXPECT_EQ(events[2].mData1, 64);
    EXPECT_EQ(events[3].mSeconds, 1.5);
}

TEST(RenderOptions, BadNoteListsAreRefused)
{
    for (const char* text : {"0:60:100", "0:60:0:1", "0:60:128:1", "0:128:100:1", "-1:60:100:1", "0:60:100:0",
                             "0:60:100:x", "0:60.5:100:1", "0:60:100:1:2", "0:60::1", "0:60:100:nan"})
        EXPECT_THROW(ParseNoteList(text), UsageError) << text;
}

TEST(RenderOptions, AssignmentsSplitAtTheLastEqualsAndTrimOnlyTheValue)
{
    const ParameterAssignment assignment = ParseAssignment("Modulation Wheel_Off/On= 0.25 \t");
    EXPECT_EQ(assignment.mName, "Modulation Wheel_Off/On");
    EXPECT_EQ(assignment.mValue, 0.25f);
    EXPECT_EQ(assignment.mSource, "--set");
    // The name is kept byte for byte: blanks around it are part of what the engine must match.
    EXPECT_EQ(ParseAssignment(" Env1_Attack =1").mName, " Env1_Attack ");
    EXPECT_EQ(ParseAssignment("A=B=1").mName, "A=B");
    EXPECT_EQ(ParseAssignment("A=0").mValue, 0.0f);
    EXPECT_EQ(ParseAssignment("A=1e-1", "p:1").mSource, "p:1");
    for (const char* text : {"Volume", "=0.5", " =0.5", "Volume=1.5", "Volume=-0.1", "Volume=", "Volume=0,5",
                             "Volume=0.5x", "Volume=nan", "Volume=inf", "Volume=0x1", "Volume=0.5=", "Volume=+0.5"})
        EXPECT_THROW(ParseAssignment(text), UsageError) << text;
}

class PatchFile : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (const auto& path : mPaths)
            std::filesystem::remove(path);
    }
    std::string Write(const std::string& text)
    {
        mPaths.push_back(std::filesystem::temp_directory_path() /
                         ("patch_" + std::to_string(getpid()) + "_" + std::to_string(mPaths.size()) + ".txt"));
        std::ofstream(mPaths.back(), std::ios::binary) << text;
        return mPaths.back().string();
    }
    // The message of the UsageError ReadPatchFile throws, or "" when it throws none.
    static std::string ErrorOf(const std::string& path)
    {
        try
        {
            ReadPatchFile(path);
        }
        catch (const UsageError& error)
        {
            return error.what();
        }
        return {};
    }

    std::vector<std::filesystem::path> mPaths;
};

TEST_F(PatchFile, CommentsBlankLinesAndCrLfAreSkippedAndEachLineKeepsItsSource)
{
    const std::string path =
        Write("# a patch\r\nVolume=0.5\r\n\r\n  \t\n  # indented comment\nMod Wheel_Off/On = 1\nLast=0.125");
    const auto assignments = ReadPatchFile(path);
    ASSERT_EQ(assignments.size(), 3u);
    EXPECT_EQ(assignments[0].mName, "Volume");
    EXPECT_EQ(assignments[0].mValue, 0.5f);
    EXPECT_EQ(assignments[0].mSource, path + ":2");
    EXPECT_EQ(assignments[1].mName, "Mod Wheel_Off/On ");
    EXPECT_EQ(assignments[1].mValue, 1.0f);
    EXPECT_EQ(assignments[1].mSource, path + ":6");
    EXPECT_EQ(assignments[2].mValue, 0.125f);  // a last line without a newline
    EXPECT_TRUE(ReadPatchFile(Write("# only a comment\n\n")).empty());
}

TEST_F(PatchFile, ErrorsNameTheFileTheLineAndTheFault)
{
    const struct
    {
        std::string text;
        std::string message;
    } cases[] = {
        {"A=0.5\nVolume\n", ":2: \"Volume\" is not NAME=NORMALISED (no \"=\")"},
        {"# x\n\nCutoff=2\n", ":3: \"Cutoff\": the normalised value 2 is not from 0 to 1"},
        {"Cutoff=-0.0001\n", ":1: \"Cutoff\": the normalised value -0.0001 is not from 0 to 1"},
        {"Cutoff=half\n", ":1: \"Cutoff\": \"half\" is not a number"},
        {"Cutoff=\r\n", ":1: \"Cutoff\": \"\" is not a number"},
        {"=0.5\n", ":1: \"=0.5\" has no parameter name"},
    };
    for (const auto& c : cases)
    {
        const std::string path = Write(c.text);
        EXPECT_EQ(ErrorOf(path), path + c.message) << c.text;
    }
    const std::string missing = (std::filesystem::temp_directory_path() / "no_such_patch_file.txt").string();
    EXPECT_EQ(ErrorOf(missing), "cannot open patch file " + missing);
    EXPECT_EQ(ErrorOf(std::filesystem::temp_directory_path().string()),
              "cannot open patch file " + std::filesystem::temp_directory_path().string());
}

TEST(RenderOptions, PatchFilesLargerThanTheLimitAreRefusedWithoutBeingKeptWhole)
{
    // One line without a break, just past the limit: refused after the limit, not after the line.
    std::istringstream tooLarge(std::string(kMaxPatchFileBytes + 1, 'x'));
    try
    {
        ReadPatchStream(tooLarge, "big.patch");
        FAIL() << "no error";
    }
    catch (const UsageError& error)
    {
        EXPECT_STREQ(error.what(), "patch file big.patch is larger than 16 MB");
    }
    std::string atTheLimit = "Cutoff=0.5\n";
    atTheLimit.resize(kMaxPatchFileBytes, '\n');
    std::istringstream accepted(atTheLimit);
    EXPECT_EQ(ReadPatchStream(accepted, "limit.patch").size(), 1u);
}

TEST_F(PatchFile, PatchesApplyInCommandLineOrderThenTheSetValues)
{
    const std::string first = Write("A=0\nB=0\n");
    const std::string second = Write("A=1\n");
    const auto options = RenderOptions::Parse(
        {"--engine", "e.so", "--set", "B=0.5", "--patch", first, "--out", "o.wav", "--patch", second});
    ASSERT_EQ(options.mPatchPaths, (std::vector<std::string>{first, second}));
    const auto assignments = CollectAssignments(options);
    ASSERT_EQ(assignments.size(), 4u);
    EXPECT_EQ(assignments[0].mSource, first + ":1");
    EXPECT_EQ(assignments[2].mSource, second + ":1");
    EXPECT_EQ(assignments[2].mValue, 1.0f);
    EXPECT_EQ(assignments[3].mName, "B");
    EXPECT_EQ(assignments[3].mSource, "--set");
}

TEST(RenderOptions, CommandLineModesAndDefaults)
{
    const auto info = RenderOptions::Parse({"--engine", "e.so", "--info"});
    EXPECT_EQ(info.mMode, RenderOptions::Mode::Info);
    EXPECT_EQ(info.mEnginePath, "e.so");

    const auto render = RenderOptions::Parse({"--engine", "e.so", "--out", "o.wav", "--rate", "44100", "--block",
                                              "512", "--set", "A=0.5", "--set", "B=1", "--seconds", "2.5"});
    EXPECT_EQ(render.mMode, RenderOptions::Mode::Render);
    EXPECT_EQ(render.mSampleRate, 44100.0);
    EXPECT_EQ(render.mHostBlock, 512u);
    ASSERT_EQ(render.mAssignments.size(), 2u);
    EXPECT_EQ(render.mAssignments[1].mName, "B");
    EXPECT_EQ(render.mSeconds, 2.5);

    const auto defaults = RenderOptions::Parse({"--engine", "e.so", "--out", "o.wav"});
    EXPECT_EQ(defaults.mSeconds, 4.0);
    EXPECT_EQ(defaults.mHostBlock, 0u);
    EXPECT_FALSE(DemoPhrase().empty());
}

TEST(RenderOptions, CommandLineErrors)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--info"},
        {"--engine", "e.so"},
        {"--engine", "e.so", "--info", "--list-parameters"},
        {"--engine", "e.so", "--out", "o.wav", "--midi", "a.mid", "--notes", "0:60:100:1"},
        {"--engine", "e.so", "--out", "o.wav", "--seconds", "0"},
        {"--engine", "e.so", "--out", "o.wav", "--rate", "-5"},
        {"--engine", "e.so", "--out", "o.wav", "--block", "0"},
        {"--engine", "e.so", "--out"},
        {"--engine", "e.so", "--frobnicate"},
    };
    for (const auto& arguments : cases)
        EXPECT_THROW(RenderOptions::Parse(arguments), UsageError) << arguments.back();
}
