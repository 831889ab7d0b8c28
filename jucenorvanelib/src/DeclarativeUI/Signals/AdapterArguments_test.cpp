// The adapter argument syntax: the tokeniser of argument lists and the parser of one token.
#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalAdapter.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalConnector.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalsTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <variant>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
namespace {

using testing::LoggedLine;
using testing::SignalLog;

struct TokenizeCase
{
    std::string text;
    std::vector<std::string> tokens; // expected tokens on success
    std::string error;               // expected message after "Bad argument list: f(", or "" for success
};

TEST(AdapterArguments, TokenizerFollowsTheListGrammar)
{
    const std::vector<TokenizeCase> cases = {
        {"", {}, ""},
        {"   ", {}, ""},
        {"a", {"a"}, ""},
        {"  a ,b  , c  ", {"a", "b", "c"}, ""},
        {"'a, b' , c", {"'a, b'", "c"}, ""},
        {"1\t2", {"1\t2"}, ""},                    // a tab does not separate
        {"\"a\"", {"\"a\""}, ""},                  // a double quote is ordinary
        {"it's", {"it's"}, ""},                    // a quote inside a plain token is ordinary
        {"`a'b`, ''", {"`a'b`", "''"}, ""},
        {"$1,'$2',3", {"$1", "'$2'", "3"}, ""},
        {"g(x)", {"g(x)"}, ""},
        {"a,", {}, "a,): missing argument after last comma"},
        {"a, ", {}, "a,): missing argument after last comma"},
        {",a", {}, ",a): missing argument before comma."},
        {" ,a", {}, " ,a): missing argument before comma."},
        {"a,,b", {}, "a,,b): missing argument before comma."},
        {"a b", {}, "a b): missing comma after a"},
        {"'a'b", {}, "'a'b): missing comma after 'a'"},
        {"'abc", {}, "'abc): mismatched ' quote."},
        {"`abc", {}, "`abc): mismatched ` quote."},
        {"'abc`", {}, "'abc`): mismatched ' quote."},
        {"1, 'abc ", {}, "1, 'abc): mismatched ' quote."},
    };
    SignalLog log;
    for (const TokenizeCase& c : cases)
    {
        std::vector<std::string_view> tokens;
        const bool ok = SignalConnector::TokenizeAdapterArgs(c.text, tokens, "f");
        const std::vector<LoggedLine> lines = log.Take();
        if (c.error.empty())
        {
            EXPECT_TRUE(ok) << c.text;
            EXPECT_TRUE(lines.empty()) << c.text;
            EXPECT_EQ(std::vector<std::string>(tokens.begin(), tokens.end()), c.tokens) << c.text;
            continue;
        }
        EXPECT_FALSE(ok) << c.text;
        ASSERT_EQ(lines.size(), 1u) << c.text;
        EXPECT_EQ(lines[0].category, "description");
        EXPECT_EQ(lines[0].level, "error");
        EXPECT_EQ(lines[0].message.rfind("SignalConnector.cpp:", 0), 0u) << c.text; // located
        EXPECT_NE(lines[0].message.find(" [TokenizeAdapterArgs] Bad argument list: "), std::string::npos) << c.text;
        EXPECT_EQ(lines[0].Text(), "Bad argument list: f(" + c.error) << c.text;
    }
}

// One row: a token read as slot argument `position` of the given type under a signal signature.
struct ParseCase
{
    char type; // 'i' int, 'f' float, 'd' double, 's' string
    SignalType signal;
    std::string token;
    int source;        // expected source index on success, -1 for a refusal
    std::string value; // the constant on success (printed), or the whole message on refusal
    std::size_t position = 1;
};

template <typename T>
std::string Print(const T& value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// Runs ParseAdapterArg<T, signal signature> for one row; the constant starts as a sentinel so that
// a reference can be seen to leave it alone.
bool RunParse(const ParseCase& c, int& source, std::string& constant)
{
    const RegistryEntry signalEntry{"S", c.signal, {}};
    const RegistryEntry slotEntry{"T", e_void_void, {}};
    return SignalConnector::CallWithSignature(c.signal, [&](auto tag) {
        using SignalSig = typename decltype(tag)::type;
        auto run = [&](auto sentinel) {
            auto value = sentinel;
            const bool ok = ParseAdapterArg<decltype(sentinel), SignalSig>(c.token, value, source, c.position,
                                                                          signalEntry, slotEntry);
            constant = Print(value);
            return ok;
        };
        switch (c.type)
        {
            case 'i': return run(-99);
            case 'f': return run(-99.0f);
            case 'd': return run(-99.0);
            default: return run(std::string("sentinel"));
        }
    });
}

TEST(AdapterArguments, TokensAreReferencesOfTheSameTypeOrConstants)
{
    const std::string quotes = ": Strings need to be between single quotes ' or back quotes `.";
    const std::vector<ParseCase> cases = {
        // Numbers read like std::stoi / stof / stod.
        {'i', e_void_int, "12abc", 0, "12"},
        {'i', e_void_int, "0x1A", 0, "0"},
        {'i', e_void_int, "-5", 0, "-5"},
        {'i', e_void_int, "+7", 0, "7"},
        {'d', e_void_int, "1e3", 0, "1000"},
        {'f', e_void_void, "0.5", 0, "0.5"},
        {'i', e_void_int, "99999999999", -1,
         "Bad value '99999999999' for argument 1 of slot T. Expected a int.\n(exception: stoi argument out of range)"},
        {'i', e_void_int, "'5'", -1, "Bad value ''5'' for argument 1 of slot T. Expected a int.\n(exception: invalid stoi argument)"},
        {'i', e_void_int, "abc", -1, "Bad value 'abc' for argument 1 of slot T. Expected a int.\n(exception: invalid stoi argument)"},
        {'f', e_void_int, "1e40", -1, "Bad value '1e40' for argument 1 of slot T. Expected a float.\n(exception: stof argument out of range)"},
        {'d', e_void_int, "x", -1, "Bad value 'x' for argument 2 of slot T. Expected a double.\n(exception: invalid stod argument)", 2},
        // Strings between equal quotes, taken as they stand.
        {'s', e_void_int, "'$1'", 0, "$1"},
        {'s', e_void_int, "''", 0, ""},
        {'s', e_void_int, "`a'b`", 0, "a'b"},
        {'s', e_void_int, "'a`", -1, "Bad value 'a` for argument 1 of slot T" + quotes},
        {'s', e_void_int, "it's", -1, "Bad value it's for argument 1 of slot T" + quotes},
        {'s', e_void_int, "'", -1, "Bad value ' for argument 1 of slot T" + quotes},
        // "$1" to "$3" only; other dollar texts are constants.
        {'i', e_void_int, "$4", -1, "Bad value '$4' for argument 1 of slot T. Expected a int.\n(exception: invalid stoi argument)"},
        {'i', e_void_int, "$0", -1, "Bad value '$0' for argument 1 of slot T. Expected a int.\n(exception: invalid stoi argument)"},
        {'s', e_void_int, "$4", -1, "Bad value $4 for argument 1 of slot T" + quotes},
        // References: the signal must have the argument, of exactly the slot argument's type.
        {'i', e_void_int, "$1", 1, "-99"},
        {'i', e_void_int, "$2", -1, "Can't connect argument $2 of signal S to argument 1 of slot T: signal has 1 arguments."},
        {'f', e_void_int, "$1", -1, "Can't connect argument $1 of signal S to argument 1 of slot T: not the same type"},
        {'d', e_void_int, "$1", -1, "Can't connect argument $1 of signal S to argument 1 of slot T: not the same type"},
        {'s', e_void_int, "$1", -1, "Can't connect argument $1 of signal S to argument 1 of slot T: not the same type"},
        {'s', e_void_void, "$3", -1, "Can't connect argument $3 of signal S to argument 3 of slot T: signal has 0 arguments.", 3},
        {'f', e_void_int_float, "$2", 2, "-99"},
        {'f', e_void_int_float, "$1", -1, "Can't connect argument $1 of signal S to argument 1 of slot T: not the same type"},
        {'d', e_void_int_float, "$2", -1, "Can't connect argument $2 of signal S to argument 1 of slot T: not the same type"},
        {'i', e_void_string_int_int, "$3", 3, "-99"},
        {'s', e_void_string_int_int, "$1", 1, "sentinel"},
        {'d', e_void_double_int, "$1", 1, "-99"},
        {'i', e_void_double_int, "$2", 2, "-99"},
        {'d', e_void_string_double, "$2", 2, "-99"},
        {'s', e_void_string_string, "$2", 2, "sentinel"},
        {'i', e_void_int_int_int, "$3", 3, "-99"},
    };
    SignalLog log;
    for (const ParseCase& c : cases)
    {
        int source = -7;
        std::string constant;
        const bool ok = RunParse(c, source, constant);
        const std::vector<LoggedLine> lines = log.Take();
        const std::string row = std::string(1, c.type) + " " + SignalTypeName(c.signal) + " " + c.token;
        if (c.source >= 0)
        {
            EXPECT_TRUE(ok) << row;
            EXPECT_EQ(source, c.source) << row;
            EXPECT_EQ(constant, c.value) << row;
            EXPECT_TRUE(lines.empty()) << row;
            continue;
        }
        EXPECT_FALSE(ok) << row;
        EXPECT_EQ(source, 0) << row;
        ASSERT_EQ(lines.size(), 1u) << row;
        EXPECT_EQ(lines[0].category, "description") << row;
        EXPECT_EQ(lines[0].level, "error") << row;
        EXPECT_EQ(lines[0].message, c.value) << row; // a plain line
    }
}

// Slot texts may come from the remote console: any bytes end in true or false, false with a message.
TEST(AdapterArguments, ArbitraryTextsAlwaysEndInAnAnswer)
{
    const std::string alphabet = " ,'`$123()\t\"abc.e-x";
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> length(0, 16);
    std::uniform_int_distribution<int> pickAlphabet(0, static_cast<int>(alphabet.size()) - 1);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::bernoulli_distribution fromAlphabet(0.8);

    SignalLog log;
    testing::EveryTypeObject source;
    testing::EveryTypeObject destination;
    SignalConnector connector(&source, &destination);
    const RegistryEntry signalEntry{"S", e_void_string_int_int, {}};
    const RegistryEntry slotEntry{"T", e_void_void, {}};

    for (int round = 0; round < 3000; ++round)
    {
        std::string text;
        for (int i = length(random); i > 0; --i)
            text += fromAlphabet(random) ? alphabet[static_cast<std::size_t>(pickAlphabet(random))]
                                         : static_cast<char>(anyByte(random));

        std::vector<std::string_view> tokens;
        const bool ok = SignalConnector::TokenizeAdapterArgs(text, tokens, "f");
        std::vector<LoggedLine> lines = log.Take();
        ASSERT_EQ(lines.size(), ok ? 0u : 1u) << text;
        for (std::string_view token : tokens)
        {
            ASSERT_FALSE(token.empty()) << text;
            ASSERT_TRUE(token.data() >= text.data() && token.data() + token.size() <= text.data() + text.size());
            ASSERT_NE(token.front(), ' ');
            ASSERT_NE(token.front(), ',');

            int source = -1;
            int integer = 0;
            float single = 0.0f;
            double real = 0.0;
            std::string string;
            using Sig = void(const std::string&, int, int);
            const int accepted =
                int(ParseAdapterArg<int, Sig>(token, integer, source, 1, signalEntry, slotEntry)) +
                int(ParseAdapterArg<float, Sig>(token, single, source, 1, signalEntry, slotEntry)) +
                int(ParseAdapterArg<double, Sig>(token, real, source, 1, signalEntry, slotEntry)) +
                int(ParseAdapterArg<std::string, Sig>(token, string, source, 1, signalEntry, slotEntry));
            ASSERT_EQ(log.Take().size(), static_cast<std::size_t>(4 - accepted)) << token;
        }

        // The whole road, with every slot type once per round.
        const auto slotType = static_cast<SignalType>(round % kConnectableSignalTypeCount);
        const std::string slotText = testing::EveryTypeObject::SlotName(slotType) + "(" + text + ")";
        const bool connected = connector.Connect("sig_e_void_string_int_int", slotText);
        lines = log.Take();
        ASSERT_EQ(lines.size(), connected ? 0u : 1u) << slotText;
        if (connected)
        {
            ASSERT_TRUE(connector.Disconnect("sig_e_void_string_int_int", slotText)) << slotText;
        }
    }
}

} // namespace
} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
