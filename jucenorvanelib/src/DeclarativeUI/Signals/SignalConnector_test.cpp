#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalConnector.h"

#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
namespace {

using testing::EveryTypeObject;
using testing::LoggedLine;
using testing::SignalLog;

// A source with signals "sig" (int), "dsig" (double), "null" (int, no signal object) and a
// destination with slots "f" (int), "d" (double), "s" (string), "empty" (int, no function).
struct Source : Signals
{
    boost::signals2::signal<void(int)> sig;
    boost::signals2::signal<void(double)> dsig;
    Source()
    {
        RegisterSignal<void(int)>("sig", &sig);
        RegisterSignal<void(double)>("dsig", &dsig);
        RegisterSignal<void(int)>("null", nullptr);
    }
};

struct Destination : Slots
{
    std::vector<int> ints;
    std::vector<double> doubles;
    std::vector<std::string> strings;
    int slotHookCalls = 0;
    Destination()
    {
        RegisterSlot<void(int)>("f", [this](int v) { ints.push_back(v); });
        RegisterSlot<void(double)>("d", [this](double v) { doubles.push_back(v); });
        RegisterSlot<void(const std::string&)>("s", [this](const std::string& v) { strings.push_back(v); });
        RegisterSlot<void(int)>("empty", std::function<void(int)>());
    }

protected:
    bool RegisterSlotImpl(const std::string& name) override
    {
        ++slotHookCalls;
        return Slots::RegisterSlotImpl(name);
    }
};

class SignalConnectorTest : public ::testing::Test
{
protected:
    SignalLog log;
    Source source;
    Destination destination;
    SignalConnector connector{&source, &destination};

    LoggedLine OnlyLine()
    {
        std::vector<LoggedLine> lines = log.Take();
        EXPECT_EQ(lines.size(), 1u);
        return lines.empty() ? LoggedLine{} : lines.back();
    }
};

TEST_F(SignalConnectorTest, DirectConnectionIsMadeOnceAndCanBeRemovedAndRemade)
{
    ASSERT_TRUE(connector.Connect("sig", "f"));
    EXPECT_TRUE(connector.IsConnected("sig", "f"));
    EXPECT_FALSE(connector.Connect("sig", "f"));
    const LoggedLine refused = OnlyLine();
    EXPECT_EQ(refused.category, "internal");
    EXPECT_EQ(refused.level, "error");
    EXPECT_EQ(refused.message, "[SignalConnector::Connect] connection already exists sig");

    source.sig(3);
    EXPECT_EQ(destination.ints, std::vector<int>{3});

    ASSERT_TRUE(connector.Disconnect("sig", "f"));
    EXPECT_FALSE(connector.IsConnected("sig", "f"));
    source.sig(4);
    EXPECT_EQ(destination.ints, std::vector<int>{3});

    ASSERT_TRUE(connector.Connect("sig", "f"));
    source.sig(5);
    EXPECT_EQ(destination.ints, (std::vector<int>{3, 5}));
    EXPECT_TRUE(log.Take().empty());

    const ConnectionKey key{&source, "sig", &destination, "f"};
    ASSERT_EQ(source.Connections().size(), 1u);
    EXPECT_EQ(source.Connections().begin()->first, key);
}

TEST_F(SignalConnectorTest, DisconnectingAPairThatWasNeverConnectedIsRefused)
{
    EXPECT_FALSE(connector.Disconnect("sig", "f"));
    const LoggedLine line = OnlyLine();
    EXPECT_EQ(line.category, "internal");
    EXPECT_EQ(line.level, "error");
    EXPECT_EQ(line.message, "[SignalConnector::Disconnect] connection does not exist sig");
    EXPECT_FALSE(connector.IsConnected("sig", "f"));
}

TEST_F(SignalConnectorTest, DirectConnectionNeedsEqualTypesWhileTheAdapterRoadChecksArguments)
{
    EXPECT_FALSE(connector.Connect("sig", "d"));
    const LoggedLine direct = OnlyLine();
    EXPECT_EQ(direct.category, "description");
    EXPECT_EQ(direct.level, "error");
    EXPECT_TRUE(direct.IsLocated());
    EXPECT_EQ(direct.Text(), "The signal type e_void_int is not compatible with the slot type e_void_double");

    EXPECT_FALSE(connector.Connect("sig", "d($1)"));
    EXPECT_EQ(OnlyLine().message, "Can't connect argument $1 of signal sig to argument 1 of slot d: not the same type");
    EXPECT_TRUE(source.Connections().empty());
}

TEST_F(SignalConnectorTest, MissingNamesGiveTheRegistryWarningThenTheDescriptionError)
{
    for (const std::string slotText : {"f", "f(1)"})
    {
        EXPECT_FALSE(connector.Connect("S", slotText));
        const std::vector<LoggedLine> lines = log.Take();
        ASSERT_EQ(lines.size(), 2u) << slotText;
        EXPECT_EQ(lines[0].category, "internal");
        EXPECT_EQ(lines[0].level, "warning");
        EXPECT_EQ(lines[0].Text(), "this signal has not been created: S");
        EXPECT_EQ(lines[1].category, "description");
        EXPECT_EQ(lines[1].level, "error");
        EXPECT_TRUE(lines[1].IsLocated());
        EXPECT_EQ(lines[1].Text(), "The signal S does not exist in this component");
    }
    EXPECT_EQ(destination.slotHookCalls, 0); // the slot is not looked up after a missing signal

    EXPECT_FALSE(connector.Connect("sig", "T"));
    EXPECT_FALSE(connector.Disconnect("sig", "T(1, 2)"));
    const std::vector<LoggedLine> lines = log.Take();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].Text(), "this slot has not been created: T");
    EXPECT_EQ(lines[1].Text(), "The slot T does not exist in this component");
    EXPECT_EQ(lines[3].Text(), "The slot T does not exist in this component");
}

