// ParamMappingMgr: lets some parameters (sources: macro knobs, generic mapping entries
// "__Mapped__<n>", hardware knobs "__HW_Mapped__<n>") drive other parameters (destinations). Every
// link lives in ordinary parameters of the instrument (mapping, amount, base, total, minimum,
// maximum and envelope point parameters), so links are saved, undone and automated like values.
//
// The manager groups those parameters into mapping families per slot (MappingModel.h), keeps the
// families in sync with the mapping parameters' values, reads the mapping configuration
// "mapping.pref.xml" (ParamMappingConfig.cpp) and handles the hardware's slot selection.
//
// One manager per plug-in object, which calls, in order:
//
//     ParamMappingMgr mapping(params, midiConfigManager, descriptorProxy);
//     mapping.SetControllerNames(hardwareControllerNames);
//     if (!mapping.Init(&presetManager, instrumentId)) fail;
//     mapping.InitializeSlot(0, instrumentId, {});  mapping.SwapSlotStates(0);   // per slot
//     ...
//     mapping.Uninit();
//
// It writes parameters only through `IParamManager`, with origin 2 for its bookkeeping writes,
// 8 for the companion parameters it derives and 9 for destination values. A destination's value is
// clamp(base + sum of its mappings' contributions, 0, 1) (ParamMappingMgrValues.cpp); mapping edits
// are ParamMappingMgrEdits.cpp, names, titles and selectors ParamMappingMgrDisplay.cpp.
//
// Threading: everything on the message thread, except the engine entry points
// (`ComputeMappedDestinationsForEngine`, `CopyBaseValuesForEngine`, `TestAndClearMappingChanged`),
// which one engine thread may call at any time: they read only the immutable view the message
// thread publishes on every change (ParamMappingMgrEngine.cpp), allocate nothing once their caches
// are warm, take no lock and never throw.
#pragma once

#include "wrapperlib/src/Macros/MappingModel.h"
#include "wrapperlib/src/Macros/ParamMappingInstrumentData.h"
#include "wrapperlib/src/Params/IParamListener.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Norvane::JuceNorvaneLib {
class IPresetManager;
class MidiConfigManager;
class PresetData;
class IUndoSystem;
} // namespace Norvane::JuceNorvaneLib

namespace Norvane::WrapperLib {

class IMacroContentPanel;
class IMappingEditHost;
class IOutputHWManager;
class IParamManager;
class InstrumentParamDesc;
class InstrumentParamDescProxy;
struct ParamDescriptor;

// The slot record that `InitializeSlot` builds from: the instrument whose descriptors the slot's
// parameters were made from (the slot's instrument id when unset).
struct MappingSlotRecord
{
    std::optional<int32_t> mDescriptorInstrumentId;
};

// The engine side's view of parameter values: per slot, the values of the host-visible and of the
// internal parameters by local index (an id with bit 31 reads the internal array). Unset arrays and
// indices outside them read the parameter manager instead.
struct MappingValueSnapshot
{
    std::array<const float*, 3> mVst{};
    std::array<size_t, 3> mVstCount{};
    std::array<const float*, 3> mInternal{};
    std::array<size_t, 3> mInternalCount{};

    // True and the value when the snapshot holds the id.
    bool Read(int32_t id, float& out) const;
};

// The caches of the forward computation; emptied by `Clear` whenever the caller sees the
// mapping-changed flag. Bases the forward computation stores live here too, so it never writes the
// manager's base-value list. The engine entry points also empty the bases when the published view
// changes.
struct MappingEngineCaches
{
    static constexpr size_t kMaxDestinationsPerSource = 108;

    MappingEngineCaches() { mBases.reserve(256); }

    std::unordered_map<int32_t, std::vector<int32_t>> mDestinations;
    std::unordered_map<int32_t, std::vector<MappingTarget>> mTargets;
    std::vector<std::pair<int32_t, float>> mBases;
    uint64_t mViewGeneration = 0;

