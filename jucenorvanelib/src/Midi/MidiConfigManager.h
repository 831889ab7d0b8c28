// MidiConfigManager: the MIDI configuration manager of a plug-in instance: which MIDI controller
// drives which parameter, MIDI learn and the controller takeover state. The plug-in object derives
// from it (through `IMidiAssignmentManager`); the mapping manager keeps a pointer to it.
//
// It keeps two lists of configurations (`MidiAssignmentConfig`): the user list (the user's own and
// the product's factory configurations) and the fallback list (one controller configuration per
// hardware controller layout). One configuration of each list is current; the manager works on a
// copy of each (the working copy), which an edit marks modified (a factory configuration first
// becomes a user configuration of a free name) and which CommitCurrentMidiConfig writes back.
//
//     manager.SetMIDICCAssigned(paramId, 7, 0, false, false);   // CC 7 on channel 1 drives paramId
//     MidiCCAssignmentInfo info = manager.GetCCAssignment(7, 0, true);
//     float value = current;
//     if (info.mAssigned && manager.ApplyTakeoverMode(0, 7, 0, info.mTakeoverMode, incoming, value))
//         SetParam(info.mParamId, value);
//
// The controller path (GetCCAssignment, ApplyTakeoverMode) combines the current configuration with
// the connected controller's fallback one and converts a controller value through the slot's
// takeover mode; the takeover states are a fixed table of 2 banks x 2080 slots (bank 0: the plug-in
// object's parameter-setting entry point, bank 1: the block set-up of the processing path).
//
// Reading and writing configuration files do nothing yet (they answer false).
//
// Threading: edits, selection and listeners on the message thread. The controller path
// (GetCCAssignment, ApplyTakeoverMode) takes no lock, allocates, logs and throws nothing: it reads a
// table of answers that every edit rebuilds and publishes by an atomic pointer swap (code that edits
// a working copy through GetCurrentMidiConfig calls PublishControllerLookup), and each bank's takeover
// states are written only by that bank's thread; resets from the message thread reach them through
// per-slot generation counts.
#pragma once

#include "jucenorvanelib/src/Midi/MidiAssignmentConfig.h"

