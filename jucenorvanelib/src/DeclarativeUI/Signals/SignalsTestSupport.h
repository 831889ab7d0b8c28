// Test support for the signal and slot tests: a log capture that splits each written line into
// category, level and message, and a test object that carries both registries with one signal and
// one counting slot of every connectable signature. Test support only; never linked into a module.
#pragma once

#include "basictools/testsupport/LogCapture.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalConnector.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/Signals.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/Slots.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI::testing {

struct LoggedLine
{
    std::string category;
    std::string level;
    std::string message;

    // The message after a located prefix ("File.cpp:12 [Function] "), or the whole message.
    std::string Text() const
    {
        const std::size_t end = message.find("] ");
        return end == std::string::npos ? message : message.substr(end + 2);
    }
    bool IsLocated() const { return message.find("] ") != std::string::npos && message.front() != '['; }
};

class SignalLog : public Norvane::testing::LogCapture
{
public:
    std::vector<LoggedLine> Lines() const
    {
        std::lock_guard<std::mutex> lock(mLinesMutex);
        return mLines;
    }

    // Lines written since the last call.
    std::vector<LoggedLine> Take()
    {
        std::lock_guard<std::mutex> lock(mLinesMutex);
        std::vector<LoggedLine> fresh(mLines.begin() + static_cast<std::ptrdiff_t>(mTaken), mLines.end());
        mTaken = mLines.size();
        return fresh;
    }

    void OnLogLine(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mLinesMutex);
        mLines.push_back(Split(line));
    }

private:
    // "| time | Tthread | category | level | message\n"
    static LoggedLine Split(const std::string& raw)
    {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (int field = 0; field < 4; ++field)
        {
            const std::size_t bar = raw.find(" | ", start);
            fields.push_back(raw.substr(start, bar - start));
            start = bar + 3;
        }
        auto trim = [](std::string text) {
            text.erase(text.find_last_not_of(' ') + 1);
            return text;
        };
        std::string message = raw.substr(start);
        if (!message.empty() && message.back() == '\n')
            message.pop_back();
        return {trim(fields[2]), trim(fields[3]), message};
    }

    mutable std::mutex mLinesMutex;
    std::vector<LoggedLine> mLines;
    std::size_t mTaken = 0;
};

// Values an emission passes for a signature: zero numbers and "x" for every string.
template <typename Sig>
struct DefaultArguments;
template <typename... Args>
struct DefaultArguments<void(Args...)>
{
    static std::tuple<std::decay_t<Args>...> Make()
    {
        std::tuple<std::decay_t<Args>...> values{};
        std::apply([](auto&... value) { (Fill(value), ...); }, values);
        return values;
    }
    template <typename T>
    static void Fill(T& value)
    {
        if constexpr (std::is_same_v<T, std::string>)
            value = "x";
    }
};

// An object with both registries: signal "sig_<type>" and slot "slot_<type>" for each of the 13
// connectable types; every call of slot t adds one to SlotCalls(t).
class EveryTypeObject : public Signals, public Slots
{
public:
    EveryTypeObject()
    {
        RegisterAll(std::make_index_sequence<kConnectableSignalTypeCount>{});
    }

    static std::string SignalName(SignalType type) { return std::string("sig_") + SignalTypeName(type); }
    static std::string SlotName(SignalType type) { return std::string("slot_") + SignalTypeName(type); }

    int SlotCalls(SignalType type) const { return mCalls[static_cast<std::size_t>(type)]; }

    // Emits signal `type` once with DefaultArguments.
    void Emit(SignalType type)
    {
        EmitOne(type, std::make_index_sequence<kConnectableSignalTypeCount>{});
    }

    template <SignalType Type>
    boost::signals2::signal<SignatureFor<Type>>& Signal()
    {
        return std::get<static_cast<std::size_t>(Type)>(mSignals);
    }

private:
    template <std::size_t... I>
    void RegisterAll(std::index_sequence<I...>)
    {
        (RegisterOne<static_cast<SignalType>(I)>(), ...);
    }

    template <SignalType Type>
    void RegisterOne()
    {
        using Sig = SignatureFor<Type>;
        RegisterSignal<Sig>(SignalName(Type), &Signal<Type>());
        int* calls = &mCalls[static_cast<std::size_t>(Type)];
        RegisterSlot<Sig>(SlotName(Type), std::function<Sig>([calls](const auto&...) { ++*calls; }));
    }

    template <std::size_t... I>
    void EmitOne(SignalType type, std::index_sequence<I...>)
    {
        ((static_cast<std::size_t>(type) == I
              ? std::apply(Signal<static_cast<SignalType>(I)>(),
                           DefaultArguments<SignatureFor<static_cast<SignalType>(I)>>::Make())
              : void()),
         ...);
    }

    template <std::size_t... I>
    static auto MakeSignals(std::index_sequence<I...>)
        -> std::tuple<boost::signals2::signal<SignatureFor<static_cast<SignalType>(I)>>...>;

    decltype(MakeSignals(std::make_index_sequence<kConnectableSignalTypeCount>{})) mSignals;
    std::array<int, kConnectableSignalTypeCount> mCalls{};
};

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI::testing