    void Clear()
    {
        mDestinations.clear();
        mTargets.clear();
        mBases.clear();
    }
};

// The immutable picture of the mapping structure and the base values that the message thread
// publishes for the engine side on every change (ParamMappingMgr::PublishEngineView).
struct MappingEngineView
{
    struct Destination
    {
        std::vector<MappingTarget> mTargets;
        bool mTwoStep = false;
        bool mMappable = false;
    };

    uint64_t mGeneration = 0;
    std::unordered_map<int32_t, std::vector<int32_t>> mSourceDestinations;
    std::unordered_map<int32_t, Destination> mDestinations;
    std::vector<std::pair<int32_t, float>> mBases;
};

// One collected mapping of the working slot (`CollectCurrentMappings`).
struct CollectedMapping
{
    int32_t mSource = -1;
    int32_t mDestination = -1;
    int32_t mSecondDestination = -1;
    int32_t mIndex = 0;
};

// One destination offered to a source's selector.
struct SelectableDestination
{
    int32_t mMappedSlot = 0;
    std::string mName;
    std::string mText;
};

// Options of `LoadCurrentSlot`.
struct SlotLoadOptions
{
    std::optional<uint32_t> mTemporarySlot;
};

class ParamMappingMgr : public IParamListener
{
public:
    static constexpr uint32_t kSlotCount = 3;
    static constexpr size_t kInstrumentCount = ParamMappingInstrumentData::kInstrumentCount;
    static constexpr size_t kMaxTargetsPerDestination = 36;
    // A chain of mappings (a mappable destination driving others) deeper than this can only be a loop.
    static constexpr int kMaxChainDepth = 8;

    ParamMappingMgr(IParamManager& controller, JuceNorvaneLib::MidiConfigManager* midiConfigManager,
                    const InstrumentParamDescProxy& descriptorProxy);
    ~ParamMappingMgr() override;

    // ----- Set-up by the plug-in object -----

    // The hardware controller names that the mapping files may name (before Init).
    void SetControllerNames(std::vector<std::string> names) { mControllerNames = std::move(names); }
    // The instrument's descriptors by instrument id; by default the process-wide descriptor table.
    void SetDescriptorLookup(ParamMappingInstrumentData::DescriptorLookup lookup);
    // The folder holding "mapping.pref.xml"; by default the resources folder.
    void SetResourcesFolder(std::string folder) { mResourcesFolder = std::move(folder); }
    void SetMacroPanel(IMacroContentPanel* panel) { mMacroPanel = panel; }
    IMacroContentPanel* GetMacroPanel() const { return mMacroPanel; }
    void SetOutputHWManager(IOutputHWManager* manager) { mOutputHWManager = manager; }
    void SetUndoSystem(const JuceNorvaneLib::IUndoSystem* undoSystem) { mUndoSystem = undoSystem; }
    // The plug-in object's undo records, gestures and preset notices (null: none of them).
    void SetEditHost(IMappingEditHost* host) { mEditHost = host; }
    // The preset side's busy query (a preset loads or a state is restored); by default the
    // parameter manager's IsLoading.
    void SetBusyLoadingQuery(std::function<bool()> query) { mBusyLoading = std::move(query); }

    // ----- Life cycle -----

    bool Init(JuceNorvaneLib::IPresetManager* presetManager, int32_t instrumentId);
    void Uninit();
    bool IsInitialised() const { return mPresetManager != nullptr; }
    bool InitializeSlot(uint32_t slot, int32_t instrumentId, const MappingSlotRecord& record);
    void SwapSlotStates(uint32_t slot);
    bool ClearSlot(uint32_t slot, bool rebaseMainMacros);

    bool InitMacros(uint32_t slot, int32_t instrumentId, size_t expectedCount, MappingSlotState& state);
    void InitMappableParameters(MappingSlotState& state, uint32_t slot, int32_t instrumentId,
                                const std::vector<MappingFamilyConfig>& families);

    // ----- Mapping file ("mapping.pref.xml") -----

