#pragma once
// The failures of kestrel-render and their exit codes.
//
//   2  a bad command line (UsageError) or outside input that cannot be read or used (InputError):
//      a missing or malformed MIDI or patch file, a parameter name the engine does not have, a
//      sample rate it does not accept, an engine library that does not load.
//   1  a failure while rendering (the engine refusing to start or to run, the output not written).
// Both carry a message for the user.

#include <stdexcept>

namespace Norvane::render {

inline constexpr int kExitBadInput = 2;
inline constexpr int kExitRenderFailure = 1;

struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct InputError : UsageError
{
    using UsageError::UsageError;
};

}  // namespace Norvane::render
