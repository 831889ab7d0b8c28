// Cost of the engine side's forward computation: one macro driving 8 destinations, each shaped by
// 4 active envelope segments, caches warm. The engine side runs it for every changed source in
// every block.
#include "basictools/testsupport/TempFolder.h"
#include "jucenorvanelib/src/Preset/IPresetManager.h"
#include "wrapperlib/src/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"
#include "wrapperlib/src/testsupport/TestParamManager.h"

#include <benchmark/benchmark.h>

#include <string>

namespace Norvane::WrapperLib {
namespace {

class NoPresets : public JuceNorvaneLib::IPresetManager
{
public:
    void SelectPreset(int32_t, uint32_t, int32_t) override {}
    bool WritePresetToTempFile(std::string&, const JuceNorvaneLib::PresetData&) override { return false; }
    void RemoveTemporaryFolder() override {}
};

std::string Numbered(const char* prefix, size_t n)
{
    std::string name(prefix);
    name.append(std::to_string(n));
    return name;
}

void BM_ComputeMappedDestinationsForEngine(benchmark::State& state)
{
    constexpr size_t kEntries = 8;
    constexpr size_t kPoints = 5;
    testing::TestInstrument instrument;
    const auto floatParam = [&](const std::string& name, uint32_t flag, const std::string& source, size_t values) {
        ParamDescriptor descriptor = testing::TestInstrument::MakeFloatDescriptor(name, 0.0f);
        descriptor.mMappingFlags = flag;
        descriptor.mMappableParamName = source;
        if (values > 0)
        {
            ItemList& list = instrument.GetDescriptors().AttachNewValueList(descriptor);
            for (size_t i = 0; i < values; ++i)
            {
                list.mNames.push_back(Numbered("p", i));
                list.mValues.push_back(static_cast<int32_t>(i));
            }
        }
        return instrument.AddInternal(std::move(descriptor));
    };
    instrument.AddVstList("Macro Edited", {"M1"});
    ParamDescriptor macro = testing::TestInstrument::MakeFloatDescriptor("Macro1", 0.0f);
    macro.mMappingFlags = kMappingFlagMappable;
    macro.mMappingParamName = "Macro1_Mapped1";
    macro.mNbMapping = kEntries;
    const uint32_t macroId = instrument.AddVst(std::move(macro));
    {
        ParamDescriptor name = testing::TestInstrument::MakeFloatDescriptor("Macro1_Name", 0.0f);
        name.mDefaultValue.SetData("\0\0\0\0", 4);
        name.mMappingFlags = kMappingFlagMacroName;
        instrument.AddInternal(std::move(name));
    }
    std::vector<uint32_t> mappingParams;
    for (size_t e = 1; e <= kEntries; ++e)
    {
        ParamDescriptor mapping = testing::TestInstrument::MakeFloatDescriptor(Numbered("Macro1_Mapped", e), 0.0f);
        mapping.mDefaultValue.SetData("\xFF\xFF\xFF\xFF", 4);
        mapping.mMappingFlags = kMappingFlagIsMappingParam;
        mappingParams.push_back(instrument.AddInternal(std::move(mapping)));
    }
    std::vector<uint32_t> amounts;
    for (size_t e = 1; e <= kEntries; ++e)
        amounts.push_back(floatParam(Numbered("Macro1_Amount", e), kMappingFlagAmount, "Macro1", 0));
    std::vector<std::vector<uint32_t>> envelopes(kEntries);
    for (size_t e = 0; e < kEntries; ++e)
        for (size_t p = 0; p < 2 * kPoints + 1; ++p)
            envelopes[e].push_back(floatParam(Numbered("Macro1_Env", e).append("_").append(std::to_string(p)),
                                              kMappingFlagAmountEnv, "Macro1", kPoints));
    std::vector<uint32_t> destinations;
    for (size_t d = 0; d < kEntries; ++d)
        destinations.push_back(instrument.AddVstFloat(Numbered("Dest", d), 0.5f));

    Norvane::testing::TempFolder folder;
    folder.Write("mapping.pref.xml", "<rootnode/>");
    testing::TestParamManager params;
    params.SetSlotInstrument(0, instrument.GetId());
    InstrumentParamDescProxy proxy;
    NoPresets presets;
    ParamMappingMgr manager(params, nullptr, proxy);
    const InstrumentParamDesc* descriptors = &instrument.GetDescriptors();
    manager.SetDescriptorLookup([descriptors](int32_t) { return descriptors; });
    manager.SetResourcesFolder(folder.Path().string());
    if (!manager.Init(&presets, 103))
    {
        state.SkipWithError("mapping manager did not initialise");
        return;
    }
    manager.InitializeSlot(0, 103, {});
    manager.SwapSlotStates(0);

    for (size_t e = 0; e < kEntries; ++e)
    {
        const auto d = static_cast<int32_t>(destinations[e]);
        const uint8_t bytes[4] = {static_cast<uint8_t>(d), static_cast<uint8_t>(d >> 8), static_cast<uint8_t>(d >> 16),
                                  static_cast<uint8_t>(d >> 24)};
        params.SetParamValue(2, mappingParams[e], ParamValue(bytes, 4));
        params.SetParamValue(2, amounts[e], ParamValue(0.75f));
        params.SetParamValue(2, envelopes[e][0], ParamValue(4.0f / static_cast<float>(kPoints)));
        for (size_t p = 0; p < kPoints; ++p)
        {
            params.SetParamValue(2, envelopes[e][1 + p], ParamValue(static_cast<float>(p) / 4.0f));
            params.SetParamValue(2, envelopes[e][1 + kPoints + p], ParamValue(static_cast<float>(p % 2)));
        }
    }
    manager.PublishEngineView();

    std::vector<float> vst(descriptors->mVstParamDescriptors.size());
    std::vector<float> internal(descriptors->mInternalParamDescriptors.size());
    for (uint32_t i = 0; i < vst.size(); ++i)
        vst[i] = params.GetParamInterface(i).GetValue().IsFloat() ? params.GetParamInterface(i).GetValue().GetFloat() : 0.0f;
    for (uint32_t i = 0; i < internal.size(); ++i)
    {
        const ParamValue& v = params.GetParamInterface(i | kInternalParamIdBit).GetValue();
        internal[i] = v.IsFloat() ? v.GetFloat() : 0.0f;
    }
    MappingValueSnapshot snapshot;
    snapshot.mVst[0] = vst.data();
    snapshot.mVstCount[0] = vst.size();
    snapshot.mInternal[0] = internal.data();
    snapshot.mInternalCount[0] = internal.size();

    MappingEngineCaches caches;
    std::vector<std::pair<int32_t, float>> out;
    out.reserve(64);
    float value = 0.3f;
    for (auto _ : state)
    {
        out.clear();
        manager.ComputeMappedDestinationsForEngine(static_cast<int32_t>(macroId), value, snapshot, out, caches);
        benchmark::DoNotOptimize(out.data());
        value = value > 0.9f ? 0.05f : value + 0.01f;
    }
    if (out.size() != kEntries)
        state.SkipWithError("the macro does not reach its 8 destinations");
}
BENCHMARK(BM_ComputeMappedDestinationsForEngine);

} // namespace
} // namespace Norvane::WrapperLib
