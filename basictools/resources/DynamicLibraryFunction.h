// GetFunction: a named entry point of a run-time loaded library as a std::function of its
// signature.
//
//     auto openPort = Norvane::GetFunction<int(int, void*)>(library, "OpenPort");
//
// The callable holds the entry point's address only; the library must stay loaded while it is
// used. When the library is not loaded or does not export the name, GetFunction throws
// std::runtime_error "Could not locate the function " + name + "\n".
//
// Threading: as DynamicLibrary::GetFunction (any thread, while nobody loads or unloads the
// library). Not for the audio thread (it may allocate).
#pragma once

#include "basictools/resources/Resources.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace Norvane {

template <typename Signature>
std::function<Signature> GetFunction(const DynamicLibrary& library, const std::string& name)
{
    void* address = library.IsLoaded() ? library.GetFunction(name.c_str()) : nullptr;
    if (address == nullptr)
        throw std::runtime_error("Could not locate the function " + name + "\n");
    return std::function<Signature>(reinterpret_cast<Signature*>(address));
}

} // namespace Norvane
