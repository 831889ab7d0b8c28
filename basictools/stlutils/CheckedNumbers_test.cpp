#include "basictools/stlutils/CheckedNumbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>

using namespace Norvane::stlutils;

namespace {

template <typename Exception, typename Call>
std::string MessageOf(Call call)
{
    try
    {
        call();
    }
    catch (const Exception& error)
    {
        return error.what();
    }
    return "no exception";
}

} // namespace

TEST(CheckedNumbers, ReadLikeTheStandardFunctions)
{
    std::size_t pos = 0;
    EXPECT_EQ(StoI("  -12abc", &pos), -12);
    EXPECT_EQ(pos, 5u);
    EXPECT_EQ(StoI("0x1A"), 0);
    EXPECT_EQ(StoI("+7"), 7);
    EXPECT_EQ(StoI("1A", nullptr, 16), 26);
    EXPECT_EQ(StoLL("9223372036854775807"), 9223372036854775807LL);
    EXPECT_EQ(StoULL("18446744073709551615"), 18446744073709551615ULL);
    EXPECT_FLOAT_EQ(StoF("0.25x", &pos), 0.25f);
    EXPECT_EQ(pos, 4u);
    EXPECT_DOUBLE_EQ(StoD("1e-3"), 1e-3);
}

TEST(CheckedNumbers, FailuresCarryTheFixedTexts)
{
    struct Case
    {
        const char* text;
        std::string (*call)(const char*);
        const char* expected;
    };
    const Case cases[] = {
        {"abc", [](const char* t) { return MessageOf<std::invalid_argument>([t] { StoI(t); }); }, "invalid stoi argument"},
        {"", [](const char* t) { return MessageOf<std::invalid_argument>([t] { StoI(t); }); }, "invalid stoi argument"},
        {"99999999999", [](const char* t) { return MessageOf<std::out_of_range>([t] { StoI(t); }); },
         "stoi argument out of range"},
        {"'5'", [](const char* t) { return MessageOf<std::invalid_argument>([t] { StoI(t); }); }, "invalid stoi argument"},
        {"x", [](const char* t) { return MessageOf<std::invalid_argument>([t] { StoF(t); }); }, "invalid stof argument"},
        {"1e40", [](const char* t) { return MessageOf<std::out_of_range>([t] { StoF(t); }); }, "stof argument out of range"},
        {"1e400", [](const char* t) { return MessageOf<std::out_of_range>([t] { StoD(t); }); }, "stod argument out of range"},
        {"q", [](const char* t) { return MessageOf<std::invalid_argument>([t] { StoLL(t); }); }, "invalid stoll argument"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(c.text), c.expected) << c.text;
}

TEST(CheckedNumbers, IgnoreTheProcessLocale)
{
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    std::size_t pos = 0;
    const float value = StoF("0.5", &pos);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(pos, 3u);
}

TEST(CheckedNumbers, FixedTextWritesLikePrintfInTheCLocale)
{
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const double values[] = {0.0, -0.0, 0.5, -1.25, 1.0 / 3.0, 0.0000005, 123456789.987654321, 1e300,
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};
    for (const double value : values)
    {
        std::setlocale(LC_NUMERIC, "C");
        char expected[400];
        std::snprintf(expected, sizeof(expected), "%f", value);
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        EXPECT_EQ(FixedText(value), expected);
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}
