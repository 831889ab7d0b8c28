#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalAdapter.h"

#include "basictools/log/CLog.h"
#include "basictools/stlutils/CheckedNumbers.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalConnector.h"

#include <array>
#include <functional>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
namespace {

// ----- Reading one token -----

// 1 to 3 for the exact texts "$1" to "$3", 0 for anything else ("$0", "$4", "'$1'" are constants).
int ReadReference(std::string_view token)
{
    if (token.size() == 2 && token[0] == '$' && token[1] >= '1' && token[1] <= '3')
        return token[1] - '0';
    return 0;
}

bool CheckReference(std::string_view token, int reference, ArgumentKind wanted, std::size_t signalArgumentCount,
                    const ArgumentKind* signalKinds, std::size_t position, const RegistryEntry& signalEntry,
                    const RegistryEntry& slotEntry)
{
    if (static_cast<std::size_t>(reference) > signalArgumentCount)
    {
        CLog::Log("description", CLog::Error, "Can't connect argument ", token, " of signal ", signalEntry.name,
                  " to argument ", position, " of slot ", slotEntry.name, ": signal has ", signalArgumentCount,
                  " arguments.");
        return false;
    }
    // No conversions: the adapter passes the signal's value unchanged.
    if (signalKinds[reference - 1] != wanted)
    {
        CLog::Log("description", CLog::Error, "Can't connect argument ", token, " of signal ", signalEntry.name,
                  " to argument ", position, " of slot ", slotEntry.name, ": not the same type");
        return false;
    }
    return true;
}

template <typename Number, typename Read>
bool ParseNumber(std::string_view token, Number& constant, std::size_t position, const RegistryEntry& slotEntry,
                 const char* typeName, Read read)
{
    try
    {
        constant = read(token);
        return true;
    }
    catch (const std::logic_error& failure)
    {
        CLog::Log("description", CLog::Error, "Bad value '", token, "' for argument ", position, " of slot ",
                  slotEntry.name, ". Expected a ", typeName, ".\n(exception: ", failure.what(), ")");
        return false;
    }
}

// Numbers read like std::stoi (base 10), std::stof and std::stod: leading blanks and a sign
// accepted, the longest number read, the rest of the token ignored ("12abc" is 12, "0x1A" is 0).
bool ParseConstant(std::string_view token, int& constant, std::size_t position, const RegistryEntry& slotEntry)
{
    return ParseNumber(token, constant, position, slotEntry, "int",
                       [](std::string_view text) { return stlutils::StoI(text); });
}

bool ParseConstant(std::string_view token, float& constant, std::size_t position, const RegistryEntry& slotEntry)
{
    return ParseNumber(token, constant, position, slotEntry, "float",
                       [](std::string_view text) { return stlutils::StoF(text); });
}

bool ParseConstant(std::string_view token, double& constant, std::size_t position, const RegistryEntry& slotEntry)
{
    return ParseNumber(token, constant, position, slotEntry, "double",
                       [](std::string_view text) { return stlutils::StoD(text); });
}

// A string is the text between two equal quotes, ' or `, taken as it stands (no escapes).
bool ParseConstant(std::string_view token, std::string& constant, std::size_t position,
                   const RegistryEntry& slotEntry)
{
    if (token.size() >= 2 && (token.front() == '\'' || token.front() == '`') && token.back() == token.front())
    {
        constant.assign(token.substr(1, token.size() - 2));
        return true;
    }
    CLog::Log("description", CLog::Error, "Bad value ", token, " for argument ", position, " of slot ", slotEntry.name,
              ": Strings need to be between single quotes ' or back quotes `.");
    return false;
}

// ----- The adapter -----

// A callable of the signal's signature that calls its own copy of the slot function. Slot argument
// k takes the signal argument named by sources[k] when that argument has exactly the slot
// argument's type, and constant k otherwise.
template <typename SlotSig, typename SignalSig>
class AdapterCall;

template <typename... SlotArgs, typename... SignalArgs>
class AdapterCall<void(SlotArgs...), void(SignalArgs...)>
{
public:
    using Constants = std::tuple<std::decay_t<SlotArgs>...>;
    using Sources = std::array<int, sizeof...(SlotArgs)>;

