// Cost of AudioStreamer::Process on the audio thread: idle, and mixing a playing preview into
// stereo and mono outputs (512-sample blocks at 44.1 kHz).
#include "jucenorvanelib/src/Preview/AudioStreamer.h"

#include "basictools/testsupport/TempFolder.h"
#include "jucenorvanelib/src/testsupport/LoopbackHttpServer.h"
#include "jucenorvanelib/src/testsupport/TestAudioFiles.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace {

constexpr int kBlock = 512;

void BM_ProcessIdle(benchmark::State& state)
{
    Norvane::AudioStreamer streamer;
    streamer.Prepare(44100.0, kBlock);
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    for (auto _ : state)
    {
        streamer.Process(outputs, 2, kBlock);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ProcessIdle);

void BM_ProcessPlaying(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    Norvane::testing::TempFolder folder;
    Norvane::testing::ToneSpec tone;
    tone.seconds = 4.0;
    const std::string mp3 = Norvane::testing::WriteToneFile(folder.Path() / "tone.mp3",
                                                            SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, tone);
    Norvane::testing::LoopbackHttpServer server({200, "audio/mpeg", mp3});
    if (!server.Start())
    {
        state.SkipWithError("no loopback server");
        return;
    }
    Norvane::AudioStreamer streamer;
    streamer.Prepare(44100.0, kBlock);
    streamer.SetUrl(server.Url("/preview.mp3"));
    streamer.OpenUrl(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    for (auto _ : state)
    {
        streamer.Process(outputs, channels, kBlock);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_ProcessPlaying)->Arg(2)->Arg(1);

} // namespace
