// Test support for the mapping manager's value arithmetic and edits: one macro with `entries`
// entries, each with amount, base, total, minimum and maximum parameters and an envelope of
// `points` points; a hardware knob (a direct mapping: no amount); destinations "Cutoff", "Reso"
// and the two-step "Mode"; and a fake of the plug-in object's edit host around a real undo system.
//
// Test support only.
#pragma once

#include "wrapperlib/src/Macros/IMappingEditHost.h"
#include "wrapperlib/src/Macros/testsupport/MappingFixture.h"
#include "wrapperlib/src/Params/UndoSystem.h"

#include <string>
#include <tuple>
#include <vector>

namespace Norvane::WrapperLib::testing {

class FakeEditHost : public IMappingEditHost
{
public:
    void RecordParamUndo(uint32_t origin, uint32_t paramId, float value, int32_t flag) override
    {
        mUndoRecords.emplace_back(origin, paramId, value, flag);
    }
    void PostParamChange(uint32_t origin, uint32_t paramId, float value) override
    {
        mPosts.emplace_back(origin, paramId, value);
    }
    bool IsGestureInProgress() const override { return mGestureInProgress; }
    JuceNorvaneLib::IUndoSystem* GetUndoSystem() override { return &mUndo; }
    void NotifyPresetParamChanged(uint32_t paramId) override { mPresetChanges.push_back(paramId); }
    void MarkPresetModified() override { ++mModified; }

    // Each change is its own transaction: the clock moves past the merge window at every reading.
    int64_t mNow = 1'000'000'000'000;
    UndoSystem mUndo{[this] { return mNow += 1'000'000'000; },
                     [](std::function<void()> task) {
                         task();
                         return true;
                     }};
    bool mGestureInProgress = false;
    std::vector<std::tuple<uint32_t, uint32_t, float, int32_t>> mUndoRecords;
    std::vector<std::tuple<uint32_t, uint32_t, float>> mPosts;
    std::vector<uint32_t> mPresetChanges;
    int mModified = 0;
};

class MappingValuesFixture : public MappingFixture
{
protected:
    static std::string Name(const char* prefix, size_t n)
    {
        std::string name(prefix);
        name.append(std::to_string(n));
        return name;
    }
    static std::string EnvName(size_t entry, size_t point)
    {
        std::string name = Name("Macro1_Env", entry);
        name.append("_").append(std::to_string(point));
        return name;
    }

    void Build(size_t entries = 2, size_t points = 3, size_t macroCount = 1)
    {
        mPoints = points;
        AddMappingReserved(macroCount);
        for (size_t m = 1; m <= macroCount; ++m)
        {
            AddMacro(Name("Macro", m), Name("Macro", m).append("_Mapped1"), m == 1 ? entries : 2);
            AddMacroName(Name("Macro", m).append("_Name"));
        }
        for (size_t e = 1; e <= entries; ++e)
            AddMappingParam(Name("Macro1_Mapped", e));
        for (size_t m = 2; m <= macroCount; ++m)
            for (size_t e = 1; e <= 2; ++e)
                AddMappingParam(Name("Macro", m).append("_Mapped").append(std::to_string(e)));
        const std::pair<const char*, uint32_t> companions[] = {{"Macro1_Amount", kMappingFlagAmount},
                                                               {"Macro1_Base", kMappingFlagBaseValue},
                                                               {"Macro1_Total", kMappingFlagTotalValue},
                                                               {"Macro1_Min", kMappingFlagMinValue},
                                                               {"Macro1_Max", kMappingFlagMaxValue}};
        for (const auto& [prefix, flag] : companions)
            for (size_t e = 1; e <= entries; ++e)
                AddCompanion(Name(prefix, e), flag, "Macro1");
        for (size_t e = 1; e <= entries; ++e)
            for (size_t p = 0; p < 2 * points + 1; ++p)
                AddCompanion(EnvName(e, p), kMappingFlagAmountEnv, "Macro1", points);
        AddMacro("HWKnob1", "__HW_Mapped__0", 1);
        mInstrument.AddVstFloat("Cutoff", 0.5f);
        mInstrument.AddVstFloat("Reso", 0.5f);
        mInstrument.AddVstList("Mode", {"off", "on"});
    }

    void StartWith(const std::string& mappingFile = "<rootnode/>")
    {
        Start(mappingFile);
        mManager->mRealBaseUpdates = true;
        mManager->SetEditHost(&mHost);
    }

    // Entry `e` (1-based) of the envelope: active segments and points (x, y).
    void SetEnvelope(size_t e, size_t segments, const std::vector<std::pair<float, float>>& points)
    {
        SetFloat(EnvName(e, 0), static_cast<float>(segments) / static_cast<float>(mPoints), kOriginBookkeeping);
        for (size_t p = 0; p < points.size(); ++p)
        {
            SetFloat(EnvName(e, 1 + p), points[p].first, kOriginBookkeeping);
            SetFloat(EnvName(e, 1 + mPoints + p), points[p].second, kOriginBookkeeping);
        }
    }

    // The {id, value} pairs of the forward computation.
    std::vector<std::pair<int32_t, float>> Forward(const std::string& source, float value,
                                                   const MappingValueSnapshot* snapshot = nullptr)
    {
        std::vector<std::pair<int32_t, float>> out;
        mManager->ComputeMappedDestinations(SId(source), value, snapshot, out, mCaches);
        return out;
    }

    // A snapshot of every slot-0 value as the engine side would take it (valid until the next call).
    const MappingValueSnapshot& TakeSnapshot()
    {
        mSnapshotVst.assign(mInstrument.GetDescriptors().mVstParamDescriptors.size(), 0.0f);
        mSnapshotInternal.assign(mInstrument.GetDescriptors().mInternalParamDescriptors.size(), 0.0f);
        for (uint32_t i = 0; i < mSnapshotVst.size(); ++i)
        {
            const ParamValue& v = mParams.GetParamInterface(i).GetValue();
            mSnapshotVst[i] = v.IsFloat() ? v.GetFloat() : 0.0f;
        }
        for (uint32_t i = 0; i < mSnapshotInternal.size(); ++i)
        {
            const ParamValue& v = mParams.GetParamInterface(i | kInternalParamIdBit).GetValue();
            mSnapshotInternal[i] = v.IsFloat() ? v.GetFloat() : 0.0f;
        }
        mSnapshot = MappingValueSnapshot();
        mSnapshot.mVst[0] = mSnapshotVst.data();
        mSnapshot.mVstCount[0] = mSnapshotVst.size();
        mSnapshot.mInternal[0] = mSnapshotInternal.data();
        mSnapshot.mInternalCount[0] = mSnapshotInternal.size();
        return mSnapshot;
    }

    // The engine side's result for the same change, with fresh caches.
    std::vector<std::pair<int32_t, float>> ForwardEngine(const std::string& source, float value)
    {
        MappingEngineCaches caches;
        std::vector<std::pair<int32_t, float>> out;
        mManager->ComputeMappedDestinationsForEngine(SId(source), value, TakeSnapshot(), out, caches);
        return out;
    }

    float ValueIn(const std::vector<std::pair<int32_t, float>>& out, const std::string& name)
    {
        for (const auto& [id, value] : out)
            if (id == SId(name))
                return value;
        ADD_FAILURE() << name << " not in the forward result";
        return -1.0f;
    }

    size_t mPoints = 3;
    std::vector<float> mSnapshotVst;
    std::vector<float> mSnapshotInternal;
    MappingValueSnapshot mSnapshot;
    FakeEditHost mHost;
    MappingEngineCaches mCaches;
};

} // namespace Norvane::WrapperLib::testing
