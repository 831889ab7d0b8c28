// Version texts of presets and instruments ("3.0.1.6366": decimal numbers separated by dots, major
// first) and the small rules built on them.
//
// Two readings exist on purpose, each fixed by the data it judges:
// - VersionAStrictlyGreaterThanVersionB reads only major and minor and refuses anything but an
//   optional "-" and digits (a text with a dot that reads as 0.0 is logged as invalid);
// - IsVersionLower and IsVersionLowerOrEqual read major, minor and patch the way the C library's
//   decimal conversion does (leading blanks and a sign accepted, reading stops at the first other
//   character, so "0.90.1.B" reads 0, 90, 1).
// The migration's "at most" rules use the foundation's stlutils::ParseVersion instead.
//
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace Norvane::JuceNorvaneLib {

class PresetDataId;

// The host instrument's version text that factory presets of instrument 60 are stamped with.
inline constexpr const char* kStampedOrreryVersion = "3.0.1.6366";

// A is newer than B by major and minor.
bool VersionAStrictlyGreaterThanVersionB(const std::string& a, const std::string& b);
// A is older than B by major, minor and patch.
bool IsVersionLower(const std::string& a, const std::string& b);
bool IsVersionLowerOrEqual(const std::string& a, const std::string& b);

// For instrument 60 only: fills an empty mOrrVersionFirst of a factory identity, and mOrrVersionLast
// when `alsoLast` is set, with kStampedOrreryVersion.
void StampOrrVersion(int32_t instrument, PresetDataId& id, bool alsoLast);

} // namespace Norvane::JuceNorvaneLib
