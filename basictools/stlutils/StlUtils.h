// Norvane::stlutils: small stateless string, version and path helpers used across the system.
//
// Strings are byte strings (UTF-8). The path helpers work on text only and follow the Windows
// conventions of the stored data: GetFolderPath turns "/" into "\", and GetFileName,
// RemoveExtension and GetExtension separate at "\" only. Code that handles real file-system paths
// on this platform uses std::filesystem instead.
#pragma once

#include "basictools/platform/Platform.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Norvane::stlutils {

struct Version
{
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
};

bool ReplaceAllInPlace(std::string& text, const std::string& pattern, const std::string& replacement);
std::string ReplaceAll(std::string text, const std::string& pattern, const std::string& replacement);

// wholeDelimiter false: split at any character of `delimiters`, no empty pieces.
// wholeDelimiter true: split at each occurrence of the whole `delimiters` string.
void Split(std::string_view text, std::vector<std::string>& out, std::string_view delimiters, bool wholeDelimiter);
void Split(const std::string& text, std::vector<std::string>& out, const std::string& delimiters, bool wholeDelimiter);
void SplitView(std::string_view text, std::vector<std::string_view>& out, std::string_view delimiters);

bool IsFloat(const std::string& text);
std::string SubstituteValues(const std::string& text, const std::unordered_map<std::string, double>& values,
                             const std::vector<std::string>& excluded);
std::string FillRandomHex(std::string pattern);
void UpperDriveLetter(std::string& path);
std::string HexToBytes(const std::string& hex);

Version ParseVersion(std::string_view text);
bool VersionLessOrEqual(const Version& a, const Version& b);
bool IsVersionLessOrEqual(const Version& version, std::string_view text);

bool NaturalLess(std::string_view a, std::string_view b);

std::string GetFolderPath(std::string path);
std::string GetFileName(const std::string& path);
std::string RemoveExtension(const std::string& path);
std::string GetExtension(const std::string& path);

bool GetKnownFolderPath(platform::KnownFolder folder, std::string& path);
void LogError(const std::string& category, const std::string& message);

// "${name}" references replaced by their values; references may nest ("${a${b}}": the inner one
// first). A value is inserted as it is and not scanned again. ExpandVariables leaves a reference
// to an unknown name as written; ReplaceConstants, the bracket form of the XML readers' constant
// substitution, throws CException "In string \"<text>\", constant not found: <name>" for it. Both
// throw "Brackets mismatch in string: <text>" for a "${" without its closing brace.
std::string ExpandVariables(std::string_view text, const std::map<std::string, std::string>& variables);
std::string ReplaceConstants(std::string_view text, const std::map<std::string, std::string>& constants);

// The first name, in ascending order, that contains `name` or is contained in it (`name` itself
// included), copied to `overlapping`. Names substituted as plain text (ReplaceConstantNames) must not
// overlap, or the shorter one would rewrite the longer one's uses.
bool FindOverlappingName(const std::string& name, const std::map<std::string, std::string>& constants,
                         std::string& overlapping);

// The plain constant substitution of the XML readers. A text that is exactly a constant's name
// gives its value. Otherwise every occurrence of each name, taken in ascending name order, is
// replaced by its value (ReplaceAllInPlace: left to right, resuming after the inserted value, in
// the text as the earlier names left it); when something was replaced and the result is exactly a
// name, that name's value is the result. Never throws (beyond allocation).
std::string ReplaceConstantNames(const std::string& text, const std::map<std::string, std::string>& constants);

} // namespace Norvane::stlutils
