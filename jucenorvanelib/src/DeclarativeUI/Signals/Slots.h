// Slots: the registry of the named operations an object offers, so that layouts, actions,
// tutorials and the remote console can wire a signal of another object to them by name.
//
// An owner derives from Slots and registers a `std::function<Sig>` per operation (usually bound
// to itself) in its constructor, or on demand from its RegisterSlotImpl hook, which GetSlot calls
// when a lookup misses. Each entry keeps its own copy of the function; entries are never removed
// or replaced.
//
// Every connection made to one of these slots (SignalConnector) also leaves its handle here, and
// destroying the registry disconnects those still connected, so no signal calls into an object
// that is gone. The source's record of such a connection stays (no longer connected).
//
// Threading: no lock. Registration, lookups and hooks belong to the thread that builds and drives
// the editor; one registry is never used from two threads at once.
#pragma once

#include "jucenorvanelib/src/DeclarativeUI/Signals/RegistryEntry.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

class Slots
{
public:
    Slots();
    virtual ~Slots();

    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;

    // Stores a copy of a slot function under a name. A name that is already registered keeps its
    // first function (a warning in "internal"). An empty function is stored like any other; the
    // connector refuses it when something connects to it.
    template <typename Sig>
    void RegisterSlot(std::string_view name, std::function<Sig> fn)
    {
        Insert(name, SignalTypeOf<Sig>::value, boost::any(std::move(fn)));
    }

    // Copies the entry of that name into `out`, creating it through RegisterSlotImpl when it is
    // missing. False (after a warning, `out` unchanged) when there is none.
    bool GetSlot(const std::string& name, RegistryEntry& out);

    // The type of a named slot, found as by GetSlot. Throws Norvane::CException
    // ("this slot is not registered: " + name) when there is none.
    SignalType GetSlotType(const std::string& name);

    // The registered entries, read without calling the hook.
    const RegistryEntryMap& SlotEntries() const { return mEntries; }

protected:
    // The on-demand creation hook, called only by GetSlot after `name` missed. An owner that knows
    // the name registers a slot under exactly `name` and returns true; one that does not passes the
    // name on to its base class. The default knows no name.
    virtual bool RegisterSlotImpl(const std::string& name);

private:
    friend class SignalConnector;

    void Insert(std::string_view name, SignalType type, boost::any&& value);
    // Keeps the handle of a connection made to one of these slots, dropping handles of connections
    // that are gone.
    void TrackIncoming(const boost::signals2::connection& connection);

    RegistryEntryMap mEntries;
    std::vector<boost::signals2::connection> mIncoming;
};

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
