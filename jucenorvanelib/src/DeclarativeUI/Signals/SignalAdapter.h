// SignalAdapter: the adapters that let a signal of any connectable signature drive a slot of any
// connectable signature, built from the argument list of a slot text such as
// "setRange($2, 0.5)".
//
// Each slot argument takes either one of the signal's arguments of exactly the same type ("$1" to
// "$3", passed unchanged: an int feeds only an int, a float never feeds a double) or a constant
// written in the text: a number read like std::stoi / std::stof / std::stod in the C locale
// ("12abc" is 12), or a string between ' or ` quotes. The signal's other arguments are dropped.
//
// SignalAdapter<SlotSig>::ParseAdapterArgs<SignalSig> builds and connects one adapter. Only
// SignalConnector::ConnectWithAdapter calls it, after both names were found; it tokenises the list
// (SignalConnector::TokenizeAdapterArgs), checks the count against the slot's arguments, reads each
// token with ParseAdapterArg and connects a function of the signal's own signature through
// SignalConnector::Connect<SignalSig>, which records it like a direct connection (the key holds the
// bare slot name, so a second list for the same signal and slot is refused while the first lives).
// Failures are one log line in "description" (or Connect's own refusal) and false; nothing is
// connected then.
//
// The adapter's call is allocation-free and lock-free: numbers are copied, strings (the signal's
// and the stored constants) are passed by reference. It may run on whichever thread emits.
// Building runs on the thread that makes the connection.
//
// Every builder (169 pairs) and parser (4 argument types x 13 signal signatures) is instantiated
// once, in SignalAdapter.cpp.
#pragma once

#include "jucenorvanelib/src/DeclarativeUI/Signals/RegistryEntry.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalType.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

class Signals;
class Slots;

template <typename SlotSig>
class SignalAdapter;

template <typename... SlotArgs>
class SignalAdapter<void(SlotArgs...)>
{
public:
    // Builds the adapter for the argument list `argumentText` (a view into the caller's slot text)
    // and connects it; the result of Connect<SignalSig>, or false after a message.
    template <typename SignalSig>
    static bool ParseAdapterArgs(Signals* source, Slots* destination, const RegistryEntry& signalEntry,
                                 const RegistryEntry& slotEntry, std::string_view argumentText);
};

// Reads one token as slot argument `position` (1-based, for messages) of type T (int, float,
// double or std::string) under a signal of signature SignalSig. On success either `source` is the
// referenced signal argument (1 to 3) and `constant` is untouched, or `source` is 0 and `constant`
// holds the value. False after a message in "description" otherwise.
template <typename T, typename SignalSig>
bool ParseAdapterArg(std::string_view token, T& constant, int& source, std::size_t position,
                     const RegistryEntry& signalEntry, const RegistryEntry& slotEntry);

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
