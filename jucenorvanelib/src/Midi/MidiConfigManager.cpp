#include "jucenorvanelib/src/Midi/MidiConfigManager.h"

#include "jucenorvanelib/src/Midi/MidiControllerNames.h"

#include "basictools/log/CLog.h"

#include <algorithm>
#include <cmath>

namespace Norvane::JuceNorvaneLib {

namespace {

const MidiConfigKey kEmptyConfigKey{"Empty", true};

bool IsSlotInTable(int32_t cc, int32_t channel)
{
    return cc >= 0 && cc < MidiAssignmentConfig::kNbControllersPerChannel && channel >= 0 &&
           channel < MidiAssignmentConfig::kNbChannels;
}

} // namespace

MidiConfigManager::MidiConfigManager()
{
    PublishControllerLookup();
}

MidiConfigManager::~MidiConfigManager()
{
    delete mPublishedLookup.exchange(nullptr);
}

void MidiConfigManager::SetConfigsLoaded(bool loaded)
{
    mConfigsLoaded = loaded;
    PublishControllerLookup();
}

void MidiConfigManager::SetGlobalTakeoverMode(int32_t mode)
{
    mGlobalTakeoverMode.store(mode, std::memory_order_relaxed);
    PublishControllerLookup();
}

void MidiConfigManager::PublishControllerLookup()
{
    auto lookup = std::make_unique<ControllerLookup>();
    for (int32_t channel = 0; channel < kChannelCount; ++channel)
        for (int32_t cc = 0; cc < kControllersPerChannel; ++cc)
            for (size_t useFallback = 0; useFallback < 2; ++useFallback)
                lookup->mAnswers[useFallback][static_cast<size_t>(Key(cc, channel))] =
                    ComputeCCAssignment(cc, channel, useFallback == 1);
    const ControllerLookup* previous = mPublishedLookup.exchange(lookup.release());
    if (previous != nullptr)
        mRetiredLookups.emplace_back(previous);
    // A reader that enters after this sees the new table: the retired ones are free once no reader
    // is inside.
    if (mLookupReaders.load() == 0)
        mRetiredLookups.clear();
}

// ----- Files -----

bool MidiConfigManager::LoadMIDIConfigs(bool /*both*/)
{
    mLoaded = true;
    mConfigsLoaded = true;
    PublishControllerLookup();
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

// ----- Lists -----

int32_t MidiConfigManager::FindMidiConfig(const MidiConfigKey& key, const std::vector<MidiAssignmentConfig>& list) const
{
    for (size_t index = 0; index < list.size(); ++index)
        if (list[index].mName == key.mName && list[index].mFactory == key.mFactory)
            return static_cast<int32_t>(index);
    return -1;
}

void MidiConfigManager::DeleteMidiConfig(const MidiConfigKey& key)
{
    const int32_t index = FindMidiConfig(key, mConfigs);
    if (index != -1)
    {
        mConfigs.erase(mConfigs.begin() + index);
        if (key.mName == mCurrentConfigName)
            SetCurrentMidiConfigName(kEmptyConfigKey);
    }
    if (!key.mFactory)
    {
        const auto found = std::find(mControllerDefaultConfigs.begin(), mControllerDefaultConfigs.end(), key.mName);
        if (found != mControllerDefaultConfigs.end())
            found->clear();
    }
}

void MidiConfigManager::AddOrReplaceMidiConfig(const MidiConfigKey& key, MidiAssignmentConfig& config,
                                               std::vector<MidiAssignmentConfig>& list)
{
    config.mModified = false;
    const int32_t index = FindMidiConfig(key, list);
    if (index != -1)
        list[static_cast<size_t>(index)] = config;
    else
        list.push_back(config);
}

void MidiConfigManager::AddOrReplaceMidiConfig(const MidiConfigKey& key, MidiAssignmentConfig& config, bool fallback)
{
    AddOrReplaceMidiConfig(key, config, GetConfigs(fallback));
}

void MidiConfigManager::MergeMidiConfig(const MidiConfigKey& key, MidiAssignmentConfig& config,
                                        std::vector<MidiAssignmentConfig>& list)
{
    const int32_t index = FindMidiConfig(key, list);
    if (index == -1)
        return;
    config.mModified = false;
    list[static_cast<size_t>(index)].MergeEditable(config);
}

void MidiConfigManager::MergeMidiConfig(const MidiConfigKey& key, MidiAssignmentConfig& config, bool fallback)
{
    MergeMidiConfig(key, config, GetConfigs(fallback));
}

bool MidiConfigManager::MidiConfigExists(const MidiConfigKey& key, const std::vector<MidiAssignmentConfig>& list) const
{
    return FindMidiConfig(key, list) != -1;
}

bool MidiConfigManager::MidiConfigExists(const MidiConfigKey& key) const
{
    return MidiConfigExists(key, mConfigs);
}

MidiAssignmentConfig& MidiConfigManager::GetMidiConfig(const MidiConfigKey& key, std::vector<MidiAssignmentConfig>& list)
{
    const int32_t index = FindMidiConfig(key, list);
    return index != -1 ? list[static_cast<size_t>(index)] : mEmptyConfig;
}

MidiAssignmentConfig& MidiConfigManager::GetMidiConfig(const MidiConfigKey& key)
{
    return GetMidiConfig(key, mConfigs);
}

std::vector<std::string> MidiConfigManager::GetMidiConfigNames(bool factory) const
{
    std::vector<std::string> names;
    for (const MidiAssignmentConfig& config : mConfigs)
        if (config.mFactory == factory)
            names.push_back(config.mName);
    return names;
}

void MidiConfigManager::SetCurrentMidiConfigName(const MidiConfigKey& key)
{
    if (key.mName != mCurrentConfigName)
        ResetAllTakeoverStates();
    mCurrentConfigName = key.mName;
    CLog::Log("midi", CLog::Notice, "SetCurrentMidiConfigName ", key.mName);
    const int32_t index = FindMidiConfig(key, mConfigs);
    if (index != -1)
        mCurrentConfig = mConfigs[static_cast<size_t>(index)];
    else if (!mConfigs.empty())
        mCurrentConfig = mConfigs.front();
    PublishControllerLookup();
}

void MidiConfigManager::SetCurrentFallbackMidiConfigName(std::string_view name)
{
    const bool changed = name != mCurrentFallbackConfigName;
    if (changed)
    {
        ResetAllTakeoverStates();
        const int32_t previous = FindMidiConfig({mCurrentFallbackConfigName, true}, mFallbackConfigs);
        if (previous != -1)
            mFallbackConfigs[static_cast<size_t>(previous)] = mCurrentFallbackConfig;
    }
    CLog::Log("midi", CLog::Notice, "SetCurrentFallbackMidiConfigName ", name);
    const int32_t index = FindMidiConfig({std::string(name), true}, mFallbackConfigs);
    if (index != -1)
    {
        mCurrentFallbackConfigName = std::string(name);
        mCurrentFallbackConfig = mFallbackConfigs[static_cast<size_t>(index)];
    }
    else
    {
        mCurrentFallbackConfigName.clear();
        mCurrentFallbackConfig = mEmptyConfig;
    }
    PublishControllerLookup();
    if (changed)
        ForEachListener([](IListener& listener) { listener.OnFallbackMidiConfigChanged(); });
}

bool MidiConfigManager::FallbackMidiConfigExists(std::string_view name) const
{
    return MidiConfigExists({std::string(name), true}, mFallbackConfigs);
}

void MidiConfigManager::MarkCurrentMidiConfigModified(bool fallback)
{
    if (fallback)
    {
        mCurrentFallbackConfig.mModified = true;
        return;
    }
    if (!mCurrentConfig.mModified && mCurrentConfig.mFactory)
    {
        // A factory configuration is never changed in place: its first edit makes the working copy
        // a user configuration of a free name.
        std::string candidate = mCurrentConfigName;
        if (MidiConfigExists({candidate, false}))
            for (int number = 1; number <= 99; ++number)
            {
                candidate = mCurrentConfigName;
                candidate += '_';
                candidate += std::to_string(number);
                if (!MidiConfigExists({candidate, false}))
                    break;
            }
        mCurrentConfig.SetName(candidate);
        mCurrentConfigName = mCurrentConfig.mName;
        mCurrentConfig.mFactory = false;
    }
    mCurrentConfig.mModified = true;
}

void MidiConfigManager::CommitCurrentMidiConfig(bool fallback)
{
    MidiAssignmentConfig& working = GetCurrentMidiConfig(fallback);
    if (!working.mModified)
        return;
    working.mModified = false;
    std::vector<MidiAssignmentConfig>& list = GetConfigs(fallback);
    const std::string& name = fallback ? mCurrentFallbackConfigName : mCurrentConfigName;
    const int32_t index = FindMidiConfig({name, fallback}, list);
    if (index != -1)
    {
        list[static_cast<size_t>(index)] = working;
        return;
    }
    list.push_back(working);
    CLog::Log("midi", CLog::Warning, "Cannot find current midi config in list. A new one will be created.");
}

void MidiConfigManager::SelectMIDIConfig(const std::string& name)
{
    SetCurrentMidiConfigName({name, false});
    if (mConfigs.empty())
    {
        mCurrentConfig.SetName(name);
        PublishControllerLookup();
    }
    NotifyMidiConfigChanged();
}

// ----- Edits -----

void MidiConfigManager::SetMIDICCRelative(bool relative, int32_t cc, int32_t channel, bool fallback)
{
    GetCurrentMidiConfig(fallback).SetCCRelative(cc, channel, relative);
    MarkCurrentMidiConfigModified(fallback);
    PublishControllerLookup();
    ForEachListener([&](IListener& listener) { listener.OnMIDICCRelativeChanged(cc, fallback); });
}

void MidiConfigManager::SetMIDICCRange(float min, float max, int32_t cc, int32_t channel, bool fallback)
{
    GetCurrentMidiConfig(fallback).SetCCRange(cc, channel, min, max);
    MarkCurrentMidiConfigModified(fallback);
    PublishControllerLookup();
    ForEachListener([&](IListener& listener) { listener.OnMIDICCRangeChanged(cc, channel, min, max, fallback); });
}

bool MidiConfigManager::SetMIDICCEditable(bool editable, int32_t cc, int32_t channel, bool fallback)
{
    return GetCurrentMidiConfig(fallback).SetCCEditable(cc, channel, editable);
}

void MidiConfigManager::SetRPNEditable(bool editable, int32_t number, int32_t channel, bool nrpn, bool fallback)
{
    GetCurrentMidiConfig(fallback).SetRPNEditable(number, channel, editable, nrpn);
}

void MidiConfigManager::SetMIDICCNonExclusive(bool nonExclusive, int32_t cc, int32_t channel, bool fallback)
{
    GetCurrentMidiConfig(fallback).SetCCNonExclusive(cc, channel, nonExclusive);
}

void MidiConfigManager::SetRPNNonExclusive(bool nonExclusive, int32_t number, int32_t channel, bool nrpn,
                                           bool fallback)
{
    GetCurrentMidiConfig(fallback).SetRPNNonExclusive(number, channel, nonExclusive, nrpn);
}

bool MidiConfigManager::SetMIDICCAssigned(int32_t paramId, int32_t cc, int32_t channel, bool fallback,
                                          bool /*notifyHost*/)
{
    CLog::Log("midi", CLog::Info, "MidiConfigManager::SetMIDICCAssigned [CC ", cc, ",Ch", channel, "]");
    MidiAssignmentConfig& config = GetCurrentMidiConfig(fallback);
    if (cc == -1)
    {
        const std::vector<std::pair<int32_t, int32_t>> slots = GetControllersForParam(paramId, fallback, false);
        if (slots.empty())
            return false;
        for (const auto& [slotCC, slotChannel] : slots)
        {
            if (config.IsCCNonExclusive(slotCC, slotChannel))
                continue;
            config.RemoveCCAssignment(slotCC, slotChannel);
            MarkCurrentMidiConfigModified(fallback);
            ResetTakeoverState(slotCC, slotChannel);
            NotifyMIDICCAssignmentChanged(-1, slotCC, slotChannel, 0.0f, 0.0f, fallback);
        }
        PublishControllerLookup();
        return true;
    }
    if (!IsSlotInTable(cc, channel))
    {
        // Refused before any change: a slot outside the table would reach the fixed takeover table.
        CLog::Log("internal", CLog::Error, "assert fail  => false\nat file : MidiConfigManager.cpp:", __LINE__,
                  "\nSetMIDICCAssigned: controller ", cc, " channel ", channel, " out of range");
        return false;
    }
    config.SetCCAssignment(cc, channel, paramId, false, false);
    config.SetCCRange(cc, channel, 0.0f, 1.0f);
    MarkCurrentMidiConfigModified(fallback);
    ResetTakeoverState(cc, channel);
    PublishControllerLookup();
    NotifyMIDICCAssignmentChanged(paramId, cc, channel, 0.0f, 1.0f, fallback);
    return true;
}

void MidiConfigManager::SetControlTakeoverMode(int32_t control, int32_t channel, int32_t mode)
{
    if (!IsSlotInTable(control, channel))
        return;
    mCurrentConfig.SetCCTakeoverMode(control, channel, mode);
    PublishControllerLookup();
}

// ----- Lookups -----

std::vector<std::pair<int32_t, int32_t>> MidiConfigManager::GetControllersForParam(int32_t paramId, bool fallback,
                                                                                   bool onlyNonExclusive) const
{
    const MidiAssignmentConfig& config = fallback ? mCurrentFallbackConfig : mCurrentConfig;
    std::vector<std::pair<int32_t, int32_t>> slots;
    for (const MidiControllerRef& ref : config.GetParamAssignments(paramId))
        if (ref.mKind == MidiControllerRef::kController &&
            (!onlyNonExclusive || config.IsCCNonExclusive(ref.mNumber, ref.mChannel)))
            slots.emplace_back(ref.mNumber, ref.mChannel);
    return slots;
}

std::vector<MidiConfigManager::ControllerAssignment> MidiConfigManager::GetControllersForParam(uint32_t paramId) const
{
    std::vector<ControllerAssignment> pairs;
    for (const auto& [cc, channel] : GetControllersForParam(static_cast<int32_t>(paramId), false, false))
        pairs.emplace_back(channel, cc);
    return pairs;
}

bool MidiConfigManager::HasAssignment(int32_t controller, int32_t channel) const
{
    return mCurrentConfig.GetCCParamId(controller, channel) != -1;
}

uint32_t MidiConfigManager::GetAssignedParamId(int32_t controller, int32_t channel) const
{
    return static_cast<uint32_t>(mCurrentConfig.GetCCParamId(controller, channel));
}

float MidiConfigManager::GetAssignmentMinimum(int32_t controller, int32_t channel) const
{
    return mCurrentConfig.GetCCMin(controller, channel);
}

float MidiConfigManager::GetAssignmentMaximum(int32_t controller, int32_t channel) const
{
    return mCurrentConfig.GetCCMax(controller, channel);
}

// ----- Controller path -----

MidiCCAssignmentInfo MidiConfigManager::GetCCAssignment(int32_t cc, int32_t channel, bool useFallback) const
{
    if (!IsSlotInTable(cc, channel))
        return {};
    mLookupReaders.fetch_add(1);
    const ControllerLookup* lookup = mPublishedLookup.load();
    const MidiCCAssignmentInfo answer = lookup->mAnswers[useFallback ? 1 : 0][static_cast<size_t>(Key(cc, channel))];
    mLookupReaders.fetch_sub(1);
    return answer;
}

MidiCCAssignmentInfo MidiConfigManager::ComputeCCAssignment(int32_t cc, int32_t channel, bool useFallback) const
{
    auto fromCurrent = [&] {
        MidiCCAssignmentInfo answer = mCurrentConfig.GetCCAssignmentInfo(cc, channel);
        if (answer.mTakeoverMode == kTakeoverNone)
            answer.mTakeoverMode = GetGlobalTakeoverMode();
        return answer;
    };
    if (mConfigsLoaded && mCurrentConfig.GetCCParamId(cc, channel) != -1)
        return fromCurrent();
    if (!useFallback)
        return fromCurrent();

    MidiCCAssignmentInfo answer = mCurrentFallbackConfig.GetCCAssignmentInfo(cc, channel);
    const std::string& fallbackName = mCurrentFallbackConfig.mName;
    if (answer.mAssigned)
    {
        if (fallbackName.empty())
            return fromCurrent();
        const bool genericLayout = fallbackName == "Default" || fallbackName == "Generic 9 Knobs + 9 Faders";
        if (!genericLayout || mCurrentConfig.mName.empty())
        {
            if (answer.mIgnore)
                answer.mAssigned = false;
            return answer;
        }
    }
    // A generic controller layout answers for a named configuration only when it is read-only.
    if (!fallbackName.empty() && mCurrentFallbackConfig.mReadOnly)
        return answer;
    return fromCurrent();
}

bool MidiConfigManager::ApplyTakeoverMode(int32_t bank, int32_t cc, int32_t channel, int32_t mode, float incoming,
                                          float& value)
{
    if (bank < 0 || bank >= kBankCount || !IsSlotInTable(cc, channel))
        return false;
    if (mode == kTakeoverGlobal)
        mode = GetGlobalTakeoverMode();
    if (mode == kTakeoverLegacyRelative)
    {
        // The controller's position is read as a signed step around 64.
        const int32_t m = std::clamp(static_cast<int32_t>(std::trunc(incoming * 128.0f)), 0, 127);
        if (m < 64)
            value = static_cast<float>(m + 64) / 127.0f;
        else if (m == 64)
            value = 64.0f / 127.0f;
        else
            value = static_cast<float>(128 - m) / 127.0f;
        return true;
    }

    const auto slot = static_cast<size_t>(Key(cc, channel));
    BankState& bankState = mTakeoverStates[static_cast<size_t>(bank)][slot];
    const uint32_t generation = mResetGenerations[slot].load(std::memory_order_acquire);
    const uint32_t allGeneration = mResetAllGeneration.load(std::memory_order_acquire);
    if (generation != bankState.mSeenGeneration || allGeneration != bankState.mSeenAllGeneration)
    {
        bankState = BankState{TakeoverState{}, generation, allGeneration};
    }
    TakeoverState& state = bankState.mState;
    const float p = value;
    // Exact comparison on purpose: any change of the parameter elsewhere makes the controller wait.
    if (state.mStatus == 1 && state.mLastOutput != p)
        state = TakeoverState{};

    constexpr float kCatchDistance = 1.0f / 128.0f;
    float output = p;
    bool apply = false;
    if (mode == kTakeoverNone || mode == kTakeoverKnob || state.mStatus == 1)
    {
        output = incoming;
        apply = true;
    }
    else if (std::fabs(incoming - p) <= kCatchDistance)
    {
        state.mStatus = 1;
        output = incoming;
        apply = true;
    }
    else if (incoming == state.mLastIncoming)
    {
        apply = false;
    }
    else if (mode == kTakeoverHook)
    {
        if (state.mLastIncoming >= 0.0f && (state.mLastIncoming - p) * (incoming - p) <= 0.0f)
        {
            state.mStatus = 1;
            output = incoming;
            apply = true;
        }
    }
    else if (mode == kTakeoverScale)
    {
        if (state.mLastIncoming >= 0.0f)
        {
            const float d = incoming - state.mLastIncoming;
            const float paramRoom = d > 0.0f ? 1.0f - p : p;
            const float controllerRoom = d > 0.0f ? 1.0f - incoming : incoming;
            float step = 0.0f;
            if (controllerRoom != 0.0f)
            {
                if (paramRoom > controllerRoom)
                    step = std::copysign(std::max(std::fabs(d) * paramRoom / controllerRoom, 1.0f / 64.0f),
                                         d >= 0.0f ? 1.0f : -1.0f);
                else
                    step = paramRoom / controllerRoom * d * 0.8f;
            }
            output = std::clamp(p + step, 0.0f, 1.0f);
            apply = true;
            if ((incoming - output) * (incoming - p) <= 0.0f)
            {
                state.mStatus = 1;
                output = incoming;
            }
        }
    }
    state.mLastOutput = apply ? output : p;
    state.mLastIncoming = incoming;
    if (apply)
        value = output;
    return apply;
}

void MidiConfigManager::ResetTakeoverState(int32_t cc, int32_t channel)
{
    if (IsSlotInTable(cc, channel))
        mResetGenerations[static_cast<size_t>(Key(cc, channel))].fetch_add(1, std::memory_order_release);
}

void MidiConfigManager::ResetAllTakeoverStates()
{
    mResetAllGeneration.fetch_add(1, std::memory_order_release);
}

TakeoverState MidiConfigManager::GetTakeoverState(int32_t bank, int32_t cc, int32_t channel) const
{
    if (bank < 0 || bank >= kBankCount || !IsSlotInTable(cc, channel))
        return {};
    const auto slot = static_cast<size_t>(Key(cc, channel));
    const BankState& bankState = mTakeoverStates[static_cast<size_t>(bank)][slot];
    if (mResetGenerations[slot].load(std::memory_order_acquire) != bankState.mSeenGeneration ||
        mResetAllGeneration.load(std::memory_order_acquire) != bankState.mSeenAllGeneration)
        return {};
    return bankState.mState;
}

// ----- Controller layouts -----

void MidiConfigManager::SelectMidiConfigForController(const std::string& controllerName)
{
    const int32_t family = GetMidiControllerFamily(controllerName);
    const int32_t index = GetMidiControllerIndex(controllerName);
    const std::string& userDefault = mControllerDefaultConfigs[static_cast<size_t>(index)];
    if (!userDefault.empty())
        SetCurrentMidiConfigName({userDefault, false});
    else
        SetCurrentMidiConfigName({std::string(MidiConfigFamilyTable[static_cast<size_t>(family)]), true});
    NotifyMidiConfigChanged();
}

int32_t MidiConfigManager::GetMidiControllerIndex(const std::string& name)
{
    const auto found = std::find(MidiControllerNameTable.begin(), MidiControllerNameTable.end(), name);
    if (found != MidiControllerNameTable.end())
        return static_cast<int32_t>(found - MidiControllerNameTable.begin());
    if (!name.empty())
        CLog::Log("midi", CLog::Error, "Unknown midi controller name required ", name);
    return 0;
}

int32_t MidiConfigManager::GetMidiControllerFamily(const std::string& name)
{
    for (size_t index = 0; index < MidiConfigFamilyTable.size(); ++index)
        if (name.find(MidiConfigFamilyTable[index]) != std::string::npos)
            return static_cast<int32_t>(index);
    return 0;
}

// ----- Listeners -----

template <typename Call>
void MidiConfigManager::ForEachListener(Call call)
{
    // Over a copy: a listener may remove itself while it is told.
    for (IListener* listener : std::vector<IListener*>(mListeners))
        call(*listener);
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
    ForEachListener([&](IListener& listener) { listener.OnParamSelectedForAssignment(static_cast<int32_t>(paramId), flag); });
}

void MidiConfigManager::NotifyMidiConfigChanged()
{
    ForEachListener([](IListener& listener) { listener.OnMidiConfigChanged(); });
}

void MidiConfigManager::NotifyMIDICCAssignmentChanged(int32_t paramId, int32_t cc, int32_t channel, float min,
                                                      float max, bool fallback)
{
    ForEachListener(
        [&](IListener& listener) { listener.OnMIDICCAssignmentChanged(paramId, cc, channel, min, max, fallback); });
}

} // namespace Norvane::JuceNorvaneLib
