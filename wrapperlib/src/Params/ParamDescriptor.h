// ParamDescriptor: the static description of one parameter of an instrument: names, unit, default
// and reset values, value mapping and display precisions, discrete values, behaviour flags and the
// binding to a parameter of the sound engine.
//
// The content loader builds one descriptor per "param" element of the instrument's content and
// adds it to the instrument's `InstrumentParamDesc` (InstrumentParamDesc.h), which keeps it for
// the lifetime of the process. Descriptors are plain copyable records; a default-constructed one is
// also the "not found" answer of the lookups (empty name, default value 0.5, flags 0x10003).
//
// Threading: written while the plug-in initialises and when the engine is bound, read afterwards
// from any thread; no locking.
#pragma once

#include "basictools/math/mapping/MappedRange.h"
#include "basictools/stlutils/StlUtils.h"
#include "wrapperlib/src/Params/ItemList.h"
#include "wrapperlib/src/Params/ParamValue.h"

#include <bitset>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Norvane::WrapperLib {

// Bits of `ParamDescriptor::mFlags`, with the content attribute that sets each.
enum class ParamFlag : uint32_t
{
    SavedInState = 0,                    // "savedinstate"
    SavedInPreset = 1,                   // "savedinpreset"
    SavedInPrefFile = 2,                 // "savedinpreffile" (also sets NotSetModified, clears bits 0 and 1)
    NotSetModified = 3,                  // "notsetmodified": a change does not mark the preset modified
    IgnoreOnLoad = 4,                    // "ignoreonload"
    NeverInUndoHistory = 5,              // no attribute sets it
    AudioSampleObject = 6,               // "is_audio_sample_object" (also sets VariableSize)
    AudioSamplePath = 7,                 // "is_audio_sample_path"
    ResetOnLoad = 8,                     // "resetonload"
    VariableSize = 9,                    // "variablesize"
    OptimizeSave = 10,                   // "optimizesave"
    OptimizeLoad = 11,                   // "optimizeload"
    HideOnMono = 12,                     // "hide-on-mono"
    HistoryIgnoreFromUI = 13,            // "historyignorefromUI"
    HistoryIgnoreFromProcessor = 14,     // "historyignorefromprocessor"
    SavedInPresetIfUserChangeMacro = 15, // "savedinpresetifuserchangemacro"
    MidiAssignable = 16,                 // "midiassignable"
    RealtimeMidi = 17,                   // "realtimemidi"
    ParamTransferTarget = 18,            // "param-transfer-target"
};

// The 19 behaviour bits of a descriptor; a new set holds SavedInState, SavedInPreset and
// MidiAssignable (0x10003).
class ParamFlags
{
public:
    static constexpr size_t kCount = 19;
    static constexpr uint32_t kDefaultBits = 0x10003;

    ParamFlags() : mBits(kDefaultBits) {}
    // Throws std::out_of_range when a bit above 18 is set.
    static ParamFlags FromBits(uint32_t bits)
    {
        if ((bits >> kCount) != 0)
            throw std::out_of_range("ParamFlags: bit above 18");
        ParamFlags flags;
        flags.mBits = std::bitset<kCount>(bits);
        return flags;
    }

    bool Has(ParamFlag flag) const { return mBits.test(static_cast<size_t>(flag)); }
    void Set(ParamFlag flag, bool on = true) { mBits.set(static_cast<size_t>(flag), on); }
    void Clear(ParamFlag flag) { mBits.reset(static_cast<size_t>(flag)); }
    uint32_t GetBits() const { return static_cast<uint32_t>(mBits.to_ulong()); }

    bool operator==(const ParamFlags& other) const = default;

private:
    std::bitset<kCount> mBits;
};

// Bits of `ParamDescriptor::mMappingFlags` (mapping roles), with their content attributes.
enum MappingFlag : uint32_t
{
    kMappingFlagMappable = 1u << 0,         // "mappable": a mapping source
    kMappingFlagMapAssignable = 1u << 1,    // "map_assignable" (set when absent)
    kMappingFlagIsMappingParam = 1u << 2,   // "is_mapping_param"
    kMappingFlagAmount = 1u << 3,           // "is_mapping_amount_param"
    kMappingFlagAmountEnv = 1u << 4,        // "is_mapping_amount_env_param"
    kMappingFlagBaseValue = 1u << 5,        // "is_mapping_basevalue_param"
    kMappingFlagTotalValue = 1u << 6,       // "is_mapping_totalvalue_param"
    kMappingFlagMinValue = 1u << 7,         // "is_mapping_minvalue_param"
    kMappingFlagMaxValue = 1u << 8,         // "is_mapping_maxvalue_param"
    kMappingFlagMacroName = 1u << 9,        // "is_macro_name_param"
};

