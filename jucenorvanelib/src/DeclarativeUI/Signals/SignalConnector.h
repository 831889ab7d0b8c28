// SignalConnector: connects a named signal of one object's Signals to a named slot of another
// object's Slots (both may belong to the same object), tests and removes such connections.
//
// The slot is given as a text:
// - a bare name, "setValue": a direct connection; signal and slot must have the same SignalType;
// - a name with an argument list, "setValue($2, 'text', 3)": a connection through an adapter (see
//   SignalAdapter.h) that calls the slot with chosen signal arguments of the very same type, passed
//   unchanged ("$1" to "$3"), and constants written in the text.
// A text that ends in ")" without any "(" is refused; one with "(" that does not end in ")" is
// taken whole as a bare name.
//
// Every connection ends in Connect<Sig>, which records it in the source registry under a
// ConnectionKey (both registries, signal name, bare slot name): a second connection of a live key
// is refused, and Disconnect or IsConnected find the record again. A record whose connection broke
// (signal destroyed, disconnected through the signal library, destination destroyed) stays until
// Disconnect erases it; it still counts for IsConnected and lets a new Connect replace it.
//
// Failures are a false result plus one log line ("description" for faults of the layout text,
// "internal" for consistency problems); nothing is thrown for bad text.
//
// Usage: build it on the stack for one or a few calls; it owns neither registry and the caller
// keeps both alive across every call. Threading: no lock; the thread that builds and drives the
// editor makes, tests and removes connections. Emissions are the signal owner's business.
#pragma once

#include "basictools/log/CLog.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/RegistryEntry.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalType.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/Signals.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/Slots.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

class SignalConnector
{
public:
    SignalConnector(Signals* source, Slots* destination) : mSource(source), mDestination(destination) {}
    virtual ~SignalConnector() = default;

    // ----- Operations by name -----

    // True when a new connection was made.
    bool Connect(const std::string& signalName, const std::string& slotText);
    // True when a recorded connection was found, disconnected and erased. An argument list in
    // `slotText` is ignored: the record is found by the bare slot name.
    bool Disconnect(const std::string& signalName, const std::string& slotText);
    // True when a record exists, whether or not its connection is still connected.
    bool IsConnected(const std::string& signalName, const std::string& slotText);

    // Looks both names up (filling the entries) and requires equal types.
    bool CheckConnection(const std::string& signalName, const std::string& slotName, RegistryEntry& signalEntry,
                         RegistryEntry& slotEntry);
    // The adapter road of Connect. `argumentText` views the caller's text, which outlives the call.
    bool ConnectWithAdapter(const std::string& signalName, const std::string& slotName, std::string_view argumentText);

    // ----- Typed layer -----

    // Calls `callable(SignatureTag<Sig>{})` with the signature of a connectable `type` (0 to 12) and
    // returns its result. Any other value is logged ("This signal type does not exist") and gives
    // false without calling.
    template <typename Callable>
    static bool CallWithSignature(SignalType type, Callable&& callable);

    // Connects `fn` to the signal of `signalEntry` and records the connection under
    // (source, signal name, destination, slot name). False, with a log line, when the signal pointer
    // is null or the key is already connected. Instantiated for the 13 connectable signatures.
    template <typename Sig>
    static bool Connect(Signals* source, Slots* destination, const RegistryEntry& signalEntry,
                        const RegistryEntry& slotEntry, std::function<Sig> fn);

    // The removal step: finds the record of the two entries, disconnects it and erases it. False,
    // with a log line, when there is no record.
    static bool Disconnect(Signals* source, Slots* destination, const RegistryEntry& signalEntry,
                           const RegistryEntry& slotEntry);

    // ----- Adapter argument syntax -----

    // Splits an adapter argument list into tokens (views into `argumentText`), appending them to
    // `tokens`. Only the space separates; ' and ` quote (kept in the token, no escapes); commas
    // separate arguments. False, after a located "Bad argument list: " message naming `slotName`,
    // when the text breaks the grammar; tokens appended before the fault stay.
    static bool TokenizeAdapterArgs(std::string_view argumentText, std::vector<std::string_view>& tokens,
                                    std::string_view slotName);

private:
    Signals* mSource;
    Slots* mDestination;
};

template <typename Callable>
bool SignalConnector::CallWithSignature(SignalType type, Callable&& callable)
{
    switch (type)
    {
        case e_void_void: return callable(SignatureTag<SignatureFor<e_void_void>>{});
        case e_void_int: return callable(SignatureTag<SignatureFor<e_void_int>>{});
        case e_void_int_int: return callable(SignatureTag<SignatureFor<e_void_int_int>>{});
        case e_void_int_int_int: return callable(SignatureTag<SignatureFor<e_void_int_int_int>>{});
        case e_void_int_float: return callable(SignatureTag<SignatureFor<e_void_int_float>>{});
        case e_void_string: return callable(SignatureTag<SignatureFor<e_void_string>>{});
        case e_void_string_string: return callable(SignatureTag<SignatureFor<e_void_string_string>>{});
        case e_void_string_int: return callable(SignatureTag<SignatureFor<e_void_string_int>>{});
        case e_void_string_int_int: return callable(SignatureTag<SignatureFor<e_void_string_int_int>>{});
        case e_void_double: return callable(SignatureTag<SignatureFor<e_void_double>>{});
        case e_void_double_double: return callable(SignatureTag<SignatureFor<e_void_double_double>>{});
        case e_void_double_int: return callable(SignatureTag<SignatureFor<e_void_double_int>>{});
        case e_void_string_double: return callable(SignatureTag<SignatureFor<e_void_string_double>>{});
        default: break;
    }
    NORVANE_LOG_LOC("description", CLog::Error, "This signal type does not exist");
    return false;
}

// Connect<Sig> is defined in SignalConnector.cpp for each connectable signature.
#define NORVANE_DECLARE_CONNECT(Type)                                                                            \
    extern template bool SignalConnector::Connect<SignatureFor<Type>>(                                           \
        Signals*, Slots*, const RegistryEntry&, const RegistryEntry&, std::function<SignatureFor<Type>>);
NORVANE_DECLARE_CONNECT(e_void_void)
NORVANE_DECLARE_CONNECT(e_void_int)
NORVANE_DECLARE_CONNECT(e_void_int_int)
NORVANE_DECLARE_CONNECT(e_void_int_int_int)
NORVANE_DECLARE_CONNECT(e_void_int_float)
NORVANE_DECLARE_CONNECT(e_void_string)
NORVANE_DECLARE_CONNECT(e_void_string_string)
NORVANE_DECLARE_CONNECT(e_void_string_int)
NORVANE_DECLARE_CONNECT(e_void_string_int_int)
NORVANE_DECLARE_CONNECT(e_void_double)
NORVANE_DECLARE_CONNECT(e_void_double_double)
NORVANE_DECLARE_CONNECT(e_void_double_int)
NORVANE_DECLARE_CONNECT(e_void_string_double)
#undef NORVANE_DECLARE_CONNECT

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