    bool LoadConfig();
    bool LoadMappedParams(const xml_tools::Node* element, const std::string& prefix, int32_t blockIndex);
    bool LoadSlotDestinations(const xml_tools::Node* familyElement, MappingFamilyConfig& family);
    bool LoadInstrumentDestinations(const xml_tools::Node* familyElement, MappingFamilyConfig& family);
    static uint32_t GetInstrumentIdFromNode(const xml_tools::Node* element);

    // ----- Mapping parameter encoding -----

    int32_t GetMappedDestId(int32_t mappingParamId, int32_t slot) const;
    void WriteMappingParam(int32_t mappingParamId, int32_t slot, int32_t destinationId, const std::string& family,
                           std::optional<uint64_t> index = std::nullopt);

    // ----- Lookups (current states; "current" slots mean the working slot) -----

    MappingFamily* FindMacroFamily(MappingSlotState& state, uint32_t n);
    bool GetNthMappedDest(int32_t source, const MappableSource& mappable, int32_t& out, uint64_t n) const;
    bool GetMappingOfParamAt(int32_t source, int32_t& out, uint64_t n) const;
    bool GetMappingOfParam(int32_t source, int32_t& out) const;
    bool GetMappingByName(const std::string& name, int32_t& out, uint64_t n, int32_t slot) const;
    std::vector<int32_t> GetSourcesMappedTo(int32_t destination) const;
    bool GetTotalValueParamOfSource(int32_t source, int32_t& out) const;
    void ListenToDestination(int32_t id);

    // ----- Reserved writers (slot 0, origin 2; nothing when the instrument lacks the parameter) -----

    IMacroContentPanel* SetMapAssignMode(bool on);
    void SetSplitPointMode(bool on);
    void SetCurrentMapAssignTarget(int32_t id);
    void NotifyMacroAssignedParamIdChanged(int32_t id, int32_t flag);
    void SelectSlotFromHardware(uint32_t currentPart, uint32_t index);

    bool HasMappedParam(uint32_t n) const;
    bool HasMacroMappedToInternalParam() const;

    // ----- IParamListener -----
    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override;

    // ----- Operations of the slot loading and value propagation -----
    // Derives the base value of a destination from its new value.
    virtual void UpdateBaseFromDestination(uint32_t origin, uint32_t paramId, float value);
    // Regenerates and reloads the mappings of a slot.
    virtual void LoadCurrentSlot(uint32_t origin, bool resetMacros, bool resetMappings, bool fromPreset, uint32_t slot,
                                 const SlotLoadOptions& options);
    // Makes `part` the current slot after a preset load.
    virtual void SelectPart(uint32_t part);

    // ----- Mapping arithmetic and value propagation (ParamMappingMgrValues.cpp) -----

    float GetMappingContribution(const MappingTarget& target, int32_t destination) const;
    float SumMappingContributions(const std::vector<MappingTarget>& targets, int32_t destination) const;
    // The base of a destination; `value` becomes it when there is none yet.
    float GetOrAddBaseValue(int32_t id, float value);
    void SetBaseValue(int32_t id, float base);
    std::optional<float> FindBaseValue(int32_t id) const;
    void CopyBaseValues(std::vector<std::pair<int32_t, float>>& out) const;
    // The forward computation on the message thread: appends {destination, value} pairs for a
    // source change; writes no parameter.
    void ComputeMappedDestinations(int32_t source, float value, const MappingValueSnapshot* snapshot,
                                   std::vector<std::pair<int32_t, float>>& out, MappingEngineCaches& caches) const;

