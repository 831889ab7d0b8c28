// Cost of the voice block: one engine block (48 samples at 48 kHz) with eight sounding voices
// (oscillators, both envelopes, LFO and filters, at their oversampling factors), and the voice
// manager's note handling; and the container's connections alone over such a block. The counter
// "realtime_fraction" is the block's processing time over its duration (1 ms): 0.05 means 5 % of
// one core.
#include "engine/voices/IVoiceManager.h"
#include "engine/voices/Voices.h"

#include "basictools/resources/Resources.h"
#include "basictools/testsupport/TempFolder.h"
#include "engine/tables/EngineTables.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <xmmintrin.h>

namespace Norvane::Processor {
namespace {

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 48;

/// The filter's buffer tables from the source tree (found from this file's own path).
void UseEngineResources()
{
    static Norvane::testing::TempFolder programData;
    static Norvane::testing::ScopedEnv env("KESTREL_PROGRAMDATA", programData.Path().string());
    std::string folder = __FILE__;
    folder.erase(folder.rfind("voices/"));
    CSingleton<Norvane::Resources>::GetInstance()->SetResourcesFolder(folder + "resources/");
}

struct VoiceBlockFixture
{
    explicit VoiceBlockFixture(uint32_t activeVoices)
        : mIn(Voices::kNumInputs, std::vector<float>(kBlock + 4, 0.0f)),
          mOut(Voices::kNumOutputs, std::vector<float>(kBlock + 4, 0.0f))
    {
        engine::BuildEngineTables();
        UseEngineResources();
        mVoices = std::make_unique<Voices>();
        Voices& voices = *mVoices;
        voices.ApplyProductDefaults();
        voices.Prepare(kRate, kBlock);
        for (uint32_t v = 0; v < activeVoices; ++v)
            mActive.push_back(v);
        for (uint32_t v = 0; v < Voices::kNumVoices; ++v)
            mUsable.push_back(v);
        voices.InstallVoiceHooks(&mActive, &mUsable);

        constexpr uint32_t own = TolvanVCO::kNumChildParams;
        voices.GetVco().SetPlainValue(own + TolvanVCO::kFreq, 220.0f);
        voices.GetVco().SetNormalizedValue(own + TolvanVCO::kComputeOutput, 1.0f);
        voices.GetVco().SetNormalizedValue(1, 1.0f);  // "Osc1_Volume"
        voices.GetVco().SetNormalizedValue(7, 1.0f);  // "Osc2_Volume"
        voices.GetEnv1().SetNormalizedValue(TolvanEnv::kSustain, 0.7f);
        voices.GetEnv1().SetPlainValue(TolvanEnv::kTolvanGateIn, 1.0f);
        voices.GetEnv2().SetPlainValue(TolvanEnv::kTolvanGateIn, 1.0f);
        voices.GetFilter().SetNormalizedValue(TolvanVCFVec<1>::kCutoff, 0.6f);
        voices.GetFilter().SetNormalizedValue(TolvanVCFVec<1>::kResonance, 0.4f);

        for (auto& channel : mIn)
        {
            channel[3] = dsp::ModuleParam::kModulationMarker;
            mInPtr.push_back(channel.data() + 4);
        }
        for (auto& channel : mOut)
            mOutPtr.push_back(channel.data() + 4);
        mContext.mInputs = mInPtr.data();
        mContext.mNumInputs = Voices::kNumInputs;
        mContext.mOutputs = mOutPtr.data();
        mContext.mNumOutputs = Voices::kNumOutputs;
        mContext.mNumSamples = kBlock;
        // Settle past the attack so that the measured blocks are steady-state.
        for (int b = 0; b < 200; ++b)
            dsp::RunModule(voices, mContext);
    }

    std::unique_ptr<Voices> mVoices;
    std::vector<uint32_t> mActive, mUsable;
    std::vector<std::vector<float>> mIn, mOut;
    std::vector<float*> mInPtr, mOutPtr;
    dsp::ProcessContext mContext;
};

void BM_VoicesBlock(benchmark::State& state)
{
    // The host flushes denormals during processing; do the same here.
    _mm_setcsr(_mm_getcsr() | 0x8040);
    VoiceBlockFixture fixture(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state)
    {
        dsp::RunModule(*fixture.mVoices, fixture.mContext);
        benchmark::DoNotOptimize(fixture.mOut[8][4]);
    }
    const double blockSeconds = static_cast<double>(kBlock) / kRate;
    state.counters["realtime_fraction"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockSeconds,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VoicesBlock)->Arg(8)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_VoiceConnectionsBlock(benchmark::State& state)
{
    // The container's own work alone: every member's run replaced by nothing, so one block is the
    // 232 input connections, the internal ones (modulation copies and decimations, the
    // oscillators' audio up) and the outputs (envelope decimation, the filters' audio down).
    _mm_setcsr(_mm_getcsr() | 0x8040);
    VoiceBlockFixture fixture(8);
    for (uint32_t member = 0; member < fixture.mVoices->GetNumMembers(); ++member)
        fixture.mVoices->SetProcessHook(member, [](dsp::Module&, dsp::ProcessContext&) { return true; });
    for (auto _ : state)
    {
        dsp::RunModule(*fixture.mVoices, fixture.mContext);
        benchmark::DoNotOptimize(fixture.mOut[8][4]);
    }
}
BENCHMARK(BM_VoiceConnectionsBlock)->Unit(benchmark::kMicrosecond);

class BenchVoiceManager : public engine::VoiceManager
{
public:
    void StartVoice(uint32_t, const engine::NoteInfo&, bool) override {}
    bool IsVoiceFinished(uint32_t voice) override { return mStopped[voice]; }
    void ReleaseVoice(uint32_t voice) override { mStopped[voice] = true; }
    void StopVoice(uint32_t voice) override { mStopped[voice] = true; }
    void OnVoiceEnded(uint32_t voice) override { mStopped[voice] = false; }
    uint32_t GetFadingVoiceCount() const override { return 0; }
    bool mStopped[8] = {};
};

void BM_VoiceManagerChordBlock(benchmark::State& state)
{
    // Per block: a chord of eight notes on, steals of an older chord, then all off and Update.
    BenchVoiceManager manager;
    Norvane::Processor::EngineEvent on, off;
    on.mStatus = 0x90;
    on.mData2 = 100;
    off.mStatus = 0x80;
    uint8_t base = 40;
    for (auto _ : state)
    {
        manager.AdvanceStamp();
        manager.ReturnProbationVoices();
        for (uint8_t k = 0; k < 8; ++k)
        {
            on.mData1 = static_cast<uint8_t>(base + 3 * k);
            manager.HandleNoteEvent(on);
        }
        for (uint8_t k = 0; k < 8; ++k)
        {
            off.mData1 = static_cast<uint8_t>(base + 3 * k);
            manager.HandleNoteEvent(off);
        }
        manager.Update();
        base = static_cast<uint8_t>(base == 40 ? 41 : 40);
    }
}
BENCHMARK(BM_VoiceManagerChordBlock);

} // namespace
} // namespace Norvane::Processor