TEST_F(SignalConnectorTest, SlotTextsChooseTheRoadByTheirLastCharacter)
{
    // Ends in ')' without any '(': refused before any lookup.
    EXPECT_FALSE(connector.Connect("sig", "f)"));
    const LoggedLine missing = OnlyLine();
    EXPECT_EQ(missing.category, "description");
    EXPECT_EQ(missing.level, "error");
    EXPECT_EQ(missing.message, " Bad slot name 'f)' : Missing parenthesis.");

    // Has '(' but does not end in ')': the whole text is a bare slot name.
    EXPECT_FALSE(connector.Connect("sig", "f(a"));
    EXPECT_EQ(log.Take().back().Text(), "The slot f(a does not exist in this component");

    // The slot name ends at the first '(' and the list runs to the final ')'.
    EXPECT_FALSE(connector.Connect("sig", "f(g(x))"));
    EXPECT_EQ(OnlyLine().message,
              "Bad value 'g(x)' for argument 1 of slot f. Expected a int.\n(exception: invalid stoi argument)");
    EXPECT_FALSE(connector.Connect("sig", "s(g(x))"));
    EXPECT_EQ(OnlyLine().message,
              "Bad value g(x) for argument 1 of slot s: Strings need to be between single quotes ' or back quotes `.");

    ASSERT_TRUE(connector.Connect("sig", "s('g(x)')"));
    source.sig(1);
    EXPECT_EQ(destination.strings, std::vector<std::string>{"g(x)"});
}

TEST_F(SignalConnectorTest, NullSignalIsRefusedWithoutARecord)
{
    for (const std::string slotText : {"f", "f(1)"})
    {
        EXPECT_FALSE(connector.Connect("null", slotText));
        const LoggedLine line = OnlyLine();
        EXPECT_EQ(line.category, "internal");
        EXPECT_EQ(line.level, "error");
        EXPECT_EQ(line.message, "[SignalConnector::Connect] any_cast<boost::signals2::signal<??? *> failed ");
    }
    EXPECT_TRUE(source.Connections().empty());
    EXPECT_FALSE(connector.IsConnected("null", "f"));
}

