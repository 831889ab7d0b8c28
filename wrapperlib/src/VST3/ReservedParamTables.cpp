#include "wrapperlib/src/VST3/ReservedParamTables.h"

#include "wrapperlib/src/Params/InstrumentParamDescArray.h"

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
