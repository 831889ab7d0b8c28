#include "basictools/math/ArithmeticExpression.h"

#include "basictools/stlutils/CException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Norvane::ArithmeticExpression;

namespace {

// The message of the CException thrown by evaluating `text`, without the "(file:line)" suffix that
// every CException carries.
std::string ErrorOf(const std::string& text, const ArithmeticExpression::Constants& constants = {})
{
    try
    {
        ArithmeticExpression::Evaluate(text, constants);
    }
    catch (const Norvane::CException& error)
    {
        std::string message = error.what();
        const size_t suffix = message.rfind('(');
        EXPECT_NE(suffix, std::string::npos) << message;
        EXPECT_EQ(message.back(), ')') << message;
        return message.substr(0, suffix);
    }
    ADD_FAILURE() << "no exception for: " << text;
    return {};
}

struct ValueCase
{
    const char* text;
    double expected;
};

class ArithmeticExpressionValue : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(ArithmeticExpressionValue, EvaluatesToExpectedValue)
{
    const ArithmeticExpression::Constants constants = {{"WIDTH", 100.0}, {"a", 2.0}, {"my var", 7.0}};
    EXPECT_DOUBLE_EQ(ArithmeticExpression::Evaluate(GetParam().text, constants), GetParam().expected)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArithmeticExpressionValue,
    ::testing::Values(
        // Precedence and grouping.
        ValueCase{"1 + 2 * 3", 7}, ValueCase{"(1 + 2) * 3", 9}, ValueCase{"10 - 4 - 3", 3}, ValueCase{"8 / 4 / 2", 1},
        // Floored quotient, remainder, power, minimum and maximum share the multiplicative level.
        ValueCase{"7 \\ 2", 3}, ValueCase{"-7 \\ 2", -4}, ValueCase{"7 % 4", 3}, ValueCase{"2 ^ 10", 1024},
        ValueCase{"2 ^ 3 ^ 2", 64}, ValueCase{"2 m 5", 2}, ValueCase{"2 M 5", 5}, ValueCase{"1 + 2 M 5", 6},
        ValueCase{"2 * 3 ^ 2", 36},
        // Logic and comparisons give 1 or 0.
        ValueCase{"3 > 2 and 2 > 3", 0}, ValueCase{"3 > 2 or 2 > 3", 1}, ValueCase{"3 > 2 && 1", 1},
        ValueCase{"0 || 0", 0}, ValueCase{"!0", 1}, ValueCase{"!5", 0}, ValueCase{"!!5", 1}, ValueCase{"1 eq 1", 1},
        ValueCase{"1 ne 1", 0}, ValueCase{"1 == 1", 1}, ValueCase{"1 != 2", 1}, ValueCase{"2 le 2", 1},
        ValueCase{"2 lt 2", 0}, ValueCase{"3 ge 2", 1}, ValueCase{"3 gt 3", 0}, ValueCase{"2 <= 2", 1},
        ValueCase{"2 < = 2", 1}, ValueCase{"3 >= 4", 0}, ValueCase{"3 > 2 == 1", 1}, ValueCase{"1 + 1 == 2", 1},
        // Blanks are skipped inside numbers and operators.
        ValueCase{"1 000", 1000}, ValueCase{"1 a n d 1", 1}, ValueCase{"1 = = 1", 1}, ValueCase{"1 & & 0", 0},
        ValueCase{"2*3", 6},
        // Numbers and unary signs.
        ValueCase{".5 + 1", 1.5}, ValueCase{"0.25", 0.25}, ValueCase{"12.5", 12.5}, ValueCase{"--2", 2},
        ValueCase{"+ + 3", 3}, ValueCase{"-(2 + 3)", -5},
        // count() does not evaluate its items.
        ValueCase{"count()", 0}, ValueCase{"count(a, b, c)", 3}, ValueCase{"count(x)", 1}, ValueCase{"count(a,,b) * 2", 6},
        // Constants.
        ValueCase{"WIDTH / 4", 25}, ValueCase{"${WIDTH}", 100}, ValueCase{"${my var} + a", 9},
        ValueCase{"(WIDTH)-a", 98}));

struct ErrorCase
{
    const char* text;
    const char* message; // the message before " in expression:"
    size_t caret;        // the position the caret points at
};

class ArithmeticExpressionError : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(ArithmeticExpressionError, ThrowsMessageWithCaret)
{
    const ErrorCase& c = GetParam();
    const ArithmeticExpression::Constants constants = {{"WIDTH", 100.0}};
    const std::string expected =
        std::string(c.message) + " in expression:\n" + c.text + "\n" + std::string(c.caret, ' ') + "^\n";
    EXPECT_EQ(ErrorOf(c.text, constants), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArithmeticExpressionError,
    ::testing::Values(ErrorCase{"width", "Unknown constant: width", 5},
                      ErrorCase{"3 + ", "Unexpected end", 4},
                      ErrorCase{"", "Unexpected end", 0},
                      ErrorCase{"(1 + 2", "Mismatched parentheses", 6},
                      ErrorCase{"1 2 3 x", "Unknown character or missing operator", 6},
                      ErrorCase{"1 )", "Unknown character or missing operator", 2},
                      ErrorCase{"1\t+ 2", "Unknown character or missing operator", 1},
                      ErrorCase{"1 = 2", "Unknown operator '= ', did you mean '==' ?", 4},
                      ErrorCase{"1 ox 2", "Unknown operator 'o', did you mean 'or' ?", 3},
                      ErrorCase{"1 anx", "Unknown operator 'an', did you mean 'and' ?", 4},
                      ErrorCase{"1 | 0", "Unknown operator '| ', did you mean '||' ?", 4},
                      ErrorCase{"1 ! 0", "Unknown operator '! ', did you mean '!=' ?", 4},
                      ErrorCase{"1 lx 2", "Unknown operator 'lx', did you mean 'lt' or 'le' ?", 3},
                      ErrorCase{"1 gz", "Unknown operator 'gz', did you mean 'gt' or 'ge' ?", 3},
                      ErrorCase{"1 + * 2", "Missing operand", 4},
                      ErrorCase{"${}", "Missing operand", 0},
                      ErrorCase{"count(a, b", "Mismatched parentheses for count().", 6}));

TEST(ArithmeticExpression, MustShowUnknownConstantMessage)
{
    EXPECT_EQ(ErrorOf("width", {{"WIDTH", 100.0}}).rfind("Unknown constant: width in expression:", 0), 0u);
}

TEST(ArithmeticExpression, HashTableGivesSameResultsAndErrors)
{
    const ArithmeticExpression::HashConstants constants = {{"WIDTH", 100.0}};
    EXPECT_DOUBLE_EQ(ArithmeticExpression::Evaluate("WIDTH \\ 3", constants), 33.0);
    EXPECT_THROW(ArithmeticExpression::Evaluate("HEIGHT", constants), Norvane::CException);
}

TEST(ArithmeticExpression, ArithmeticFaultsAreNotErrors)
{
    const ArithmeticExpression::Constants none;
    EXPECT_EQ(ArithmeticExpression::Evaluate("1 / 0", none), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(ArithmeticExpression::Evaluate("1 % 0", none)));
    EXPECT_EQ(ArithmeticExpression::Evaluate("-1 \\ 0", none), -std::numeric_limits<double>::infinity());
}

TEST(ArithmeticExpression, BothOperandsOfLogicAreEvaluated)
{
    // No short-circuit: an unknown name on the right still fails.
    EXPECT_EQ(ErrorOf("0 and nope").rfind("Unknown constant: nope", 0), 0u);
    EXPECT_EQ(ErrorOf("1 or nope").rfind("Unknown constant: nope", 0), 0u);
}

struct NameCase
{
    const char* text;
    const char* name;
    size_t end;
};

TEST(ArithmeticExpression, ReadConstantName)
{
    const NameCase cases[] = {
        {"abc+1", "abc", 3},       {"abc", "abc", 3},          {"a.b_c d", "a.b_c", 5},  {"${x y}+1", "x y", 6},
        {"${open", "open", 6},     {"ab${c}d+1", "ab${c}d", 7}, {"a{b}c)", "a{b}c", 5},  {"(x", "", 0},
        {"$x", "", 0},             {"x|y", "x", 1},            {"", "", 0},
    };
    for (const NameCase& c : cases)
    {
        const auto [name, end] = ArithmeticExpression::ReadConstantName(c.text);
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
}

TEST(ArithmeticExpression, NamesWithEmbeddedReferencesAreLookedUpWhole)
{
    const ArithmeticExpression::Constants constants = {{"size${n}", 4.0}};
    EXPECT_DOUBLE_EQ(ArithmeticExpression::Evaluate("size${n} * 2", constants), 8.0);
}

} // namespace