TEST_F(SignalConnectorTest, EmptySlotFunctionIsRefusedOnBothRoads)
{
    for (const std::string slotText : {"empty", "empty($1)"})
    {
        EXPECT_FALSE(connector.Connect("sig", slotText));
        const LoggedLine line = OnlyLine();
        EXPECT_EQ(line.category, "internal");
        EXPECT_EQ(line.level, "error");
        EXPECT_EQ(line.message, "[SignalConnector::Connect] any_cast<boost::signals2::slot<??? *> failed ");
    }
    EXPECT_TRUE(source.Connections().empty());
    source.sig(1); // nothing connected, nothing throws
}

TEST_F(SignalConnectorTest, ConnectionBrokenThroughTheSignalLibraryKeepsItsRecordUntilReplaced)
{
    ASSERT_TRUE(connector.Connect("sig", "f"));
    boost::signals2::connection handle = source.Connections().begin()->second;
    handle.disconnect();

    EXPECT_TRUE(connector.IsConnected("sig", "f"));
    source.sig(1);
    EXPECT_TRUE(destination.ints.empty());

    ASSERT_TRUE(connector.Connect("sig", "f"));
    source.sig(2);
    EXPECT_EQ(destination.ints, std::vector<int>{2});
    EXPECT_EQ(source.Connections().size(), 1u);
    EXPECT_TRUE(log.Take().empty());

    // A record whose connection is gone can still be removed.
    source.Connections().begin()->second.disconnect();
    EXPECT_TRUE(connector.Disconnect("sig", "f"));
    EXPECT_TRUE(source.Connections().empty());
}

TEST_F(SignalConnectorTest, DestroyedDestinationIsDisconnectedAndTheSourceRecordStays)
{
    auto doomed = std::make_unique<Destination>();
    SignalConnector toDoomed(&source, doomed.get());
    ASSERT_TRUE(toDoomed.Connect("sig", "f"));
    ASSERT_TRUE(toDoomed.Connect("dsig", "f(7)"));
    RegistryEntry signalEntry;
    RegistryEntry slotEntry;
    ASSERT_TRUE(toDoomed.CheckConnection("sig", "f", signalEntry, slotEntry));
    // Only the address is kept, as the records keep it: the object itself is gone (read back through
    // a volatile so that the compiler does not take the key for a use of the freed object).
    volatile std::uintptr_t goneAddress = reinterpret_cast<std::uintptr_t>(doomed.get());
    doomed.reset();
    Slots* const gone = reinterpret_cast<Slots*>(static_cast<std::uintptr_t>(goneAddress));

    source.sig(1); // would write into the destroyed object if still connected
    source.dsig(1.0);
    ASSERT_EQ(source.Connections().size(), 2u);
    for (const auto& [key, connection] : source.Connections())
        EXPECT_FALSE(connection.connected()) << key.signalName;

    EXPECT_TRUE(SignalConnector::Disconnect(&source, gone, signalEntry, slotEntry));
    EXPECT_EQ(source.Connections().size(), 1u);
}

TEST_F(SignalConnectorTest, DestinationMayOutliveTheSignalsConnectedToIt)
{
    {
        Source shortLived;
        SignalConnector fromShortLived(&shortLived, &destination);
        ASSERT_TRUE(fromShortLived.Connect("sig", "f"));
        ASSERT_TRUE(fromShortLived.Connect("sig", "d(0.5)"));
        shortLived.sig(1);
    }
    ASSERT_TRUE(connector.Connect("sig", "f")); // prunes the handles of the dead connections
    source.sig(2);
    EXPECT_EQ(destination.ints, (std::vector<int>{1, 2}));
    EXPECT_EQ(destination.doubles, std::vector<double>{0.5});
}

