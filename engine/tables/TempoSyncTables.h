// Tempo-sync tables of the engine's generators and time-based effects.
//
// Every float entry is a note length in whole notes (1 = four quarter notes); with the host tempo
// T in quarter notes per minute a length E lasts 240·E/T seconds. A synced parameter has one step
// per entry, step 0 being the first entry. Lengths with a factor 3 in their denominator are the
// nearest floats (16/3 = 5.33333349, 1/48 = 0.020833334).
//
// Readers copy the tables when modules are built or prepared (IGenerator::SetBreakpoints, the
// effects' constructors); nothing reads them on the audio thread. Built at module load by
// BuildEngineTables; read-only afterwards, so any thread may read them without locks.
#pragma once

#include "engine/tables/ModuleTable.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Norvane::dsp {

using RateList = std::vector<float>;

// Rate-type factors: triplet is the float nearest 2/3.
inline constexpr float TripletFactor = 0.666666687f;
inline constexpr float DottedFactor = 1.5f;

// Default rate list of every generator: 8 whole notes down to a thirty-second note (9 entries).
extern engine::ModuleTable<RateList> GeneratorSyncRates;
// Trance gate phase generator: whole note down to a thirty-second note (6 entries).
extern engine::ModuleTable<RateList> TranceGateSyncRates;
// Trance gate reset periods in whole notes; 0 means never (6 entries).
extern engine::ModuleTable<RateList> TranceGateResetPeriods;
// Synced delay times of Delay, PitchShiftDelay, OctaverDelay and SpaceEchoLite (9 entries, ascending).
extern engine::ModuleTable<RateList> DelaySyncTimes;
// Default LFO list of FlangerBelLite and Juno6Chorus (28 entries, descending).
extern engine::ModuleTable<RateList> ModulationEffectSyncRates;

// Tables of the same kind that no engine code reads: three copies of the delay times, one of the
// modulation-effect rates and a 19-entry ascending list of straight, dotted and triplet lengths.
inline constexpr std::size_t TempoTablesWithoutReaderCount = 5;
extern engine::ModuleTable<RateList> TempoTablesWithoutReader[TempoTablesWithoutReaderCount];

// The all-rates list of a generator: for each source entry b, in order, b × 1.5, b and
// (b × 2) × 0.333333343 (single precision), then sorted longest first; equal values are kept.
void BuildAllRates(const std::vector<float>& source, std::vector<float>& out);

// Synced delay time in seconds of Delay for the entry at step (clamped to the table): t = entry ×
// 4 × 60 / tempo × factor. A time above 4 s is replaced by the longest time below 4 s among all
// entries (same tempo and factor); the result is at least 0.0001 s.
float SyncedDelayTimeSeconds(const std::vector<float>& times, std::size_t step, float tempoBpm, float factor);

namespace detail {
extern const std::span<const float> GeneratorSyncRateData;
extern const std::span<const float> ModulatorSyncRateData;
extern const std::span<const float> VoiceLfoAllRatesSourceData;
extern const std::span<const float> TranceGateSyncRateData;
extern const std::span<const float> TranceGateResetPeriodData;
extern const std::span<const float> ArpBarRetrigRateData;
extern const std::span<const int32_t> ArpStepRetrigCountData;
extern const std::span<const float> DelaySyncTimeData;
extern const std::span<const float> ModulationEffectSyncRateData;
extern const std::span<const float> TempoTableWithoutReaderData[TempoTablesWithoutReaderCount];
} // namespace detail

} // namespace Norvane::dsp

namespace Norvane::engine {
// Function and random-and-hold generators of the modulator slots: 16 whole notes down to a
// thirty-second note (10 entries; all-rates list of 30).
extern ModuleTable<std::vector<float>> ModulatorSyncRates;
// Arpeggiator bar retrigger lengths (15 entries, ascending).
extern ModuleTable<std::vector<float>> ArpBarRetrigRates;
// Arpeggiator step retrigger counts 1 to 16.
extern ModuleTable<std::vector<int32_t>> ArpStepRetrigCounts;
} // namespace Norvane::engine

namespace Norvane::Processor {
// Voice LFO rate list (the values of ModulatorSyncRates) and the 29-entry source of its all-rates
// list (87 entries after BuildAllRates).
extern engine::ModuleTable<std::vector<float>> VoiceLfoSyncRates;
extern engine::ModuleTable<std::vector<float>> VoiceLfoAllRatesSource;
} // namespace Norvane::Processor
