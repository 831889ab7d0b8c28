// Once prepared, the multiband compressor's audio-thread work (parameter writes, UpdateParameters
// and Process, band switching and resets) must not allocate. The program's counting allocation
// functions are defined once, in EffectsRealTimeSafety_test.cpp.
#include "engine/effects/dynamics/MultibandCompressor.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/tables/EngineTables.h"

#include "basictools/testsupport/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

using Norvane::testing::AllocationCounter;

namespace Norvane::dsp {
namespace {

using M = MultibandCompressor;

bool CounterIsInUse()
{
    AllocationCounter counter;
    auto probe = std::make_unique<int>(1);
    return counter.Count() > 0 && *probe == 1;
}

TEST(MultibandCompressorAllocation, ProcessingAndParameterChangesAllocateNothing)
{
    ASSERT_TRUE(Norvane::engine::BuildEngineTables());
    ASSERT_TRUE(CounterIsInUse());

    constexpr uint32_t kBlock = 64;
    auto module = std::make_unique<M>("MultibandCompressor");
    testing::BlockRunner runner(10, 2, kBlock);
    for (uint32_t k = 0; k < kBlock; ++k)
    {
        runner.In(0)[k] = 0.3f * std::sin(0.07f * static_cast<float>(k));
        runner.In(1)[k] = 0.2f * std::sin(0.11f * static_cast<float>(k));
    }
    for (uint32_t input = M::kAmountModInput; input < 10; ++input)
        runner.Connect(input, 0.05f);
    module->Prepare(48000.0f, static_cast<int>(kBlock));
    const uint32_t own = M::kNumChildParams;

    AllocationCounter counter;
    for (int block = 0; block < 64; ++block)
    {
        const float toggle = static_cast<float>(block % 2);
        module->SetPlainValue(own + M::kLowOnOff, toggle);
        module->SetPlainValue(own + M::kHighOnOff, 1.0f - toggle);
        module->SetPlainValue(own + M::kStereo, static_cast<float>((block / 4) % 2));
        module->SetPlainValue(own + M::kMode, static_cast<float>((block / 3) % 2));
        module->SetPlainValue(own + M::kRMS, static_cast<float>((block / 5) % 2));
        module->SetPlainValue(own + M::kStereoLinked, static_cast<float>((block / 6) % 2));
        module->SetNormalizedValue(own + M::kKneeWidth, 0.01f * static_cast<float>(block));
        module->SetNormalizedValue(own + M::kTime, 0.01f * static_cast<float>(block));
        module->SetNormalizedValue(own + M::kConfInGainCompensated, 0.01f * static_cast<float>(block));
        module->SetNormalizedValue(M::kChildOffsets[2] + CompressorUpDown::kRatioBelow, 0.01f * static_cast<float>(block));
        runner.Run(*module);
        if (block == 32)
            module->ResetModule(true);
    }
    EXPECT_EQ(counter.Count(), 0);
}

} // namespace
} // namespace Norvane::dsp
