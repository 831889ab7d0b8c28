// ParamMappingMgr engine side against the message thread: one thread runs the forward computation
// and copies the base values in a loop while the message thread maps, unmaps, edits amounts and
// bases and clears and rebuilds the slot. The engine reads only the published views and its
// snapshot; the results stay in range and the views are freed safely (run under ThreadSanitizer).
#include "wrapperlib/src/Macros/testsupport/MappingValuesFixture.h"

#include "wrapperlib/src/Params/ParamIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

class ParamMappingConcurrencyTest : public MappingValuesFixture
{
};

TEST_F(ParamMappingConcurrencyTest, TheEngineSideReadsPublishedViewsWhileTheMessageThreadEdits)
{
    Build();
    StartWith();
    SetMappingValue("Macro1_Mapped1", SId("Cutoff"));

    // The engine's snapshot: fixed values for every parameter of slot 0.
    std::vector<float> vst(mInstrument.GetDescriptors().mVstParamDescriptors.size(), 0.25f);
    std::vector<float> internal(mInstrument.GetDescriptors().mInternalParamDescriptors.size(), 0.75f);
    MappingValueSnapshot snapshot;
    snapshot.mVst[0] = vst.data();
    snapshot.mVstCount[0] = vst.size();
    snapshot.mInternal[0] = internal.data();
    snapshot.mInternalCount[0] = internal.size();

    const int32_t macro = SId("Macro1");
    std::atomic<bool> stop{false};
    std::atomic<int> outOfRange{0};
    std::atomic<int> rounds{0};
    std::thread engine([&] {
        MappingEngineCaches caches;
        std::vector<std::pair<int32_t, float>> out;
        std::vector<std::pair<int32_t, float>> bases;
        out.reserve(512);
        bases.reserve(512);
        while (!stop.load())
        {
            if (mManager->TestAndClearMappingChanged())
                caches.Clear();
            out.clear();
            mManager->ComputeMappedDestinationsForEngine(macro, 0.5f, snapshot, out, caches);
            for (const auto& [id, value] : out)
                if (!(value >= 0.0f && value <= 1.0f))
                    outOfRange.fetch_add(1);
            bases.clear();
            mManager->CopyBaseValuesForEngine(bases);
            rounds.fetch_add(1);
        }
    });

    for (int i = 0; i < 300; ++i)
    {
        const char* destination = i % 3 == 0 ? "Cutoff" : i % 3 == 1 ? "Reso" : nullptr;
        mManager->SetMapping(SId("Macro1"), destination != nullptr ? SId(destination) : -1, i % 2);
        SetFloat("Macro1_Amount1", static_cast<float>(i % 10) / 10.0f, kOriginBookkeeping);
        mManager->SetBaseValue(SId("Cutoff"), static_cast<float>(i % 7) / 7.0f);
        if (i % 50 == 49)
        {
            mManager->ClearSlot(0, false);
            mManager->InitializeSlot(0, 103, {});
            mManager->SwapSlotStates(0);
        }
    }
    // Let the engine see the last view at least once.
    const int seen = rounds.load();
    while (rounds.load() < seen + 2)
        std::this_thread::yield();
    stop.store(true);
    engine.join();

    EXPECT_EQ(outOfRange.load(), 0);
    EXPECT_GT(rounds.load(), 0);
}

} // namespace