// Values of `ParamDescriptor::mHostFlags`: the host's parameter-info flags plus two of our own.
enum HostFlag : uint32_t
{
    kHostFlagNone = 0,
    kHostFlagCanAutomate = 0x1,
    kHostFlagReadOnly = 0x2,
    kHostFlagProgramChange = 0x8000,
    kHostFlagBypass = 0x10000,
    kHostFlagMidiCCHelper = 0x400,         // "midicc": one of the 2080 MIDI CC helper parameters
    kHostFlagMeterValue = 0x802,           // "ismetervalue": read-only plus 0x800
};

enum class ParamTransmission : uint32_t
{
    Processor = 0,
    PreProcessor = 1,
    SharedByPreAndProcessor = 2,
    NotTransmitted = 3,
};

// One entry of a descriptor's versioned values: what the parameter was in an older version of
// the instrument (its item list, or its mapping).
struct VersionedValueEntry
{
    stlutils::Version mVersion;
    const ItemList* mItemList = nullptr;
    MappingTools::MappedRange mMapping;
};

struct ParamDescriptor
{
    std::string mName;              // "name", unique within the instrument
    std::string mDisplayName;       // "display_name": the host title
    std::string mShortDisplayName;  // "short_display_name"
    std::string mUnit;              // "unit"
    std::string mTextDesc;          // "text_desc"
    std::string mGroupName;         // "group_name"
    std::string mParentGroupName;   // "parent_group_name"
    std::string mMidiPrefixName;    // "midiprefixname"

    uint32_t mMappingFlags = 0;      // MappingFlag bits
    std::string mMappingParamName;   // "mapping_param"
    uint64_t mNbMapping = 1;         // "nb_mapping": more than 1 makes the parameter a macro
    int32_t mMappedSlot = -1;        // "mapped_slot"; -1 = the working slot
    int32_t mMappingIndex = -1;      // "mapping_index"
    std::string mMappableParamName;  // "mappable_param"
    // Global id of the master that this reversed linked parameter stands in for towards the
    // engine (value sent as 1 - v); -1 = none.
    int32_t mInverseParamId = -1;

    bool mHasItemList = false;             // the parameter has discrete (listed) values
    bool mIsMidiControllerParam = false;   // registered as a per-channel MIDI parameter
    float mRpnScaleFactor = 1.0f;          // "rpnscalefactor"
    // The discrete values, owned by the instrument's descriptor set; null reads as an empty list.
    const ItemList* mItemList = nullptr;
    // Older versions' item lists or mappings, strictly ordered by version.
    std::vector<VersionedValueEntry> mVersionedValues;

    ParamValue mDefaultValue{0.5f};
    bool mResetable = false;               // "resetable"
    float mResetValue = 0.5f;              // "resetvalnorm", normalised
    uint32_t mHostFlags = kHostFlagCanAutomate;

    MappingTools::MappedRange mMapping;    // linear over [0, 1], both precisions -1 (automatic)
    int32_t mSingleId = -1;                // "singleid"
    ParamFlags mFlags;

    bool mEngineListener = false;                // "enginelistener"
    bool mCanLoseMessageFromProcessor = false;   // "can-lose-message-from-processor"
    bool mIsStream = false;                      // "stream" present
    int32_t mStreamIndex = -1;                   // "stream" value
    int32_t mProcessorId = -1;                   // index of the engine processor owning the parameter
    std::string mProcessorParamName;             // "processor_paramname"
    int32_t mProcessorParamId = -1;              // engine parameter index, -1 while unbound
    uint32_t mPreProcessorParamId = 0;           // the pre-processor's index of a shared parameter
    bool mHasPreProcessorParamId = false;
    ParamTransmission mTransmission = ParamTransmission::Processor;
    bool mSendToPreproDuringTransition = false;  // "send_to_prepro_during_transition"
    bool mTriggerTransition = false;             // "trigger_transition"
    bool mUpdatePresetChangeFromEngine = false;  // "updatepresetchangefromengine"

    // The number of discrete value names (0 when the parameter has no list).
    size_t GetItemCount() const { return mItemList != nullptr ? mItemList->mNames.size() : 0; }
};

} // namespace Norvane::WrapperLib
