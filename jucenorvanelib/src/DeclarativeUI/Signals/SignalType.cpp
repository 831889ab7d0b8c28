#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalType.h"

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
namespace {

// Indexed by SignalType value.
constexpr const char* kSignalTypeNames[kSignalTypeCount] = {
    "e_void_void",
    "e_void_int",
    "e_void_int_int",
    "e_void_int_int_int",
    "e_void_int_float",
    "e_void_string",
    "e_void_string_string",
    "e_void_string_int",
    "e_void_string_int_int",
    "e_void_double",
    "e_void_double_double",
    "e_void_double_int",
    "e_void_string_double",
    "e_void_bytes",
};

} // namespace

const char* SignalTypeName(SignalType type)
{
    return (type >= 0 && type < kSignalTypeCount) ? kSignalTypeNames[type] : "";
}

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
