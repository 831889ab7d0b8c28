#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalConnector.h"

#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalAdapter.h"

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
namespace {

// The slot name of a text that may carry an argument list: the text before its first '(' when it
// ends in ')', the whole text otherwise.
std::string BareSlotName(const std::string& slotText)
{
    if (!slotText.empty() && slotText.back() == ')')
        return slotText.substr(0, slotText.find('('));
    return slotText;
}

} // namespace

// ----- Operations by name -----

bool SignalConnector::Connect(const std::string& signalName, const std::string& slotText)
{
    if (!slotText.empty() && slotText.back() == ')')
    {
        const std::size_t open = slotText.find('(');
        if (open == std::string::npos)
        {
            CLog::Log("description", CLog::Error, " Bad slot name '", slotText, "' : Missing parenthesis.");
            return false;
        }
        // Everything between the first '(' and the final ')': inner parentheses belong to the list.
        const std::string_view argumentText = std::string_view(slotText).substr(open + 1, slotText.size() - open - 2);
        return ConnectWithAdapter(signalName, slotText.substr(0, open), argumentText);
    }

    RegistryEntry signalEntry;
    RegistryEntry slotEntry;
    if (!CheckConnection(signalName, slotText, signalEntry, slotEntry))
        return false;
    return CallWithSignature(signalEntry.type, [&](auto tag) {
        using Sig = typename decltype(tag)::type;
        std::function<Sig> fn = boost::any_cast<std::function<Sig>>(slotEntry.value);
        if (!fn)
        {
            CLog::Log("internal", CLog::Error,
                      "[SignalConnector::Connect] any_cast<boost::signals2::slot<??? *> failed ");
            return false;
        }
        return Connect<Sig>(mSource, mDestination, signalEntry, slotEntry, std::move(fn));
    });
}

bool SignalConnector::Disconnect(const std::string& signalName, const std::string& slotText)
{
    const std::string slotName = BareSlotName(slotText);
    RegistryEntry signalEntry;
    if (!mSource->GetSignal(signalName, signalEntry))
    {
        NORVANE_LOG_LOC("description", CLog::Error, "The signal ", signalName, " does not exist in this component");
        return false;
    }
    RegistryEntry slotEntry;
    if (!mDestination->GetSlot(slotName, slotEntry))
    {
        NORVANE_LOG_LOC("description", CLog::Error, "The slot ", slotName, " does not exist in this component");
        return false;
    }
    return Disconnect(mSource, mDestination, signalEntry, slotEntry);
}

bool SignalConnector::IsConnected(const std::string& signalName, const std::string& slotText)
{
    RegistryEntry signalEntry;
    RegistryEntry slotEntry;
    if (!mSource->GetSignal(signalName, signalEntry) || !mDestination->GetSlot(BareSlotName(slotText), slotEntry))
        return false;
    const ConnectionKey key{mSource, signalEntry.name, mDestination, slotEntry.name};
    return mSource->mConnections.find(key) != mSource->mConnections.end();
}

bool SignalConnector::CheckConnection(const std::string& signalName, const std::string& slotName,
                                      RegistryEntry& signalEntry, RegistryEntry& slotEntry)
{
    if (!mSource->GetSignal(signalName, signalEntry))
    {
        NORVANE_LOG_LOC("description", CLog::Error, "The signal ", signalName, " does not exist in this component");
        return false;
    }
    if (!mDestination->GetSlot(slotName, slotEntry))
    {
        NORVANE_LOG_LOC("description", CLog::Error, "The slot ", slotName, " does not exist in this component");
        return false;
    }
    if (signalEntry.type != slotEntry.type)
    {
        NORVANE_LOG_LOC("description", CLog::Error, "The signal type ", SignalTypeName(signalEntry.type),
                        " is not compatible with the slot type ", SignalTypeName(slotEntry.type));
        return false;
    }
    return true;
}

bool SignalConnector::ConnectWithAdapter(const std::string& signalName, const std::string& slotName,
                                         std::string_view argumentText)
{
    RegistryEntry signalEntry;
    if (!mSource->GetSignal(signalName, signalEntry))
    {
        NORVANE_LOG_LOC("description", CLog::Error, "The signal ", signalName, " does not exist in this component");
        return false;
    }
    RegistryEntry slotEntry;
    if (!mDestination->GetSlot(slotName, slotEntry))
    {
        NORVANE_LOG_LOC("description", CLog::Error, "The slot ", slotName, " does not exist in this component");
        return false;
    }
    // Every pair of connectable signatures has its builder, equal ones included: no type check here.
    return CallWithSignature(signalEntry.type, [&](auto signalTag) {
        using SignalSig = typename decltype(signalTag)::type;
        return CallWithSignature(slotEntry.type, [&](auto slotTag) {
            using SlotSig = typename decltype(slotTag)::type;
            return SignalAdapter<SlotSig>::template ParseAdapterArgs<SignalSig>(mSource, mDestination, signalEntry,
                                                                                slotEntry, argumentText);
        });
    });
}

