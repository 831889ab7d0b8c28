#include "basictools/stlutils/StringUtils.h"

#include <utf8.h>

#include <algorithm>
#include <iterator>

namespace Norvane::StringUtils {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsEncodable(char32_t codePoint)
{
    return codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
}

} // namespace

std::wstring Utf8ToWide(std::string_view utf8)
{
    static_assert(sizeof(wchar_t) == 4, "wide strings hold UTF-32 on this platform");
    std::string valid;
    const std::string_view* source = &utf8;
    std::string_view validView;
    if (utf8::find_invalid(utf8.begin(), utf8.end()) != utf8.end())
    {
        utf8::replace_invalid(utf8.begin(), utf8.end(), std::back_inserter(valid), kReplacementCharacter);
        validView = valid;
        source = &validView;
    }
    std::wstring wide;
    wide.reserve(source->size());
    utf8::unchecked::utf8to32(source->begin(), source->end(), std::back_inserter(wide));
    return wide;
}

std::string WideToUtf8(std::wstring_view wide)
{
    std::string utf8;
    utf8.reserve(wide.size());
    auto out = std::back_inserter(utf8);
    for (const wchar_t character : wide)
    {
        const auto codePoint = static_cast<char32_t>(character);
        out = utf8::unchecked::append(IsEncodable(codePoint) ? codePoint : kReplacementCharacter, out);
    }
    return utf8;
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string utf16;
    utf16.reserve(utf8.size());
    for (const wchar_t character : Utf8ToWide(utf8))
    {
        const auto codePoint = static_cast<char32_t>(character);
        if (codePoint < 0x10000)
        {
            utf16.push_back(static_cast<char16_t>(codePoint));
        }
        else
        {
            utf16.push_back(static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
            utf16.push_back(static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
        }
    }
    return utf16;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string utf8;
    utf8.reserve(utf16.size());
    auto out = std::back_inserter(utf8);
    for (size_t i = 0; i < utf16.size(); ++i)
    {
        char32_t codePoint = utf16[i];
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF)
        {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        out = utf8::unchecked::append(IsEncodable(codePoint) ? codePoint : kReplacementCharacter, out);
    }
    return utf8;
}

std::string PathToGenericUtf8(std::wstring_view widePath)
{
    std::string utf8 = WideToUtf8(widePath);
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return utf8;
}

} // namespace Norvane::StringUtils
