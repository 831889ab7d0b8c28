// ParameterNotifier: delivers every parameter change to the listeners registered for its id.
//
// The plug-in object owns one notifier. For each processor slot (0 to 2) it keeps an active map
// and a staging map from parameter id to the set of registered `IParamListener`s; ids of other
// slots are ignored by every operation. Listeners registered while a slot's new parameter set is
// being built go to the staging map and receive nothing until `CommitStaging` (slot).
//
//     notifier.AddListener(id, &listener, false);
//     notifier.Notify(id, value, origin);          // listener.ParamChangedNotification(id, value, origin)
//
// `Notify` calls a copy of the id's listener set, so listeners may register or unregister
// listeners during a notification; a listener unregistered during a round is still called in that
// round. A listener destroyed during a round is not called any more.
//
// `Close` makes every listener forget this notifier and empties all maps; afterwards
// `RemoveListener` does nothing until `Reopen`. The destructor closes the notifier, so no listener
// keeps a pointer to a destroyed notifier.
//
// Threading: message thread (or the thread that builds a slot's parameters). No locks: the
// plug-in object moves writes from other threads to the message thread first.
#pragma once

#include "wrapperlib/src/Params/ParamValue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Norvane::WrapperLib {

class IParamListener;

class ParameterNotifier
{
public:
    static constexpr uint32_t kSlotCount = 3;

    ParameterNotifier() = default;
    ~ParameterNotifier();

    ParameterNotifier(const ParameterNotifier&) = delete;
    ParameterNotifier& operator=(const ParameterNotifier&) = delete;

    // A null listener is ignored. The listener records (id -> this notifier) unless it already has
    // a registration for the id, in which case nothing happens; otherwise it joins the id's set in
    // the slot's staging map (`staging`) or active map.
    void AddListener(uint32_t paramId, IParamListener* listener, bool staging);
    // Nothing when closed. Removes the listener from the id's set in the active map, else in the
    // staging map (an emptied set removes the id) and, unless the listener is being destroyed,
    // drops its registration for the id. Found in neither map: the warning
    // "Param <id>:could not find listener to remove " (category "internal").
    void RemoveListener(uint32_t paramId, IParamListener* listener);
    // Calls ParamChangedNotification (id, value, origin) on every listener of the id's active set.
    void Notify(uint32_t paramId, const ParamValue& value, uint32_t origin);
    // Moves every registration of the slot's staging map into its active map.
    void CommitStaging(uint32_t slot);
    // A slot's parameters are rebuilt: every listener of the slot's active map (or staging map)
    // forgets its registrations for the ids of that map, and the map is emptied.
    void ForgetSlot(uint32_t slot, bool staging);
    // Every listener forgets this notifier; all maps are emptied; RemoveListener then does nothing.
    void Close();
    // Clears the closed flag (the plug-in object re-opens its notifier when it initialises).
    void Reopen() { mClosed = false; }

    bool IsClosed() const { return mClosed; }
    bool IsNotifying() const { return mNotifyDepth > 0; }
    // Listeners registered for the id in the slot's active (or staging) map.
    size_t GetListenerCount(uint32_t paramId, bool staging = false) const;
    bool HasListener(uint32_t paramId, const IParamListener* listener, bool staging = false) const;

private:
    using ListenerSet = std::unordered_set<IParamListener*>;
    using ListenerMap = std::unordered_map<uint32_t, ListenerSet>;

    // The slot's active or staging map; null for an id of a slot above 2.
    ListenerMap* FindMap(uint32_t paramId, bool staging);
    const ListenerMap* FindMap(uint32_t paramId, bool staging) const;
    // Removes the listener from the id's set in `map`; false when it was not there.
    static bool EraseFrom(ListenerMap& map, uint32_t paramId, IParamListener* listener);
    bool WasDestroyedDuringNotify(const IParamListener* listener) const;

    std::array<ListenerMap, kSlotCount> mActive;
    std::array<ListenerMap, kSlotCount> mStaging;
    // One copy buffer per nesting level of Notify, kept to avoid allocating on every change; a
    // deque so that a nested level never moves the buffers of the levels below it.
    std::deque<std::vector<IParamListener*>> mRoundBuffers;
    // Listeners destroyed while a round runs; the rounds skip them.
    std::vector<const IParamListener*> mDestroyedDuringNotify;
    uint32_t mNotifyDepth = 0;
    bool mClosed = false;
};

} // namespace Norvane::WrapperLib
