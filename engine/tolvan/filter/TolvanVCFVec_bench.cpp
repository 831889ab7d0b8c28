// Cost of the voice filter: one four-lane block at the filter's 2x oversampled rate (88.2 kHz,
// 88 samples = one 44-sample engine block), all four voices playing. The counter
// ns_per_sample_voice is the time per sample and voice.
#include "engine/tolvan/filter/TolvanVCFVec.h"

#include "basictools/resources/Resources.h"
#include "engine/dsp/testsupport/BlockRunner.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

using Vcf = Norvane::Processor::TolvanVCFVec<1>;

constexpr float kFs = 88200.0f;
constexpr uint32_t kBlock = 88;

void RunFilterBlock(benchmark::State& state, bool modulated)
{
    // The committed tables, found from this file's path (tables/ beside engine/tolvan/).
    const std::string source = __FILE__;
    const std::string engineFolder = source.substr(0, source.rfind("/tolvan/filter/"));
    CSingleton<Norvane::Resources>::GetInstance()->SetResourcesFolder(engineFolder + "/resources/");
    Vcf filter("Filter");
    if (!filter.HasBufferTablesFromFiles())
        state.SkipWithError("buffer tables not found");
    Norvane::dsp::testing::BlockRunner runner(Vcf::kNumInputs, Vcf::kNumOutputs, kBlock);
    filter.SetPlainValue(Vcf::kCutoff, 1200.0f);
    filter.SetPlainValue(Vcf::kResonance, 0.7f);
    filter.SetPlainValue(Vcf::kOverdrive, -6.0f);
    filter.SetPlainValue(Vcf::kModSource, modulated ? 1.0f : 3.0f);
    filter.SetPlainValue(Vcf::kModAmount, 0.3f);
    filter.Prepare(kFs, kBlock);
    for (uint32_t lane = 0; lane < 4; ++lane)
        for (uint32_t i = 0; i < kBlock; ++i)
        {
            // Saw-like inputs at different pitches, and a falling envelope for the modulated case.
            runner.In(lane)[i] = 2.0f * std::fmod(static_cast<float>(i) * (0.01f + 0.003f * lane), 1.0f) - 1.0f;
            runner.In(Vcf::kEnv1Input + lane)[i] = 1.0f - static_cast<float>(i) / kBlock;
        }
    if (modulated)
        for (uint32_t lane = 0; lane < 4; ++lane)
            runner.In(Vcf::kEnv1Input + lane)[-1] = Norvane::dsp::ModuleParam::kModulationMarker;
    for (int warm = 0; warm < 20; ++warm)
        runner.Run(filter);
    for (auto _ : state)
    {
        runner.Run(filter);
        benchmark::DoNotOptimize(runner.Out(0)[kBlock - 1]);
    }
    state.counters["ns_per_sample_voice"] =
        benchmark::Counter(static_cast<double>(kBlock) * 4.0 * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TolvanVCFVecBlock(benchmark::State& state)
{
    RunFilterBlock(state, false);
}
void BM_TolvanVCFVecBlockEnvelopeModulated(benchmark::State& state)
{
    RunFilterBlock(state, true);
}

} // namespace

BENCHMARK(BM_TolvanVCFVecBlock);
BENCHMARK(BM_TolvanVCFVecBlockEnvelopeModulated);

namespace {

/// The solver alone on two four-lane cores for one block, one core after the other (range 0) or
/// the two stepped sample by sample in turn (range 1).
void BM_TolvanVCFCorePair(benchmark::State& state)
{
    const std::string source = __FILE__;
    const std::string engineFolder = source.substr(0, source.rfind("/tolvan/filter/"));
    CSingleton<Norvane::Resources>::GetInstance()->SetResourcesFolder(engineFolder + "/resources/");
    Vcf a("Filter");
    Vcf b("Filter");
    a.Prepare(kFs, kBlock);
    b.Prepare(kFs, kBlock);
    const float resonance[4] = {0.7f, 0.7f, 0.7f, 0.7f};
    for (Vcf* f : {&a, &b})
    {
        f->UpdateBlockCoefficients(resonance);
        for (float& g : f->mGain)
            g = 0.05f;
    }
    float input[4][kBlock];
    for (uint32_t lane = 0; lane < 4; ++lane)
        for (uint32_t i = 0; i < kBlock; ++i)
            input[lane][i] = 2.0f * std::fmod(static_cast<float>(i) * (0.01f + 0.003f * lane), 1.0f) - 1.0f;
    const bool interleaved = state.range(0) != 0;
    for (auto _ : state)
    {
        if (interleaved)
        {
            for (uint32_t i = 0; i < kBlock; ++i)
            {
                const __m128 x = _mm_setr_ps(input[0][i], input[1][i], input[2][i], input[3][i]);
                a.StepV(x);
                b.StepV(x);
            }
        }
        else
        {
            for (Vcf* f : {&a, &b})
                for (uint32_t i = 0; i < kBlock; ++i)
                    f->StepV(_mm_setr_ps(input[0][i], input[1][i], input[2][i], input[3][i]));
        }
        benchmark::DoNotOptimize(a.mLowNode[0] + b.mLowNode[0]);
    }
    state.counters["ns_per_sample_voice"] =
        benchmark::Counter(static_cast<double>(kBlock) * 8.0 * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_TolvanVCFCorePair)->Arg(0)->Arg(1);
