// The audio-thread operations of the framework must not allocate once the tree is prepared. This
// file holds the counting allocation functions of the test program.
#include "engine/dsp/DspTestUnits.h"
#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/dsp/SmootherSRL.h"

#include "basictools/testsupport/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

KESTREL_COUNTING_ALLOCATION_FUNCTIONS

using Norvane::testing::AllocationCounter;

namespace Norvane::dsp {
namespace {

using testing::GainUnit;

class TwoGains : public ModuleContainer<GainUnit, GainUnit>
{
public:
    static constexpr uint32_t kNumParams = 2 * GainUnit::kNumParams + 1;
    TwoGains() : ModuleContainer("Pair", 2, 1, {"G1", "G2"}, {ModuleParam("Both", 1, 0.0f, 1.0f, 1.0f)})
    {
        LinkParam(0, 0);
        LinkParam(0, 2);
    }
    void Init(float, int) override {}
    void Reset(bool) override {}
    bool UpdateParameters(ProcessContext&) override { return true; }
    bool Process(ProcessContext& context) override
    {
        RunModule(GetChild<0>(), context);
        RunModule(GetChild<1>(), context);
        return true;
    }
};

using CountAllocations = Norvane::testing::AllocationCounter;

TEST(RealTimeSafetyTest, CounterSeesAllocations)
{
    CountAllocations counter;
    auto* probe = new std::vector<float>(16);
    delete probe;
    EXPECT_GE(counter.Count(), 2);
}

TEST(RealTimeSafetyTest, PreparedTreeRunsWithoutAllocating)
{
    TwoGains pair;
    pair.Prepare(44100.0f, 44);
    std::vector<float> audio(44, 0.5f);
    std::vector<float> modulation(45, 0.0f);
    modulation[0] = ModuleParam::kModulationMarker;
    float* inputs[2] = {audio.data(), modulation.data() + 1};
    float* outputs[1] = {audio.data()};
    ProcessContext context;
    context.mInputs = inputs;
    context.mOutputs = outputs;
    context.mNumInputs = 2;
    context.mNumOutputs = 1;
    context.mNumSamples = 44;
    std::vector<float> block(44);

    CountAllocations counter;
    for (int b = 0; b < 20; ++b)
    {
        pair.SetNormalizedValue(4, 0.05f * static_cast<float>(b));
        pair.SetPlainValue(1, 1.0f);
        modulation[1] = -0.01f * static_cast<float>(b);
        RunModule(pair, context);
        pair.GetChild<0>().GetParam(0).GetModulatedBlock(context, 1, block.data());
        if (b == 10)
            pair.ResetModule(true);
    }
    EXPECT_EQ(counter.Count(), 0);
}

TEST(RealTimeSafetyTest, SmoothersRenderWithoutAllocating)
{
    SmootherLPF lpf;
    SmootherInterpLPF interp;
    SmootherSRL srl;
    lpf.mTime = 0.01;
    lpf.mSampleRate = 44100.0;
    lpf.UpdateCoefficients();
    interp.mSampleRate = 44100.0;
    interp.UpdateCoefficients();
    interp.SetRampLength(44);
    srl.mTime = 0.01f;
    srl.mSampleRate = 44100.0f;
    srl.UpdateCoefficients();
    float block[44];

    CountAllocations counter;
    for (int b = 0; b < 10; ++b)
    {
        const float target = static_cast<float>(b % 3);
        lpf.SetTarget(target);
        interp.SetTarget(target);
        srl.SetTarget(target);
        lpf.RenderBlock(block, 44);
        interp.RenderBlock(block, 44);
        srl.RenderBlock(block, 44);
    }
    EXPECT_EQ(counter.Count(), 0);
}

} // namespace
} // namespace Norvane::dsp
