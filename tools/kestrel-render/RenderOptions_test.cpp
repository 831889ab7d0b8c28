#include "tools/kestrel-render/RenderOptions.h"

#include <gtest/gtest.h>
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

TEST(RenderOptions, AssignmentsNeedANameAndANormalisedValue)
{
    const ParameterAssignment assignment = ParseAssignment("Env1_Attack = 0.25");
    EXPECT_EQ(assignment.mName, "Env1_Attack");
    EXPECT_EQ(assignment.mValue, 0.25f);
    EXPECT_EQ(ParseAssignment("A=B=1").mName, "A=B");
    for (const char* text : {"Volume", "=0.5", "Volume=1.5", "Volume=-0.1", "Volume=", "Volume=0,5", " =0.5"})
        EXPECT_THROW(ParseAssignment(text), UsageError) << text;
}

TEST(RenderOptions, PatchFileLinesAndErrorsWithTheirLineNumber)
{
    const auto path = std::filesystem::temp_directory_path() / ("patch_" + std::to_string(getpid()) + ".txt");
    std::ofstream(path) << "# a patch\r\nVolume=0.5\r\n\r\nCutoff=1\n";
    const auto assignments = ReadPatchFile(path.string());
    ASSERT_EQ(assignments.size(), 2u);
    EXPECT_EQ(assignments[0].mName, "Volume");
    EXPECT_EQ(assignments[1].mValue, 1.0f);

    std::ofstream(path) << "Volume=0.5\nCutoff=2\n";
    try
    {
        ReadPatchFile(path.string());
        ADD_FAILURE() << "a value above 1 was accepted";
    }
    catch (const UsageError& error)
    {
        EXPECT_NE(std::string(error.what()).find(":2: "), std::string::npos) << error.what();
    }
    std::filesystem::remove(path);
    EXPECT_THROW(ReadPatchFile(path.string()), UsageError);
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
