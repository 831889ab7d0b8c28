// Signals: the registry of the named events an object can emit, so that layouts, actions,
// tutorials and the remote console can wire objects together by name.
//
// An owner (component, action, manager) derives from Signals, keeps its
// `boost::signals2::signal<Sig>` objects itself and emits them directly; the registry only maps a
// name to a plain pointer to the signal and never owns it. Entries are registered in the owner's
// constructor, or on demand: when a lookup misses, GetSignal asks the owner's RegisterSignalImpl
// hook to create the signal under exactly that name. Entries are never removed or replaced.
//
// The registry also holds the records of the connections whose source it is (keyed by
// ConnectionKey, filled and erased by SignalConnector). Destroying the registry drops the records
// without disconnecting anything.
//
// Threading: no lock. Registration, lookups, hooks and records belong to the thread that builds
// and drives the editor; one registry is never used from two threads at once.
#pragma once

#include "jucenorvanelib/src/DeclarativeUI/Signals/ConnectionKey.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/RegistryEntry.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <map>
#include <string>
#include <string_view>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

class Signals
{
public:
    using ConnectionMap = std::map<ConnectionKey, boost::signals2::connection>;

    Signals();
    virtual ~Signals();

    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;

    // Stores a pointer to the owner's signal under a name. A name that is already registered keeps
    // its first signal (a warning in "internal"). A null pointer is stored like any other; the
    // connector reports it when something connects to it.
    template <typename Sig>
    void RegisterSignal(std::string_view name, boost::signals2::signal<Sig>* signal)
    {
        Insert(name, SignalTypeOf<Sig>::value, signal);
    }

    // Copies the entry of that name into `out`, creating it through RegisterSignalImpl when it is
    // missing. False (after a warning, `out` unchanged) when there is none.
    bool GetSignal(const std::string& name, RegistryEntry& out);

    // The type of a named signal, found as by GetSignal. Throws Norvane::CException
    // ("this signal is not registered: " + name) when there is none.
    SignalType GetSignalType(const std::string& name);

    // Read-only views: the registered entries (read without calling the hook) and the records of
    // the connections made from this registry.
    const RegistryEntryMap& SignalEntries() const { return mEntries; }
    const ConnectionMap& Connections() const { return mConnections; }

protected:
    // The on-demand creation hook, called only by GetSignal after `name` missed. An owner that knows
    // the name creates and keeps the signal, registers it under exactly `name` and returns true; one
    // that does not passes the name on to its base class. The default knows no name.
    virtual bool RegisterSignalImpl(const std::string& name);

private:
    friend class SignalConnector;

    template <typename Sig>
    void Insert(std::string_view name, SignalType type, boost::signals2::signal<Sig>* signal)
    {
        if (WarnIfRegistered(name))
            return;
        InsertNew(name, type, boost::any(signal));
    }
    bool WarnIfRegistered(std::string_view name) const;
    void InsertNew(std::string_view name, SignalType type, boost::any&& value);

    RegistryEntryMap mEntries;
    ConnectionMap mConnections;
};

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
