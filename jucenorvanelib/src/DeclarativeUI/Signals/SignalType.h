// SignalType: the call signatures that named signals and slots of the declarative editor may have.
//
// Every signature returns nothing; a string argument is a `const std::string&`. The enumerator
// names double as the printable type names (SignalTypeName). Values 0 to 12 can be connected;
// `e_void_bytes` has a name but no connection path.
//
// Two compile-time mappings tie the enumeration to real function types:
// - SignalTypeOf<Sig>::value, the enumerator of a signature (only the fourteen below have one, so a
//   signature outside the table cannot be registered);
// - SignatureFor<type>, the function type of a connectable enumerator.
// SignatureTraits<Sig> gives the argument count and the argument kinds of a connectable signature,
// which the adapter argument parsers compare at run time.
//
// Pure compile-time definitions and one table of names: usable from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

enum SignalType : std::int32_t
{
    e_void_void = 0,
    e_void_int = 1,
    e_void_int_int = 2,
    e_void_int_int_int = 3,
    e_void_int_float = 4,
    e_void_string = 5,
    e_void_string_string = 6,
    e_void_string_int = 7,
    e_void_string_int_int = 8,
    e_void_double = 9,
    e_void_double_double = 10,
    e_void_double_int = 11,
    e_void_string_double = 12,
    e_void_bytes = 13,
};

inline constexpr std::int32_t kSignalTypeCount = 14;
inline constexpr std::int32_t kConnectableSignalTypeCount = 13;

// The enumerator's own name ("e_void_int"), or "" for a value outside the enumeration.
const char* SignalTypeName(SignalType type);

template <typename Sig>
struct SignalTypeOf; // no definition: only the signatures of the table can be registered

#define NORVANE_SIGNAL_TYPE_OF(Enumerator, ...)                                                                  \
    template <>                                                                                                  \
    struct SignalTypeOf<void(__VA_ARGS__)> : std::integral_constant<SignalType, Enumerator>                      \
    {                                                                                                            \
    }
NORVANE_SIGNAL_TYPE_OF(e_void_void);
NORVANE_SIGNAL_TYPE_OF(e_void_int, int);
NORVANE_SIGNAL_TYPE_OF(e_void_int_int, int, int);
NORVANE_SIGNAL_TYPE_OF(e_void_int_int_int, int, int, int);
NORVANE_SIGNAL_TYPE_OF(e_void_int_float, int, float);
NORVANE_SIGNAL_TYPE_OF(e_void_string, const std::string&);
NORVANE_SIGNAL_TYPE_OF(e_void_string_string, const std::string&, const std::string&);
NORVANE_SIGNAL_TYPE_OF(e_void_string_int, const std::string&, int);
NORVANE_SIGNAL_TYPE_OF(e_void_string_int_int, const std::string&, int, int);
NORVANE_SIGNAL_TYPE_OF(e_void_double, double);
NORVANE_SIGNAL_TYPE_OF(e_void_double_double, double, double);
NORVANE_SIGNAL_TYPE_OF(e_void_double_int, double, int);
NORVANE_SIGNAL_TYPE_OF(e_void_string_double, const std::string&, double);
NORVANE_SIGNAL_TYPE_OF(e_void_bytes, const std::vector<unsigned char>&);
#undef NORVANE_SIGNAL_TYPE_OF

namespace detail {
template <SignalType Type>
struct SignatureForType;
template <>
struct SignatureForType<e_void_void> { using type = void(); };
template <>
struct SignatureForType<e_void_int> { using type = void(int); };
template <>
struct SignatureForType<e_void_int_int> { using type = void(int, int); };
template <>
struct SignatureForType<e_void_int_int_int> { using type = void(int, int, int); };
template <>
struct SignatureForType<e_void_int_float> { using type = void(int, float); };
template <>
struct SignatureForType<e_void_string> { using type = void(const std::string&); };
template <>
struct SignatureForType<e_void_string_string> { using type = void(const std::string&, const std::string&); };
template <>
struct SignatureForType<e_void_string_int> { using type = void(const std::string&, int); };
template <>
struct SignatureForType<e_void_string_int_int> { using type = void(const std::string&, int, int); };
template <>
struct SignatureForType<e_void_double> { using type = void(double); };
template <>
struct SignatureForType<e_void_double_double> { using type = void(double, double); };
template <>
struct SignatureForType<e_void_double_int> { using type = void(double, int); };
template <>
struct SignatureForType<e_void_string_double> { using type = void(const std::string&, double); };
} // namespace detail

// The function type of a connectable enumerator (0 to 12).
template <SignalType Type>
using SignatureFor = typename detail::SignatureForType<Type>::type;

// Handed to the callables of SignalConnector::CallWithSignature: `typename decltype(tag)::type` is
// the signature chosen at run time.
template <typename Sig>
struct SignatureTag
{
    using type = Sig;
};

// The kinds of argument a connectable signature can take; a string is a `const std::string&`.
enum class ArgumentKind : std::int32_t
{
    Int,
    Float,
    Double,
    String,
};

template <typename T>
struct ArgumentKindOf;
template <>
struct ArgumentKindOf<int> : std::integral_constant<ArgumentKind, ArgumentKind::Int> {};
template <>
struct ArgumentKindOf<float> : std::integral_constant<ArgumentKind, ArgumentKind::Float> {};
template <>
struct ArgumentKindOf<double> : std::integral_constant<ArgumentKind, ArgumentKind::Double> {};
template <>
struct ArgumentKindOf<std::string> : std::integral_constant<ArgumentKind, ArgumentKind::String> {};

template <typename Sig>
struct SignatureTraits;

template <typename... Args>
struct SignatureTraits<void(Args...)>
{
    static constexpr std::size_t kArgumentCount = sizeof...(Args);
    // Kinds of the arguments, first argument first; sized at least 1 so that void() has an array too.
    static constexpr std::array<ArgumentKind, (sizeof...(Args) > 0 ? sizeof...(Args) : 1)> kKinds{
        ArgumentKindOf<std::decay_t<Args>>::value...};
};

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
