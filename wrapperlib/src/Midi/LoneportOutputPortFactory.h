// LoneportOutputPortFactory: the port factory of the separate single-MIDI-output library, as far
// as the library binding goes: the library handle, GetFunction over it, and the state listener
// that the library's port-state callback reaches.
//
// The ports that the factory opens are registered with the library together with
// LoneportPortStateCallback and the port as its context; the library calls it when a port's
// state changes, and the callback passes the state to the listener of the port's factory.
//
// Threading: loading and binding on the thread that creates the factory; the callback runs on the
// library's thread and only reads the listener, which is set before any port is opened.
#pragma once

#include "basictools/resources/DynamicLibraryFunction.h"
#include "basictools/resources/Resources.h"

#include <functional>
#include <string>

namespace Norvane::WrapperLib {

class LoneportOutputPortFactory
{
public:
    using StateListener = std::function<void(bool)>;

    LoneportOutputPortFactory() = default;
    LoneportOutputPortFactory(const LoneportOutputPortFactory&) = delete;
    LoneportOutputPortFactory& operator=(const LoneportOutputPortFactory&) = delete;

    /// Loads the library into the factory's handle (freeing the one it held).
    bool LoadLibrary(const std::string& path) { return mLibrary.LoadLib(path); }
    const DynamicLibrary& GetLibrary() const { return mLibrary; }

    /// The library's entry point `name`; throws std::runtime_error
    /// "Could not locate the function " + name + "\n" when the library is not loaded or lacks it.
    template <typename Signature>
    std::function<Signature> GetFunction(const std::string& name) const
    {
        return Norvane::GetFunction<Signature>(mLibrary, name);
    }

    void SetStateListener(StateListener listener) { mStateListener = std::move(listener); }
    const StateListener& GetStateListener() const { return mStateListener; }

private:
    DynamicLibrary mLibrary;
    StateListener mStateListener;
};

/// A port the factory opened: the context of the port-state callback.
struct LoneportOutputPort
{
    LoneportOutputPortFactory* mFactory = nullptr;  ///< not owned; outlives the port
    int32_t mIndex = -1;
    int32_t mHandle = -1;
};

/// The port-state callback registered with the library: `context` is the LoneportOutputPort.
/// Nothing happens for a null context, a port without factory or a factory without listener.
void LoneportPortStateCallback(void* context, bool state);

} // namespace Norvane::WrapperLib
