// Runs the built kestrel-render against the built engine library, as users and scripts do.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = result.mOutput.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(result.mOutput.substr(start, end - start));
    ASSERT_GE(lines.size(), 2u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(0, lines[i].find('\t') + 1), std::to_string(i) + "\t") << lines[i];
    EXPECT_EQ(lines[lines.size() - 2], std::to_string(lines.size() - 2) + "\tToolTipUpdate");
    EXPECT_EQ(lines.back(), std::to_string(lines.size() - 1) + "\tToolTipText");
}

TEST_F(RenderTool, RendersNotesToAFloatStereoWavOfTheRequestedLength)
{
    const std::string out = PathOf("notes.wav");
    const CommandResult result =
        RunTool("--rate 44100 --notes '0:60:100:0.5,0.25:64:90:1' --seconds 1.5 --out '" + out + "'");
    ASSERT_EQ(result.mExitCode, 0) << result.mOutput;
    EXPECT_NE(result.mOutput.find("real-time factor"), std::string::npos) << result.mOutput;
    const WavFacts wav = ReadWav(out);
    EXPECT_EQ(wav.mFrames, 66150);
    EXPECT_EQ(wav.mChannels, 2);
    EXPECT_EQ(wav.mSampleRate, 44100);
    EXPECT_EQ(wav.mFormat, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(wav.mPeak, 0.0f);  // the engine's stand-in tree renders silence
}

TEST_F(RenderTool, RendersAMidiFileWithAPatchAndSetValuesAtAnyHostBlock)
{
    using namespace Norvane::render::test;
    const Bytes midi = MidiFile(0, 480, {Track({{0, {0x90, 60, 100}}, {960, {0x80, 60, 0}}})});
    const std::string midiPath = PathOf("phrase.mid");
    std::ofstream(midiPath, std::ios::binary).write(reinterpret_cast<const char*>(midi.data()), midi.size());
    const std::string patchPath = PathOf("patch.txt");
    std::ofstream(patchPath) << "Synth_Master_Volume=0.8\n";

    const std::string out = PathOf("midi.wav");
    const CommandResult result = RunTool("--rate 96000 --block 100 --patch '" + patchPath +
                                         "' --set Synth_Master_Volume=0.5 --midi '" + midiPath +
                                         "' --seconds 0.01 --out '" + out + "'");
    ASSERT_EQ(result.mExitCode, 0) << result.mOutput;
    EXPECT_NE(result.mOutput.find("engine block 96, host block 100"), std::string::npos) << result.mOutput;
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
        {"--set NoSuchParameter=0.5 --out '" + out + "'", 1, "no parameter named \"NoSuchParameter\""},
        {"--set ToolTipText=0.5 --out '" + out + "'", 1, "data parameter"},
        {"--rate 22050 --out '" + out + "'", 1, "sample rates from 44100"},
        {"--midi /nonexistent.mid --out '" + out + "'", 1, "cannot open MIDI file"},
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
