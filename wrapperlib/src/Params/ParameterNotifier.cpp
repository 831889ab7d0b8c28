#include "wrapperlib/src/Params/ParameterNotifier.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/src/Params/IParamListener.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include <algorithm>

namespace Norvane::WrapperLib {

ParameterNotifier::~ParameterNotifier()
{
    Close();
}

ParameterNotifier::ListenerMap* ParameterNotifier::FindMap(uint32_t paramId, bool staging)
{
    const uint32_t slot = GetSlotOfParamId(paramId);
    if (slot >= kSlotCount)
        return nullptr;
    return staging ? &mStaging[slot] : &mActive[slot];
}

const ParameterNotifier::ListenerMap* ParameterNotifier::FindMap(uint32_t paramId, bool staging) const
{
    return const_cast<ParameterNotifier*>(this)->FindMap(paramId, staging);
}

void ParameterNotifier::AddListener(uint32_t paramId, IParamListener* listener, bool staging)
{
    if (listener == nullptr)
        return;
    ListenerMap* map = FindMap(paramId, staging);
    if (map == nullptr)
        return;
    if (!listener->RecordRegistration(paramId, this))
        return;
    (*map)[paramId].insert(listener);
}

bool ParameterNotifier::EraseFrom(ListenerMap& map, uint32_t paramId, IParamListener* listener)
{
    const auto found = map.find(paramId);
    if (found == map.end() || found->second.erase(listener) == 0)
        return false;
    if (found->second.empty())
        map.erase(found);
    return true;
}

void ParameterNotifier::RemoveListener(uint32_t paramId, IParamListener* listener)
{
    if (mClosed || listener == nullptr)
        return;
    ListenerMap* active = FindMap(paramId, false);
    if (active == nullptr)
        return;

    const bool found = EraseFrom(*active, paramId, listener) || EraseFrom(*FindMap(paramId, true), paramId, listener);
    if (listener->IsBeingDestroyed())
    {
        if (mNotifyDepth > 0)
            mDestroyedDuringNotify.push_back(listener);
    }
    else
    {
        listener->DropRegistration(paramId, this);
    }
    if (!found)
        CLog::Log("internal", CLog::Warning, "Param ", paramId, ":could not find listener to remove ");
}

void ParameterNotifier::Notify(uint32_t paramId, const ParamValue& value, uint32_t origin)
{
    const ListenerMap* map = FindMap(paramId, false);
    if (map == nullptr)
        return;
    const auto found = map->find(paramId);
    if (found == map->end())
        return;

    const size_t level = mNotifyDepth++;
    if (mRoundBuffers.size() <= level)
        mRoundBuffers.emplace_back();
    mRoundBuffers[level].assign(found->second.begin(), found->second.end());

    // The buffer is read by index: nested rounds use their own levels and never touch this one.
    const size_t count = mRoundBuffers[level].size();
    for (size_t i = 0; i < count; ++i)
    {
        IParamListener* listener = mRoundBuffers[level][i];
        if (!WasDestroyedDuringNotify(listener))
            listener->ParamChangedNotification(paramId, value, origin);
    }

    mRoundBuffers[level].clear();
    if (--mNotifyDepth == 0)
        mDestroyedDuringNotify.clear();
}

bool ParameterNotifier::WasDestroyedDuringNotify(const IParamListener* listener) const
{
    return std::find(mDestroyedDuringNotify.begin(), mDestroyedDuringNotify.end(), listener) !=
           mDestroyedDuringNotify.end();
}

void ParameterNotifier::CommitStaging(uint32_t slot)
{
    if (slot >= kSlotCount)
        return;
    for (auto& [paramId, listeners] : mStaging[slot])
        mActive[slot][paramId].insert(listeners.begin(), listeners.end());
    mStaging[slot].clear();
}

void ParameterNotifier::ForgetSlot(uint32_t slot, bool staging)
{
    if (slot >= kSlotCount)
        return;
    ListenerMap& map = staging ? mStaging[slot] : mActive[slot];
    // Only the registrations of this slot's ids are dropped: a listener that also listens to
    // another slot stays registered there, and so is still removed from it when destroyed.
    for (auto& [paramId, listeners] : map)
        for (IParamListener* listener : listeners)
            listener->DropRegistration(paramId, this);
    map.clear();
}

void ParameterNotifier::Close()
{
    for (auto* maps : {&mActive, &mStaging})
        for (ListenerMap& map : *maps)
        {
            for (auto& [paramId, listeners] : map)
                for (IParamListener* listener : listeners)
                    listener->ForgetNotifier(this);
            map.clear();
        }
    mClosed = true;
}

size_t ParameterNotifier::GetListenerCount(uint32_t paramId, bool staging) const
{
    const ListenerMap* map = FindMap(paramId, staging);
    if (map == nullptr)
        return 0;
    const auto found = map->find(paramId);
    return found != map->end() ? found->second.size() : 0;
}

bool ParameterNotifier::HasListener(uint32_t paramId, const IParamListener* listener, bool staging) const
{
    const ListenerMap* map = FindMap(paramId, staging);
    if (map == nullptr)
        return false;
    const auto found = map->find(paramId);
    return found != map->end() && found->second.count(const_cast<IParamListener*>(listener)) != 0;
}

} // namespace Norvane::WrapperLib