    // ----- Engine side (one engine thread; real-time safe once `caches` and `out` are warm) -----
    // They read only the published view and the snapshot (every value they need must be in it),
    // never the parameters or the message thread's structures; the results equal the message
    // thread's computation.
    void ComputeMappedDestinationsForEngine(int32_t source, float value, const MappingValueSnapshot& snapshot,
                                            std::vector<std::pair<int32_t, float>>& out,
                                            MappingEngineCaches& caches) const;
    void CopyBaseValuesForEngine(std::vector<std::pair<int32_t, float>>& out) const;
    // Rebuilds and publishes the engine view (message thread; called by every change).
    void PublishEngineView();
    void ApplyBaseValue(uint32_t origin, int32_t destination, float base);
    void PropagateSourceEdit(uint32_t origin, int32_t source, float value);
    void SetSourceAndDestinations(int32_t source, float value);
    void OnMappingAttributeEdited(uint32_t origin, int32_t paramId);
    void FitMacroToCurrentValues(int32_t macro, uint64_t entry);
    bool InsertEnvelopeMidPoint(const MappingEnvelope& envelope, float x, float y);
    void ApplyLinkedValues(int32_t destination);
    void PropagateToDirectSources(const std::vector<MappingTarget>& targets, int32_t destination, float value,
                                  float total);
    void WriteMappingCompanions(const std::vector<MappingTarget>& targets, int32_t destination, float base,
                                float value);
    // Appends the mapping targets of a destination (at most 36; a 37th throws std::length_error).
    int32_t FindMappingEntry(int32_t destination, std::vector<MappingTarget>& out) const;
    bool FindMappingOfSource(int32_t source, uint64_t n, int32_t& mappingParam, MappingTarget& target,
                             std::pair<std::string, uint64_t>& familyRef) const;

    // ----- Mapping and macro edits (ParamMappingMgrEdits.cpp) -----

    void SetMapping(int32_t source, int32_t destination, int32_t n);
    void ResetMappingParams(const MappingTarget& target);
    bool IsMacroParam(int32_t id) const;
    bool IsMappableParam(int32_t id) const;
    int32_t SelectMapAssignTarget(int32_t source);
    int32_t SelectMapAssignTargetByName(const std::string& name);
    void AssignToCurrentMacro(int32_t paramId);
    bool SetMappingByName(const std::string& sourceName, const std::string& destinationName, int32_t n, int32_t depth);
    std::vector<SelectableDestination> GetSelectableDestinations(const std::string& sourceName, bool withPrefix);
    bool GetMacroNumber(int32_t id, int32_t& out) const;
    uint32_t GetCurrentMappingPage(int32_t kind) const;
    int32_t GetCurrentMacroIndex() const;
    void SelectMacro(int32_t index);
    bool IsListenedDestination(int32_t id) const;

    // Whether a preset's stored values hold macro content for a slot: a macro value above 0 or a
    // macro mapping entry other than -1 (keys prefixed "_Slot<k>_" for slots 1 and 2).
    static bool PartHasMacroContent(const JuceNorvaneLib::PresetData& preset, uint32_t slot);
    // Whether a preset's stored values hold hardware mappings for slot 1 or 2 (always false for 0).
    static bool PartHasHardwareMappings(const JuceNorvaneLib::PresetData& preset, uint32_t slot);

    // ----- Display names, titles and selectors (ParamMappingMgrDisplay.cpp) -----

    void GetParamDisplayNameParts(int32_t id, std::string& name, std::string& prefix) const;
    std::string GetMappedParamDisplayName(int32_t id, bool withPrefix) const;
    void RefreshMappedTitles(int32_t source);
    void UpdateSelectorsOfSource(int32_t source, int32_t destination, int32_t index);
    std::vector<CollectedMapping> CollectCurrentMappings() const;
    void RefreshAssignmentDisplays();
    void OnMacroNameChanged(int32_t id);
    void RecordParamSelector(int32_t source, IParamSelector* selector);
    void UnrecordParamSelector(const std::string& sourceName, IParamSelector* selector);

    // ----- State -----

    MappingSlotState& GetCurrentState(uint32_t slot) { return mCurrent[slot]; }
    const MappingSlotState& GetCurrentState(uint32_t slot) const { return mCurrent[slot]; }
    MappingSlotState& GetLoadingState(uint32_t slot) { return mLoading[slot]; }
    const std::vector<MappingFamilyConfig>& GetFamilyConfigs() const { return mFamilyConfigs; }
    const std::array<std::vector<DefaultMacro>, kInstrumentCount>& GetDefaultMacros() const { return mDefaultMacros; }
    const std::array<ParamMappingInstrumentData, kInstrumentCount>& GetInstrumentData() const
    {
        return mInstrumentData;
    }

