// Norvane::StringUtils: conversion of texts and paths between UTF-8 and wide strings.
//
// A wide string holds one code point per wchar_t (UTF-32 on this platform); UTF-16 strings are
// the host interfaces' texts. Malformed UTF-8 and
// code points that cannot be encoded (surrogates, values above U+10FFFF) become U+FFFD, so a
// conversion never fails and never throws for bad input. Stateless and thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace Norvane::StringUtils {

std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
// UTF-16 (the VST3 host strings): malformed UTF-8 and unpaired surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// A wide path as UTF-8 with every backslash replaced by a slash ("a\b.png" -> "a/b.png").
std::string PathToGenericUtf8(std::wstring_view widePath);

} // namespace Norvane::StringUtils
