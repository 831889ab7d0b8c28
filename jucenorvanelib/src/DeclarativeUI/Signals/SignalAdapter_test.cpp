#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalAdapter.h"

#include "basictools/testsupport/AllocationCounter.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalConnector.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalsTestSupport.h"

#include <gtest/gtest.h>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
namespace {

using testing::LoggedLine;
using testing::SignalLog;

// Records every slot call as text, e.g. "ii(9,4)".
struct Recorder : Signals, Slots
{
    boost::signals2::signal<void()> v;
    boost::signals2::signal<void(int)> i;
    boost::signals2::signal<void(double)> d;
    boost::signals2::signal<void(const std::string&, int, int)> sii;
    boost::signals2::signal<void(int, float)> ifl;
    std::vector<std::string> calls;
    std::vector<const std::string*> stringAddresses;

    Recorder()
    {
        RegisterSignal("v", &v);
        RegisterSignal("i", &i);
        RegisterSignal("d", &d);
        RegisterSignal("sii", &sii);
        RegisterSignal("ifl", &ifl);
        RegisterSlot<void()>("void", [this] { calls.push_back("void()"); });
        RegisterSlot<void(int)>("int", [this](int a) { Record("int", a); });
        RegisterSlot<void(int, int)>("ii", [this](int a, int b) { Record("ii", a, b); });
        RegisterSlot<void(int, float)>("if", [this](int a, float b) { Record("if", a, b); });
        RegisterSlot<void(double)>("double", [this](double a) { Record("double", a); });
        RegisterSlot<void(const std::string&)>("string", [this](const std::string& a) {
            stringAddresses.push_back(&a);
            Record("string", "[" + a + "]");
        });
        RegisterSlot<void(const std::string&, int, int)>("sii", [this](const std::string& a, int b, int c) {
            stringAddresses.push_back(&a);
            Record("sii", a, b, c);
        });
    }

    template <typename... Values>
    void Record(const char* slot, const Values&... values)
    {
        std::ostringstream text;
        text << slot << "(";
        const char* separator = "";
        ((text << separator << values, separator = ","), ...);
        text << ")";
        calls.push_back(text.str());
    }
};

class SignalAdapterTest : public ::testing::Test
{
protected:
    SignalLog log;
    Recorder object;
    SignalConnector connector{&object, &object};

