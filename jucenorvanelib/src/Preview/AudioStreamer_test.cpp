#include "jucenorvanelib/src/Preview/AudioStreamer.h"

#include "basictools/log/CLog.h"
#include "basictools/testsupport/TempFolder.h"
#include "jucenorvanelib/src/testsupport/LoopbackHttpServer.h"
#include "jucenorvanelib/src/testsupport/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using Norvane::AudioStreamer;
using Norvane::testing::LoopbackHttpServer;
using Norvane::testing::TempFolder;
using Norvane::testing::ToneSpec;

namespace {

constexpr float kBed = 0.25f;               // what the instrument already rendered into the outputs
// Time for a new stream's read-ahead to fill (the whole test file fits in it); rendering is also
// paced a little so that a loaded machine's buffering thread keeps ahead.
constexpr auto kBufferingWait = std::chrono::milliseconds(200);
constexpr auto kBlockPace = std::chrono::microseconds(500);

struct CollectedLog : CLog::Output
{
    void OnLogLine(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    }
    bool Contains(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

// What the streamer added to the outputs, per channel.
struct Rendered
{
    std::vector<float> left;
    std::vector<float> right;
};

class AudioStreamerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TempFolder folder;
        sMp3 = Norvane::testing::WriteToneFile(folder.Path() / "tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
                                               ToneSpec{});
        ToneSpec other;
        other.leftHz = 660.0;
        other.rightHz = 990.0;
        sOtherMp3 = Norvane::testing::WriteToneFile(folder.Path() / "other.mp3",
                                                    SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, other);
        sWav = Norvane::testing::WriteToneFile(folder.Path() / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, ToneSpec{});
    }

    void SetUp() override
    {
        ASSERT_GT(sMp3.size(), 1000u);
        CLog::DestroyInstance();
        const std::string conf =
            mFolder.Write("log.conf", "OutputFile " + (mFolder / "log.txt") + "\nExtendedFilename 0\nweb debug\n");
        CLog* log = CLog::GetInstance();
        {
            std::lock_guard<std::mutex> lock(log->GetMutex());
            log->InitLog(conf, {}, true);
        }
        log->SetOutput(&mLog);
    }

    void TearDown() override
    {
        CLog::GetInstance()->SetOutput(nullptr);
        CLog::DestroyInstance();
    }

    static std::unique_ptr<LoopbackHttpServer> Serve(int status, const std::string& contentType, const std::string& body)
    {
        auto server = std::make_unique<LoopbackHttpServer>(LoopbackHttpServer::Response{status, contentType, body});
        EXPECT_TRUE(server->Start());
        return server;
    }

    // Renders `blocks` blocks into outputs that already hold the instrument's bed.
    static Rendered Render(AudioStreamer& streamer, int numChannels, int blockLength, int blocks)
    {
        Rendered result;
        std::vector<float> left(static_cast<size_t>(blockLength));
        std::vector<float> right(static_cast<size_t>(blockLength));
        float* outputs[2] = {left.data(), right.data()};
        for (int block = 0; block < blocks; ++block)
        {
            std::fill(left.begin(), left.end(), kBed);
            std::fill(right.begin(), right.end(), kBed);
            streamer.Process(outputs, numChannels, blockLength);
            std::this_thread::sleep_for(kBlockPace);
            for (int i = 0; i < blockLength; ++i)
            {
                result.left.push_back(left[static_cast<size_t>(i)] - kBed);
                result.right.push_back(right[static_cast<size_t>(i)] - kBed);
            }
        }
        return result;
    }

    static bool Silent(const std::vector<float>& added)
    {
        return std::all_of(added.begin(), added.end(), [](float v) { return v == 0.0f; });
    }

    static double Amplitude(const std::vector<float>& added, double fromSeconds, double toSeconds, double hz,
                            double sampleRate)
    {
        const auto from = static_cast<size_t>(fromSeconds * sampleRate);
        const auto to = std::min(added.size(), static_cast<size_t>(toSeconds * sampleRate));
        return Norvane::testing::ToneAmplitude(added.data() + from, to - from, hz, sampleRate);
    }

    static inline std::string sMp3;
    static inline std::string sOtherMp3;
    static inline std::string sWav;

    TempFolder mFolder;
    Norvane::testing::ScopedEnv mDesktop{"KESTREL_DESKTOP", mFolder.Path().string()};
    CollectedLog mLog;
};

} // namespace