    AdapterCall(std::function<void(SlotArgs...)> slot, Constants constants, const Sources& sources)
        : mSlot(std::move(slot)), mConstants(std::move(constants)), mSources(sources)
    {
    }

    void operator()(SignalArgs... signalArgs) const
    {
        const Received received(signalArgs...);
        Call(received, std::index_sequence_for<SlotArgs...>{});
    }

private:
    // References to the signal's arguments for the time of one call: nothing is copied.
    using Received = std::tuple<const std::decay_t<SignalArgs>&...>;

    template <std::size_t... K>
    void Call([[maybe_unused]] const Received& received, std::index_sequence<K...>) const
    {
        mSlot(Pick<K>(received)...);
    }

    template <std::size_t K>
    const std::tuple_element_t<K, Constants>& Pick(const Received& received) const
    {
        using Argument = std::tuple_element_t<K, Constants>;
        const Argument* chosen = &std::get<K>(mConstants);
        [&]<std::size_t... M>(std::index_sequence<M...>) {
            (Consider<K, M>(received, chosen), ...);
        }(std::index_sequence_for<SignalArgs...>{});
        return *chosen;
    }

    // Only signal arguments of exactly the slot argument's type are candidates.
    template <std::size_t K, std::size_t M, typename Argument>
    void Consider(const Received& received, const Argument*& chosen) const
    {
        using SignalArgument = std::decay_t<std::tuple_element_t<M, std::tuple<SignalArgs...>>>;
        if constexpr (std::is_same_v<SignalArgument, Argument>)
        {
            if (mSources[K] == static_cast<int>(M) + 1)
                chosen = &std::get<M>(received);
        }
    }

    std::function<void(SlotArgs...)> mSlot;
    Constants mConstants;
    Sources mSources;
};

} // namespace

template <typename T, typename SignalSig>
bool ParseAdapterArg(std::string_view token, T& constant, int& source, std::size_t position,
                     const RegistryEntry& signalEntry, const RegistryEntry& slotEntry)
{
    source = 0;
    if (const int reference = ReadReference(token); reference != 0)
    {
        using Traits = SignatureTraits<SignalSig>;
        if (!CheckReference(token, reference, ArgumentKindOf<T>::value, Traits::kArgumentCount, Traits::kKinds.data(),
                            position, signalEntry, slotEntry))
            return false;
        source = reference;
        return true;
    }
    return ParseConstant(token, constant, position, slotEntry);
}

template <typename... SlotArgs>
template <typename SignalSig>
bool SignalAdapter<void(SlotArgs...)>::ParseAdapterArgs(Signals* source, Slots* destination,
                                                        const RegistryEntry& signalEntry,
                                                        const RegistryEntry& slotEntry, std::string_view argumentText)
{
    std::vector<std::string_view> tokens;
    if (!SignalConnector::TokenizeAdapterArgs(argumentText, tokens, slotEntry.name))
        return false;

    std::function<void(SlotArgs...)> slot = boost::any_cast<std::function<void(SlotArgs...)>>(slotEntry.value);

    constexpr std::size_t expected = sizeof...(SlotArgs);
    if (tokens.size() != expected)
    {
        NORVANE_LOG_LOC("description", CLog::Error, "Bad number of arguments for slot ", slotEntry.name, ". Expected ",
                        expected, ", got ", tokens.size(), ".");
        return false;
    }

    using Adapter = AdapterCall<void(SlotArgs...), SignalSig>;
    typename Adapter::Constants constants{};
    typename Adapter::Sources sources{};
    // In slot-argument order; the first refusal ends the build.
    const bool parsed = [&]<std::size_t... K>(std::index_sequence<K...>) {
        return (ParseAdapterArg<std::tuple_element_t<K, typename Adapter::Constants>, SignalSig>(
                    tokens[K], std::get<K>(constants), sources[K], K + 1, signalEntry, slotEntry) &&
                ...);
    }(std::index_sequence_for<SlotArgs...>{});
    if (!parsed)
        return false;

    // An adapter around an empty function would throw into the emitting object on every emission:
    // refuse it now, as the direct road does.
    if (!slot)
    {
        CLog::Log("internal", CLog::Error, "[SignalConnector::Connect] any_cast<boost::signals2::slot<??? *> failed ");
        return false;
    }

    return SignalConnector::Connect<SignalSig>(
        source, destination, signalEntry, slotEntry,
        std::function<SignalSig>(Adapter(std::move(slot), std::move(constants), sources)));
}

