// MidiConfigManager: the MIDI configuration manager of a plug-in instance: the assignments of MIDI
// controllers to parameters, MIDI learn and the controller takeover state. The plug-in object
// derives from it (through `IMidiAssignmentManager`); the mapping manager keeps a pointer to it.
//
// It keeps two in-memory configurations, the plug-in's and the hardware controller's
// (`GetCurrentMIDIConfig(hardware)`), each a name, two assignment tables keyed by
// control number + channel x 130 (controllers 0 to 129 of channels 0 to 15: 128 is channel
// aftertouch, 129 pitch bend) and a modified flag; the learn-mode flag; a settings record; two
// controller-state tables of 2080 entries; and its listeners.
//
//     manager.SetMIDICCAssigned(paramId, 7, 0, false);       // CC 7 on channel 1 drives paramId
//     std::optional<MidiAssignment> a = manager.GetCCAssignment(7, 0, true);
//
// This version keeps everything in memory: loading and saving configuration files do nothing yet
// (they answer false), and the takeover conversion lets every value follow.
//
// Threading: message thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Norvane::JuceNorvaneLib {

// One controller assignment of a configuration.
struct MidiAssignment
{
    uint32_t mParamId = 0xFFFFFFFFu;
    bool mValid = false;
    uint8_t mMinimum = 0;   // range ends stored as value x 127 rounded
    uint8_t mMaximum = 127;
    int32_t mTakeoverMode = 0; // 0..2
    bool mRelative = false;
    bool mSkipWhenUnchanged = false;
    uint8_t mOption = 0;
};

// A named configuration: two assignment tables keyed by control number + channel x 130.
struct MidiConfig
{
    std::string mName;
    std::array<std::map<int32_t, MidiAssignment>, 2> mTables;
    bool mModified = false;
    bool mRenameOnChange = false;
};

// The state that a controller takeover keeps per (controller, channel).
struct MidiControllerState
{
    float mLastValue = -1.0f;
    float mParamValue = -1.0f;
    int32_t mDirection = 0;
};

class MidiConfigManager
{
public:
    static constexpr int32_t kControllersPerChannel = 130;
    static constexpr int32_t kChannelCount = 16;
    static constexpr size_t kControllerStateCount = kControllersPerChannel * kChannelCount; // 2080

    // (channel, controller)
    using ControllerAssignment = std::pair<int32_t, int32_t>;

    class IListener
    {
    public:
        virtual ~IListener() = default;
        // A parameter was selected for assignment (id, flag).
        virtual void OnMidiAssignmentSelection(uint32_t paramId, bool flag) { (void)paramId, (void)flag; }
        virtual void OnMidiConfigChanged() {}
        virtual void OnMidiAssignmentChanged(uint32_t paramId, int32_t controller, int32_t channel)
        {
            (void)paramId, (void)controller, (void)channel;
        }
    };

    struct Settings
    {
        bool mPerControllerConfigs = false;
        bool mConfigLocked = false;
    };

    MidiConfigManager();
    virtual ~MidiConfigManager() = default;

    // ----- Files (in memory only for now) -----
    // Loads the two configuration files; marks the manager loaded. False: nothing was read.
    bool LoadMIDIConfigs(bool both);
    bool SaveMIDIConfigs();
    bool LoadFallbackMIDIConfigs(const std::string& path, bool userFile);
    bool IsLoaded() const { return mLoaded; }

    // ----- Configurations -----
    // Makes the named configuration current; a different name resets the controller-state tables.
    void SelectMIDIConfig(const std::string& name);
    void DeleteMIDIConfig(const std::string& name);
    MidiConfig& GetCurrentMIDIConfig(bool hardware) { return hardware ? mHardwareConfig : mPluginConfig; }
    const MidiConfig& GetCurrentMIDIConfig(bool hardware) const { return hardware ? mHardwareConfig : mPluginConfig; }
    // The stored configuration of a controller, or an empty one.
    MidiConfig GetControllerConfig(const std::string& name) const;
    // Marks the configuration modified; the plug-in one first takes a free name "<name>_<n>" when
    // it is marked to be renamed on change.
    void MarkModified(bool hardware);
    Settings& GetSettings(size_t index = 0) { (void)index; return mSettings; }

    // ----- Assignment lookups -----
    static int32_t Key(int32_t controller, int32_t channel) { return controller + channel * kControllersPerChannel; }
    // From the current configuration, else (withFallback) from the controller's fallback one.
    std::optional<MidiAssignment> GetCCAssignment(int32_t controller, int32_t channel, bool withFallback) const;
    bool HasAssignment(int32_t controller, int32_t channel) const;
    // The assigned parameter id, 0xFFFFFFFF when none.
    uint32_t GetAssignedParamId(int32_t controller, int32_t channel) const;
    // Range ends as 0..1 (0 and 1 when unassigned).
    float GetAssignmentMinimum(int32_t controller, int32_t channel) const;
    float GetAssignmentMaximum(int32_t controller, int32_t channel) const;
    // The (channel, controller) pairs assigned to the parameter in the current configuration.
    virtual std::vector<ControllerAssignment> GetControllersForParam(uint32_t paramId) const;

    // ----- Assignment edits -----
    // Assigns (controller, channel) to the parameter; controller and channel -1 remove the
    // parameter's assignments. True when something changed.
    bool SetMIDICCAssigned(uint32_t paramId, int32_t controller, int32_t channel, bool hardware);
    void SetAssignmentOption(int32_t controller, int32_t channel, uint8_t option);
    void SetAssignmentRange(int32_t controller, int32_t channel, float minimum, float maximum);
    void SetAssignmentMode(int32_t controller, int32_t channel, int32_t mode);

    // ----- Takeover -----
    // {follow, converted value}: every value follows in this version.
    std::pair<bool, float> ApplyTakeoverMode(int32_t controller, int32_t channel, int32_t mode, float incoming,
                                             float current);
    std::array<MidiControllerState, kControllerStateCount>& GetControllerStates(size_t table)
    {
        return mControllerStates[table & 1];
    }
    void ResetControllerStates();

    // ----- Learn -----
    bool IsLearnMode() const { return mLearnMode; }
    void SetLearnMode(bool on) { mLearnMode = on; }

    // ----- Listeners -----
    void AddListener(IListener* listener);
    void RemoveListener(IListener* listener);
    void NotifySelection(uint32_t paramId, bool flag);
    void NotifyConfigChanged();
    void NotifyAssignmentChanged(uint32_t paramId, int32_t controller, int32_t channel);

private:
    MidiAssignment* FindAssignment(int32_t controller, int32_t channel);

    MidiConfig mPluginConfig;
    MidiConfig mHardwareConfig;
    MidiConfig mFallbackConfig;
    std::vector<MidiConfig> mStoredConfigs;
    Settings mSettings;
    std::array<std::array<MidiControllerState, kControllerStateCount>, 2> mControllerStates;
    std::vector<IListener*> mListeners;
    bool mLoaded = false;
    bool mLearnMode = false;
};

} // namespace Norvane::JuceNorvaneLib