TEST_F(AudioStreamerTest, PlaysServedMp3OnTopOfTheInstrumentAndFadesOutToSilence)
{
    auto server = Serve(200, "audio/mpeg", sMp3);
    AudioStreamer streamer;
    streamer.Prepare(44100.0, 512);   // 4 ramp steps of one block
    streamer.SetUrl(server->Url("/preview.mp3"));
    EXPECT_EQ(server->RequestCount(), 0) << "storing a URL while idle opens nothing";

    streamer.OpenUrl(true);
    EXPECT_EQ(server->RequestCount(), 1);
    std::this_thread::sleep_for(kBufferingWait);
    const Rendered playing = Render(streamer, 2, 512, 60);
    EXPECT_TRUE(streamer.IsPlaying());
    EXPECT_TRUE(streamer.OnTimer()) << "the timer keeps running while the preview plays";

    // left carries 440 Hz, right 880 Hz, both at 0.5, added to the bed
    EXPECT_NEAR(Amplitude(playing.left, 0.3, 0.65, 440.0, 44100.0), 0.5, 0.05);
    EXPECT_LT(Amplitude(playing.left, 0.3, 0.65, 880.0, 44100.0), 0.02);
    EXPECT_NEAR(Amplitude(playing.right, 0.3, 0.65, 880.0, 44100.0), 0.5, 0.05);
    EXPECT_LT(Amplitude(playing.right, 0.3, 0.65, 440.0, 44100.0), 0.02);
    const double steadyRms = Norvane::testing::Rms(playing.left.data() + playing.left.size() - 2048, 2048);

    streamer.OpenUrl(false);
    const double expectedGain[] = {0.75, 0.5, 0.25};
    for (double gain : expectedGain)
    {
        const Rendered block = Render(streamer, 2, 512, 1);
        EXPECT_NEAR(Norvane::testing::Rms(block.left.data(), 512) / steadyRms, gain, 0.06);
        EXPECT_FALSE(streamer.IsFinished());
    }
    const Rendered last = Render(streamer, 2, 512, 1);
    EXPECT_TRUE(Silent(last.left) && Silent(last.right));
    EXPECT_TRUE(streamer.IsFinished());
    EXPECT_FALSE(streamer.IsPlaying());

    EXPECT_FALSE(streamer.OnTimer()) << "after finishing, the timer frees the stream and stops";
    EXPECT_FALSE(streamer.IsFinished());
    const Rendered after = Render(streamer, 2, 512, 8);
    EXPECT_TRUE(Silent(after.left) && Silent(after.right));
    EXPECT_FALSE(streamer.IsFinished()) << "finished is raised once";

    // the stopped threads start again for the next preview
    streamer.OpenUrl(true);
    std::this_thread::sleep_for(kBufferingWait);
    const Rendered again = Render(streamer, 2, 512, 60);
    EXPECT_NEAR(Amplitude(again.left, 0.3, 0.65, 440.0, 44100.0), 0.5, 0.05);
    EXPECT_EQ(server->RequestCount(), 2);
}

TEST_F(AudioStreamerTest, MonoOutputGetsTheAverageOfBothChannels)
{
    auto server = Serve(200, "audio/mpeg", sMp3);
    AudioStreamer streamer;
    streamer.Prepare(44100.0, 512);
    streamer.SetUrl(server->Url("/preview.mp3"));
    streamer.OpenUrl(true);
    std::this_thread::sleep_for(kBufferingWait);
    const Rendered mono = Render(streamer, 1, 512, 60);

    EXPECT_NEAR(Amplitude(mono.left, 0.3, 0.65, 440.0, 44100.0), 0.25, 0.03);
    EXPECT_NEAR(Amplitude(mono.left, 0.3, 0.65, 880.0, 44100.0), 0.25, 0.03);
    EXPECT_TRUE(Silent(mono.right)) << "a mono output has no second channel to touch";
}

TEST_F(AudioStreamerTest, PlaysAtTheHostRateWhenTheFileRateDiffers)
{
    auto server = Serve(200, "audio/mpeg", sMp3);   // 44.1 kHz file
    AudioStreamer streamer;
    streamer.Prepare(48000.0, 480);
    streamer.SetUrl(server->Url("/preview.mp3"));
    streamer.OpenUrl(true);
    std::this_thread::sleep_for(kBufferingWait);
    const Rendered played = Render(streamer, 2, 480, 80);

    const auto from = static_cast<size_t>(0.3 * 48000.0);
    const size_t count = static_cast<size_t>(0.45 * 48000.0);
    // unconverted it would come out at 440 * 48000 / 44100 = 478.9 Hz
    EXPECT_NEAR(Norvane::testing::ZeroCrossingFrequency(played.left.data() + from, count, 48000.0), 440.0, 1.0);
    EXPECT_NEAR(Norvane::testing::ZeroCrossingFrequency(played.right.data() + from, count, 48000.0), 880.0, 2.0);
    EXPECT_NEAR(Amplitude(played.left, 0.3, 0.75, 440.0, 48000.0), 0.5, 0.05);
}

