#include "jucenorvanelib/src/Preset/PresetVersions.h"

#include "basictools/log/CLog.h"
#include "jucenorvanelib/src/Preset/PresetDataId.h"

#include <array>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <tuple>

namespace Norvane::JuceNorvaneLib {
namespace {

// An optional "-" then digits, up to the first other character; 0 without a digit or outside the
// 32-bit range.
int32_t StrictLeadingInt(const std::string& text, size_t from)
{
    int32_t value = 0;
    const char* first = text.data() + from;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc() || end == first)
        return 0;
    return value;
}

struct MajorMinor
{
    int32_t major = 0;
    int32_t minor = 0;
};

MajorMinor ReadMajorMinor(const std::string& text)
{
    const size_t dot = text.find('.');
    if (dot == std::string::npos)
        return {};
    const MajorMinor version{StrictLeadingInt(text, 0), StrictLeadingInt(text, dot + 1)};
    if (version.major == 0 && version.minor == 0)
        CLog::Log("preset", CLog::Warning, "Invalid version string : ", text);
    return version;
}

// The C library's decimal reading (strtol), kept within the int range.
int32_t CLibraryInt(const char* text)
{
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int32_t>(value);
}

std::array<int32_t, 3> ReadTriple(const std::string& text)
{
    std::array<int32_t, 3> triple{};
    size_t start = 0;
    for (size_t i = 0; i < triple.size(); ++i)
    {
        triple[i] = CLibraryInt(text.c_str() + start);
        const size_t dot = text.find('.', start);
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return triple;
}

} // namespace

bool VersionAStrictlyGreaterThanVersionB(const std::string& a, const std::string& b)
{
    const MajorMinor versionA = ReadMajorMinor(a);
    const MajorMinor versionB = ReadMajorMinor(b);
    return std::tie(versionA.major, versionA.minor) > std::tie(versionB.major, versionB.minor);
}

bool IsVersionLower(const std::string& a, const std::string& b)
{
    return ReadTriple(a) < ReadTriple(b);
}

bool IsVersionLowerOrEqual(const std::string& a, const std::string& b)
{
    return ReadTriple(a) <= ReadTriple(b);
}

void StampOrrVersion(int32_t instrument, PresetDataId& id, bool alsoLast)
{
    if (instrument != 60)
        return;
    if (id.mFactory && id.mOrrVersionFirst.empty())
        id.mOrrVersionFirst = kStampedOrreryVersion;
    if (alsoLast)
        id.mOrrVersionLast = kStampedOrreryVersion;
}

} // namespace Norvane::JuceNorvaneLib
