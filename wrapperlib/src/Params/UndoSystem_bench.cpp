// Cost of a large undo entry: 14 000 edits of distinct parameters recorded into one transaction
// (as a preset-wide reset or a randomiser makes them), then undone and redone as a whole. Target:
// each under 50 ms. The merge lookup by parameter id keeps recording linear; asking every earlier
// change instead would take seconds at this size.
#include "wrapperlib/src/Params/ParameterUndoableChange.h"
#include "wrapperlib/src/Params/UndoSystem.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"
#include "wrapperlib/src/testsupport/TestParamManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace Norvane::WrapperLib {
namespace {

constexpr uint32_t kParamCount = 14000;
constexpr int64_t kStepNs = 200'000'000; // past the 120 ms window of every rule

struct LargeHistory
{
    LargeHistory()
    {
        for (uint32_t i = 0; i < kParamCount; ++i)
            ids.push_back(instrument.AddInternalFloat(std::string("P").append(std::to_string(i)), 0.0f));
        params.SetSlotInstrument(0, instrument.GetId());
    }

    void Record(UndoSystem& undo, float value)
    {
        undo.BeginTransaction("Randomise", true);
        for (const uint32_t id : ids)
            undo.AddChange(std::make_unique<ParameterUndoableChange>(id, ParamValue(0.0f), ParamValue(value), params,
                                                                     nullptr));
        undo.EndTransaction(false);
    }

    testing::TestInstrument instrument;
    testing::TestParamManager params;
    std::vector<uint32_t> ids;
    int64_t now = 10'000'000'000;
};

UndoSystem MakeUndo(LargeHistory& history)
{
    return UndoSystem([&history] { return history.now; }, [](std::function<void()>) { return false; });
}

void BM_UndoRecord14000DistinctParameters(benchmark::State& state)
{
    LargeHistory history;
    for (auto _ : state)
    {
        UndoSystem undo = MakeUndo(history);
        history.Record(undo, 0.5f);
        benchmark::DoNotOptimize(undo.GetTransactionCount());
        state.PauseTiming();
        undo.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoRecord14000DistinctParameters)->Unit(benchmark::kMillisecond);

void BM_UndoAndRedo14000DistinctParameters(benchmark::State& state)
{
    LargeHistory history;
    UndoSystem undo = MakeUndo(history);
    history.Record(undo, 0.5f);
    const bool redo = state.range(0) != 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        history.now += kStepNs;
        if (redo)
            undo.GoTo(0);
        history.params.ClearRecords();
        history.now += kStepNs;
        state.ResumeTiming();
        undo.GoTo(redo ? 1 : 0);
        state.PauseTiming();
        if (!redo)
        {
            history.now += kStepNs;
            undo.GoTo(1);
        }
        state.ResumeTiming();
    }
    state.SetLabel(redo ? "redo" : "undo");
}
BENCHMARK(BM_UndoAndRedo14000DistinctParameters)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Norvane::WrapperLib
