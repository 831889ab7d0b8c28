#include "jucenorvanelib/src/Midi/MidiAssignmentConfig.h"

#include "basictools/log/CLog.h"

#include <algorithm>
#include <stdexcept>

namespace Norvane::JuceNorvaneLib {

namespace {

// value x steps rounded to nearest, halves away from zero, kept within 0..steps.
int32_t ToSteps(float value, int32_t steps)
{
    const float scaled = value * static_cast<float>(steps);
    const auto rounded = static_cast<int32_t>(scaled >= 0.0f ? scaled + 0.5f : scaled - 0.5f);
    return std::clamp(rounded, 0, steps);
}

// A failed condition: logged in "internal" at 'error', thrown when "internal" is enabled at 'except'.
void CheckCondition(bool condition, const char* conditionText, const char* explanation, int line)
{
    if (condition)
        return;
    CLog::Log("internal", CLog::Error, "assert fail  => ", conditionText, "\nat file : MidiAssignmentConfig.cpp:", line,
              "\n", explanation);
    if (CLog::GetInstance()->IsEnabled("internal", CLog::Except))
        throw std::logic_error(conditionText);
}

template <typename Map>
auto* Find(Map& map, int32_t key)
{
    const auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}

const std::vector<MidiControllerRef> kNoAssignments;

} // namespace

void MidiAssignmentConfig::SetName(const std::string& name)
{
    mName = name.substr(0, kMaxNameLength);
}

int32_t MidiAssignmentConfig::MidiAssignmentIndex(int32_t inMidiCC, int32_t channel)
{
    CheckCondition(inMidiCC < kNbControllersPerChannel, "inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel",
                   "out of range CC", __LINE__);
    CheckCondition(channel < kNbChannels, "channel < MidiAssignmentConfig::kNbChannels", "out of range channel",
                   __LINE__);
    const int32_t result = inMidiCC + channel * kNbControllersPerChannel;
    CheckCondition(result >= 0 && result < kNbAssignableControllers,
                   "result >= 0 && result<MidiAssignmentConfig::kNbAssignableControllers",
                   "out of range controller index", __LINE__);
    return result;
}

// ----- Reverse index -----

void MidiAssignmentConfig::AddToIndex(int32_t paramId, const MidiControllerRef& ref)
{
    if (paramId != -1)
        mParamIndex[paramId].push_back(ref);
}

void MidiAssignmentConfig::EraseFromIndex(int32_t paramId, const MidiControllerRef& ref)
{
    const auto found = mParamIndex.find(paramId);
    if (found == mParamIndex.end())
        return;
    std::erase(found->second, ref);
    if (found->second.empty())
        mParamIndex.erase(found);
}

void MidiAssignmentConfig::ChangeParamId(int32_t& entryParamId, int32_t newParamId, const MidiControllerRef& ref)
{
    if (entryParamId == newParamId)
        return;
    EraseFromIndex(entryParamId, ref);
    entryParamId = newParamId;
    AddToIndex(newParamId, ref);
}

const std::vector<MidiControllerRef>& MidiAssignmentConfig::GetParamAssignments(int32_t paramId) const
{
    const auto found = mParamIndex.find(paramId);
    return found != mParamIndex.end() ? found->second : kNoAssignments;
}

void MidiAssignmentConfig::DropExclusiveAssignments(int32_t paramId, const MidiControllerRef& keep)
{
    const auto found = mParamIndex.find(paramId);
    if (found == mParamIndex.end())
        return;
    const std::vector<MidiControllerRef> others = found->second; // removal edits the list
    for (const MidiControllerRef& ref : others)
    {
        if (ref == keep)
            continue;
        if (ref.mKind == MidiControllerRef::kController)
        {
            const MidiCCAssignment* entry = FindCCAssignment(ref.mNumber, ref.mChannel);
            // A locked slot is only ever overwritten by a new assignment of itself: it stays, and
            // stays listed, so that the index keeps every entry that drives a parameter.
            if (entry != nullptr && !entry->mNonExclusive && !entry->mIgnore)
                RemoveCCAssignment(ref.mNumber, ref.mChannel);
        }
        else
        {
            const bool nrpn = ref.mKind == MidiControllerRef::kNRPN;
            if (!IsRPNNonExclusive(ref.mNumber, ref.mChannel, nrpn))
                RemoveRPNAssignment(ref.mNumber, ref.mChannel, nrpn);
        }
    }
}

// ----- Controller slots -----

const MidiCCAssignment* MidiAssignmentConfig::FindCCAssignment(int32_t cc, int32_t channel) const
{
    const auto found = mCCAssignments.find(cc + channel * kNbControllersPerChannel);
    return found != mCCAssignments.end() ? &found->second : nullptr;
}

void MidiAssignmentConfig::SetCCAssignment(int32_t cc, int32_t channel, int32_t paramId, bool ignore,
                                           bool onlyIfChanged)
{
    const int32_t index = MidiAssignmentIndex(cc, channel);
    const MidiControllerRef ref{cc, channel, MidiControllerRef::kController};
    MidiCCAssignment* entry = Find(mCCAssignments, index);
    if (entry != nullptr && entry->mIgnore)
        EraseFromIndex(entry->mParamId, ref);
    else
        RemoveCCAssignment(cc, channel);

    entry = Find(mCCAssignments, index);
    if (entry == nullptr || !entry->mNonExclusive)
        DropExclusiveAssignments(paramId, ref);

    AddToIndex(paramId, ref);
    MidiCCAssignment& slot = mCCAssignments[index];
    slot.mParamId = paramId;
    slot.mRelative = false;
    slot.mMin = 0;
    slot.mMax = 127;
    slot.mIgnore = ignore;
    slot.mOnlyIfChanged = onlyIfChanged;
}

void MidiAssignmentConfig::RemoveCCAssignment(int32_t cc, int32_t channel)
{
    const int32_t index = cc + channel * kNbControllersPerChannel;
    const auto found = mCCAssignments.find(index);
    if (found == mCCAssignments.end() || found->second.mIgnore)
        return;
    const int32_t oldParamId = found->second.mParamId;
    if (found->second.mEditable || found->second.mNonExclusive)
        found->second.mParamId = -1;
    else
        mCCAssignments.erase(found);
    EraseFromIndex(oldParamId, {cc, channel, MidiControllerRef::kController});
}

bool MidiAssignmentConfig::HasCCAssignment(int32_t cc, int32_t channel) const
{
    return FindCCAssignment(cc, channel) != nullptr;
}

int32_t MidiAssignmentConfig::GetCCParamId(int32_t cc, int32_t channel) const
{
    const MidiCCAssignment* entry = FindCCAssignment(cc, channel);
    return entry != nullptr ? entry->mParamId : -1;
}

float MidiAssignmentConfig::GetCCMin(int32_t cc, int32_t channel) const
{
    const MidiCCAssignment* entry = FindCCAssignment(cc, channel);
    return entry != nullptr ? entry->mMin * (1.0f / 127.0f) : 0.0f;
}

float MidiAssignmentConfig::GetCCMax(int32_t cc, int32_t channel) const
{
    const MidiCCAssignment* entry = FindCCAssignment(cc, channel);
    return entry != nullptr ? entry->mMax * (1.0f / 127.0f) : 1.0f;
}

void MidiAssignmentConfig::SetCCRange(int32_t cc, int32_t channel, float min, float max)
{
    if (auto* entry = Find(mCCAssignments, cc + channel * kNbControllersPerChannel))
    {
        entry->mMin = static_cast<uint8_t>(ToSteps(min, 127));
        entry->mMax = static_cast<uint8_t>(ToSteps(max, 127));
    }
}

bool MidiAssignmentConfig::IsCCRelative(int32_t cc, int32_t channel) const
{
    const MidiCCAssignment* entry = FindCCAssignment(cc, channel);
    return entry != nullptr && entry->mRelative;
}

void MidiAssignmentConfig::SetCCRelative(int32_t cc, int32_t channel, bool relative)
{
    if (auto* entry = Find(mCCAssignments, cc + channel * kNbControllersPerChannel))
        entry->mRelative = relative;
}

void MidiAssignmentConfig::SetCCTakeoverMode(int32_t cc, int32_t channel, int32_t mode)
{
    if (auto* entry = Find(mCCAssignments, cc + channel * kNbControllersPerChannel))
        entry->mTakeoverMode = mode;
}

bool MidiAssignmentConfig::IsCCEditable(int32_t cc, int32_t channel) const
{
    const MidiCCAssignment* entry = FindCCAssignment(cc, channel);
    return entry != nullptr && entry->mEditable;
}

bool MidiAssignmentConfig::SetCCEditable(int32_t cc, int32_t channel, bool editable)
{
    auto* entry = Find(mCCAssignments, cc + channel * kNbControllersPerChannel);
    if (entry == nullptr)
        return false;
    entry->mEditable = editable;
    return true;
}

bool MidiAssignmentConfig::IsCCNonExclusive(int32_t cc, int32_t channel) const
{
    const MidiCCAssignment* entry = FindCCAssignment(cc, channel);
    return entry != nullptr && entry->mNonExclusive;
}

void MidiAssignmentConfig::SetCCNonExclusive(int32_t cc, int32_t channel, bool nonExclusive)
{
    if (auto* entry = Find(mCCAssignments, cc + channel * kNbControllersPerChannel))
        entry->mNonExclusive = nonExclusive;
}

MidiCCAssignmentInfo MidiAssignmentConfig::GetCCAssignmentInfo(int32_t cc, int32_t channel) const
{
    const MidiCCAssignment* entry = FindCCAssignment(cc, channel);
    if (entry == nullptr)
        return {};
    return {entry->mParamId,      true,           entry->mMin * (1.0f / 127.0f), entry->mMax * (1.0f / 127.0f),
            entry->mTakeoverMode, entry->mRelative, entry->mIgnore,              entry->mOnlyIfChanged};
}

// ----- RPN and NRPN entries -----

void MidiAssignmentConfig::SetRPNAssignment(int32_t number, int32_t channel, int32_t paramId, bool nrpn)
{
    auto& map = mRPNAssignments[nrpn ? 1 : 0];
    const int32_t key = RPNKey(number, channel);
    const MidiControllerRef ref{number, channel, nrpn ? MidiControllerRef::kNRPN : MidiControllerRef::kRPN};
    RemoveRPNAssignment(number, channel, nrpn);
    const MidiRPNAssignment* kept = Find(map, key);
    if (kept == nullptr || !kept->mNonExclusive)
        DropExclusiveAssignments(paramId, ref);
    AddToIndex(paramId, ref);
    // A new entry covers the whole range; a kept one keeps its range and flags.
    auto [entry, created] = map.try_emplace(key, MidiRPNAssignment{-1, 0, 16383, false, false});
    (void)created;
    entry->second.mParamId = paramId;
}

void MidiAssignmentConfig::RemoveRPNAssignment(int32_t number, int32_t channel, bool nrpn)
{
    auto& map = mRPNAssignments[nrpn ? 1 : 0];
    const auto found = map.find(RPNKey(number, channel));
    if (found == map.end())
        return;
    const int32_t oldParamId = found->second.mParamId;
    if (found->second.mEditable || found->second.mNonExclusive)
        found->second.mParamId = -1;
    else
        map.erase(found);
    EraseFromIndex(oldParamId, {number, channel, nrpn ? MidiControllerRef::kNRPN : MidiControllerRef::kRPN});
}

std::pair<float, float> MidiAssignmentConfig::GetRPNRange(int32_t number, int32_t channel, bool nrpn) const
{
    const auto& map = mRPNAssignments[nrpn ? 1 : 0];
    const auto found = map.find(RPNKey(number, channel));
    if (found == map.end())
        return {0.0f, 1.0f};
    return {found->second.mMin * (1.0f / 16383.0f), found->second.mMax * (1.0f / 16383.0f)};
}

void MidiAssignmentConfig::SetRPNRange(int32_t number, int32_t channel, float min, float max, bool nrpn)
{
    if (auto* entry = Find(mRPNAssignments[nrpn ? 1 : 0], RPNKey(number, channel)))
    {
        entry->mMin = static_cast<uint16_t>(ToSteps(min, 16383));
        entry->mMax = static_cast<uint16_t>(ToSteps(max, 16383));
    }
}

void MidiAssignmentConfig::SetRPNEditable(int32_t number, int32_t channel, bool editable, bool nrpn)
{
    if (auto* entry = Find(mRPNAssignments[nrpn ? 1 : 0], RPNKey(number, channel)))
        entry->mEditable = editable;
}

void MidiAssignmentConfig::SetRPNNonExclusive(int32_t number, int32_t channel, bool nonExclusive, bool nrpn)
{
    if (auto* entry = Find(mRPNAssignments[nrpn ? 1 : 0], RPNKey(number, channel)))
        entry->mNonExclusive = nonExclusive;
}

bool MidiAssignmentConfig::IsRPNNonExclusive(int32_t number, int32_t channel, bool nrpn) const
{
    const auto& map = mRPNAssignments[nrpn ? 1 : 0];
    const auto found = map.find(RPNKey(number, channel));
    return found != map.end() && found->second.mNonExclusive;
}

std::pair<bool, int32_t> MidiAssignmentConfig::GetRPNParamId(int32_t number, int32_t channel) const
{
    const auto found = mRPNAssignments[0].find(RPNKey(number, channel));
    return found != mRPNAssignments[0].end() ? std::make_pair(true, found->second.mParamId) : std::make_pair(false, -1);
}

std::pair<bool, int32_t> MidiAssignmentConfig::GetNRPNParamId(int32_t number, int32_t channel) const
{
    const auto found = mRPNAssignments[1].find(RPNKey(number, channel));
    return found != mRPNAssignments[1].end() ? std::make_pair(true, found->second.mParamId) : std::make_pair(false, -1);
}

// ----- Merge -----

void MidiAssignmentConfig::MergeEditable(const MidiAssignmentConfig& from)
{
    for (auto& [index, entry] : mCCAssignments)
    {
        if (!entry.mEditable)
            continue;
        const int32_t cc = index % kNbControllersPerChannel;
        const int32_t channel = index / kNbControllersPerChannel;
        ChangeParamId(entry.mParamId, from.GetCCParamId(cc, channel), {cc, channel, MidiControllerRef::kController});
        entry.mMin = static_cast<uint8_t>(ToSteps(from.GetCCMin(cc, channel), 127));
        entry.mMax = static_cast<uint8_t>(ToSteps(from.GetCCMax(cc, channel), 127));
        entry.mRelative = from.IsCCRelative(cc, channel);
        const MidiCCAssignment* source = from.FindCCAssignment(cc, channel);
        entry.mIgnore = source != nullptr && source->mIgnore;
    }
    for (const int mapIndex : {1, 0})
    {
        for (auto& [key, entry] : mRPNAssignments[mapIndex])
        {
            if (!entry.mEditable)
                continue;
            const auto source = from.mRPNAssignments[mapIndex].find(key);
            if (source == from.mRPNAssignments[mapIndex].end())
                continue;
            const MidiControllerRef ref{key % kNbRPNNumbers, key / kNbRPNNumbers,
                                        mapIndex == 1 ? MidiControllerRef::kNRPN : MidiControllerRef::kRPN};
            ChangeParamId(entry.mParamId, source->second.mParamId, ref);
            entry.mMin = source->second.mMin;
            entry.mMax = source->second.mMax;
        }
    }
}

} // namespace Norvane::JuceNorvaneLib
