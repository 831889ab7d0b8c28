#include "wrapperlib/src/VST3/ReservedParamTables.h"

#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include "basictools/resources/Resources.h"

#include <fstream>
#include <iterator>
#include <utility>

namespace Norvane::WrapperLib {

namespace {

template <size_t N>
void BindByName(std::array<ReservedParamTables::Entry, N>& entries, const std::array<std::string_view, N>& names,
                const InstrumentParamDescArray& descriptors, int32_t instrumentId, uint32_t slot)
{
    for (size_t i = 0; i < N; ++i)
        entries[i] = descriptors.FindParamIdByName(instrumentId, slot, names[i]);
}

} // namespace

std::string MidiChannelParamName(std::string_view name, size_t column)
{
    if (column == 0)
        return std::string(name);
    return "Channel" + std::to_string(column) + "_" + std::string(name);
}

void BindReservedParameters(int32_t instrumentId, ReservedParamTables& tables, uint32_t slot)
{
    if (slot >= ReservedParamTables::kSlotCount)
        return;
    if (instrumentId == 0)
    {
        tables.mInstrument[slot].fill(std::nullopt);
        tables.mVst[slot].fill(std::nullopt);
        tables.mInternal[slot].fill(std::nullopt);
        if (slot == 0)
            for (auto& columns : tables.mMidiChannel[0])
                columns.fill(std::nullopt);
        return;
    }
    const InstrumentParamDescArray& descriptors = *InstrumentParamDescArray::GetInstance();
    BindByName(tables.mInstrument[slot], kOptionalReservedParamNames, descriptors, instrumentId, slot);
    BindByName(tables.mVst[slot], kReservedVstParamNames, descriptors, instrumentId, slot);
    BindByName(tables.mInternal[slot], kReservedInternalParamNames, descriptors, instrumentId, slot);
    if (slot != 0)
        return;
    for (size_t name = 0; name < kHostMidiParamCount; ++name)
        for (size_t column = 0; column < ReservedParamTables::kMidiChannelColumns; ++column)
            tables.mMidiChannel[0][name][column] = descriptors.FindParamIdByName(
                instrumentId, 0, MidiChannelParamName(kHostMidiParamNames[name], column));
}

namespace {

// The controller number under which the instrument registered its MIDI parameter `localIndex`.
std::optional<int32_t> FindMidiController(const InstrumentParamDesc& descriptors, uint32_t localIndex)
{
    constexpr int32_t kWholeParameter = 17; // the channel that names the parameter itself
    for (uint32_t controller = 0; controller < 256; ++controller)
        if (descriptors.GetMidiChannelParam(controller, kWholeParameter) == localIndex)
            return static_cast<int32_t>(controller);
    return std::nullopt;
}

} // namespace

void BindPartMidiParameters(int32_t referenceInstrumentId, int32_t partInstrumentId, ReservedParamTables& tables,
                            uint32_t slot, const JuceNorvaneLib::MidiConfigManager& configuration)
{
    if (slot == 0 || slot >= ReservedParamTables::kSlotCount)
        return;
    const InstrumentParamDescArray& array = *InstrumentParamDescArray::GetInstance();
    const InstrumentParamDesc* reference = array.FindOrNull(referenceInstrumentId);
    const InstrumentParamDesc* part = array.FindOrNull(partInstrumentId);
    for (size_t name = 0; name < kHostMidiParamCount; ++name)
    {
        const std::optional<uint32_t> referenceIndex =
            reference != nullptr ? reference->FindIndexByName(kHostMidiParamNames[name]) : std::nullopt;
        const std::optional<int32_t> controller =
            referenceIndex ? FindMidiController(*reference, *referenceIndex) : std::nullopt;
        for (size_t column = 0; column < ReservedParamTables::kMidiChannelColumns; ++column)
        {
            ReservedParamTables::Entry& entry = tables.mMidiChannel[slot][name][column];
            entry.reset();
            if (part == nullptr)
                continue;
            const std::string columnName = MidiChannelParamName(kHostMidiParamNames[name], column);
            if (const std::optional<uint32_t> own = part->FindIndexByName(columnName))
            {
                entry = *own + slot * kParamIdSlotStride;
                continue;
            }
            if (!reference || !reference->FindIndexByName(columnName) || !controller)
                continue;
            const int32_t channel = column == 0 ? 0 : static_cast<int32_t>(column) - 1;
            const uint32_t assigned = configuration.GetAssignedParamId(*controller, channel);
            if (assigned != 0xFFFFFFFFu && part->IsIndexInRange(assigned))
                entry = assigned + slot * kParamIdSlotStride;
        }
    }
}

void BindPartMidiParameters(int32_t referenceInstrumentId, int32_t partInstrumentId, ReservedParamTables& tables,
                            uint32_t slot, const std::string& partFolder)
{
    if (slot == 0 || slot >= ReservedParamTables::kSlotCount)
        return;
    const std::string programData = Resources::GetInstance()->GetProgramDataPath();
    const std::string candidates[] = {
        programData + "/Norvane/" + partFolder + "/tmp/plugin.prefmidi.xml",
        programData + "/Norvane/" + partFolder + "/resources/plugin.prefmidi.xml",
        programData + "/Norvane/Orrery V/resources/" + partFolder + "/resources/plugin.prefmidi.xml",
    };
    JuceNorvaneLib::MidiConfigManager configuration;
    for (size_t index = 0; index < std::size(candidates); ++index)
        if (std::ifstream(candidates[index]).is_open())
        {
            configuration.LoadFallbackMIDIConfigs(candidates[index], index == 0);
            break;
        }
    configuration.SelectMIDIConfig(configuration.GetCurrentMidiConfig(false).mName);
    BindPartMidiParameters(referenceInstrumentId, partInstrumentId, tables, slot, configuration);
}

void CommitShadowReservedTables(ReservedParamTables& live, ReservedParamTables& shadow, uint32_t slot)
{
    if (slot >= ReservedParamTables::kSlotCount)
        return;
    std::swap(live.mInstrument[slot], shadow.mInstrument[slot]);
    std::swap(live.mVst[slot], shadow.mVst[slot]);
    std::swap(live.mInternal[slot], shadow.mInternal[slot]);
    std::swap(live.mMidiChannel[slot], shadow.mMidiChannel[slot]);
}

} // namespace Norvane::WrapperLib
