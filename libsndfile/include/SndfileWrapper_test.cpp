#include "libsndfile/include/SndfileWrapper.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "basictools/testsupport/TempFolder.h"

#include <gmock/gmock.h>
#include "basictools/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <vector>

using Norvane::Resources;
using Norvane::SndfileWrapper;
using Norvane::SoundFileHandle;
using Norvane::testing::TempFolder;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// The program-data folder of this test process, set before anything asks Resources for it. The
// wrapper looks for <program data>/Norvane/Shared/x64/libsndfile-2.so.
const TempFolder& ProgramData()
{
    static const TempFolder folder;
    return folder;
}
[[maybe_unused]] const bool kProgramDataSet = [] {
    setenv("KESTREL_PROGRAMDATA", ProgramData().Path().c_str(), 1);
    return true;
}();

std::filesystem::path SharedLibraryFile() { return ProgramData().Path() / "Norvane/Shared/x64/libsndfile-2.so"; }

// The system's libsndfile, which this test program links for writing its fixtures.
std::string SystemLibrary() { return Norvane::platform::GetModulePath(reinterpret_cast<const void*>(&sf_version_string)); }

void PlaceLink()
{
    std::filesystem::create_directories(SharedLibraryFile().parent_path());
    std::filesystem::remove(SharedLibraryFile());
    std::filesystem::create_symlink(SystemLibrary(), SharedLibraryFile());
}

// Turns the logger on (console only) for the test and collects every line.
using Norvane::testing::LogCapture;

// Interleaved stereo test signal: a sine on the left, a ramp on the right.
std::vector<float> TestSignal(int frames)
{
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
    {
        samples[2 * i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / 48000.0));
        samples[2 * i + 1] = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(frames);
    }
    return samples;
}

// Writes a 48 kHz stereo float WAV with libsndfile itself.
void WriteWav(const std::string& path, const std::vector<float>& samples)
{
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = ::sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << ::sf_strerror(nullptr);
    ASSERT_EQ(::sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / 2)),
              static_cast<sf_count_t>(samples.size() / 2));
    ASSERT_EQ(::sf_close(file), 0);
}

class SndfileWrapperLoaded : public ::testing::Test
{
protected:
    void SetUp() override { PlaceLink(); }
    TempFolder mFolder;
};

} // namespace

// The first two tests need a process in which the library was never loaded; CTest runs every test
// in a process of its own, and a plain run of the program runs them first.
TEST(SndfileWrapper, WithoutTheLibraryFileTheLocatorErrorReachesTheCaller)
{
    if (SndfileWrapper::IsLoaded())
        GTEST_SKIP() << "libsndfile was loaded by an earlier test of this process";
    std::filesystem::remove(SharedLibraryFile());
    try
    {
        (void)Resources::GetInstance()->FindSharedLibraryFolder(SndfileWrapper::kLibraryName);
        GTEST_SKIP() << "a libsndfile-2 library is installed in a development shared folder of this machine";
    }
    catch (const std::runtime_error&)
    {
    }

    SoundFileHandle handle;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            SndfileWrapper::open(handle, u"anything.wav");
            FAIL() << "no exception";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "ERROR : unable to find libsndfile-2 folder");
        }
        EXPECT_FALSE(SndfileWrapper::IsLoaded());
    }
}

TEST(SndfileWrapper, ALibraryFileThatDoesNotLoadIsReportedAndRetriedOnTheNextUse)
{
    if (SndfileWrapper::IsLoaded())
        GTEST_SKIP() << "libsndfile was loaded by an earlier test of this process";
    std::filesystem::create_directories(SharedLibraryFile().parent_path());
    std::filesystem::remove(SharedLibraryFile());
    {
        std::ofstream(SharedLibraryFile()) << "this is not a shared library";
    }

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            (void)SndfileWrapper::lastError();
            FAIL() << "no exception";
        }
        catch (const std::runtime_error& error)
        {
            const std::string text = error.what();
            EXPECT_THAT(text, StartsWith("ERROR : unable to load libsndfile at "));
            EXPECT_THAT(text, HasSubstr("libsndfile-2.so: "));
            EXPECT_GT(text.size(), text.find(".so: ") + 5) << "the loader's reason is missing: " << text;
        }
        EXPECT_FALSE(SndfileWrapper::IsLoaded());
    }

    // Once a real library is in place, the next use loads it.
    PlaceLink();
    EXPECT_NO_THROW((void)SndfileWrapper::lastError());
    EXPECT_TRUE(SndfileWrapper::IsLoaded());
}

