#include "engine/tables/TempoSyncTables.h"

#include <algorithm>
#include <functional>

namespace Norvane::dsp {

engine::ModuleTable<RateList> GeneratorSyncRates;
engine::ModuleTable<RateList> TranceGateSyncRates;
engine::ModuleTable<RateList> TranceGateResetPeriods;
engine::ModuleTable<RateList> DelaySyncTimes;
engine::ModuleTable<RateList> ModulationEffectSyncRates;
engine::ModuleTable<RateList> TempoTablesWithoutReader[TempoTablesWithoutReaderCount];

namespace detail {

namespace {

constexpr float GeneratorRates[] = {8, 4, 2, 1, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f};
constexpr float ModulatorRates[] = {16, 8, 4, 2, 1, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f};
// Every straight, dotted and triplet length from 24 down to 1/48 except 32/3.
constexpr float VoiceLfoAllRates[] = {
    24,         16,        12,         8,           6,          5.33333349f,   4,           3,
    2.66666675f, 2,        1.5f,       1.33333337f, 1,          0.75f,         0.666666687f, 0.5f,
    0.375f,     0.333333343f, 0.25f,   0.1875f,     0.166666672f, 0.125f,      0.09375f,    0.0833333358f,
    0.0625f,    0.046875f, 0.0416666679f, 0.03125f, 0.020833334f};
constexpr float TranceGateRates[] = {1, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f};
constexpr float TranceGateResets[] = {0, 1, 2, 4, 8, 16};
constexpr float ArpBarRetrigs[] = {0.0625f, 0.125f, 0.1875f, 0.25f, 0.375f, 0.5f, 0.75f, 0.875f,
                                   1,       1.5f,   2,       3,     4,      8,    16};
constexpr int32_t ArpStepRetrigs[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr float DelayTimes[] = {0.03125f, 0.0625f, 0.125f, 0.25f, 0.5f, 1, 2, 4, 8};
// Every straight, dotted and triplet length from 8 down to 1/64 except 12 and 1/96.
constexpr float ModulationEffectRates[] = {
    8,           6,      5.33333349f, 4,      3,           2.66666675f, 2,       1.5f,
    1.33333337f, 1,      0.75f,       0.666666687f, 0.5f,  0.375f,      0.333333343f, 0.25f,
    0.1875f,     0.166666672f, 0.125f, 0.09375f, 0.0833333358f, 0.0625f, 0.046875f, 0.0416666679f,
    0.03125f,    0.0234375f, 0.020833334f, 0.015625f};
// Straight, dotted and triplet lengths from 1/32 to 2, without 1/48.
constexpr float AscendingNoteLengths[] = {0.03125f, 0.0416666679f, 0.046875f, 0.0625f, 0.0833333358f,
                                          0.09375f, 0.125f,        0.166666672f, 0.1875f, 0.25f,
                                          0.333333343f, 0.375f,    0.5f,     0.666666687f, 0.75f,
                                          1,        1.33333337f,   1.5f,     2};

} // namespace

constinit const std::span<const float> GeneratorSyncRateData{GeneratorRates};
constinit const std::span<const float> ModulatorSyncRateData{ModulatorRates};
constinit const std::span<const float> VoiceLfoAllRatesSourceData{VoiceLfoAllRates};
constinit const std::span<const float> TranceGateSyncRateData{TranceGateRates};
constinit const std::span<const float> TranceGateResetPeriodData{TranceGateResets};
constinit const std::span<const float> ArpBarRetrigRateData{ArpBarRetrigs};
constinit const std::span<const int32_t> ArpStepRetrigCountData{ArpStepRetrigs};
constinit const std::span<const float> DelaySyncTimeData{DelayTimes};
constinit const std::span<const float> ModulationEffectSyncRateData{ModulationEffectRates};
constinit const std::span<const float> TempoTableWithoutReaderData[TempoTablesWithoutReaderCount] = {
    std::span<const float>{DelayTimes}, std::span<const float>{DelayTimes}, std::span<const float>{DelayTimes},
    std::span<const float>{ModulationEffectRates}, std::span<const float>{AscendingNoteLengths}};

} // namespace detail

void BuildAllRates(const std::vector<float>& source, std::vector<float>& out)
{
    out.clear();
    out.reserve(source.size() * 3);
    for (float b : source)
    {
        out.push_back(b * 1.5f);
        out.push_back(b);
        out.push_back((b * 2.0f) * 0.333333343f);
    }
    std::sort(out.begin(), out.end(), std::greater<float>());
}

float SyncedDelayTimeSeconds(const std::vector<float>& times, std::size_t step, float tempoBpm, float factor)
{
    constexpr float LongestSeconds = 4.0f;
    constexpr float ShortestSeconds = 0.0001f;
    if (times.empty() || !(tempoBpm > 0.0f))
        return ShortestSeconds;
    const auto seconds = [&](float entry) { return entry * 4.0f * 60.0f / tempoBpm * factor; };
    float t = seconds(times[std::min(step, times.size() - 1)]);
    if (t > LongestSeconds)
    {
        // Fall back to the longest entry strictly below the limit (or the minimum when none is).
        float replacement = 0.0f;
        for (float entry : times)
        {
            const float candidate = seconds(entry);
            if (candidate < LongestSeconds && candidate > replacement)
                replacement = candidate;
        }
        t = replacement;
    }
    return std::max(t, ShortestSeconds);
}

} // namespace Norvane::dsp

namespace Norvane::engine {
ModuleTable<std::vector<float>> ModulatorSyncRates;
ModuleTable<std::vector<float>> ArpBarRetrigRates;
ModuleTable<std::vector<int32_t>> ArpStepRetrigCounts;
} // namespace Norvane::engine

namespace Norvane::Processor {
engine::ModuleTable<std::vector<float>> VoiceLfoSyncRates;
engine::ModuleTable<std::vector<float>> VoiceLfoAllRatesSource;
} // namespace Norvane::Processor
