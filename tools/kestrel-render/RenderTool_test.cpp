// Runs the built kestrel-render against the built engine library, as users and scripts do.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/kestrel-render/TestMidiFile.h"

namespace {

struct CommandResult
{
    int mExitCode = -1;
    std::string mOutput;  // standard output and standard error
};

CommandResult RunTool(const std::string& arguments)
{
    const std::string command = std::string("'") + KESTREL_RENDER_TOOL + "' --engine '" + KESTREL_ENGINE_PATH + "' " +
                                arguments + " 2>&1";
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[512];
    while (size_t read = fread(buffer, 1, sizeof(buffer), pipe))
        result.mOutput.append(buffer, read);
    const int status = pclose(pipe);
    result.mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

struct WavFacts
{
    sf_count_t mFrames = -1;
    int mChannels = 0;
    int mSampleRate = 0;
    int mFormat = 0;
    float mPeak = -1.0f;
};

WavFacts ReadWav(const std::string& path)
{
    WavFacts facts;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return facts;
    facts.mFrames = info.frames;
    facts.mChannels = info.channels;
    facts.mSampleRate = info.samplerate;
    facts.mFormat = info.format;
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    facts.mPeak = 0.0f;
    for (float sample : samples)
        facts.mPeak = std::max(facts.mPeak, std::abs(sample));
    sf_close(file);
    return facts;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The tab-separated fields of a --list-parameters line.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// The parameter names, in index order, as --list-parameters prints them.
std::vector<std::string> ParameterNames()
{
    const CommandResult result = RunTool("--list-parameters");
    std::vector<std::string> names;
    for (const std::string& line : Lines(result.mOutput))
        names.push_back(Fields(line).at(1));
    return names;
}

class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = std::filesystem::temp_directory_path() /
                  ("kestrel_render_" + std::to_string(getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }
    std::string PathOf(const std::string& name) const { return (mFolder / name).string(); }
    std::string WriteFile(const std::string& name, const std::string& text) const
    {
        std::ofstream(PathOf(name), std::ios::binary) << text;
        return PathOf(name);
    }
    // The value column --list-parameters prints for parameter `index` after the arguments.
    static std::string ValueAfter(const std::string& arguments, size_t index)
    {
        const CommandResult result = RunTool("--list-parameters " + arguments);
        EXPECT_EQ(result.mExitCode, 0) << arguments << "\n" << result.mOutput;
        const std::vector<std::string> lines = Lines(result.mOutput);
        if (index >= lines.size())
            return "<no line " + std::to_string(index) + ">";
        const std::vector<std::string> fields = Fields(lines[index]);
        return fields.size() == 3 ? fields[2] : "<no value in \"" + lines[index] + "\">";
    }

    std::filesystem::path mFolder;
};

}  // namespace

TEST_F(RenderTool, InfoPrintsTheFactoryTexts)
{
    const CommandResult result = RunTool("--info");
    EXPECT_EQ(result.mExitCode, 0) << result.mOutput;
    EXPECT_NE(result.mOutput.find("version: 3.0.1.6366\n"), std::string::npos) << result.mOutput;
    EXPECT_NE(result.mOutput.find("vendor: Norvane\n"), std::string::npos);
    EXPECT_NE(result.mOutput.find("name: Kestrel3\n"), std::string::npos);
    EXPECT_NE(result.mOutput.find("interface version: 9\n"), std::string::npos);
}

TEST_F(RenderTool, ListParametersPrintsIdTabNameLines)
{
    const CommandResult result = RunTool("--list-parameters");
    ASSERT_EQ(result.mExitCode, 0) << result.mOutput;
    const std::vector<std::string> lines = Lines(result.mOutput);
    ASSERT_GE(lines.size(), 2u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(0, lines[i].find('\t') + 1), std::to_string(i) + "\t") << lines[i];
    EXPECT_EQ(lines[lines.size() - 2], std::to_string(lines.size() - 2) + "\tToolTipUpdate");
    EXPECT_EQ(lines.back(), std::to_string(lines.size() - 1) + "\tToolTipText");
}

TEST_F(RenderTool, RendersNotesToAFloatStereoWavOfTheRequestedLength)
{
    const std::string out = PathOf("notes.wav");
    const std::string patch = std::string(KESTREL_SOURCE_DIR) + "/tools/patches/init.patch";
    const CommandResult result = RunTool("--rate 44100 --patch '" + patch +
                                         "' --notes '0:60:100:0.5,0.25:64:90:1' --seconds 1.5 --out '" + out + "'");
    ASSERT_EQ(result.mExitCode, 0) << result.mOutput;
    EXPECT_NE(result.mOutput.find("x real time)\n"), std::string::npos) << result.mOutput;
    const WavFacts wav = ReadWav(out);
    EXPECT_EQ(wav.mFrames, 66150);
    EXPECT_EQ(wav.mChannels, 2);
    EXPECT_EQ(wav.mSampleRate, 44100);
    EXPECT_EQ(wav.mFormat, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // The init patch sounds both notes at a moderate level.
    EXPECT_GT(wav.mPeak, 0.05f);
    EXPECT_LT(wav.mPeak, 1.0f);
}

TEST_F(RenderTool, RendersAMidiFileWithAPatchAndSetValuesAtAnyHostBlock)
{
    using namespace Norvane::render::test;
    const Bytes midi = MidiFile(0, 480, {Track({{0, {0x90, 60, 100}}, {960, {0x80, 60, 0}}})});
    const std::string midiPath = PathOf("phrase.mid");
    std::ofstream(midiPath, std::ios::binary).write(reinterpret_cast<const char*>(midi.data()), midi.size());
    const std::string firstName = ParameterNames().at(0);
    const std::string patchPath = WriteFile("patch.txt", firstName + "=0.8\n");

    const std::string out = PathOf("midi.wav");
    const CommandResult result = RunTool("--rate 96000 --block 100 --patch '" + patchPath +
                                         "' --set '" + firstName + "=0.5' --midi '" + midiPath +
                                         "' --seconds 0.01 --out '" + out + "'");
    ASSERT_EQ(result.mExitCode, 0) << result.mOutput;
    EXPECT_NE(result.mOutput.find("engine block 96, host block 100"), std::string::npos) << result.mOutput;
    EXPECT_NE(result.mOutput.find("applied 2 parameter values (1 patch files, 1 --set values)"), std::string::npos)
        << result.mOutput;
    const WavFacts wav = ReadWav(out);
    EXPECT_EQ(wav.mFrames, 960);
    EXPECT_EQ(wav.mSampleRate, 96000);
}

TEST_F(RenderTool, RefusesBadArgumentsWithAMessage)
{
    const std::string out = PathOf("never.wav");
    const struct
    {
        std::string arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {"--notes 0:60:0:1 --out '" + out + "'", 2, "velocity"},
        {"--set NoSuchParameter=0.5 --out '" + out + "'", 2, "no parameter named \"NoSuchParameter\""},
        {"--set ToolTipText=0.5 --out '" + out + "'", 2, "data parameter"},
        {"--rate 22050 --out '" + out + "'", 2, "sample rates from 44100"},
        {"--midi /nonexistent.mid --out '" + out + "'", 2, "cannot open MIDI file"},
        {"--seconds 1", 2, "--out"},
    };
    for (const auto& c : cases)
    {
        const CommandResult result = RunTool(c.arguments);
        EXPECT_EQ(result.mExitCode, c.exitCode) << c.arguments << "\n" << result.mOutput;
        EXPECT_NE(result.mOutput.find(c.message), std::string::npos) << c.arguments << "\n" << result.mOutput;
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(RenderTool, PatchesReachTheEngineInOrderAndTheSetValuesLast)
{
    const std::vector<std::string> names = ParameterNames();
    ASSERT_FALSE(names.empty());
    const std::string& name = names[0];
    const std::string low = WriteFile("low.patch", "# the lowest value\r\n\r\n" + name + "= 0 \r\n");
    const std::string high = WriteFile("high.patch", name + "=1\n");

    const std::string lowValue = ValueAfter("--patch '" + low + "'", 0);
    const std::string highValue = ValueAfter("--patch '" + high + "'", 0);
    ASSERT_NE(lowValue, highValue) << "the patch did not change the engine's value of \"" << name << "\"";
    EXPECT_EQ(ValueAfter("--patch '" + low + "' --patch '" + high + "'", 0), highValue);
    EXPECT_EQ(ValueAfter("--patch '" + high + "' --patch '" + low + "'", 0), lowValue);
    EXPECT_EQ(ValueAfter("--set '" + name + "=1' --patch '" + low + "'", 0), highValue);

    // Without a patch the list stays two columns.
    const std::vector<std::string> plain = Lines(RunTool("--list-parameters").mOutput);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain[0], "0\t" + name);
}

TEST_F(RenderTool, PatchNamesWithBlanksMatchTheListedNames)
{
    const std::vector<std::string> names = ParameterNames();
    const auto withBlank =
        std::find_if(names.begin(), names.end(), [](const std::string& n) { return n.find(' ') != std::string::npos; });
    if (withBlank == names.end())
        GTEST_SKIP() << "the engine has no parameter name with a blank";
    const auto index = static_cast<size_t>(withBlank - names.begin());
    const std::string low = WriteFile("low.patch", *withBlank + "=0\n");
    const std::string high = WriteFile("high.patch", *withBlank + "=\t1\n");
    EXPECT_NE(ValueAfter("--patch '" + low + "'", index), ValueAfter("--patch '" + high + "'", index)) << *withBlank;
}

TEST_F(RenderTool, RefusesBadPatchesBeforeRenderingAndSaysWhere)
{
    const std::vector<std::string> names = ParameterNames();
    ASSERT_GE(names.size(), 2u);
    const std::string good = WriteFile("good.patch", names[0] + "=0.5\n");
    const std::string out = PathOf("never.wav");
    const struct
    {
        std::string patch;  // written to bad.patch, applied after good.patch
        int exitCode;
        std::string message;
    } cases[] = {
        {"# c\n" + names[0] + "=1\nNo Such_Parameter=0.5\n", 2,
         ":3: the engine has no parameter named \"No Such_Parameter\""},
        {names[0] + " =0.5\n", 2, ":1: the engine has no parameter named \"" + names[0] + " \""},
        {names[0] + "\n", 2, ":1: \"" + names[0] + "\" is not NAME=NORMALISED (no \"=\")"},
        {"\n" + names[0] + "=loud\n", 2, ":2: \"" + names[0] + "\": \"loud\" is not a number"},
        {names[0] + "=1.01\n", 2, ":1: \"" + names[0] + "\": the normalised value 1.01 is not from 0 to 1"},
        {names[0] + "=-1\n", 2, ":1: \"" + names[0] + "\": the normalised value -1 is not from 0 to 1"},
        {names.back() + "=0.5\n", 2, ":1: \"" + names.back() + "\" is a data parameter and takes no value"},
    };
    for (const auto& c : cases)
    {
        const std::string bad = WriteFile("bad.patch", c.patch);
        const CommandResult result = RunTool("--patch '" + good + "' --patch '" + bad + "' --out '" + out + "'");
        EXPECT_EQ(result.mExitCode, c.exitCode) << c.patch << "\n" << result.mOutput;
        EXPECT_NE(result.mOutput.find("kestrel-render: " + bad + c.message), std::string::npos)
            << c.patch << "\n" << result.mOutput;
        EXPECT_EQ(result.mOutput.find("rendered"), std::string::npos) << result.mOutput;
    }
    // The list with values checks the same way and prints nothing when a name is unknown.
    const std::string bad = WriteFile("bad.patch", cases[0].patch);
    const CommandResult list = RunTool("--list-parameters --patch '" + good + "' --patch '" + bad + "'");
    EXPECT_EQ(list.mExitCode, 2);
    EXPECT_EQ(list.mOutput, "kestrel-render: " + bad + cases[0].message + " (see --list-parameters)\n");
    const CommandResult missing = RunTool("--patch '" + PathOf("missing.patch") + "' --out '" + out + "'");
    EXPECT_EQ(missing.mExitCode, 2);
    EXPECT_NE(missing.mOutput.find("cannot open patch file " + PathOf("missing.patch")), std::string::npos)
        << missing.mOutput;
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(RenderTool, HelpSaysPatchNamesComeFromTheParameterList)
{
    const CommandResult result = RunTool("--help");
    EXPECT_EQ(result.mExitCode, 0);
    EXPECT_NE(result.mOutput.find("--patch FILE ..."), std::string::npos) << result.mOutput;
    EXPECT_NE(result.mOutput.find("--list-parameters prints \"ID<tab>NAME\" per parameter: the names patches"),
              std::string::npos)
        << result.mOutput;
}

// Host blocks are cut at their MIDI events: a note much shorter than the host block still sounds,
// and it starts in the engine block that holds its time, never a block early or late.
TEST_F(RenderTool, ShortNotesSoundInTheEngineBlockOfTheirTimeWhateverTheHostBlock)
{
    const std::string patch = std::string(KESTREL_SOURCE_DIR) + "/tools/patches/init.patch";
    const struct
    {
        std::string notes;
        std::string block;
    } cases[] = {
        {"0.1:69:100:0.05", ""},
        {"0.1:69:100:0.05", "--block 1"},
        {"0.1:69:100:0.05", "--block 100"},
        {"0.1:69:100:0.05", "--block 4096"},  // note-on and note-off in one host block
        {"0.1:69:100:0.05", "--block 1048576"},
        {"0.1:69:100:1.0", "--block 52801"},
        {"0.1037:69:100:0.01", "--block 52801"},  // not on an engine-block boundary
    };
    for (const auto& c : cases)
    {
        const std::string out = PathOf("short.wav");
        const CommandResult result = RunTool("--rate 48000 --patch '" + patch + "' --notes " + c.notes + " " + c.block +
                                             " --seconds 0.3 --out '" + out + "'");
        ASSERT_EQ(result.mExitCode, 0) << c.block << "\n" << result.mOutput;
        const size_t label = result.mOutput.find("engine block ");
        ASSERT_NE(label, std::string::npos) << result.mOutput;
        const long engineBlock = std::stol(result.mOutput.substr(label + 13));
        ASSERT_GT(engineBlock, 0);

        SF_INFO info{};
        SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
        sf_readf_float(file, samples.data(), info.frames);
        sf_close(file);
        long onset = -1;
        for (size_t i = 0; i < samples.size() && onset < 0; ++i)
            if (samples[i] != 0.0f)
                onset = static_cast<long>(i) / info.channels;
        const long noteFrame = std::lround(std::stod(c.notes) * 48000.0);
        const long noteBlockStart = noteFrame / engineBlock * engineBlock;
        EXPECT_GE(onset, noteBlockStart) << c.notes << " " << c.block;
        EXPECT_LT(onset, noteBlockStart + engineBlock) << c.notes << " " << c.block;
    }
}

TEST_F(RenderTool, OutputFormatFollowsTheExtensionAndUnknownOnesAreRefused)
{
    const struct
    {
        std::string name;
        int exitCode;
        int format;  // SF_FORMAT_* of the written file, 0 when nothing may be written
    } cases[] = {
        {"a.wav", 0, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"b.WAV", 0, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"c.flac", 0, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"d.ogg", 0, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"e.mp3", 2, 0},
        {"f.wav.txt", 2, 0},
        {"no_extension", 2, 0},
    };
    for (const auto& c : cases)
    {
        const std::string out = PathOf(c.name);
        const CommandResult result = RunTool("--notes 0:60:100:0.05 --seconds 0.1 --out '" + out + "'");
        EXPECT_EQ(result.mExitCode, c.exitCode) << c.name << "\n" << result.mOutput;
        if (c.format == 0)
        {
            EXPECT_NE(result.mOutput.find("has no known sound-file extension (.wav, .flac or .ogg)"), std::string::npos)
                << result.mOutput;
            EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
            continue;
        }
        EXPECT_FALSE(std::filesystem::exists(out + ".part")) << c.name; // written aside, then renamed
        const WavFacts facts = ReadWav(out);
        EXPECT_EQ(facts.mFormat, c.format) << c.name;
        EXPECT_EQ(facts.mSampleRate, 48000) << c.name;
        EXPECT_EQ(facts.mChannels, 2) << c.name;
        EXPECT_NEAR(static_cast<double>(facts.mFrames), 4800.0, c.format == (SF_FORMAT_OGG | SF_FORMAT_VORBIS) ? 64 : 0)
            << c.name;
    }
}

TEST_F(RenderTool, RateIsAWholeNumberOfHertzThatTheEngineAccepts)
{
    const struct
    {
        std::string rate;
        int exitCode;
        int fileRate;         // the rate written into the file when rendering succeeds
        std::string message;  // part of the error message otherwise
    } cases[] = {
        {"44100", 0, 44100, ""},
        {"96000.0", 0, 96000, ""},
        {"44100.5", 2, 0, "--rate: \"44100.5\" is not a whole number of Hz"},
        {"22050", 2, 0, "--rate: the engine accepts sample rates from 44100"},
        {"1e9", 2, 0, "--rate: the engine accepts sample rates from 44100"},
    };
    for (const auto& c : cases)
    {
        const std::string out = PathOf("rate.wav");
        std::filesystem::remove(out);
        const CommandResult result = RunTool("--rate " + c.rate + " --seconds 0.05 --out '" + out + "'");
        EXPECT_EQ(result.mExitCode, c.exitCode) << c.rate << "\n" << result.mOutput;
        if (c.exitCode != 0)
        {
            EXPECT_NE(result.mOutput.find(c.message), std::string::npos) << c.rate << "\n" << result.mOutput;
            EXPECT_FALSE(std::filesystem::exists(out)) << c.rate;
            continue;
        }
        const WavFacts facts = ReadWav(out);
        EXPECT_EQ(facts.mSampleRate, c.fileRate) << c.rate;
        EXPECT_EQ(facts.mFrames, std::lround(0.05 * c.fileRate)) << c.rate;
    }
}

TEST_F(RenderTool, ExitCodesSeparateBadInputFromRenderFailures)
{
    const std::string midi = WriteFile("broken.mid", "MThd");
    const std::string out = PathOf("x.wav");
    // A folder that does not exist: the output cannot be created, a failure while rendering.
    const std::string unwritable = PathOf("no/such/folder/x.wav");
    const struct
    {
        std::string arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {"--bogus", 2, "unknown argument"},
        {"--midi '" + midi + "' --out '" + out + "'", 2, midi + ": "},
        {"--seconds 0.05 --out '" + unwritable + "'", 1, "cannot write " + unwritable},
    };
    // An earlier output file stays as it was when a render is refused.
    const std::string earlier = WriteFile("x.wav", "earlier");
    for (const auto& c : cases)
    {
        const CommandResult result = RunTool(c.arguments);
        EXPECT_EQ(result.mExitCode, c.exitCode) << c.arguments << "\n" << result.mOutput;
        EXPECT_NE(result.mOutput.find(c.message), std::string::npos) << c.arguments << "\n" << result.mOutput;
    }
    std::ifstream kept(earlier, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "earlier");
    const std::string command = std::string("'") + KESTREL_RENDER_TOOL + "' --engine /nonexistent/engine.so --info 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    while (fread(buffer, 1, sizeof(buffer), pipe) > 0)
    {
    }
    const int status = pclose(pipe);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);

    const CommandResult help = RunTool("--help");
    EXPECT_NE(help.mOutput.find("exit codes: 0 done; 2 a bad command line"), std::string::npos) << help.mOutput;
}
