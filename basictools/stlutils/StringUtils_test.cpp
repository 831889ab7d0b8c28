#include "basictools/stlutils/StringUtils.h"

#include <gtest/gtest.h>

using namespace Norvane::StringUtils;

TEST(StringUtils, Utf8AndWideRoundTrip)
{
    const std::string text = "Pads/\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9"; // "Pads/été € 🎹"
    const std::wstring wide = Utf8ToWide(text);
    EXPECT_EQ(wide, L"Pads/\u00e9t\u00e9 \u20ac \U0001F3B9");
    EXPECT_EQ(WideToUtf8(wide), text);
    EXPECT_EQ(Utf8ToWide(""), L"");
    EXPECT_EQ(WideToUtf8(L""), "");
}

TEST(StringUtils, MalformedInputBecomesReplacementCharacters)
{
    EXPECT_EQ(Utf8ToWide("a\xFF" "b"), L"a\uFFFDb");
    EXPECT_EQ(Utf8ToWide("a\xC3"), L"a\uFFFD"); // cut inside a sequence
    EXPECT_EQ(WideToUtf8(std::wstring{L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)}),
              "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(StringUtils, PathToGenericUtf8TurnsBackslashesIntoSlashes)
{
    EXPECT_EQ(PathToGenericUtf8(L"extra\\images\\\u00e9.png"), "extra/images/\xC3\xA9.png");
    EXPECT_EQ(PathToGenericUtf8(L"extra/a.png"), "extra/a.png");
}

TEST(StringUtils, Utf8AndUtf16RoundTrip)
{
    const std::string text = "\xC3\xA9t\xC3\xA9 \xF0\x9F\x8E\xB9"; // "été 🎹": the emoji needs a surrogate pair
    const std::u16string utf16 = Utf8ToUtf16(text);
    EXPECT_EQ(utf16, u"\u00e9t\u00e9 \U0001F3B9");
    EXPECT_EQ(utf16.size(), 6u);
    EXPECT_EQ(Utf16ToUtf8(utf16), text);
    EXPECT_EQ(Utf8ToUtf16("a\xFF"), u"a\uFFFD");
    // An unpaired surrogate (a pair cut in half, or a low one alone) becomes U+FFFD.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', static_cast<char16_t>(0xD83C)}), "a\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{static_cast<char16_t>(0xDF39), u'b'}), "\xEF\xBF\xBD" "b");
}
