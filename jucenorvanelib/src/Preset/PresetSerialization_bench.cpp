// Cost of writing and reading a preset archive of realistic size (2000 float parameters, 50 string
// entries, two children): the loader's step 1 and the host state pay it on every load and save.
#include "jucenorvanelib/src/Preset/PresetSerialization.h"

#include <benchmark/benchmark.h>

#include <sstream>

using namespace Norvane::JuceNorvaneLib;

namespace {

PresetData LargePreset()
{
    PresetData preset(PresetDataId("Pack", "Large", "Pad", "Ann"));
    for (int i = 0; i < 2000; ++i)
        preset.mFloatParams["Parameter_" + std::to_string(i)] = static_cast<float>(i) / 2000.0f;
    for (int i = 0; i < 50; ++i)
        preset.mStringParams["Macro_" + std::to_string(i)] = "Macro name " + std::to_string(i);
    preset.mChildren = {PresetDataId("Pack", "A", "Pad", ""), PresetDataId("Pack", "B", "Pad", "")};
    return preset;
}

void BM_SavePreset(benchmark::State& state)
{
    PresetData preset = LargePreset();
    for (auto _ : state)
    {
        std::ostringstream stream;
        SavePresetDataToStream(stream, preset);
        benchmark::DoNotOptimize(stream.str().size());
    }
}
BENCHMARK(BM_SavePreset);

void BM_LoadPreset(benchmark::State& state)
{
    PresetData preset = LargePreset();
    std::ostringstream saved;
    SavePresetDataToStream(saved, preset);
    const std::string text = saved.str();
    for (auto _ : state)
    {
        std::istringstream stream(text);
        PresetData loaded;
        LoadPresetDataFromStream(loaded, stream);
        benchmark::DoNotOptimize(loaded.mFloatParams.size());
    }
}
BENCHMARK(BM_LoadPreset);

} // namespace
