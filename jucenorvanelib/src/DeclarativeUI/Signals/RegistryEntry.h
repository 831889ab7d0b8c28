// RegistryEntry: one named entry of a signal or slot registry (Signals, Slots), and the hash that
// keys the registries' maps by name.
//
// `value` holds, for a signal, a plain `boost::signals2::signal<Sig>*` that the entry does not own;
// for a slot, the entry's own `std::function<Sig>`. `Sig` always matches `type`. Lookups hand out
// copies: copying an entry copies the name and the type and clones the value (the same signal
// pointer, a further copy of the slot function).
//
// RegistryNameHash is the 64-bit FNV-1a hash of the name's bytes. It is transparent, so a registry
// map keyed by std::string is searched with a caller's std::string_view or std::string without
// building a key: a lookup copies nothing.
#pragma once

#include "basictools/stlutils/Fnv1aHash.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalType.h"

#include <boost/any.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

struct RegistryEntry
{
    std::string name;
    SignalType type = e_void_void;
    boost::any value;
};

using RegistryNameHash = stlutils::NameHash;

// Names compare byte for byte (case matters; the empty name is an ordinary key).
using RegistryEntryMap = std::unordered_map<std::string, RegistryEntry, RegistryNameHash, std::equal_to<>>;

// Buckets of a new registry map; it grows past a load factor of 1.0 (the standard maximum).
inline constexpr std::size_t kRegistryInitialBuckets = 8;

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
