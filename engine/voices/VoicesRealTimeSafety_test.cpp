// The audio-thread operations of the voice layer must not allocate once set up. This file replaces
// the global allocation functions of the test program (engine_voices_tests) with counting ones; it
// must stay the only file of that program that does so.
#include "engine/tables/EngineTables.h"
#include "engine/tolvan/filter/VcfTestSupport.h"
#include "engine/voices/Glider.h"
#include "engine/voices/IVoiceManager.h"
#include "engine/voices/Voices.h"

#include "basictools/testsupport/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

KESTREL_COUNTING_ALLOCATION_FUNCTIONS

using Norvane::testing::AllocationCounter;

namespace Norvane::engine {
namespace {

class QuietVoices : public VoiceManager
{
public:
    void StartVoice(uint32_t, const NoteInfo&, bool) override {}
    bool IsVoiceFinished(uint32_t voice) override { return mStopped[voice]; }
    void ReleaseVoice(uint32_t voice) override { mStopped[voice] = true; }
    void StopVoice(uint32_t voice) override { mStopped[voice] = true; }
    void OnVoiceEnded(uint32_t voice) override { mStopped[voice] = false; }
    uint32_t GetFadingVoiceCount() const override { return 0; }
    bool mStopped[8] = {};
};

TEST(VoiceLayerRealTime, TheCounterSeesAllocations)
{
    AllocationCounter counter;
    auto plain = std::make_unique<std::vector<float>>(16);
    dsp::BlockBufferArray aligned(16);
    EXPECT_EQ(counter.Count(), 3);
}

TEST(VoiceLayerRealTime, NoteHandlingAllocatesNothing)
{
    QuietVoices manager;
    Norvane::Processor::EngineEvent event;
    AllocationCounter counter;
    for (int block = 0; block < 20; ++block)
    {
        manager.AdvanceStamp();
        manager.ReturnProbationVoices();
        for (uint8_t k = 0; k < 12; ++k)
        {
            event.mStatus = 0x90;
            event.mData1 = static_cast<uint8_t>(40 + 5 * k + block);
            event.mData2 = 90;
            manager.HandleNoteEvent(event);
        }
        for (uint32_t k = 0; k < 8; ++k)
            manager.StartWithDecision(k % 3, k, NoteInfo{60, 90, 0, 0});
        manager.SetMono(block % 2);
        manager.SetUnisonSize(1 + block % 4);
        manager.SetVoiceCount(8 - block % 5);
        manager.Update();
        manager.KillVoices(2);
        if (block % 5 == 4)
        {
            manager.ClearHeldNotes();
            manager.Reset();
        }
    }
    EXPECT_EQ(counter.Count(), 0);
}

TEST(VoiceLayerRealTime, GliderAllocatesNothing)
{
    Glider<8, dsp::SmootherSRL> glider("Portamento");
    glider.SetNormalizedValue(0, 1.0f);
    glider.Prepare(48000.0f, 48);
    dsp::ProcessContext context;
    context.mNumSamples = 48;
    AllocationCounter counter;
    for (int block = 0; block < 50; ++block)
    {
        glider.NoteOn(static_cast<uint64_t>(block % 8), 40.0f + static_cast<float>(block), nullptr, 0);
        dsp::RunModule(glider, context);
        glider.GetVoicePitch(static_cast<uint64_t>(block % 8));
    }
    EXPECT_EQ(counter.Count(), 0);
}

TEST(VoiceLayerRealTime, VoiceBlockProcessingAllocatesNothing)
{
    ASSERT_TRUE(BuildEngineTables());
    Norvane::Processor::testing::UseEngineResources();
    auto voices = std::make_unique<Norvane::Processor::Voices>();
    voices->ApplyProductDefaults();
    voices->Prepare(44100.0f, 44);
    const std::vector<uint32_t> active{0, 3, 6};
    const std::vector<uint32_t> usable{0, 1, 2, 3, 4, 5, 6, 7};
    voices->InstallVoiceHooks(&active, &usable);

    std::vector<std::vector<float>> in(232, std::vector<float>(48, 0.0f)), out(16, std::vector<float>(48, 0.0f));
    std::vector<float*> inPtr, outPtr;
    for (auto& channel : in)
        inPtr.push_back(channel.data() + 4);
    for (auto& channel : out)
        outPtr.push_back(channel.data() + 4);
    dsp::ProcessContext context;
    context.mInputs = inPtr.data();
    context.mNumInputs = 232;
    context.mOutputs = outPtr.data();
    context.mNumOutputs = 16;
    context.mNumSamples = 44;

    dsp::RunModule(*voices, context);  // first block: every unit applies its parameters
    AllocationCounter counter;
    for (int block = 0; block < 20; ++block)
    {
        voices->GetEnv1().SetPlainValue(Norvane::Processor::TolvanEnv::kTolvanGateIn, static_cast<float>(block % 2));
        voices->SetNormalizedValue(96, 0.01f * static_cast<float>(block));
        voices->SetVoiceInputsEnabled(static_cast<uint32_t>(block % 8), block % 3 != 0);
        dsp::RunModule(*voices, context);
    }
    voices->ResetModule(true);
    dsp::RunModule(*voices, context);
    EXPECT_EQ(counter.Count(), 0);
}

} // namespace
} // namespace Norvane::engine
