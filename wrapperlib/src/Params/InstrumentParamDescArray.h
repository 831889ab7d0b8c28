// InstrumentParamDescArray: the process-wide table of every instrument's parameter descriptors
// (`InstrumentParamDesc`), keyed by instrument id.
//
//     auto* array = CSingleton<InstrumentParamDescArray>::GetInstance();
//     InstrumentParamDesc& desc = array->CreateInstrument(instrumentId);   // content loader
//     std::optional<uint32_t> index = array->FindParamIndexByName(instrumentId, "Cutoff");
//
// The singleton is created on first use under a lock and only grows: an instrument's descriptors,
// once created, stay until the process ends, so references to them stay valid. Only `Find` throws
// (std::out_of_range for an unknown id); every other operation answers an unknown id with 0, -1,
// false or an empty result.
//
// Threading: instruments are created and filled on the thread that initialises a plug-in; the
// table is then only read, from any thread, without locking.
#pragma once

#include "basictools/log/CSingleton.h"
#include "basictools/stlutils/Fnv1aHash.h"
#include "wrapperlib/src/Params/InstrumentParamDesc.h"

#include "pluginterfaces/base/funknown.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Norvane::WrapperLib {

class InstrumentParamDescArray : public CSingleton<InstrumentParamDescArray>
{
public:
    InstrumentParamDescArray() = default;

    bool Contains(int32_t instrumentId) const;
    // Throws std::out_of_range "invalid unordered_map<K, T> key" for an unknown id.
    InstrumentParamDesc& Find(int32_t instrumentId) const;
    // Null for id 0 and for an unknown id.
    InstrumentParamDesc* FindOrNull(int32_t instrumentId) const;
    // The instrument's descriptors, created empty when missing.
    InstrumentParamDesc& CreateInstrument(int32_t instrumentId);

    uint32_t GetVstParamCount(int32_t instrumentId) const;
    uint32_t GetInternalParamCount(int32_t instrumentId) const;
    // The instrument's first MIDI CC helper index; 0xFFFFFFFF (-1) for an unknown instrument.
    uint32_t GetFirstMIDICCHelperVstIndex(int32_t instrumentId) const;

    std::optional<uint32_t> FindParamIndexByName(int32_t instrumentId, std::string_view name) const;
    // The local index + slot * 1000000.
    std::optional<uint32_t> FindParamIdByName(int32_t instrumentId, uint32_t slot, std::string_view name) const;
    // The global id of the parameter bound to an engine index; empty when unbound or when the bound
    // index lies outside its table (logged).
    std::optional<uint32_t> GetParamIdFromEngineIndex(int32_t instrumentId, uint32_t slot, uint32_t engineIndex) const;
    // The local index of the per-channel MIDI parameter: channel 17 gives the parameter itself,
    // channel c its channel-(c + 1) variant when registered, else the parameter itself.
    std::optional<uint32_t> GetMidiChannelParam(int32_t instrumentId, uint32_t controller, int32_t channel) const;
    // kResultOk with the local index assigned to (channel, controller), else kResultFalse (also for
    // an unknown instrument; `outIndex` is then untouched).
    Steinberg::tresult GetMidiControllerAssignment(int32_t instrumentId, int32_t channel, int32_t controller,
                                                   uint32_t& outIndex) const;
    // True when the index lies outside its table (logged) or the instrument is unknown.
    bool IsParamIndexOutOfRange(int32_t instrumentId, uint32_t localIndex, bool hostVisible) const;

    // first <= index < first + 2080: the MIDI CC helpers (16 channels x 130 controllers); the
    // helper of channel c and controller k is first + c * 130 + k. Always false for first = -1.
    static bool IsMIDICCHelperIndex(uint32_t first, uint32_t index);

    // Writes the instrument's parameter names (see the .cpp) to `path`, through a temporary file
    // that replaces it; false when the instrument is unknown or the file cannot be written.
    bool DumpParamNames(const std::string& path, int32_t instrumentId) const;
    // The text that DumpParamNames writes; empty for an unknown instrument.
    std::string FormatParamNames(int32_t instrumentId) const;

private:
    std::unordered_map<int32_t, std::unique_ptr<InstrumentParamDesc>, stlutils::InstrumentIdHash> mInstruments;
};

} // namespace Norvane::WrapperLib