// ----- Typed layer -----

template <typename Sig>
bool SignalConnector::Connect(Signals* source, Slots* destination, const RegistryEntry& signalEntry,
                              const RegistryEntry& slotEntry, std::function<Sig> fn)
{
    auto* const signal = boost::any_cast<boost::signals2::signal<Sig>*>(signalEntry.value);
    if (signal == nullptr)
    {
        CLog::Log("internal", CLog::Error,
                  "[SignalConnector::Connect] any_cast<boost::signals2::signal<??? *> failed ");
        return false;
    }
    boost::signals2::connection& record =
        source->mConnections[ConnectionKey{source, signalEntry.name, destination, slotEntry.name}];
    if (record.connected())
    {
        CLog::Log("internal", CLog::Error, "[SignalConnector::Connect] connection already exists ", signalEntry.name);
        return false;
    }
    // A record whose connection broke is replaced; a new one was just created empty.
    record = signal->connect(std::move(fn));
    destination->TrackIncoming(record);
    return true;
}

#define NORVANE_INSTANTIATE_CONNECT(Type)                                                                        \
    template bool SignalConnector::Connect<SignatureFor<Type>>(Signals*, Slots*, const RegistryEntry&,           \
                                                               const RegistryEntry&, std::function<SignatureFor<Type>>);
NORVANE_INSTANTIATE_CONNECT(e_void_void)
NORVANE_INSTANTIATE_CONNECT(e_void_int)
NORVANE_INSTANTIATE_CONNECT(e_void_int_int)
NORVANE_INSTANTIATE_CONNECT(e_void_int_int_int)
NORVANE_INSTANTIATE_CONNECT(e_void_int_float)
NORVANE_INSTANTIATE_CONNECT(e_void_string)
NORVANE_INSTANTIATE_CONNECT(e_void_string_string)
NORVANE_INSTANTIATE_CONNECT(e_void_string_int)
NORVANE_INSTANTIATE_CONNECT(e_void_string_int_int)
NORVANE_INSTANTIATE_CONNECT(e_void_double)
NORVANE_INSTANTIATE_CONNECT(e_void_double_double)
NORVANE_INSTANTIATE_CONNECT(e_void_double_int)
NORVANE_INSTANTIATE_CONNECT(e_void_string_double)
#undef NORVANE_INSTANTIATE_CONNECT

bool SignalConnector::Disconnect(Signals* source, Slots* destination, const RegistryEntry& signalEntry,
                                 const RegistryEntry& slotEntry)
{
    const auto record = source->mConnections.find(ConnectionKey{source, signalEntry.name, destination, slotEntry.name});
    if (record == source->mConnections.end())
    {
        CLog::Log("internal", CLog::Error, "[SignalConnector::Disconnect] connection does not exist ",
                  signalEntry.name);
        return false;
    }
    record->second.disconnect();
    source->mConnections.erase(record);
    return true;
}

// ----- Adapter argument syntax -----

bool SignalConnector::TokenizeAdapterArgs(std::string_view argumentText, std::vector<std::string_view>& tokens,
                                          std::string_view slotName)
{
    // Only the space is blank: tabs and line feeds are ordinary token characters.
    const std::size_t last = argumentText.find_last_not_of(' ');
    if (last == std::string_view::npos)
        return true;
    // Messages quote the list without its trailing spaces.
    const std::string_view text = argumentText.substr(0, last + 1);
    if (text.back() == ',')
    {
        NORVANE_LOG_LOC("description", CLog::Error, "Bad argument list: ", slotName, "(", text, ")",
                        ": missing argument after last comma");
        return false;
    }

    std::size_t position = 0;
    for (;;)
    {
        position = text.find_first_not_of(' ', position);
        if (position == std::string_view::npos)
            return true;
        const char first = text[position];
        std::string_view token;
        if (first == '\'' || first == '`')
        {
            // Quoted: up to the next quote of the same kind, both quotes kept; no escapes.
            const std::size_t close = text.find(first, position + 1);
            if (close == std::string_view::npos)
            {
                NORVANE_LOG_LOC("description", CLog::Error, "Bad argument list: ", slotName, "(", text, ")",
                                ": mismatched ", first, " quote.");
                return false;
            }
            token = text.substr(position, close - position + 1);
            position = close + 1;
        }
        else if (first == ',')
        {
            NORVANE_LOG_LOC("description", CLog::Error, "Bad argument list: ", slotName, "(", text, ")",
                            ": missing argument before comma.");
            return false;
        }
        else
        {
            const std::size_t end = text.find_first_of(" ,", position);
            token = text.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position);
            position = end == std::string_view::npos ? text.size() : end;
        }
        tokens.push_back(token);

        position = text.find_first_not_of(' ', position);
        if (position == std::string_view::npos)
            return true;
        if (text[position] != ',')
        {
            NORVANE_LOG_LOC("description", CLog::Error, "Bad argument list: ", slotName, "(", text, ")",
                            ": missing comma after ", token);
            return false;
        }
        ++position;
    }
}

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