    std::vector<LoggedLine> Refusal(const std::string& signal, const std::string& slotText)
    {
        EXPECT_FALSE(connector.Connect(signal, slotText)) << slotText;
        EXPECT_TRUE(object.Connections().empty()) << slotText;
        return log.Take();
    }
};

TEST_F(SignalAdapterTest, SlotArgumentsTakeChosenSignalArgumentsAndConstants)
{
    ASSERT_TRUE(connector.Connect("sii", "ii($3, $2)"));
    ASSERT_TRUE(connector.Connect("i", "if($1, 0.5)"));
    ASSERT_TRUE(connector.Connect("i", "ii($1, $1)"));
    ASSERT_TRUE(connector.Connect("d", "string('on')"));
    ASSERT_TRUE(connector.Connect("v", "int(5)"));
    ASSERT_TRUE(connector.Connect("i", "int(7)")); // equal signatures may use an adapter too
    ASSERT_TRUE(connector.Connect("ifl", "void()"));
    ASSERT_TRUE(connector.Connect("sii", "string('a, b')"));
    EXPECT_TRUE(log.Take().empty());

    object.sii("x", 4, 9);
    object.i(3);
    object.d(1.5);
    object.v();
    object.ifl(1, 2.0f);
    EXPECT_EQ(object.calls, (std::vector<std::string>{"ii(9,4)", "string([a, b])", "if(3,0.5)", "ii(3,3)", "int(7)",
                                                      "string([on])", "int(5)", "void()"}));
}

TEST_F(SignalAdapterTest, StringsReachTheSlotByReference)
{
    ASSERT_TRUE(connector.Connect("sii", "sii($1, 1, $3)"));
    ASSERT_TRUE(connector.Connect("i", "string('constant')"));
    const std::string emitted = "a text longer than any short-string buffer";
    object.sii(emitted, 4, 9);
    object.i(1);
    object.i(2);
    ASSERT_EQ(object.stringAddresses.size(), 3u);
    EXPECT_EQ(object.stringAddresses[0], &emitted);
    EXPECT_EQ(object.stringAddresses[1], object.stringAddresses[2]); // the adapter's own constant
    EXPECT_EQ(object.calls[0], "sii(" + emitted + ",1,9)");
}

TEST_F(SignalAdapterTest, AdapterCallAllocatesNothingBeyondTheSignalItself)
{
    // The same emission into a direct connection and into an adapter that passes a string and a
    // constant: the adapter adds no allocation of its own.
    Slots quiet;
    int sum = 0;
    quiet.RegisterSlot<void(const std::string&, int, int)>("direct", [&sum](const std::string& s, int a, int b) {
        sum += static_cast<int>(s.size()) + a + b;
    });
    quiet.RegisterSlot<void(const std::string&, int, int)>("adapted", [&sum](const std::string& s, int a, int b) {
        sum += static_cast<int>(s.size()) + a + b;
    });
    boost::signals2::signal<void(const std::string&, int, int)> direct;
    boost::signals2::signal<void(const std::string&, int, int)> adapted;
    object.RegisterSignal("direct", &direct);
    object.RegisterSignal("adapted", &adapted);
    SignalConnector toQuiet(&object, &quiet);
    ASSERT_TRUE(toQuiet.Connect("direct", "direct"));
    ASSERT_TRUE(toQuiet.Connect("adapted", "adapted('a constant longer than the short buffer', $3, 12)"));

    const std::string text = "an emitted text longer than the short buffer";
    auto allocationsOf = [&](auto& signal) {
        signal(text, 1, 2); // warm up
        Norvane::testing::AllocationCounter counter;
        for (int n = 0; n < 100; ++n)
            signal(text, n, 2);
        return counter.Count();
    };
    const int directCount = allocationsOf(direct);
    RecordProperty("directEmissionAllocations", directCount);
    EXPECT_EQ(allocationsOf(adapted), directCount);
    EXPECT_GT(sum, 0);
}

TEST_F(SignalAdapterTest, WrongCountIsReportedBeforeAnyTokenIsRead)
{
    for (const std::string list : {"'a', 1", "bad, $9"})
    {
        const std::vector<LoggedLine> lines = Refusal("sii", "sii(" + list + ")");
        ASSERT_EQ(lines.size(), 1u) << list;
        EXPECT_EQ(lines[0].category, "description");
        EXPECT_EQ(lines[0].level, "error");
        EXPECT_NE(lines[0].message.find(" [ParseAdapterArgs] "), std::string::npos);
        EXPECT_EQ(lines[0].Text(), "Bad number of arguments for slot sii. Expected 3, got 2.");
    }
    EXPECT_EQ(Refusal("i", "void(1)")[0].Text(), "Bad number of arguments for slot void. Expected 0, got 1.");
    EXPECT_EQ(Refusal("i", "int()")[0].Text(), "Bad number of arguments for slot int. Expected 1, got 0.");
    EXPECT_EQ(Refusal("i", "int(1, 2)")[0].Text(), "Bad number of arguments for slot int. Expected 1, got 2.");
    // The grammar comes first, even when the count is wrong as well.
    EXPECT_EQ(Refusal("i", "int(1, 2,)")[0].Text(), "Bad argument list: int(1, 2,): missing argument after last comma");
}

TEST_F(SignalAdapterTest, ArgumentsOfAnotherTypeAreNeverConverted)
{
    EXPECT_EQ(Refusal("d", "int($1)")[0].message,
              "Can't connect argument $1 of signal d to argument 1 of slot int: not the same type");
    EXPECT_EQ(Refusal("ifl", "double($2)")[0].message,
              "Can't connect argument $2 of signal ifl to argument 1 of slot double: not the same type");
    // The first refusal ends the build.
    const std::vector<LoggedLine> lines = Refusal("i", "ii($2, $3)");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "Can't connect argument $2 of signal i to argument 1 of slot ii: signal has 1 arguments.");
}

TEST_F(SignalAdapterTest, OneSignalFeedsOneSlotThroughOneAdapterAtATime)
{
    ASSERT_TRUE(connector.Connect("i", "int(7)"));
    EXPECT_FALSE(connector.Connect("i", "int($1)"));
    const std::vector<LoggedLine> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "[SignalConnector::Connect] connection already exists i");
    EXPECT_FALSE(connector.Connect("i", "int"));
    log.Take();

    object.i(3);
    EXPECT_EQ(object.calls, std::vector<std::string>{"int(7)"});
    EXPECT_TRUE(connector.IsConnected("i", "int($1)"));
    EXPECT_TRUE(connector.IsConnected("i", "int"));
    ASSERT_EQ(object.Connections().size(), 1u);
    EXPECT_EQ(object.Connections().begin()->first.slotName, "int");

    ASSERT_TRUE(connector.Disconnect("i", "int"));
    object.i(3);
    EXPECT_EQ(object.calls.size(), 1u);
    ASSERT_TRUE(connector.Connect("i", "int($1)"));
    ASSERT_TRUE(connector.Disconnect("i", "int(anything)"));
    EXPECT_TRUE(object.Connections().empty());
}

} // namespace
} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
