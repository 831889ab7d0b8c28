// The engine module's start-up list. Every module-wide table is built here, in this one routine,
// in the order written below; nothing else in the engine has dynamic initialisation. Each step
// builds one object and then registers its release, so ReleaseEngineTables releases in exactly the
// reverse order. The order is free except that each map or derived table comes after what it is
// built from.
#include "engine/tables/EngineTables.h"

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "engine/tables/BasicWaveformTable.h"
#include "engine/tables/ChebyshevDesign.h"
#include "engine/tables/ConstantVectors.h"
#include "engine/tables/DspConstants.h"
#include "engine/tables/LowpassKernels.h"
#include "engine/tables/NameCharacters.h"
#include "engine/tables/NoteOrderRegistry.h"
#include "engine/tables/ParamNameLists.h"
#include "engine/tables/ResamplerTables.h"
#include "engine/tables/TableMappings.h"
#include "engine/tables/TableSteps.h"
#include "engine/tables/TempoSyncTables.h"
#include "engine/tables/TolvanLFOCurves.h"

#include <span>
#include <string>
#include <vector>

namespace Norvane::engine {

namespace {

bool gReady = false;

// Four objects that nothing reads, kept with the tables.
ModuleTable<std::string> gEmptyString1;
ModuleTable<std::string> gEmptyString2;
ModuleTable<std::vector<std::string>> gEmptyStringList1;
ModuleTable<std::vector<std::string>> gEmptyStringList2;

template <typename Value>
std::vector<Value> VectorOf(std::span<const Value> values)
{
    return std::vector<Value>(values.begin(), values.end());
}

template <typename Singleton>
void RegisterSingletonHolder(const char* name)
{
    // The holder starts empty; its release deletes an instance created while the module was loaded.
    const ReleaseFunction release = [](void*) { Singleton::DestroyInstance(); };
    if (!RegisterModuleRelease(name, release, nullptr))
        throw std::bad_alloc();
}

void BuildResamplerDesigns()
{
    using namespace Norvane::dsp;
    namespace rd = Norvane::dsp::detail;
    for (std::size_t i = 0; i < std::size(ResamplerTableFactors); ++i)
    {
        static constexpr const char* names[] = {"ResamplerIIRDesign2",  "ResamplerIIRDesign4",
                                                "ResamplerIIRDesign6",  "ResamplerIIRDesign8",
                                                "ResamplerIIRDesign16", "ResamplerIIRDesign32"};
        BuildStep(rd::ResamplerIIRDesignRecords[i], names[i], DesignChebyshev2LowPass(ResamplerTableFactors[i]));
    }
    for (std::size_t i = 0; i < std::size(ResamplerTableFactors); ++i)
    {
        static constexpr const char* names[] = {"ResamplerFIRKernel2",  "ResamplerFIRKernel4",
                                                "ResamplerFIRKernel6",  "ResamplerFIRKernel8",
                                                "ResamplerFIRKernel16", "ResamplerFIRKernel32"};
        BuildStep(rd::ResamplerFIRKernelData[i], names[i], DesignResamplerFIRKernel(ResamplerTableFactors[i]));
    }
    BuildStep(ResamplerDefaultIIRDesign, "ResamplerDefaultIIRDesign", 0.0f, std::vector<float>{0.0f},
              std::vector<float>{0.0f, 0.0f}, 0, 1);
    BuildStep(ResamplerDefaultFIRKernel, "ResamplerDefaultFIRKernel", std::vector<float>{1.0f});

    IIRDesignMap designs;
    FIRKernelMap kernels;
    for (std::size_t i = 0; i < std::size(ResamplerTableFactors); ++i)
    {
        const int factor = static_cast<int>(ResamplerTableFactors[i]);
        designs.emplace(factor, &rd::ResamplerIIRDesignRecords[i].Get());
        kernels.emplace(factor, &rd::ResamplerFIRKernelData[i].Get());
    }
    BuildStep(ResamplerIIRDesigns, "ResamplerIIRDesigns", std::move(designs));
    BuildStep(ResamplerFIRKernels, "ResamplerFIRKernels", std::move(kernels));

    IIRDesignMap chebyshev1;
    for (std::size_t i = 0; i < std::size(rd::Chebyshev1Factors); ++i)
    {
        static constexpr const char* names[] = {"Chebyshev1IIRDesign2", "Chebyshev1IIRDesign4",
                                                "Chebyshev1IIRDesign6", "Chebyshev1IIRDesign8"};
        const uint32_t factor = rd::Chebyshev1Factors[i];
        BuildStep(rd::Chebyshev1IIRDesignRecords[i], names[i],
                  DesignChebyshev1LowPass(factor == 2 ? 4 : 8, factor));
        chebyshev1.emplace(static_cast<int>(factor), &rd::Chebyshev1IIRDesignRecords[i].Get());
    }
    BuildStep(Chebyshev1IIRDesigns, "Chebyshev1IIRDesigns", std::move(chebyshev1));
    rd::ResetResamplerLookupLog();
}

// The start-up list, in order.
void RunStartupList()
{
    // Foundation singleton holders first, so that they are released last.
    RegisterSingletonHolder<CSingleton<CLog>>("CSingleton<CLog>");
    RegisterSingletonHolder<CSingleton<Norvane::Resources>>("CSingleton<Norvane::Resources>");

    // Name character sets and the empty objects.
    BuildStep(Norvane::NameCharacters, "NameCharacters", Norvane::detail::NameCharacterText);
    BuildStep(Norvane::TextExtraCharacters, "TextExtraCharacters", Norvane::detail::TextExtraCharacterText);
    BuildStep(gEmptyString1, "EmptyString1");
    BuildStep(gEmptyString2, "EmptyString2");
    BuildStep(gEmptyStringList1, "EmptyStringList1");
    BuildStep(gEmptyStringList2, "EmptyStringList2");

    // Oversampling filter designs: records and kernels, then the maps that point to them.
    BuildResamplerDesigns();

    // Parameter-name lists of the modules the engine builds.
    {
        using namespace Norvane::dsp;
        namespace dd = Norvane::dsp::detail;
        BuildStep(EnvFollowerParamNames, "EnvFollowerParamNames", MakeParamNameList(dd::EnvFollowerParamNameData));
        BuildStep(MultibandSplitterParamNames, "MultibandSplitterParamNames",
                  MakeParamNameList(dd::MultibandSplitterParamNameData));
        BuildStep(NoiseGeneratorParamNames, "NoiseGeneratorParamNames",
                  MakeParamNameList(dd::NoiseGeneratorParamNameData));
        BuildStep(LFOParamNames, "LFOParamNames", MakeParamNameList(dd::LFOParamNameData));
        BuildStep(WaveshaperParamNames, "WaveshaperParamNames", MakeParamNameList(dd::WaveshaperParamNameData));
        BuildStep(TubeScreamer808ParamNames, "TubeScreamer808ParamNames",
                  MakeParamNameList(dd::TubeScreamer808ParamNameData));
        BuildStep(WavefolderParamNames, "WavefolderParamNames", MakeParamNameList(dd::WavefolderParamNameData));
        BuildStep(BitCrusherParamNames, "BitCrusherParamNames", MakeParamNameList(dd::BitCrusherParamNameData));
        BuildStep(PitchShiftDelayParamNames, "PitchShiftDelayParamNames",
                  MakeParamNameList(dd::PitchShiftDelayParamNameData));
        BuildStep(SpaceEchoLiteParamNames, "SpaceEchoLiteParamNames",
                  MakeParamNameList(dd::SpaceEchoLiteParamNameData));
        BuildStep(MultibandCompressorParamNames, "MultibandCompressorParamNames",
                  MakeParamNameList(dd::MultibandCompressorParamNameData));
        BuildStep(OctaverDelayParamNames, "OctaverDelayParamNames", MakeParamNameList(dd::OctaverDelayParamNameData));
        BuildStep(FlangerBelLiteParamNames, "FlangerBelLiteParamNames",
                  MakeParamNameList(dd::FlangerBelLiteParamNameData));
        BuildStep(Juno6ChorusParamNames, "Juno6ChorusParamNames", MakeParamNameList(dd::Juno6ChorusParamNameData));
        // The name lists of modules the engine does not build.
        for (std::size_t i = 0; i < ParamNameListWithoutReaderCount; ++i)
            BuildStep(ParamNameListsWithoutReader[i], "ParamNameListWithoutReader",
                      MakeParamNameList(dd::ParamNameDataWithoutReader[i]));
    }

    // Tempo-sync and retrigger tables of the generators and effects.
    {
        using namespace Norvane::dsp;
        namespace dd = Norvane::dsp::detail;
        BuildStep(GeneratorSyncRates, "GeneratorSyncRates", VectorOf(dd::GeneratorSyncRateData));
        BuildStep(ModulatorSyncRates, "ModulatorSyncRates", VectorOf(dd::ModulatorSyncRateData));
        BuildStep(Norvane::Processor::VoiceLfoSyncRates, "VoiceLfoSyncRates", VectorOf(dd::ModulatorSyncRateData));
        BuildStep(Norvane::Processor::VoiceLfoAllRatesSource, "VoiceLfoAllRatesSource",
                  VectorOf(dd::VoiceLfoAllRatesSourceData));
        BuildStep(TranceGateSyncRates, "TranceGateSyncRates", VectorOf(dd::TranceGateSyncRateData));
        BuildStep(TranceGateResetPeriods, "TranceGateResetPeriods", VectorOf(dd::TranceGateResetPeriodData));
        BuildStep(ArpBarRetrigRates, "ArpBarRetrigRates", VectorOf(dd::ArpBarRetrigRateData));
        BuildStep(ArpStepRetrigCounts, "ArpStepRetrigCounts", VectorOf(dd::ArpStepRetrigCountData));
        BuildStep(DelaySyncTimes, "DelaySyncTimes", VectorOf(dd::DelaySyncTimeData));
        BuildStep(ModulationEffectSyncRates, "ModulationEffectSyncRates", VectorOf(dd::ModulationEffectSyncRateData));
        for (std::size_t i = 0; i < TempoTablesWithoutReaderCount; ++i)
            BuildStep(TempoTablesWithoutReader[i], "TempoTableWithoutReader",
                      VectorOf(dd::TempoTableWithoutReaderData[i]));
    }

    // Arpeggiator note orders.
    BuildStep(NoteOrderRegistry, "NoteOrderRegistry", detail::MakeNoteOrderMap());

    // Voice LFO ranges and the table mappings.
    {
        namespace lfo = Norvane::Processor::detail;
        BuildStep(Norvane::Processor::TolvanLFOHardwareRate, "TolvanLFOHardwareRate", lfo::MakeTolvanLFOHardwareRate());
        BuildStep(Norvane::Processor::TolvanLFOAdvancedRate, "TolvanLFOAdvancedRate", lfo::MakeTolvanLFOAdvancedRate());
        BuildStep(Norvane::Processor::TolvanLFOSkew, "TolvanLFOSkew", lfo::MakeTolvanLFOSkew());
        using namespace Norvane::dsp;
        namespace dd = Norvane::dsp::detail;
        BuildStep(RandomAndHoldDistanceTable, "RandomAndHoldDistanceTable", dd::RandomAndHoldDistanceBreakpoints());
        BuildStep(TableMappingWithoutReader, "TableMappingWithoutReader", dd::TableMappingWithoutReaderBreakpoints());
    }

    // Numeric tables of the DSP library; each curve after its breakpoint list.
    {
        using namespace Norvane::dsp;
        namespace dd = Norvane::dsp::detail;
        BuildStep(ChordIntervals, "ChordIntervals", dd::MakeChordIntervals());
        BuildStep(SpreadPositions, "SpreadPositions", dd::MakeSpreadPositions());
        BuildStep(NoteValues16, "NoteValues16", dd::MakeNoteValues16());
        BuildStep(ReverbSizeTable, "ReverbSizeTable", dd::MakeReverbSizeTable());
        BuildStep(Curve128Breakpoints, "Curve128Breakpoints", dd::MakeCurve128Breakpoints());
        BuildStep(Curve128, "Curve128", dd::MakeCurve(Curve128Breakpoints, 128));
        BuildStep(Curve64Breakpoints, "Curve64Breakpoints", dd::MakeCurve64Breakpoints());
        BuildStep(Curve64, "Curve64", dd::MakeCurve(Curve64Breakpoints, 64));
        BuildStep(AngleSets, "AngleSets", dd::MakeAngleSets());
        for (std::size_t i = 0; i < FloatVectorsWithoutReaderCount; ++i)
            BuildStep(FloatVectorsWithoutReader[i], "FloatVectorWithoutReader",
                      VectorOf(dd::FloatVectorWithoutReaderData[i]));
        BuildStep(IntegerVectorWithoutReader, "IntegerVectorWithoutReader",
                  VectorOf(dd::IntegerVectorWithoutReaderData));
        BuildStep(LowpassKernels, "LowpassKernels", dd::MakeLowpassKernels());
        BuildStep(BasicWaveformTable, "BasicWaveformTable", dd::MakeBasicWaveformTable());
    }
}

} // namespace

bool BuildEngineTables(ITableLifecycleLog* log) noexcept
{
    if (gReady)
        return true;
    SetTableLifecycleLog(log);
    try
    {
        RunStartupList();
    }
    catch (...)
    {
        // Only memory exhaustion can get here: undo what was built so no half-built state remains.
        ReleaseAllModuleObjects();
        SetTableLifecycleLog(nullptr);
        return false;
    }
    gReady = true;
    return true;
}

void ReleaseEngineTables() noexcept
{
    gReady = false;
    ReleaseAllModuleObjects();
    SetTableLifecycleLog(nullptr);
}

bool EngineTablesReady() noexcept
{
    return gReady;
}

} // namespace Norvane::engine