// ----- Instances: 169 builders and 52 parsers -----

#define NORVANE_FOR_EACH_SIGNAL_TYPE(X, Other)                                                                   \
    X(e_void_void, Other)                                                                                        \
    X(e_void_int, Other)                                                                                         \
    X(e_void_int_int, Other)                                                                                     \
    X(e_void_int_int_int, Other)                                                                                 \
    X(e_void_int_float, Other)                                                                                   \
    X(e_void_string, Other)                                                                                      \
    X(e_void_string_string, Other)                                                                               \
    X(e_void_string_int, Other)                                                                                  \
    X(e_void_string_int_int, Other)                                                                              \
    X(e_void_double, Other)                                                                                      \
    X(e_void_double_double, Other)                                                                               \
    X(e_void_double_int, Other)                                                                                  \
    X(e_void_string_double, Other)

// A second copy of the list: a macro cannot expand itself, and the builders need the square.
#define NORVANE_FOR_EACH_SLOT_TYPE(X)                                                                            \
    X(e_void_void)                                                                                               \
    X(e_void_int)                                                                                                \
    X(e_void_int_int)                                                                                            \
    X(e_void_int_int_int)                                                                                        \
    X(e_void_int_float)                                                                                          \
    X(e_void_string)                                                                                             \
    X(e_void_string_string)                                                                                      \
    X(e_void_string_int)                                                                                         \
    X(e_void_string_int_int)                                                                                     \
    X(e_void_double)                                                                                             \
    X(e_void_double_double)                                                                                      \
    X(e_void_double_int)                                                                                         \
    X(e_void_string_double)

#define NORVANE_INSTANTIATE_BUILDER(SignalT, SlotT)                                                              \
    template bool SignalAdapter<SignatureFor<SlotT>>::ParseAdapterArgs<SignatureFor<SignalT>>(                   \
        Signals*, Slots*, const RegistryEntry&, const RegistryEntry&, std::string_view);
#define NORVANE_INSTANTIATE_BUILDERS_FOR_SLOT(SlotT) NORVANE_FOR_EACH_SIGNAL_TYPE(NORVANE_INSTANTIATE_BUILDER, SlotT)
NORVANE_FOR_EACH_SLOT_TYPE(NORVANE_INSTANTIATE_BUILDERS_FOR_SLOT)

#define NORVANE_INSTANTIATE_PARSER(T, SignalT)                                                                   \
    template bool ParseAdapterArg<T, SignatureFor<SignalT>>(std::string_view, T&, int&, std::size_t,             \
                                                            const RegistryEntry&, const RegistryEntry&);
#define NORVANE_INSTANTIATE_PARSERS(SignalT, Unused)                                                             \
    NORVANE_INSTANTIATE_PARSER(int, SignalT)                                                                     \
    NORVANE_INSTANTIATE_PARSER(float, SignalT)                                                                   \
    NORVANE_INSTANTIATE_PARSER(double, SignalT)                                                                  \
    NORVANE_INSTANTIATE_PARSER(std::string, SignalT)
NORVANE_FOR_EACH_SIGNAL_TYPE(NORVANE_INSTANTIATE_PARSERS, )

#undef NORVANE_INSTANTIATE_PARSERS
#undef NORVANE_INSTANTIATE_PARSER
#undef NORVANE_INSTANTIATE_BUILDERS_FOR_SLOT
#undef NORVANE_INSTANTIATE_BUILDER
#undef NORVANE_FOR_EACH_SLOT_TYPE
#undef NORVANE_FOR_EACH_SIGNAL_TYPE

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