TEST_F(SndfileWrapperLoaded, AWavWrittenByLibsndfileReadsBackSampleIdentical)
{
    const std::vector<float> signal = TestSignal(1000);
    const std::string path = mFolder / "\xC3\x89" "chantillon \xE2\x99\xAA.wav"; // "Échantillon ♪.wav"
    WriteWav(path, signal);

    LogCapture log({"audio_engine"});
    SoundFileHandle handle;
    ASSERT_TRUE(SndfileWrapper::open(handle, SndfileWrapper::ToWide(path)));
    EXPECT_THAT(log.Text(), HasSubstr("notice  | libsndfile: Opened sample file " + path + "\n"));
    EXPECT_EQ(handle.GetInfo().frames, 1000);
    EXPECT_EQ(handle.GetInfo().channels, 2);
    EXPECT_EQ(handle.GetInfo().samplerate, 48000);

    // Read in uneven pieces: 600 frames, then 400 of the 600 asked, then nothing.
    std::vector<float> read(signal.size() + 2 * 200, 0.0f);
    EXPECT_EQ(SndfileWrapper::readFloats(handle, read.data(), 600), 600);
    EXPECT_EQ(SndfileWrapper::readFloats(handle, read.data() + 2 * 600, 600), 400);
    EXPECT_EQ(SndfileWrapper::readFloats(handle, read.data() + 2 * 1000, 100), 0);
    read.resize(signal.size());
    EXPECT_EQ(read, signal);

    EXPECT_EQ(SndfileWrapper::close(handle), 0);
    EXPECT_FALSE(handle.IsOpen());
    EXPECT_EQ(SndfileWrapper::readFloats(handle, read.data(), 10), 0);
}

TEST_F(SndfileWrapperLoaded, OpeningASecondFileReplacesTheFirst)
{
    const std::string first = mFolder / "first.wav";
    const std::string second = mFolder / "second.wav";
    WriteWav(first, TestSignal(100));
    WriteWav(second, TestSignal(250));

    SoundFileHandle handle;
    ASSERT_TRUE(SndfileWrapper::open(handle, SndfileWrapper::ToWide(first)));
    ASSERT_TRUE(SndfileWrapper::open(handle, SndfileWrapper::ToWide(second)));
    EXPECT_EQ(handle.GetInfo().frames, 250);
    std::vector<float> read(2 * 300);
    EXPECT_EQ(SndfileWrapper::readFloats(handle, read.data(), 300), 250);
}

TEST_F(SndfileWrapperLoaded, BrokenOrMissingFilesGiveFalseWithLibsndfilesReason)
{
    const std::string textFile = mFolder.Write("not audio.wav", "RIFF but nothing like a wave file");
    const std::string truncated = mFolder / "truncated.wav";
    WriteWav(truncated, TestSignal(100));
    std::filesystem::resize_file(truncated, 20);

    for (const std::string& path : {textFile, truncated, mFolder / "missing.wav"})
    {
        SCOPED_TRACE(path);
        LogCapture log({"audio_engine"});
        SoundFileHandle handle;
        EXPECT_FALSE(SndfileWrapper::open(handle, SndfileWrapper::ToWide(path)));
        EXPECT_FALSE(handle.IsOpen());
        const std::string reason = SndfileWrapper::lastError();
        EXPECT_FALSE(reason.empty());
        EXPECT_THAT(log.Text(), HasSubstr("error   | SndfileWrapper.cpp:"));
        EXPECT_THAT(log.Text(), HasSubstr(" [open_impl] libsndfile error: " + reason));
    }
}

TEST_F(SndfileWrapperLoaded, AnEmptyPathOpensNothingAndClosesTheHandle)
{
    const std::string path = mFolder / "a.wav";
    WriteWav(path, TestSignal(10));
    SoundFileHandle handle;
    ASSERT_TRUE(SndfileWrapper::open(handle, SndfileWrapper::ToWide(path)));
    EXPECT_FALSE(SndfileWrapper::open(handle, u""));
    EXPECT_FALSE(handle.IsOpen());
    EXPECT_FALSE(SndfileWrapper::open(handle, std::u16string(1, u'\0')));
}

TEST(SndfileWrapper, ToWideConvertsUtf8AndRefusesInvalidBytes)
{
    EXPECT_EQ(SndfileWrapper::ToWide("Caf\xC3\xA9 \xF0\x9F\x8E\xB9"), u"Caf\u00E9 \U0001F3B9");
    EXPECT_EQ(SndfileWrapper::ToWide(""), u"");
    EXPECT_THROW(SndfileWrapper::ToWide("bad \xC3("), std::range_error);
    EXPECT_THROW(SndfileWrapper::ToWide("cut \xE2\x99"), std::range_error);
}
