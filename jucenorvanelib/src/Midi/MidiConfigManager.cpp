#include "jucenorvanelib/src/Midi/MidiConfigManager.h"

#include "basictools/log/CLog.h"

#include <algorithm>
#include <cmath>

namespace Norvane::JuceNorvaneLib {

namespace {

uint8_t ToStoredRange(float value)
{
    // value x 127, rounded half away from zero, kept to 0..127.
    return static_cast<uint8_t>(std::clamp(std::round(value * 127.0f), 0.0f, 127.0f));
}

} // namespace

MidiConfigManager::MidiConfigManager()
{
    ResetControllerStates();
}

bool MidiConfigManager::LoadMIDIConfigs(bool /*both*/)
{
    mLoaded = true;
    return false;
}

bool MidiConfigManager::SaveMIDIConfigs()
{
    return false;
}

bool MidiConfigManager::LoadFallbackMIDIConfigs(const std::string& /*path*/, bool /*userFile*/)
{
    return false;
}

void MidiConfigManager::SelectMIDIConfig(const std::string& name)
{
    if (name != mPluginConfig.mName)
    {
        ResetControllerStates();
        mPluginConfig = GetControllerConfig(name);
        mPluginConfig.mName = name;
    }
    NotifyConfigChanged();
}

void MidiConfigManager::DeleteMIDIConfig(const std::string& name)
{
    std::erase_if(mStoredConfigs, [&](const MidiConfig& config) { return config.mName == name; });
    if (mPluginConfig.mName == name)
        SelectMIDIConfig("");
}

MidiConfig MidiConfigManager::GetControllerConfig(const std::string& name) const
{
    for (const MidiConfig& config : mStoredConfigs)
        if (config.mName == name)
            return config;
    return {};
}

void MidiConfigManager::MarkModified(bool hardware)
{
    if (hardware)
    {
        mHardwareConfig.mModified = true;
        return;
    }
    if (!mPluginConfig.mModified && mPluginConfig.mRenameOnChange)
    {
        auto taken = [&](const std::string& candidate) {
            return std::any_of(mStoredConfigs.begin(), mStoredConfigs.end(),
                               [&](const MidiConfig& config) { return config.mName == candidate; });
        };
        if (taken(mPluginConfig.mName))
            for (int number = 1; number <= 99; ++number)
            {
                std::string candidate = mPluginConfig.mName + "_" + std::to_string(number);
                if (candidate.size() > 127)
                    candidate.erase(0, candidate.size() - 127);
                if (!taken(candidate))
                {
                    mPluginConfig.mName = candidate;
                    break;
                }
            }
        mPluginConfig.mRenameOnChange = false;
    }
    mPluginConfig.mModified = true;
}

std::optional<MidiAssignment> MidiConfigManager::GetCCAssignment(int32_t controller, int32_t channel,
                                                                 bool withFallback) const
{
    const int32_t key = Key(controller, channel);
    for (const MidiConfig* config : {&mPluginConfig, withFallback ? &mFallbackConfig : nullptr})
    {
        if (config == nullptr)
            continue;
        const auto found = config->mTables[0].find(key);
        if (found != config->mTables[0].end() && found->second.mValid)
            return found->second;
    }
    return std::nullopt;
}

bool MidiConfigManager::HasAssignment(int32_t controller, int32_t channel) const
{
    return GetCCAssignment(controller, channel, false).has_value();
}

uint32_t MidiConfigManager::GetAssignedParamId(int32_t controller, int32_t channel) const
{
    const std::optional<MidiAssignment> assignment = GetCCAssignment(controller, channel, false);
    return assignment ? assignment->mParamId : 0xFFFFFFFFu;
}

float MidiConfigManager::GetAssignmentMinimum(int32_t controller, int32_t channel) const
{
    const std::optional<MidiAssignment> assignment = GetCCAssignment(controller, channel, false);
    return assignment ? assignment->mMinimum / 127.0f : 0.0f;
}

float MidiConfigManager::GetAssignmentMaximum(int32_t controller, int32_t channel) const
{
    const std::optional<MidiAssignment> assignment = GetCCAssignment(controller, channel, false);
    return assignment ? assignment->mMaximum / 127.0f : 1.0f;
}

std::vector<MidiConfigManager::ControllerAssignment> MidiConfigManager::GetControllersForParam(uint32_t paramId) const
{
    std::vector<ControllerAssignment> pairs;
    for (const auto& [key, assignment] : mPluginConfig.mTables[0])
        if (assignment.mValid && assignment.mParamId == paramId)
            pairs.emplace_back(key / kControllersPerChannel, key % kControllersPerChannel);
    return pairs;
}

bool MidiConfigManager::SetMIDICCAssigned(uint32_t paramId, int32_t controller, int32_t channel, bool hardware)
{
    CLog::Log("midi", CLog::Info, "MidiConfigManager::SetMIDICCAssigned [CC ", controller, ",Ch", channel, "]");
    auto& table = GetCurrentMIDIConfig(hardware).mTables[0];
    bool changed = false;
    if (controller == -1 && channel == -1)
    {
        changed = std::erase_if(table, [&](const auto& entry) { return entry.second.mParamId == paramId; }) > 0;
    }
    else if (controller >= 0 && controller < kControllersPerChannel && channel >= 0 && channel < kChannelCount)
    {
        MidiAssignment& assignment = table[Key(controller, channel)];
        changed = !assignment.mValid || assignment.mParamId != paramId;
        assignment.mParamId = paramId;
        assignment.mValid = true;
    }
    if (changed)
    {
        MarkModified(hardware);
        NotifyAssignmentChanged(paramId, controller, channel);
    }
    return changed;
}

MidiAssignment* MidiConfigManager::FindAssignment(int32_t controller, int32_t channel)
{
    auto& table = mPluginConfig.mTables[0];
    const auto found = table.find(Key(controller, channel));
    return found != table.end() && found->second.mValid ? &found->second : nullptr;
}

void MidiConfigManager::SetAssignmentOption(int32_t controller, int32_t channel, uint8_t option)
{
    if (MidiAssignment* assignment = FindAssignment(controller, channel))
        assignment->mOption = option;
}

void MidiConfigManager::SetAssignmentRange(int32_t controller, int32_t channel, float minimum, float maximum)
{
    if (MidiAssignment* assignment = FindAssignment(controller, channel))
    {
        assignment->mMinimum = ToStoredRange(minimum);
        assignment->mMaximum = ToStoredRange(maximum);
    }
}

void MidiConfigManager::SetAssignmentMode(int32_t controller, int32_t channel, int32_t mode)
{
    if (MidiAssignment* assignment = FindAssignment(controller, channel))
        assignment->mTakeoverMode = mode;
}

std::pair<bool, float> MidiConfigManager::ApplyTakeoverMode(int32_t /*controller*/, int32_t /*channel*/,
                                                            int32_t /*mode*/, float incoming, float /*current*/)
{
    return {true, incoming};
}

void MidiConfigManager::ResetControllerStates()
{
    for (auto& table : mControllerStates)
        table.fill(MidiControllerState{});
}

void MidiConfigManager::AddListener(IListener* listener)
{
    if (listener != nullptr && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void MidiConfigManager::RemoveListener(IListener* listener)
{
    std::erase(mListeners, listener);
}

void MidiConfigManager::NotifySelection(uint32_t paramId, bool flag)
{
    for (IListener* listener : std::vector<IListener*>(mListeners))
        listener->OnMidiAssignmentSelection(paramId, flag);
}

void MidiConfigManager::NotifyConfigChanged()
{
    for (IListener* listener : std::vector<IListener*>(mListeners))
        listener->OnMidiConfigChanged();
}

void MidiConfigManager::NotifyAssignmentChanged(uint32_t paramId, int32_t controller, int32_t channel)
{
    for (IListener* listener : std::vector<IListener*>(mListeners))
        listener->OnMidiAssignmentChanged(paramId, controller, channel);
}

} // namespace Norvane::JuceNorvaneLib
