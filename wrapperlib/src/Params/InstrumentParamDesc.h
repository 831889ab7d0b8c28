// InstrumentParamDesc: every parameter descriptor of one instrument, with the lookup tables and
// property lists that the plug-in object, the engine binding and the preset code read.
//
// The content loader creates it through `InstrumentParamDescArray::CreateInstrument` and adds the
// parameters in document order:
//
//     desc.AddDescriptor(desc.mVstParamDescriptors, std::move(descriptor), vstIndex);
//     desc.AddDescriptor(desc.mInternalParamDescriptors, std::move(internal), index | kInternalParamIdBit);
//
// A local index is a position in the host-visible ("VST") table, or, with bit 31 set, in the
// internal table. `AddDescriptor` also registers the name and files the descriptor in the property
// lists; the tables are deques, so the descriptors that the lists point to never move while the
// tables grow. Descriptors and value lists live as long as this object (the array keeps it until
// the process ends), so pointers to them stay valid.
//
// Lookups never throw, except `GetDescriptorForNorvaneMandatoryParameter`: out-of-range indices
// log and give the default descriptor, false or an empty result.
//
// Threading: filled on the thread that initialises the plug-in and when the engine is bound, then
// only read (from any thread) without locking.
#pragma once

#include "basictools/math/mapping/TablePotardMapping.h"
#include "basictools/stlutils/Fnv1aHash.h"
#include "wrapperlib/src/Params/ItemList.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Norvane::WrapperLib {

using ParamDescriptorTable = std::deque<ParamDescriptor>;
// (local index, descriptor as stored in its table)
using IndexedDescriptor = std::pair<uint32_t, const ParamDescriptor*>;
using IndexedDescriptorList = std::vector<IndexedDescriptor>;

// The three groups of descriptors that reach the engine, each with a state and a preset list.
enum class ParamGroup : size_t
{
    Vst = 0,
    InternalFloat = 1,  // internal descriptors whose default value is a float
    InternalData = 2,   // internal descriptors whose default value is a data block
};

class InstrumentParamDesc
{
public:
    static constexpr uint32_t kUnsetIndex = 0xFFFFFFFFu;
    // Entry 0 the parameter itself, entries 1 to 16 its "Channel<n>_" variants.
    static constexpr size_t kMidiChannelEntryCount = 17;
    // 16 channels x 130 controllers (the 128 CCs, then 128 aftertouch and 129 pitch bend).
    static constexpr uint32_t kMidiCCHelperControllers = 130;
    static constexpr uint32_t kMidiCCHelperCount = 16 * kMidiCCHelperControllers;

    InstrumentParamDesc() = default;
    InstrumentParamDesc(const InstrumentParamDesc&) = delete;
    InstrumentParamDesc& operator=(const InstrumentParamDesc&) = delete;

    // ----- Filling (content loader) -----

    // Room in the name index for this many parameters (the tables themselves need none).
    void Reserve(size_t vstCount, size_t internalCount);

    // Adds one descriptor to `table` (mVstParamDescriptors, or mInternalParamDescriptors with bit 31
    // set in `localIndex`, which is its future position there): registers the name (a duplicate
    // throws CException "<name>: duplicate parameter name." and nothing is added), appends the
    // descriptor and files it in the property lists by its flags.
    void AddDescriptor(ParamDescriptorTable& table, const ParamDescriptor& descriptor, uint32_t localIndex);
    void AddDescriptor(ParamDescriptorTable& table, ParamDescriptor&& descriptor, uint32_t localIndex);

    // Registers `name` under the local index; an existing name throws CException
    // "<name>: duplicate parameter name.".
    void AddParamName(const std::string& name, uint32_t localIndex);

    // A new empty value list owned by this object.
    ItemList& AddValueList();
    // A new empty value list set as the descriptor's list (the descriptor becomes discrete).
    ItemList& AttachNewValueList(ParamDescriptor& descriptor);

    // Registers a host MIDI parameter and its "Channel1_" ... "Channel16_" variants under the
    // controller number (see the .cpp); an unknown name does nothing.
    void RegisterMidiChannelParam(const std::string& name, uint32_t controller);
    // Assigns (channel, controller) to the named parameter (channel -1: all channels); an unknown
    // name does nothing.
    void RegisterMidiControllerAssignment(const std::string& name, int32_t channel, int32_t controller);

    // Engine binding: stores the engine index (and the pre-processor's) in the descriptor and maps
    // them back to the local index. False, with a log line, when the index is out of range.
    bool SetDescriptorPlugInsBinding(uint32_t localIndex, std::optional<uint32_t> secondEngineIndex,
                                     uint32_t engineIndex);
    // The descriptor's transmission becomes NotTransmitted; false (logged) when out of range.
    bool SetShouldBeSentToEngine(uint32_t localIndex);

    // ----- Lookups -----

    // The descriptor at the local index; out of range logs and gives the default descriptor.
    const ParamDescriptor& GetDescriptor(uint32_t localIndex) const;
    // The modifiable descriptor of a reserved parameter that must exist; out of range throws
    // CException "GetDescriptorForNorvaneMandatoryParameter".
    ParamDescriptor& GetDescriptorForNorvaneMandatoryParameter(uint32_t localIndex);
    bool IsIndexInRange(uint32_t localIndex) const;

    std::optional<uint32_t> FindIndexByName(std::string_view name) const;