    uint32_t GetCurrentSlot() const { return mCurrentSlot; }
    uint32_t GetWorkingSlot() const { return mWorkingSlot; }
    void SetWorkingSlot(uint32_t slot) { mWorkingSlot = slot; }
    bool IsMapAssignMode() const { return mMapAssignMode; }
    int32_t GetMapAssignTarget() const { return mMapAssignTarget; }
    void SetMapAssignTarget(int32_t target) { mMapAssignTarget = target; }
    bool IsUserChangedMacro() const { return mUserChangedMacro; }
    void SetUserChangedMacro(bool changed) { mUserChangedMacro = changed; }
    // Read and cleared by the engine side before it computes engine parameters.
    bool TestAndClearMappingChanged() { return mMappingChanged.exchange(false); }
    bool IsMappingChanged() const { return mMappingChanged.load(); }

    // Slot selection flags.
    bool IsHardwareSlotSelectionInProgress() const { return mHardwareSelectionInProgress; }
    bool IsSlotTabChangeIgnored() const { return mSlotTabChangeIgnored; }
    void SetSlotTabChangeIgnored(bool ignored) { mSlotTabChangeIgnored = ignored; }
    bool IsSlotSelectionRunning() const { return mSlotSelectionRunning; }
    void SetSlotSelectionRunning(bool running) { mSlotSelectionRunning = running; }
    bool IsSlotSelectionEnabled() const { return mSlotSelectionEnabled; }
    void SetSlotSelectionEnabled(bool enabled) { mSlotSelectionEnabled = enabled; }
    bool IsSlotSelectionBlocked() const { return mSlotSelectionBlocked; }
    void SetSlotSelectionBlocked(bool blocked) { mSlotSelectionBlocked = blocked; }

    // Declared for the plug-in object and the editor but not yet given any behaviour: they read as
    // never set (false or 0) and their setters and actions do nothing.
    bool IsMacroPageShown() const { return false; }
    bool IsMappingPageShown() const { return false; }
    bool IsHardwarePageShown() const { return false; }
    void SetPageFlags(bool macroPage, bool mappingPage, bool hardwarePage);
    void SwitchTab(uint32_t tab);
    bool IsBuildingGui() const { return false; }
    void SetBuildingGui(bool building);
    void ReapplyPendingMappingEntries();
    int32_t GetPartTransferMode() const { return 0; }
    void SetPartTransferMode(int32_t mode);
    const std::vector<int32_t>& GetPartTransferList() const { return mPartTransferList; }
    bool IsPartSettingsChanged() const { return false; }
    void SetPartSettingsChanged(bool changed);

private:
    struct BaseValue
    {
        int32_t mId;
        float mBase;
    };
    struct FamilyKind
    {
        int32_t mKind;
        int32_t mSlot;
    };