TEST_F(AudioStreamerTest, UnreadableDataLogsTheUrlAndStatusAndStaysSilent)
{
    struct Case
    {
        const char* name;
        int status;
        const char* contentType;
        std::string body;
    };
    const Case cases[] = {
        {"wav (only MP3 is registered)", 200, "audio/wav", sWav},
        {"html page", 200, "text/html", "<html><body>no audio here</body></html>"},
        {"missing file", 404, "text/plain", "not found"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto server = Serve(c.status, c.contentType, c.body);
        AudioStreamer streamer;
        streamer.Prepare(44100.0, 512);
        const std::string url = server->Url("/preview.mp3");
        streamer.SetUrl(url);
        streamer.OpenUrl(true);

        EXPECT_EQ(server->RequestCount(), 1);
        EXPECT_TRUE(mLog.Contains("Cannot read audio stream from url " + url +
                                  " | Error code: " + std::to_string(c.status) + "\n"))
            << ::testing::PrintToString(mLog.lines);
        const Rendered played = Render(streamer, 2, 512, 20);
        EXPECT_TRUE(Silent(played.left) && Silent(played.right));
        EXPECT_FALSE(streamer.IsPlaying());
        EXPECT_FALSE(streamer.IsFinished());
        EXPECT_FALSE(streamer.OnTimer()) << "nothing to wait for";
    }
}

TEST_F(AudioStreamerTest, UnreachableUrlIsSilentAndLogsNothingAboutTheFormat)
{
    AudioStreamer streamer;
    streamer.Prepare(44100.0, 512);
    streamer.SetUrl("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()) + "/preview.mp3");
    const auto started = std::chrono::steady_clock::now();
    streamer.OpenUrl(true);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(AudioStreamer::kConnectionTimeoutMs / 1000));

    EXPECT_FALSE(mLog.Contains("Cannot read audio stream"));
    const Rendered played = Render(streamer, 2, 512, 20);
    EXPECT_TRUE(Silent(played.left) && Silent(played.right));
    EXPECT_FALSE(streamer.IsPlaying());
    EXPECT_FALSE(streamer.OnTimer());
}

TEST_F(AudioStreamerTest, OnlyHttpAndHttpsUrlsAreOpened)
{
    auto server = Serve(200, "audio/mpeg", sMp3);
    const std::string localFile = mFolder.Write("local.mp3", sMp3);
    const std::string port = std::to_string(server->Port());
    const std::string refused[] = {
        "file://" + localFile,
        localFile,
        "ftp://127.0.0.1:" + port + "/preview.mp3",
        "",
    };
    for (const std::string& url : refused)
    {
        SCOPED_TRACE(url);
        AudioStreamer streamer;
        streamer.Prepare(44100.0, 512);
        streamer.SetUrl(url);
        streamer.OpenUrl(true);
        const Rendered played = Render(streamer, 2, 512, 10);
        EXPECT_TRUE(Silent(played.left) && Silent(played.right));
        EXPECT_FALSE(streamer.IsPlaying());
    }
    EXPECT_EQ(server->RequestCount(), 0);
}

TEST_F(AudioStreamerTest, NewUrlWhilePlayingTakesOverAtOnce)
{
    auto first = Serve(200, "audio/mpeg", sMp3);
    auto second = Serve(200, "audio/mpeg", sOtherMp3);
    AudioStreamer streamer;
    streamer.Prepare(44100.0, 512);
    streamer.SetUrl(first->Url("/a.mp3"));
    streamer.OpenUrl(true);
    std::this_thread::sleep_for(kBufferingWait);
    Render(streamer, 2, 512, 30);
    ASSERT_TRUE(streamer.IsPlaying());

    streamer.SetUrl(second->Url("/b.mp3"));
    EXPECT_EQ(second->RequestCount(), 1) << "a new URL while playing is opened at once";
    std::this_thread::sleep_for(kBufferingWait);
    const Rendered played = Render(streamer, 2, 512, 60);
    EXPECT_NEAR(Amplitude(played.left, 0.3, 0.65, 660.0, 44100.0), 0.5, 0.05);
    EXPECT_LT(Amplitude(played.left, 0.3, 0.65, 440.0, 44100.0), 0.02);
    EXPECT_TRUE(streamer.OnTimer());   // frees the replaced stream, keeps running

    streamer.OpenUrl(false);
    Render(streamer, 2, 512, 4);
    EXPECT_TRUE(streamer.IsFinished());
    EXPECT_FALSE(streamer.OnTimer());
}

TEST_F(AudioStreamerTest, StopBeforeTheFirstBlockNeverSounds)
{
    auto server = Serve(200, "audio/mpeg", sMp3);
    AudioStreamer streamer;
    streamer.Prepare(44100.0, 512);
    streamer.SetUrl(server->Url("/preview.mp3"));
    streamer.OpenUrl(true);
    streamer.OpenUrl(false);
    std::this_thread::sleep_for(kBufferingWait);
    const Rendered played = Render(streamer, 2, 512, 4);
    EXPECT_TRUE(Silent(played.left) && Silent(played.right));
    EXPECT_TRUE(streamer.IsFinished());
    EXPECT_FALSE(streamer.OnTimer());
}