TEST_F(SignalConnectorTest, ObjectCanConnectItsOwnSignalToItsOwnSlot)
{
    EveryTypeObject object;
    SignalConnector self(&object, &object);
    ASSERT_TRUE(self.Connect("sig_e_void_int", "slot_e_void_int"));
    ASSERT_TRUE(self.Connect("sig_e_void_int", "slot_e_void_string('on')"));
    object.Emit(e_void_int);
    EXPECT_EQ(object.SlotCalls(e_void_int), 1);
    EXPECT_EQ(object.SlotCalls(e_void_string), 1);
}

TEST(SignalConnectorTyped, UnknownSignalTypeIsLoggedWithoutCallingTheCallable)
{
    SignalLog log;
    int calls = 0;
    auto count = [&](auto) {
        ++calls;
        return true;
    };
    EXPECT_FALSE(SignalConnector::CallWithSignature(e_void_bytes, count));
    EXPECT_FALSE(SignalConnector::CallWithSignature(static_cast<SignalType>(-1), count));
    EXPECT_EQ(calls, 0);
    const std::vector<LoggedLine> lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].category, "description");
    EXPECT_EQ(lines[0].level, "error");
    EXPECT_TRUE(lines[0].IsLocated());
    EXPECT_EQ(lines[0].Text(), "This signal type does not exist");

    // Every connectable value reaches the callable with its own signature.
    for (std::int32_t value = 0; value < kConnectableSignalTypeCount; ++value)
    {
        const auto type = static_cast<SignalType>(value);
        EXPECT_TRUE(SignalConnector::CallWithSignature(
            type, [type](auto tag) { return SignalTypeOf<typename decltype(tag)::type>::value == type; }));
    }
}

TEST(SignalConnectorTyped, BytesSlotCannotBeConnected)
{
    SignalLog log;
    EveryTypeObject object;
    object.RegisterSlot<void(const std::vector<unsigned char>&)>("bytes", [](const std::vector<unsigned char>&) {});
    boost::signals2::signal<void(const std::vector<unsigned char>&)> bytes;
    object.RegisterSignal("bytes", &bytes);
    SignalConnector self(&object, &object);
    EXPECT_FALSE(self.Connect("bytes", "bytes"));
    EXPECT_FALSE(self.Connect("sig_e_void_int", "bytes()"));
    const std::vector<LoggedLine> lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Text(), "This signal type does not exist");
    EXPECT_EQ(lines[1].Text(), "This signal type does not exist");
}

// Every pair of connectable signatures, with an argument list of constants only.
TEST(SignalConnectorTyped, EveryPairConnectsThroughAnAdapter)
{
    const std::array<const char*, kConnectableSignalTypeCount> constants = {
        "",          "1",          "1, 2",   "1, 2, 3",     "1, 0.5",   "'a'",       "'a', `b`",
        "'a', 1",    "'a', 1, 2",  "0.25",   "0.25, 0.5",   "0.25, 1",  "'a', 0.25",
    };
    SignalLog log;
    EveryTypeObject source;
    EveryTypeObject destination;
    SignalConnector connector(&source, &destination);
    for (std::int32_t signal = 0; signal < kConnectableSignalTypeCount; ++signal)
        for (std::int32_t slot = 0; slot < kConnectableSignalTypeCount; ++slot)
        {
            const auto slotType = static_cast<SignalType>(slot);
            EXPECT_TRUE(connector.Connect(EveryTypeObject::SignalName(static_cast<SignalType>(signal)),
                                          EveryTypeObject::SlotName(slotType) + "(" + constants[slot] + ")"))
                << signal << " -> " << slot;
        }
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(source.Connections().size(), 169u);

    for (std::int32_t signal = 0; signal < kConnectableSignalTypeCount; ++signal)
        source.Emit(static_cast<SignalType>(signal));
    for (std::int32_t slot = 0; slot < kConnectableSignalTypeCount; ++slot)
        EXPECT_EQ(destination.SlotCalls(static_cast<SignalType>(slot)), kConnectableSignalTypeCount) << slot;
}

} // namespace
} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