    const InstrumentParamDesc* FindDescriptors(int32_t instrumentId) const;
    // Value helpers: a missing parameter reads 0 and is not written.
    float ValueOf(int32_t id) const;
    void WriteFloat(uint32_t origin, int32_t id, float value);
    const MappableSource* FindSource(int32_t id) const;
    bool IsTwoStep(int32_t id) const;
    int32_t FindIdInSlot(const std::string& name, uint32_t slot) const;
    static int32_t ToParamId(uint32_t slot, uint32_t localIndex);
    float ContributionWith(const MappingTarget& target, bool twoStep) const;
    float DestinationBaseForEngine(int32_t destination, int32_t source, float value,
                                   const std::vector<MappingTarget>& targets, const MappingValueSnapshot* snapshot,
                                   MappingEngineCaches& caches) const;
    void ComputeMappedDestination(int32_t destination, int32_t source, float value,
                                  const MappingValueSnapshot* snapshot, std::vector<std::pair<int32_t, float>>& out,
                                  MappingEngineCaches& caches, int depth) const;
    void ComputeForSource(int32_t source, float value, const MappingValueSnapshot* snapshot,
                          std::vector<std::pair<int32_t, float>>& out, MappingEngineCaches& caches, int depth) const;
    void EngineForSource(const MappingEngineView& view, int32_t source, float value,
                         const MappingValueSnapshot& snapshot, std::vector<std::pair<int32_t, float>>& out,
                         MappingEngineCaches& caches, int depth) const;
    const MappingEngineView* AcquireEngineView() const;
    void ReleaseEngineView() const;
    uint32_t MacroCount(uint32_t slot) const;
    std::optional<uint32_t> ReservedId(size_t optionalIndex) const;
    void WriteReserved(size_t optionalIndex, const ParamValue& value);
    FamilyKind ResolveFamilyKind(const std::string& name, uint32_t slot,
                                 std::unordered_map<std::string, FamilyKind>& cache) const;
    const MappingFamilyConfig* FindFamilyConfig(const std::string& name) const;
    int32_t FindOwnerOfMappingParam(const std::string& name, uint32_t slot, const MappingSlotState& loading) const;
    const MappableSource* FindCompanionSource(const std::string& sourceName, uint32_t slot,
                                              const MappingSlotState& loading, int32_t& sourceId) const;
    uint32_t EffectiveSlot(int32_t mappedSlot) const;
    const MappingSlotState* StateOfSlot(int32_t slot) const;
    void RemoveBaseValue(int32_t id);
    void UnlistenDestination(int32_t id);
    void OnMapControllerTab(const ParamValue& value, uint32_t origin);
    void OnSlotButton(uint32_t button, const ParamValue& value);
    void NotifyBrowserCurrentSlot(uint32_t slot);
    void RefreshMacroPanel();
    void SignalSelectorsForAssignMode();

    // ----- Mapping file helpers -----
    void AppendMacroFamilies();
    void CheckControllerNames() const;

    IParamManager& mController;
    JuceNorvaneLib::IPresetManager* mPresetManager = nullptr;
    JuceNorvaneLib::MidiConfigManager* mMidiConfigManager = nullptr;
    const InstrumentParamDescProxy& mDescriptorProxy;
    std::vector<MappingFamilyConfig> mFamilyConfigs;
    IMacroContentPanel* mMacroPanel = nullptr;
    IOutputHWManager* mOutputHWManager = nullptr;
    const JuceNorvaneLib::IUndoSystem* mUndoSystem = nullptr;
    IMappingEditHost* mEditHost = nullptr;
    std::function<bool()> mBusyLoading;
    ParamMappingInstrumentData::DescriptorLookup mDescriptorLookup;
    std::string mResourcesFolder;
    std::vector<std::string> mControllerNames;

    bool mMapAssignMode = false;
    int32_t mMapAssignTarget = -1;
    uint32_t mCurrentSlot = 0;
    uint32_t mWorkingSlot = 0;
    bool mHardwareSelectionInProgress = false;
    bool mSlotTabChangeIgnored = false;
    bool mSlotSelectionRunning = false;
    bool mSlotSelectionEnabled = false;
    bool mSlotSelectionBlocked = false;
    std::vector<BaseValue> mBaseValues;
    // The published engine view; replaced views wait in mRetiredViews until the engine side's
    // hazard pointer no longer names them.
    std::atomic<MappingEngineView*> mEngineView{nullptr};
    mutable std::atomic<const MappingEngineView*> mEngineHazard{nullptr};
    std::vector<MappingEngineView*> mRetiredViews;
    uint64_t mViewGeneration = 0;
    std::set<int32_t> mFixedMappingParams;
    std::array<MappingSlotState, kSlotCount> mCurrent;
    std::array<MappingSlotState, kSlotCount> mLoading;
    std::array<std::vector<DefaultMacro>, kInstrumentCount> mDefaultMacros;
    std::array<ParamMappingInstrumentData, kInstrumentCount> mInstrumentData;
    int32_t mInstrumentId = 0;
    bool mUserChangedMacro = false;
    std::atomic<bool> mMappingChanged{false};
    bool mChord = false;
    int mPropagationDepth = 0;
    int mDisplayDepth = 0;
    std::vector<uint32_t> mInitListenedIds;
    std::vector<int32_t> mPartTransferList;
};

} // namespace Norvane::WrapperLib
