// Cost of the voice filter: one four-lane block at the filter's 2x oversampled rate (88.2 kHz,
// 88 samples = one 44-sample engine block), all four voices playing. The counter
// ns_per_sample_voice is the time per sample and voice.
#include "engine/tolvan/filter/TolvanVCFVec.h"

#include "basictools/resources/Resources.h"
#include "engine/dsp/CpuFeatures.h"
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

/// Range 1: the AVX2 paths allowed; range 0: the SSE2 baseline.
void BM_TolvanVCFVecBlock(benchmark::State& state)
{
    const bool before = Norvane::dsp::AllowAvx2(state.range(0) != 0);
    RunFilterBlock(state, false);
    Norvane::dsp::AllowAvx2(before);
}
void BM_TolvanVCFVecBlockEnvelopeModulated(benchmark::State& state)
{
    RunFilterBlock(state, true);
}

} // namespace

BENCHMARK(BM_TolvanVCFVecBlock)->Arg(0)->Arg(1);
BENCHMARK(BM_TolvanVCFVecBlockEnvelopeModulated);

namespace {

/// The solver alone on two four-lane cores for one block: one core after the other (range 0), the
/// two stepped sample by sample in turn (range 1), or solved together as eight lanes
/// (TolvanVCFCore::SolvePair) on the SSE2 baseline (range 2) or with AVX2 (range 3).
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
    const int64_t mode = state.range(0);
    const bool interleaved = mode == 1;
    alignas(16) float lanes[4 * kBlock];
    alignas(16) float gains[4 * kBlock];
    alignas(16) float mix[4 * kBlock];
    alignas(16) float outputs[2][4 * kBlock];
    for (uint32_t i = 0; i < kBlock; ++i)
        for (uint32_t lane = 0; lane < 4; ++lane)
        {
            lanes[4 * i + lane] = input[lane][i];
            gains[4 * i + lane] = 0.05f;
            mix[4 * i + lane] = 0.0f;
        }
    const Vcf::BlockLanes lanesA{lanes, gains, mix, outputs[0], false};
    const Vcf::BlockLanes lanesB{lanes, gains, mix, outputs[1], false};
    const bool avx2Before = Norvane::dsp::AllowAvx2(mode != 2);
    if (mode == 3 && !Norvane::dsp::UseAvx2())
        state.SkipWithError("no AVX2");
    for (auto _ : state)
    {
        if (mode >= 2)
        {
            Vcf::SolvePair(a, lanesA, b, lanesB, kBlock);
        }
        else if (interleaved)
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
    Norvane::dsp::AllowAvx2(avx2Before);
    state.counters["ns_per_sample_voice"] =
        benchmark::Counter(static_cast<double>(kBlock) * 8.0 * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_TolvanVCFCorePair)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

namespace {

/// Two whole filters (eight voices) for one block: each run on its own (range 0) or together
/// through RunPair (range 1).
void BM_TolvanVCFVecPairBlock(benchmark::State& state)
{
    const std::string source = __FILE__;
    const std::string engineFolder = source.substr(0, source.rfind("/tolvan/filter/"));
    CSingleton<Norvane::Resources>::GetInstance()->SetResourcesFolder(engineFolder + "/resources/");
    Vcf a("Filter");
    Vcf b("Filter");
    Norvane::dsp::testing::BlockRunner runnerA(Vcf::kNumInputs, Vcf::kNumOutputs, kBlock);
    Norvane::dsp::testing::BlockRunner runnerB(Vcf::kNumInputs, Vcf::kNumOutputs, kBlock);
    for (Vcf* f : {&a, &b})
    {
        f->SetPlainValue(Vcf::kCutoff, f == &a ? 1200.0f : 2500.0f);
        f->SetPlainValue(Vcf::kResonance, 0.7f);
        f->SetPlainValue(Vcf::kOverdrive, -6.0f);
        f->SetPlainValue(Vcf::kModSource, 3.0f);
        f->Prepare(kFs, kBlock);
    }
    for (auto* runner : {&runnerA, &runnerB})
        for (uint32_t lane = 0; lane < 4; ++lane)
            for (uint32_t i = 0; i < kBlock; ++i)
                runner->In(lane)[i] = 2.0f * std::fmod(static_cast<float>(i) * (0.01f + 0.003f * lane), 1.0f) - 1.0f;
    const bool paired = state.range(0) != 0;
    for (auto _ : state)
    {
        if (paired)
        {
            Vcf::RunPair(a, runnerA.Context(), b, runnerB.Context());
        }
        else
        {
            runnerA.Run(a);
            runnerB.Run(b);
        }
        benchmark::DoNotOptimize(runnerA.Out(0)[kBlock - 1] + runnerB.Out(0)[kBlock - 1]);
    }
    state.counters["ns_per_sample_voice"] =
        benchmark::Counter(static_cast<double>(kBlock) * 8.0 * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_TolvanVCFVecPairBlock)->Arg(0)->Arg(1);
