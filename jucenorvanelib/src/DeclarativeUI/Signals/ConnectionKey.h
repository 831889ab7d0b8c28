// ConnectionKey: the key of a connection record (Signals::Connections()): the source registry, the
// signal's name, the destination registry and the slot's bare name (without any adapter argument
// list, so every connection from one signal to one slot of one destination shares one key).
//
// Keys order lexicographically in that order: registries by address, names byte for byte. Code
// that removes connections in bulk copies the keys into an ordered set first.
#pragma once

#include <functional>
#include <string>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

class Signals;
class Slots;

struct ConnectionKey
{
    Signals* source = nullptr;
    std::string signalName;
    Slots* destination = nullptr;
    std::string slotName;

    friend bool operator<(const ConnectionKey& a, const ConnectionKey& b)
    {
        // std::less gives a total order on pointers, which the built-in < does not promise for
        // unrelated objects.
        const std::less<const void*> before;
        if (a.source != b.source)
            return before(a.source, b.source);
        if (const int order = a.signalName.compare(b.signalName); order != 0)
            return order < 0;
        if (a.destination != b.destination)
            return before(a.destination, b.destination);
        return a.slotName.compare(b.slotName) < 0;
    }

    friend bool operator==(const ConnectionKey& a, const ConnectionKey& b) = default;
};

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
