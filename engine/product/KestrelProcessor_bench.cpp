// Cost of the whole instrument: a fixed phrase of eight-note chords (10 s at 48 kHz, notes placed on
// 256-sample host blocks) rendered through the processor adapter with the init patch (no effects)
// and with the demo patch (all four effect slots busy). The counter "x_realtime" is seconds of audio
// per second of computation on one core. The "_baseline" cases forbid the AVX2 paths, as on a
// processor without AVX2.
#include "engine/dsp/CpuFeatures.h"
#include "engine/module/DsplibProcessor.h"
#include "engine/product/KestrelProcessor.h"
#include "engine/tables/EngineTables.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Norvane::Processor;
using Adapter = DsplibProcessor<KestrelProcessor, 1>;

constexpr float kRate = 48000.0f;
constexpr uint32_t kHostBlock = 256;
constexpr double kSeconds = 10.0;

void ApplyPatch(IProcessor_V9& processor, const std::string& name)
{
    std::map<std::string, uint32_t> ids;
    for (uint32_t id = 0; id < processor.GetParameterCount(); ++id)
    {
        ParameterInfo info;
        if (processor.GetParameterName(id, &info))
            ids.emplace(std::string(info.mName, strnlen(info.mName, sizeof(info.mName))), id);
    }
    processor.SetParameterValue(ids.at("PresetLoading"), 0.0f);
    // The patches live in the source tree, three folders above this file.
    const std::filesystem::path patches =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "tools" / "patches";
    std::ifstream in(patches / name);
    if (!in)
        throw std::runtime_error("patch not found: " + (patches / name).string());
    std::string line;
    while (std::getline(in, line))
    {
        const auto first = line.find_first_not_of(" \t\r");
        const auto equals = line.rfind('=');
        if (first == std::string::npos || line[first] == '#' || equals == std::string::npos)
            continue;
        processor.SetParameterValue(ids.at(line.substr(0, equals)), std::stof(line.substr(equals + 1)));
    }
}

/// Two eight-note chords, each held 0.9 s of every second, alternating.
void RenderPhrase(Adapter& processor, std::vector<float>& left, std::vector<float>& right)
{
    static constexpr uint8_t kChords[2][8] = {{36, 48, 55, 60, 64, 67, 71, 74}, {41, 53, 57, 60, 65, 69, 72, 76}};
    const uint32_t block = processor.GetBlockSizeForSampleRate(kRate);
    float* outputs[2] = {left.data(), right.data()};
    NorvaneProcessData data;
    data.mOutputs = outputs;
    data.mNumOutputs = 2;
    data.mNumFrames = block;
    data.mSampleRate = kRate;
    const auto total = static_cast<uint64_t>(kSeconds * kRate);
    int sounding = -1;
    for (uint64_t frame = 0; frame < total; frame += block)
    {
        processor.ClearMidiQueue();
        // Notes change on host-block boundaries only.
        const uint64_t hostFrame = frame / kHostBlock * kHostBlock;
        const double t = static_cast<double>(hostFrame) / kRate;
        const int second = static_cast<int>(t);
        const bool on = t - second < 0.9;
        const int wanted = on ? second % 2 : -1;
        if (wanted != sounding)
        {
            for (int chord : {sounding, wanted})
            {
                if (chord < 0)
                    continue;
                for (uint8_t note : kChords[chord])
                {
                    NorvaneMIDIPacket packet;
                    packet.mStatus = chord == wanted ? 0x90 : 0x80;
                    packet.mData1 = note;
                    packet.mData2 = 100;
                    processor.PushMidiEvent(&packet);
                }
            }
            sounding = wanted;
        }
        processor.Process(&data);
    }
}

void BM_RenderChordPhrase(benchmark::State& state, const char* patch, bool wide = true)
{
    const Norvane::dsp::ScopedAvx2Permission wideAllowed(wide);
    setenv("KESTREL_PROGRAMDATA", "/tmp", 0);
    Norvane::engine::BuildEngineTables();
    auto processor = std::make_unique<Adapter>();
    float rate = kRate;
    processor->SetSampleRate(&rate);
    ApplyPatch(*processor, patch);
    std::vector<float> left(processor->GetBlockSizeForSampleRate(kRate)), right(left.size());
    for (auto _ : state)
        RenderPhrase(*processor, left, right);
    state.counters["x_realtime"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_RenderChordPhrase, init_patch, "init.patch")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_RenderChordPhrase, demo_patch, "demo.patch")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_RenderChordPhrase, init_patch_baseline, "init.patch", false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_RenderChordPhrase, demo_patch_baseline, "demo.patch", false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