#include <array>
#include <atomic>
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Norvane::JuceNorvaneLib {

// Identifies a configuration in a list: a user and a factory configuration may share a name.
struct MidiConfigKey
{
    std::string mName;
    bool mFactory = false;
};

// Takeover state of one controller slot of one bank; status 1: the controller has caught the
// parameter and values pass straight through.
struct TakeoverState
{
    float mLastIncoming = -1.0f;
    float mLastOutput = -1.0f;
    int32_t mStatus = 0;
};

class MidiConfigManager
{
public:
    static constexpr int32_t kControllersPerChannel = MidiAssignmentConfig::kNbControllersPerChannel;
    static constexpr int32_t kChannelCount = MidiAssignmentConfig::kNbChannels;
    static constexpr size_t kControllerStateCount = MidiAssignmentConfig::kNbAssignableControllers; // 2080
    static constexpr int32_t kBankCount = 2;

    // (channel, controller)
    using ControllerAssignment = std::pair<int32_t, int32_t>;

    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnMidiConfigChanged() = 0;
        // A parameter was selected for assignment (sent by the plug-in object).
        virtual void OnParamSelectedForAssignment(int32_t paramId, bool fallback) = 0;
        virtual void OnMIDICCAssignmentChanged(int32_t paramId, int32_t cc, int32_t channel, float min, float max,
                                               bool fallback) = 0;
        virtual void OnMIDICCRangeChanged(int32_t cc, int32_t channel, float min, float max, bool fallback) = 0;
        virtual void OnMIDICCRelativeChanged(int32_t cc, bool fallback) = 0;
        virtual void OnFallbackMidiConfigChanged() = 0;
    };

    struct Settings
    {
        bool mPerControllerConfigs = false;
        bool mConfigLocked = false;
    };

    MidiConfigManager();
    virtual ~MidiConfigManager();
    MidiConfigManager(const MidiConfigManager&) = delete;
    MidiConfigManager& operator=(const MidiConfigManager&) = delete;

    // ----- Files (not read or written yet) -----
    // Marks the manager loaded (and the controller path past its start-up); false: nothing read.
    bool LoadMIDIConfigs(bool both);
    bool SaveMIDIConfigs();
    bool LoadFallbackMIDIConfigs(const std::string& path, bool userFile);
    bool IsLoaded() const { return mLoaded; }

    // ----- Lists -----
    virtual void DeleteMidiConfig(const MidiConfigKey& key);
    virtual void AddOrReplaceMidiConfig(const MidiConfigKey& key, MidiAssignmentConfig& config,
                                        std::vector<MidiAssignmentConfig>& list);
    virtual void AddOrReplaceMidiConfig(const MidiConfigKey& key, MidiAssignmentConfig& config, bool fallback);
    virtual void MergeMidiConfig(const MidiConfigKey& key, MidiAssignmentConfig& config,
                                 std::vector<MidiAssignmentConfig>& list);
    virtual void MergeMidiConfig(const MidiConfigKey& key, MidiAssignmentConfig& config, bool fallback);
    virtual bool MidiConfigExists(const MidiConfigKey& key, const std::vector<MidiAssignmentConfig>& list) const;
    virtual bool MidiConfigExists(const MidiConfigKey& key) const;
    virtual MidiAssignmentConfig& GetMidiConfig(const MidiConfigKey& key, std::vector<MidiAssignmentConfig>& list);
    virtual MidiAssignmentConfig& GetMidiConfig(const MidiConfigKey& key);
    virtual std::vector<std::string> GetMidiConfigNames(bool factory) const;
    virtual size_t GetMidiConfigCount() const { return mConfigs.size(); }
    virtual MidiAssignmentConfig& GetCurrentMidiConfig(bool fallback)
    {
        return fallback ? mCurrentFallbackConfig : mCurrentConfig;
    }
    virtual const std::string& GetCurrentMidiConfigName() const { return mCurrentConfigName; }
    virtual void SetCurrentMidiConfigName(const MidiConfigKey& key);
    virtual void SetCurrentFallbackMidiConfigName(std::string_view name);
    virtual std::string GetCurrentFallbackMidiConfigName() const { return mCurrentFallbackConfigName; }
    virtual bool FallbackMidiConfigExists(std::string_view name) const;
    // Index of the first entry with the key's name and factory flag; -1 when none.
    virtual int32_t FindMidiConfig(const MidiConfigKey& key, const std::vector<MidiAssignmentConfig>& list) const;

    void MarkCurrentMidiConfigModified(bool fallback);
    void CommitCurrentMidiConfig(bool fallback);

    std::vector<MidiAssignmentConfig>& GetConfigs(bool fallback) { return fallback ? mFallbackConfigs : mConfigs; }
    void SetConfigsLoaded(bool loaded);
    int32_t GetGlobalTakeoverMode() const { return mGlobalTakeoverMode.load(std::memory_order_relaxed); }
    void SetGlobalTakeoverMode(int32_t mode);
    // Rebuilds the answers of the controller path from the working copies and publishes them.
    // Every edit of this class calls it; code that edits a working copy through
    // GetCurrentMidiConfig calls it afterwards. Message thread.
    void PublishControllerLookup();
    Settings& GetSettings(size_t index = 0) { (void)index; return mSettings; }

    // Names used by the plug-in object: select a user configuration by name and tell the listeners;
    // with an empty user list the working copy takes the name.
    void SelectMIDIConfig(const std::string& name);
    bool SetMIDICCAssigned(uint32_t paramId, int32_t cc, int32_t channel, bool fallback)
    {
        return SetMIDICCAssigned(static_cast<int32_t>(paramId), cc, channel, fallback, false);
    }

    // ----- Edits of a working copy (fallback: the current fallback configuration) -----
    virtual void SetMIDICCRelative(bool relative, int32_t cc, int32_t channel, bool fallback);
    virtual void SetMIDICCRange(float min, float max, int32_t cc, int32_t channel, bool fallback);
    virtual bool SetMIDICCEditable(bool editable, int32_t cc, int32_t channel, bool fallback);
    virtual void SetRPNEditable(bool editable, int32_t number, int32_t channel, bool nrpn, bool fallback);
    virtual void SetMIDICCNonExclusive(bool nonExclusive, int32_t cc, int32_t channel, bool fallback);
    virtual void SetRPNNonExclusive(bool nonExclusive, int32_t number, int32_t channel, bool nrpn, bool fallback);
    // Assigns (cc, channel) to the parameter; cc -1 removes the parameter's exclusive assignments.
    // False when there is nothing to remove or the slot is outside 0-129 x 0-15 (nothing changes).
    virtual bool SetMIDICCAssigned(int32_t paramId, int32_t cc, int32_t channel, bool fallback, bool notifyHost);
    // The takeover mode of one controller slot of the current configuration.
    void SetControlTakeoverMode(int32_t control, int32_t channel, int32_t mode);

    // ----- Lookups -----
    static int32_t Key(int32_t controller, int32_t channel) { return controller + channel * kControllersPerChannel; }
    // The controller slots of the parameter in the working copy, as (cc, channel), in assignment
    // order; with onlyNonExclusive only the non-exclusive ones.
    std::vector<std::pair<int32_t, int32_t>> GetControllersForParam(int32_t paramId, bool fallback,
                                                                    bool onlyNonExclusive) const;
    // The (channel, controller) pairs assigned to the parameter in the current configuration.
    virtual std::vector<ControllerAssignment> GetControllersForParam(uint32_t paramId) const;
    bool HasAssignment(int32_t controller, int32_t channel) const;
    // The parameter the current configuration assigns, 0xFFFFFFFF when none.
    uint32_t GetAssignedParamId(int32_t controller, int32_t channel) const;
    float GetAssignmentMinimum(int32_t controller, int32_t channel) const;
    float GetAssignmentMaximum(int32_t controller, int32_t channel) const;

    // ----- Controller path (no lock, no allocation) -----
    // The assignment of a slot: the current configuration, else (useFallback) the current fallback
    // one. A slot outside the table answers not assigned.
    MidiCCAssignmentInfo GetCCAssignment(int32_t cc, int32_t channel, bool useFallback) const;
    // Converts a controller value (incoming, 0..1) through the takeover mode; value holds the
    // parameter's current value on entry and the value to set on exit. True: set it.
    bool ApplyTakeoverMode(int32_t bank, int32_t cc, int32_t channel, int32_t mode, float incoming, float& value);
    void ResetTakeoverState(int32_t cc, int32_t channel);
    void ResetAllTakeoverStates();
    // The state a bank's next controller value of the slot meets (a pending reset counts).
    TakeoverState GetTakeoverState(int32_t bank, int32_t cc, int32_t channel) const;

    // ----- Controller layouts -----
    // Selects the controller's default user configuration, else its family's factory one, then
    // tells the listeners.
    void SelectMidiConfigForController(const std::string& controllerName);
    // Index of the layout in MidiControllerNameTable; 0 (logged when not empty) for an unknown name.
    static int32_t GetMidiControllerIndex(const std::string& name);
    // The first family of MidiConfigFamilyTable whose name occurs in the controller's name; 0 when none.
    static int32_t GetMidiControllerFamily(const std::string& name);

    // ----- Learn -----
    bool IsLearnMode() const { return mLearnMode; }
    void SetLearnMode(bool on) { mLearnMode = on; }

    // ----- Listeners -----
    void AddListener(IListener* listener);
    void RemoveListener(IListener* listener);
    void NotifySelection(uint32_t paramId, bool flag);
    virtual void NotifyMidiConfigChanged();
    virtual void NotifyMIDICCAssignmentChanged(int32_t paramId, int32_t cc, int32_t channel, float min, float max,
                                               bool fallback);

    // Per controller layout, the user configuration to select for it ("" for none).
    std::array<std::string, 16> mControllerDefaultConfigs;
    MidiConfigKey mDefaultConfig;

private:
    template <typename Call>
    void ForEachListener(Call call);

    MidiAssignmentConfig mEmptyConfig;
    std::string mCurrentConfigName;
    std::vector<MidiAssignmentConfig> mConfigs;
    MidiAssignmentConfig mCurrentConfig;
    MidiAssignmentConfig mCurrentFallbackConfig;
    std::string mCurrentFallbackConfigName;
    std::vector<MidiAssignmentConfig> mFallbackConfigs;
    bool mConfigsLoaded = false;
    std::atomic<int32_t> mGlobalTakeoverMode{0};

    // The controller path's answers, [useFallback][slot], rebuilt on the message thread after each
    // edit and swapped in whole; a replaced table is freed once no reader is inside GetCCAssignment.
    struct ControllerLookup
    {
        std::array<std::array<MidiCCAssignmentInfo, kControllerStateCount>, 2> mAnswers;
    };
    MidiCCAssignmentInfo ComputeCCAssignment(int32_t cc, int32_t channel, bool useFallback) const;
    std::atomic<const ControllerLookup*> mPublishedLookup{nullptr};
    mutable std::atomic<int32_t> mLookupReaders{0};
    std::vector<std::unique_ptr<const ControllerLookup>> mRetiredLookups;

    // A bank's states are written only by its own thread. A reset from the message thread raises the
    // slot's generation (or the generation of all slots); the bank resets its state when it sees it.
    struct BankState
    {
        TakeoverState mState;
        uint32_t mSeenGeneration = 0;
        uint32_t mSeenAllGeneration = 0;
    };
    std::array<std::array<BankState, kControllerStateCount>, kBankCount> mTakeoverStates;
    std::array<std::atomic<uint32_t>, kControllerStateCount> mResetGenerations{};
    std::atomic<uint32_t> mResetAllGeneration{0};
    std::vector<IListener*> mListeners;
    Settings mSettings;
    bool mLoaded = false;
    bool mLearnMode = false;
};

} // namespace Norvane::JuceNorvaneLib
