// Cost of the preset file operations at the sizes the browser and the loader meet: a whole read
// (flags 3) and a checked, replacing write of a preset with 15 000 float parameters (targets: under
// 10 ms and 20 ms), and the identity read (flags 3) over a tree of 10 000 presets, which must stay
// under 2 s and must not grow with the presets' parameter count since it stops after the identity.
//
// The tree's presets are hard links to one playlist preset file, one per pack folder, so that the
// 15 000-parameter case does not need gigabytes of disk: each read opens, parses and reconciles its
// own path exactly as for separate files (a playlist preset keeps its pack, so no rewrite happens).
#include "basictools/testsupport/TempFolder.h"
#include "jucenorvanelib/src/Preset/PresetData.h"
#include "jucenorvanelib/src/Preset/PresetSerialization.h"

#include <benchmark/benchmark.h>

#include <fstream>

using namespace Norvane::JuceNorvaneLib;
namespace fs = std::filesystem;

namespace {

PresetData PresetWithFloats(int count, const std::string& pack, const std::string& name)
{
    PresetData preset(PresetDataId(pack, name, "Pad", "Ann"));
    preset.mId.mInstrument = 103;
    preset.mId.mVariationIndex = 0;
    for (int i = 0; i < count; ++i)
        preset.mFloatParams["Parameter_" + std::to_string(i)] = static_cast<float>(i % 1000) / 1000.0f;
    return preset;
}

void WritePresetText(const fs::path& path, PresetData preset)
{
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    SavePresetDataToStream(file, preset);
}

void BM_ReadPresetFile(benchmark::State& state)
{
    Norvane::testing::TempFolder folder;
    const fs::path path = folder.Path() / "Kestrel/User/Pack/Name";
    WritePresetText(path, PresetWithFloats(15000, "Pack", "Name"));
    for (auto _ : state)
    {
        PresetData preset;
        if (!PresetData::ReadPresetFile(path, preset, 3))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(preset.mFloatParams.size());
    }
}
BENCHMARK(BM_ReadPresetFile)->Unit(benchmark::kMillisecond);

void BM_WritePresetFile(benchmark::State& state)
{
    Norvane::testing::TempFolder folder;
    const fs::path path = folder.Path() / "Kestrel/User/Pack/Name";
    const PresetData preset = PresetWithFloats(15000, "Pack", "Name");
    for (auto _ : state)
    {
        if (!PresetData::WritePresetFile(path, preset))
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WritePresetFile)->Unit(benchmark::kMillisecond);

void BM_ReadPresetIdTree(benchmark::State& state)
{
    constexpr int kPresets = 10000;
    Norvane::testing::TempFolder folder;
    PresetData preset = PresetWithFloats(static_cast<int>(state.range(0)), "Pack", "Name");
    preset.mId.mPlaylistPreset = 1;
    const fs::path original = folder.Path() / "original";
    WritePresetText(original, preset);
    std::vector<fs::path> paths;
    for (int i = 0; i < kPresets; ++i)
    {
        const fs::path pack = folder.Path() / "Kestrel/User" / ("Pack " + std::to_string(i));
        fs::create_directories(pack);
        fs::create_hard_link(original, pack / "Name");
        paths.push_back(pack / "Name");
    }
    for (auto _ : state)
    {
        for (const fs::path& path : paths)
        {
            PresetDataId id;
            if (!PresetData::ReadPresetId(path, id, 3))
                state.SkipWithError("read failed");
            benchmark::DoNotOptimize(id.mName.size());
        }
    }
}
BENCHMARK(BM_ReadPresetIdTree)->Arg(10)->Arg(15000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