    // mFirstMIDIHelper; when unset it first logs the failed assertion (category "internal").
    uint32_t GetFirstMIDICCHelperVstIndex() const;
    // First <= index < first + 2080; false while mFirstMIDIHelper is unset.
    bool IsMIDICCHelperIndex(uint32_t index) const;

    // Entry 0 for channel 17, entry channel + 1 when it exists (else entry 0); empty when the
    // controller is not registered.
    std::optional<uint32_t> GetMidiChannelParam(uint32_t controller, int32_t channel) const;
    std::optional<uint32_t> GetMidiControllerAssignment(int32_t channel, int32_t controller) const;
    // The local index (bit 31 for internal) bound to an engine index.
    std::optional<uint32_t> FindIndexOfEngineIndex(uint32_t engineIndex) const;

    // ----- Property lists, filled by AddDescriptor in the order of addition -----

    // Descriptors with any mapping flag.
    const IndexedDescriptorList& GetMappingParams() const { return mMappingParams; }
    // Flags bit SavedInPrefFile.
    const IndexedDescriptorList& GetPrefFileParams() const { return mPrefFileParams; }
    // SavedInState set, SavedInPreset clear.
    const std::vector<uint32_t>& GetStateOnlyParams() const { return mStateOnlyParams; }
    // SavedInState, SavedInPreset and ResetOnLoad all clear.
    const std::vector<uint32_t>& GetUnsavedParams() const { return mUnsavedParams; }
    const std::vector<uint32_t>& GetOptimizedLoadParams() const { return mOptimizedLoadParams; }
    // Descriptors with versioned values.
    const std::vector<const ParamDescriptor*>& GetVersionedParams() const { return mVersionedParams; }
    // "enginelistener" descriptors that reach the engine.
    const IndexedDescriptorList& GetEngineListenerParams() const { return mEngineListenerParams; }
    // Per group, descriptors that reach the engine and are restored from the plug-in state or from
    // presets; the index has bit 31 cleared.
    const IndexedDescriptorList& GetStateParams(ParamGroup group) const;
    const IndexedDescriptorList& GetPresetParams(ParamGroup group) const;
    // Local indices (bit 31 kept) of the descriptors with the "stream" attribute.
    const std::set<uint32_t>& GetStreamParams() const { return mStreamParams; }

    // ----- Tables -----

    // Host-visible descriptors; position = local index. Add only through AddDescriptor.
    ParamDescriptorTable mVstParamDescriptors;
    // Internal descriptors; position = local index with bit 31 cleared. Add only through AddDescriptor.
    ParamDescriptorTable mInternalParamDescriptors;
    // Local index of the first MIDI CC helper parameter, set by the content loader.
    uint32_t mFirstMIDIHelper = kUnsetIndex;

    // ----- Content data (written by the content loader) -----

    // Registers the content's mapping table `name` ("mapping-table"); an existing name throws
    // CException "Custom mapping '<name>' already defined" and keeps the first table. Tables live
    // as long as this object, so mappings may refer to them.
    const MappingTools::TablePotardMapping& AddCustomMapping(const std::string& name,
                                                             std::unique_ptr<MappingTools::TablePotardMapping> table);
    // The table registered under `name`, or null.
    const MappingTools::TablePotardMapping* FindCustomMapping(const std::string& name) const;

    // The content file's "version" (each part at most 127) and "instrument_version_generated".
    uint8_t mContentVersionMajor = 0;
    uint8_t mContentVersionMinor = 0;
    uint8_t mContentVersionBugfix = 0;
    std::string mInstrumentVersionGenerated;
    // The answer of failed lookups.
    const ParamDescriptor mDefaultDescriptor;

private:
    template <typename Descriptor>
    void AddDescriptorImpl(ParamDescriptorTable& table, Descriptor&& descriptor, uint32_t localIndex);
    void FileInPropertyLists(const ParamDescriptor& descriptor, uint32_t localIndex);
    // The descriptor at the local index, or null after the "out of range ... param index" log line.
    ParamDescriptor* FindForUpdate(uint32_t localIndex);
    void MakeMidiChannelParam(uint32_t localIndex);

    struct GroupLists
    {
        IndexedDescriptorList mState;
        IndexedDescriptorList mPreset;
    };

    std::unordered_map<std::string, uint32_t, stlutils::NameHash, std::equal_to<>> mIndexByName;
    // Engine parameter index -> local index (bit 31 for internal).
    std::map<uint32_t, uint32_t> mEngineBinding;
    // Controller number -> up to 17 local indices.
    std::map<uint32_t, std::vector<std::optional<uint32_t>>> mMidiChannelParams;
    // (channel, controller) -> local index.
    std::map<std::pair<int32_t, int32_t>, uint32_t> mMidiControllerAssignments;
    std::deque<ItemList> mValueLists;
    std::unordered_map<std::string, std::unique_ptr<MappingTools::TablePotardMapping>> mCustomMappings;

    IndexedDescriptorList mMappingParams;
    IndexedDescriptorList mPrefFileParams;
    std::vector<uint32_t> mStateOnlyParams;
    std::vector<uint32_t> mUnsavedParams;
    std::vector<uint32_t> mOptimizedLoadParams;
    std::vector<const ParamDescriptor*> mVersionedParams;
    IndexedDescriptorList mEngineListenerParams;
    std::array<GroupLists, 3> mGroupLists;
    std::set<uint32_t> mStreamParams;
};

} // namespace Norvane::WrapperLib
