// ReservedParamTables: the ids of a plug-in object's reserved parameters, per slot (0 to 2), found
// by name in the slot instrument's descriptors when the slot's parameters are built.
//
// Four tables: the optional reserved instrument parameters (69 names), the reserved VST parameters
// (34), the reserved internal parameters (25) (their names and indices: Params/ReservedParams.h)
// and the host MIDI parameters per MIDI channel (14 names x 17 columns: column 0 the name itself,
// column n the name "Channel<n>_<name>"). Every entry starts absent; an absent entry means that the
// instrument has no parameter of that name, and every user tests presence.
//
// The plug-in object keeps one record for its live parameter set and one for the shadow set that
// an asynchronous preset load prepares; `CommitShadowReservedTables` exchanges one slot between
// the two when the prepared set goes live.
//
//     ReservedParamTables tables;
//     BindReservedParameters(instrumentId, tables, 0);
//     if (auto id = tables.mInternal[0][ReservedInternalParam::kGUIVisible]) ...
//
// Threading: a record is written on the message thread (live) or on the preset loader's worker
// (shadow); reads are unlocked.
#pragma once

#include "jucenorvanelib/src/Midi/MidiConfigManager.h"
#include "wrapperlib/src/Params/ReservedParams.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace Norvane::WrapperLib {

struct ReservedParamTables
{
    static constexpr uint32_t kSlotCount = 3;
    static constexpr size_t kMidiChannelColumns = 17;

    using Entry = std::optional<uint32_t>;
    template <size_t N>
    using SlotTables = std::array<std::array<Entry, N>, kSlotCount>;

    SlotTables<kOptionalReservedParamCount> mInstrument;
    SlotTables<kReservedVstParamCount> mVst;
    SlotTables<kReservedInternalParamCount> mInternal;
    std::array<std::array<std::array<Entry, kMidiChannelColumns>, kHostMidiParamCount>, kSlotCount> mMidiChannel;
};

// The name of a MIDI channel column: column 0 is the name itself, column n (1..16)
// "Channel" + n + "_" + name.
std::string MidiChannelParamName(std::string_view name, size_t column);

// Fills one slot of `tables` for an instrument, when the slot's parameters are built. A slot above
// 2 is ignored. Instrument 0 empties the slot's instrument, VST and internal tables, and for slot 0
// also its MIDI channel table (the MIDI channel entries of slots 1 and 2 stay: they are bound per
// part). Otherwise every name is looked up in the instrument's descriptors (a missing name gives an
// absent entry); slot 0 also gets its MIDI channel table.
void BindReservedParameters(int32_t instrumentId, ReservedParamTables& tables, uint32_t slot);

// Fills the MIDI channel table of slot 1 or 2 for a part instrument (slot 0 and slots above 2 are
// left alone). Every entry is cleared, then bound to the part's own parameter of that name, or,
// when the part lacks it and the reference instrument declares it, to the part parameter that
// `configuration` assigns to the controller number that the reference instrument gives the name
// (channel = column - 1, column 0 on channel 0); else it stays absent.
void BindPartMidiParameters(int32_t referenceInstrumentId, int32_t partInstrumentId, ReservedParamTables& tables,
                            uint32_t slot, const JuceNorvaneLib::MidiConfigManager& configuration);
// The same with the part's MIDI configuration file: the first of
// <program data>/Norvane/<partFolder>/tmp/plugin.prefmidi.xml (a user file),
// <program data>/Norvane/<partFolder>/resources/plugin.prefmidi.xml and
// <program data>/Norvane/Orrery V/resources/<partFolder>/resources/plugin.prefmidi.xml (factory
// files) that opens; none opening leaves the configuration empty.
void BindPartMidiParameters(int32_t referenceInstrumentId, int32_t partInstrumentId, ReservedParamTables& tables,
                            uint32_t slot, const std::string& partFolder);

// Exchanges the slot's entries of all four tables between the two records.
void CommitShadowReservedTables(ReservedParamTables& live, ReservedParamTables& shadow, uint32_t slot);

} // namespace Norvane::WrapperLib
