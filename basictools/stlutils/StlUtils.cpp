#include "basictools/stlutils/StlUtils.h"

#include "basictools/log/CLog.h"
#include "basictools/stlutils/CException.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <locale>
#include <random>
#include <sstream>

namespace Norvane::stlutils {
namespace {

char LowerC(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads like the C library's atoi: optional blanks and sign, then leading digits.
int32_t AtoiView(std::string_view text)
{
    return static_cast<int32_t>(std::atoi(std::string(text).c_str()));
}

// The run of decimal digits starting at `text`, as a signed 64-bit number; clamps on overflow.
int64_t DigitRunValue(std::string_view text)
{
    int64_t value = 0;
    for (char c : text)
    {
        if (!IsDigit(c))
            break;
        const int digit = c - '0';
        if (value > (LLONG_MAX - digit) / 10)
        {
            CLog::Log("common", CLog::Error, "Conversion from string to Long Long Int reached out of range.");
            return LLONG_MAX;
        }
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

bool ReplaceAllInPlace(std::string& text, const std::string& pattern, const std::string& replacement)
{
    if (pattern.empty())
        return false;
    bool replaced = false;
    size_t position = 0;
    while ((position = text.find(pattern, position)) != std::string::npos)
    {
        text.replace(position, pattern.size(), replacement);
        position += replacement.size();
        replaced = true;
    }
    return replaced;
}

std::string ReplaceAll(std::string text, const std::string& pattern, const std::string& replacement)
{
    ReplaceAllInPlace(text, pattern, replacement);
    return text;
}

void Split(std::string_view text, std::vector<std::string>& out, std::string_view delimiters, bool wholeDelimiter)
{
    if (!wholeDelimiter)
    {
        std::vector<std::string_view> views;
        SplitView(text, views, delimiters);
        for (std::string_view piece : views)
            out.emplace_back(piece);
        return;
    }
    if (delimiters.empty())
    {
        out.emplace_back(text);
        return;
    }
    size_t position = 0;
    if (text.substr(0, delimiters.size()) == delimiters)
        position = delimiters.size();
    for (;;)
    {
        const size_t found = text.find(delimiters, position);
        if (found == std::string_view::npos)
        {
            out.emplace_back(text.substr(position));
            return;
        }
        out.emplace_back(text.substr(position, found - position));
        position = found + delimiters.size();
    }
}

void Split(const std::string& text, std::vector<std::string>& out, const std::string& delimiters, bool wholeDelimiter)
{
    Split(std::string_view(text), out, std::string_view(delimiters), wholeDelimiter);
}

void SplitView(std::string_view text, std::vector<std::string_view>& out, std::string_view delimiters)
{
    size_t position = 0;
    while (position < text.size())
    {
        const size_t begin = text.find_first_not_of(delimiters, position);
        if (begin == std::string_view::npos)
            return;
        size_t end = text.find_first_of(delimiters, begin);
        if (end == std::string_view::npos)
            end = text.size();
        out.push_back(text.substr(begin, end - begin));
        position = end;
    }
}

bool IsFloat(const std::string& text)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    float value = 0.0f;
    stream >> std::noskipws >> value;
    return !stream.fail() && stream.peek() == std::char_traits<char>::eof();
}

std::string SubstituteValues(const std::string& text, const std::unordered_map<std::string, double>& values,
                             const std::vector<std::string>& excluded)
{
    std::string result = text;
    for (const auto& [name, value] : values)
    {
        if (name.empty() || std::find(excluded.begin(), excluded.end(), name) != excluded.end())
            continue;
        if (result.find(name) == std::string::npos)
            continue;
        std::ostringstream formatted;
        formatted.imbue(std::locale::classic());
        formatted << value;
        ReplaceAllInPlace(result, name, formatted.str());
    }
    return result;
}

std::string FillRandomHex(std::string pattern)
{
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::random_device device;
    std::mt19937 generator(device());
    for (char& c : pattern)
        if (c == '%')
            c = kHexDigits[generator() & 0xF];
    return pattern;
}

void UpperDriveLetter(std::string& path)
{
    if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'))
        path[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
}

std::string HexToBytes(const std::string& hex)
{
    std::string bytes;
    if (hex.size() % 2 != 0)
        return bytes;
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        std::istringstream stream(hex.substr(i, 2));
        unsigned int value = 0;
        stream >> std::hex >> value;
        if (stream.fail())
            value = 0;
        bytes.push_back(static_cast<char>(value & 0xFF));
    }
    return bytes;
}

Version ParseVersion(std::string_view text)
{
    Version version;
    if (text.empty())
    {
        CLog::Log("common", CLog::Notice, "Empty version");
        return version;
    }
    std::vector<std::string_view> pieces;
    SplitView(text, pieces, ".");
    if (pieces.size() > 3)
        CLog::Log("common", CLog::Notice,
                  "Version provided with more than 3 numbers. Be careful, comparison is only performed on the 3 first numbers");
    int32_t* parts[3] = {&version.major, &version.minor, &version.patch};
    for (size_t i = 0; i < pieces.size() && i < 3; ++i)
        *parts[i] = AtoiView(pieces[i]);
    return version;
}

bool VersionLessOrEqual(const Version& a, const Version& b)
{
    if (a.major != b.major)
        return a.major < b.major;
    if (a.minor != b.minor)
        return a.minor < b.minor;
    return a.patch <= b.patch;
}

bool IsVersionLessOrEqual(const Version& version, std::string_view text)
{
    return VersionLessOrEqual(version, ParseVersion(text));
}

bool NaturalLess(std::string_view a, std::string_view b)
{
    if (a.empty() || b.empty())
        return a.size() < b.size();
    const size_t common = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < common && LowerC(a[i]) == LowerC(b[i]))
        ++i;
    if (i == common)
        return a.size() < b.size();
    if (IsDigit(a[i]) && IsDigit(b[i]))
    {
        const int64_t numberA = DigitRunValue(a.substr(i));
        const int64_t numberB = DigitRunValue(b.substr(i));
        if (numberA != numberB)
            return numberA < numberB;
        return static_cast<signed char>(a[i]) < static_cast<signed char>(b[i]);
    }
    return static_cast<signed char>(LowerC(a[i])) < static_cast<signed char>(LowerC(b[i]));
}

std::string GetFolderPath(std::string path)
{
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    if (path.empty())
        return path;
    ReplaceAllInPlace(path, "/", "\\");
    const size_t last = path.rfind('\\');
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

std::string GetFileName(const std::string& path)
{
    const size_t last = path.rfind('\\');
    return last == std::string::npos ? path : path.substr(last + 1);
}

namespace {
// Position of the extension's dot, or npos when the last dot lies in a folder name.
size_t ExtensionDot(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t separator = path.rfind('\\');
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return std::string::npos;
    return dot;
}
} // namespace

std::string RemoveExtension(const std::string& path)
{
    const size_t dot = ExtensionDot(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string GetExtension(const std::string& path)
{
    const size_t dot = ExtensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

bool GetKnownFolderPath(platform::KnownFolder folder, std::string& path)
{
    return platform::GetKnownFolder(folder, path);
}

void LogError(const std::string& category, const std::string& message)
{
    CLog::Log(category, CLog::Error, message);
}

namespace {

// What the "${name}" scanner does with a name that the table does not hold.
enum class UnknownReference
{
    kKeep,  // leave the reference as written (ExpandVariables)
    kThrow, // fail (ReplaceConstants)
};

// Replaces the reference whose "${" starts at `open` and returns where scanning goes on: just after
// the inserted value, or after the reference kept as written. Inner references are replaced first,
// and the enclosing one's end is then searched from just after the inner value, so text that a value
// brings in (a "}" or a "${") is never taken for part of the enclosing reference. The open
// references are kept on an explicit stack: deeply nested input cannot exhaust the call stack.
size_t ExpandReference(std::string& text, size_t open, const std::map<std::string, std::string>& variables,
                       std::string_view original, UnknownReference unknown)
{
    std::vector<size_t> opens{open};
    size_t searchFrom = open + 2;
    for (;;)
    {
        // One forward scan for whichever comes first, a "}" or a "${", keeps the whole walk linear.
        size_t found = text.find_first_of("}$", searchFrom);
        while (found != std::string::npos && text[found] == '$' && text.compare(found, 2, "${") != 0)
            found = text.find_first_of("}$", found + 1);
        if (found == std::string::npos)
            throw CException("Brackets mismatch in string: " + std::string(original), __FILE__, __LINE__);
        if (text[found] == '$')
        {
            opens.push_back(found);
            searchFrom = found + 2;
            continue;
        }
        const size_t close = found;

        const size_t innermost = opens.back();
        opens.pop_back();
        const std::string name = text.substr(innermost + 2, close - innermost - 2);
        size_t next = close + 1;
        if (const auto value = variables.find(name); value != variables.end())
        {
            text.replace(innermost, close - innermost + 1, value->second);
            next = innermost + value->second.size();
        }
        else if (unknown == UnknownReference::kThrow)
        {
            throw CException("In string \"" + std::string(original) + "\", constant not found: " + name, __FILE__,
                             __LINE__);
        }
        if (opens.empty())
            return next;
        searchFrom = next;
    }
}

std::string ExpandReferences(std::string_view text, const std::map<std::string, std::string>& variables,
                             UnknownReference unknown)
{
    size_t position = text.find("${");
    if (position == std::string_view::npos)
        return std::string(text);
    std::string result;
    result.reserve(text.size() * 2);
    result.assign(text);
    // Values inserted at this level are not scanned again: the search resumes after each one.
    do
        position = ExpandReference(result, position, variables, text, unknown);
    while ((position = result.find("${", position)) != std::string::npos);
    return result;
}

} // namespace

std::string ExpandVariables(std::string_view text, const std::map<std::string, std::string>& variables)
{
    return ExpandReferences(text, variables, UnknownReference::kKeep);
}

std::string ReplaceConstants(std::string_view text, const std::map<std::string, std::string>& constants)
{
    return ExpandReferences(text, constants, UnknownReference::kThrow);
}

bool FindOverlappingName(const std::string& name, const std::map<std::string, std::string>& constants,
                         std::string& overlapping)
{
    for (const auto& entry : constants)
        if (entry.first.find(name) != std::string::npos || name.find(entry.first) != std::string::npos)
        {
            overlapping = entry.first;
            return true;
        }
    return false;
}

std::string ReplaceConstantNames(const std::string& text, const std::map<std::string, std::string>& constants)
{
    if (const auto whole = constants.find(text); whole != constants.end())
        return whole->second;

    std::string result = text;
    bool replaced = false;
    for (const auto& [name, value] : constants)
        replaced |= ReplaceAllInPlace(result, name, value);

    if (replaced)
        if (const auto whole = constants.find(result); whole != constants.end())
            return whole->second;
    return result;
}

} // namespace Norvane::stlutils
